/*
 * Prints the built-in English texts in language file form to standard output, as a starting point
 * for a translation.
 */
#include <ostream>

#include "cli_command.h"
#include "lang/language_file.h"
#include "lang/string_table.h"

namespace varnisto::cli {

namespace {

// A default-constructed table already holds the English texts, so nothing is loaded. The heading
// passed along has two lines, parted by CR LF.
int run(std::ostream& out) {
    StringTable table;
    out << language_file_text(table,
                              "Varnisto language file: English (built-in texts)\r\n"
                              "Translate the text after \"=\"; keep the number, \"%d\" and the pilcrows.");
    return 0;
}

const CommandRegistration reg{
    {"lang-template", "lang-template", "print the built-in English texts as a language file",
     [](CLI::App&) -> Action { return [](std::ostream& out, std::ostream&) { return run(out); }; }}};

}  // namespace
}  // namespace varnisto::cli
