#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli_command.h"
#include "cli_prompts.h"
#include "formats/project_files.h"
#include "lang/string_table.h"
#include "report/configuration_report.h"
#include "util/atomic_file.h"
#ifdef VARNISTO_HAVE_PDF
#include "platform/program.h"
#endif

namespace varnisto::cli {

namespace {

namespace fs = std::filesystem;

std::string local_date_time() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &now);
#else
    localtime_r(&now, &tm);
#endif
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

struct ReportArgs {
    std::string folder;
    std::string html;
    std::string pdf;
    std::string language;
};

int report(const ReportArgs& a, std::ostream& out, std::ostream& err) {
    CliPrompts prompts(err, "report");
    std::error_code ec;
    if (!fs::is_directory(a.folder, ec)) {
        prompts.error("\"" + a.folder + "\" is not a configuration folder");
        return 1;
    }
    if (a.html.empty() && a.pdf.empty()) {
        prompts.error("name a file with --html FILE or --pdf FILE");
        return 2;
    }
#ifndef VARNISTO_HAVE_PDF
    if (!a.pdf.empty()) {
        prompts.error("this build has no PDF writer (it was built without Qt); use --html");
        return 1;
    }
#else
    // The PDF is written by a program of its own beside this one, so that only --pdf loads Qt Gui.
    const fs::path here = program_folder();
    const fs::path writer = here / "varnisto-report-pdf";
    if (!a.pdf.empty() && (here.empty() || !fs::is_regular_file(writer, ec))) {
        prompts.error("cannot write the PDF: its writer \"" + writer.string() +
                      "\" is missing (it belongs beside varnisto-cli); --html still works");
        return 1;
    }
#endif
    StringTable texts;  // built-in English unless a language file is named
    if (!a.language.empty() && !texts.Load_Language_File(a.language)) {
        prompts.error("cannot read the language file \"" + a.language + "\"");
        return 1;
    }
    const fs::path folder = fs::absolute(a.folder);
    const std::string name =
        folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string();
    const std::string date = local_date_time();
    if (!a.html.empty()) {
        const report::ConfigurationReport r =
            report::make_report(ProjectFiles::in_folder(folder), name, date, texts);
        write_file_atomic(a.html, report::report_html(r, texts), Durability::Rebuildable);
        out << a.html << "\n";
    }
#ifdef VARNISTO_HAVE_PDF
    if (!a.pdf.empty()) {
        std::vector<std::string> args{folder.string(), a.pdf, name, date};
        if (!a.language.empty()) args.push_back(a.language);
        out.flush();
        const ProgramEnd end = run_to_end(writer, args);  // it says what went wrong itself
        if (!end.started) {
            prompts.error("cannot start the PDF writer \"" + writer.string() + "\": " + end.reason);
            return 1;
        }
        if (end.code != 0) {
            if (end.signal != 0)
                prompts.error("the PDF writer \"" + writer.string() + "\" was stopped by signal " +
                              std::to_string(end.signal));
            return end.code > 0 ? end.code : 1;
        }
        out << a.pdf << "\n";
    }
#endif
    return 0;
}

const CommandRegistration report_reg{
    {"report", "report FOLDER [--html FILE] [--pdf FILE] [--language FILE.lng]",
     "write the configuration report of FOLDER (parameters, devices, rules, requests, warnings, data map)",
     [](CLI::App& sub) -> Action {
         auto a = std::make_shared<ReportArgs>();
         sub.add_option("FOLDER", a->folder, "configuration folder")->required();
         sub.add_option("--html", a->html, "write the report as HTML to FILE");
         sub.add_option("--pdf", a->pdf, "write the report as PDF (A4) to FILE");
         sub.add_option("--language", a->language,
                        "texts from this language file (default: built-in English)");
         return [a](std::ostream& out, std::ostream& err) { return report(*a, out, err); };
     }}};

}  // namespace
}  // namespace varnisto::cli
