// varnisto-report-pdf: the PDF writer of `varnisto-cli report --pdf`, a program of its own so
// that only that command loads Qt Gui and its libraries. varnisto-cli runs it from its own
// folder as
//   varnisto-report-pdf FOLDER FILE NAME DATE [LANGUAGE-FILE]
// (NAME and DATE as the report shows them) and passes its messages and exit code on.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_prompts.h"
#include "formats/project_files.h"
#include "lang/string_table.h"
#include "pdf/report_pdf.h"
#include "platform/program.h"
#include "report/configuration_report.h"
#include "util/path_text.h"

int main(int argc, char** argv) {
    using namespace varnisto;
    use_utf8_output();
    const std::vector<std::string> args = program_arguments(argc, argv);
    cli::CliPrompts prompts(std::cerr, "report");
    if (args.size() != 4 && args.size() != 5) {
        prompts.error(
            "varnisto-report-pdf is run by \"varnisto-cli report --pdf\" (FOLDER FILE NAME DATE "
            "[LANGUAGE-FILE])");
        return 2;
    }
    try {
        StringTable texts;  // built-in English unless a language file is named
        if (args.size() == 5 && !texts.Load_Language_File(utf8_path(args[4]))) {
            prompts.error("cannot read the language file \"" + args[4] + "\"");
            return 1;
        }
        const report::ConfigurationReport r =
            report::make_report(ProjectFiles::in_folder(utf8_path(args[0])), args[2], args[3], texts);
        write_report_pdf(r, texts, utf8_path(args[1]));
        return 0;
    } catch (const std::exception& e) {
        prompts.error(e.what());
        return 1;
    }
}
