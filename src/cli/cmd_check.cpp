#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>

#include "cli_command.h"
#include "cli_prompts.h"
#include "image/project_check.h"
#include "lang/string_table.h"
#include "util/path_text.h"

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;

// Prints the three dialogs' checks, the build's result and every warning; the status is 1
// when a check fails or the build stops, and also on a warning unless `lenient`.
int check(const fs::path& folder, bool lenient, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        CliPrompts(err, "check").error("\"" + utf8_text(folder) + "\" is not a configuration folder");
        return 1;
    }
    const StringTable texts;  // built-in English
    const image::ProjectCheck r = image::check_project(image::ImageFiles::in_folder(folder), texts);
    // The messages quote the typed texts of the files: a Mnemonic must not drive the terminal.
    for (const image::DialogCheck& c : r.dialogs.dialogs)
        out << c.name << ": " << terminal_text(c.failure.value_or("OK")) << "\n";
    out << "Build: " << terminal_text(r.build_stop.value_or("OK")) << "\n";
    for (const std::string& w : r.warnings)
        out << (lenient ? "note: " : "warning: ") << terminal_text(w) << "\n";
    for (const std::string& n : r.notes) out << "note: " << terminal_text(n) << "\n";
    const bool passed = !r.has_errors() && (lenient || r.warnings.empty());
    if (passed) out << "OK\n";
    return passed ? 0 : 1;
}

const CommandRegistration check_reg{
    {"check", "check FOLDER [--lenient]",
     "run the data checks of the parameters, DALI and Modbus dialogs and the image build on the files "
     "of FOLDER, without writing anything",
     [](CLI::App& sub) -> Action {
         auto folder = std::make_shared<std::string>();
         auto lenient = std::make_shared<bool>(false);
         sub.add_option("FOLDER", *folder, "configuration folder")->required();
         sub.add_flag("--lenient", *lenient,
                      "print warnings as notes and exit 0 when only warnings are found");
         return [folder, lenient](std::ostream& out, std::ostream& err) {
             return check(utf8_path(*folder), *lenient, out, err);
         };
     }}};

}  // namespace
}  // namespace varnisto::cli
