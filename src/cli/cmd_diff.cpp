#include <memory>
#include <ostream>

#include "cli_command.h"
#include "cli_prompts.h"
#include "image/image_diff.h"
#include "lang/string_table.h"
#include "util/path_text.h"

namespace varnisto::cli {

namespace {

// Exit 0 when equal, 1 when they differ, 2 when a side cannot be read or built.
int diff(const std::string& a, const std::string& b, bool json, bool lenient, std::ostream& out,
         std::ostream& err) {
    std::vector<image::DiffLine> lines;
    try {
        const image::BadChecksum bad = lenient ? image::BadChecksum::Note : image::BadChecksum::Refuse;
        const image::DiffSide sa = image::load_diff_side(utf8_path(a), bad);
        const image::DiffSide sb = image::load_diff_side(utf8_path(b), bad);
        for (const image::DiffSide* s : {&sa, &sb})
            for (const std::string& note : s->notes) CliPrompts(err, "diff").warning(note);
        lines = image::diff_configurations(sa, sb, StringTable());
    } catch (const std::exception& e) {
        CliPrompts(err, "diff").error(e.what());
        return 2;
    }
    // The text names typed values (Mnemonics): shown escaped, so they cannot drive the terminal.
    out << (json ? image::diff_json(a, b, lines) : terminal_text(image::diff_text(lines)));
    return lines.empty() ? 0 : 1;
}

const CommandRegistration diff_reg{
    {"diff", "diff A B [--json] [--lenient]",
     "compare two configurations, each a configuration folder or an image file, field by field",
     [](CLI::App& sub) -> Action {
         auto a = std::make_shared<std::string>();
         auto b = std::make_shared<std::string>();
         auto json = std::make_shared<bool>(false);
         auto lenient = std::make_shared<bool>(false);
         sub.add_option("A", *a, "configuration folder or image file (bank.bin)")->required();
         sub.add_option("B", *b, "configuration folder or image file (bank.bin)")->required();
         sub.add_flag("--json", *json, "print one JSON object instead of one line per difference");
         sub.add_flag("--lenient", *lenient,
                      "compare an image whose checksum does not match all the same (noted on stderr)");
         sub.footer(
             "Exit status: 0 when equal, 1 when they differ, 2 on an error: a side that cannot be read or "
             "built, a folder holding no project file, an image whose checksum does not match (unless "
             "--lenient).");
         return [a, b, json, lenient](std::ostream& out, std::ostream& err) {
             return diff(*a, *b, *json, *lenient, out, err);
         };
     }}};

}  // namespace
}  // namespace varnisto::cli
