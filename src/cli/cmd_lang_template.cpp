#include <cstdio>
#include <ostream>

#include "cli_command.h"
#include "lang/string_table.h"
#include "util/text.h"

namespace varnisto::cli {

namespace {

// A text keeps its outer blanks only between pilcrows; an empty text is a pilcrow alone.
std::string encode_text(const std::string& text) {
    static const std::string pilcrow = "\xC2\xB6";
    if (text.empty()) return pilcrow;
    if (trim_view(text).size() != text.size()) return pilcrow + text + pilcrow;
    return text;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        err << "usage: varnisto-cli lang-template\n";
        return 2;
    }
    StringTable table;
    out << "\xEF\xBB\xBF";  // UTF-8 byte-order mark, so any reader takes the right encoding
    out << "Varnisto language file: English (built-in texts)\r\n";
    out << "Translate the text after \"=\"; keep the number, \"%d\" and the pilcrows.\r\n\r\n";
    char index[16];
    for (int i = 0; i < String_Table_Size; ++i) {
        const std::string& t = table[i];
        if (t == " ") continue;
        std::snprintf(index, sizeof index, "%04d", i);
        out << "STR " << index << " = " << encode_text(t) << "\r\n";
    }
    return 0;
}

const CommandRegistration reg{{"lang-template", "lang-template",
                               "print the built-in English texts as a language file", run}};

}  // namespace
}  // namespace varnisto::cli
