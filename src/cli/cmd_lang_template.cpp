#include <ostream>

#include "cli_command.h"
#include "lang/language_file.h"
#include "lang/string_table.h"

namespace varnisto::cli {

namespace {

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "usage: varnisto-cli lang-template\n";
        return 2;
    }
    StringTable table;
    out << language_file_text(table,
                              "Varnisto language file: English (built-in texts)\r\n"
                              "Translate the text after \"=\"; keep the number, \"%d\" and the pilcrows.");
    return 0;
}

const CommandRegistration reg{{"lang-template", "lang-template",
                               "print the built-in English texts as a language file", run}};

}  // namespace
}  // namespace varnisto::cli
