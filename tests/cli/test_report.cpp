#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "maximal_configuration.h"
#include "run_program.h"
#include "test_files.h"
#include "util/path_text.h"

namespace fs = std::filesystem;
using varnisto::test::TempDir;

namespace {

using CliRun = varnisto::test::ProgramRun;

// Leaves a variable of the environment out while it lives (the child inherits the rest).
class WithoutVariable {
public:
    explicit WithoutVariable(const char* name) : name_(name) {
        if (const char* v = std::getenv(name)) value_ = v;
        set(nullptr);
    }
    ~WithoutVariable() { set(value_ ? value_->c_str() : nullptr); }
    WithoutVariable(const WithoutVariable&) = delete;
    WithoutVariable& operator=(const WithoutVariable&) = delete;

private:
    void set(const char* value) {
#ifdef _WIN32
        _putenv_s(name_, value ? value : "");
#else
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
#endif
    }
    const char* name_;
    std::optional<std::string> value_;
};

std::string arg(const fs::path& p) { return varnisto::utf8_text(p); }

// Runs varnisto-cli with `args`, without a display.
CliRun run_cli(const std::vector<std::string>& args) {
    const WithoutVariable no_display("DISPLAY");
    const WithoutVariable no_platform("QT_QPA_PLATFORM");
    return varnisto::test::run_cli(args);
}

struct Site {
    TempDir dir;
    fs::path folder = dir / "Site";
    Site() {
        fs::create_directories(folder);
        for (const char* name :
             {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "ModbusM_SetAccess.xml"})
            fs::copy_file(varnisto::test::fixtures_dir() / "image_full" / name, folder / name);
    }
};

int pdf_pages(const std::string& pdf) {
    int n = 0;
    for (size_t p = pdf.find("/Type /Page\n"); p != std::string::npos; p = pdf.find("/Type /Page\n", p + 1))
        ++n;
    return n;
}

TEST(CliReport, WritesHtmlAndPdfWithoutADisplay) {
    Site site;
#ifndef VARNISTO_HAVE_PDF
    // Built without Qt: --pdf is refused and nothing is written.
    const CliRun refused = run_cli({"report", arg(site.folder), "--pdf", arg(site.dir / "r.pdf")});
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.err.find("no PDF writer"), std::string::npos);
    EXPECT_FALSE(fs::exists(site.dir / "r.pdf"));
    GTEST_SKIP() << "built without the PDF writer";
#endif
    const fs::path html = site.dir / "report.html";
    const fs::path pdf = site.dir / "report.pdf";
    const CliRun r = run_cli({"report", arg(site.folder), "--html", arg(html), "--pdf", arg(pdf)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");  // the offscreen platform's notes are not shown
    const std::string page = varnisto::test::read_text(html);
    EXPECT_NE(page.find("<h1>Configuration Report</h1>"), std::string::npos);
    EXPECT_NE(page.find("<td><bdi>Site</bdi></td>"), std::string::npos);
    EXPECT_NE(page.find("<td><bdi>set point</bdi></td>"), std::string::npos);
    const std::string bytes = varnisto::test::read_text(pdf);
    EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
    EXPECT_NE(bytes.find("%%EOF"), std::string::npos);
    EXPECT_GE(pdf_pages(bytes), 3);  // the data map starts on a page of its own
}

TEST(CliReport, TextsFromALanguageFile) {
    Site site;
    const fs::path html = site.dir / "report.html";
    const fs::path italian =
        varnisto::test::fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE" / "Italiano.lng";
    const CliRun r = run_cli({"report", arg(site.folder), "--html", arg(html), "--language", arg(italian)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(varnisto::test::read_text(html).find("<h1>Rapporto di Configurazione</h1>"), std::string::npos);
}

TEST(CliReport, RefusesWithoutAFileOrAFolder) {
    Site site;
    EXPECT_EQ(run_cli({"report", arg(site.folder)}).code, 2);
    const CliRun missing = run_cli({"report", arg(site.dir / "none"), "--html", arg(site.dir / "r.html")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("is not a configuration folder"), std::string::npos);
    EXPECT_FALSE(fs::exists(site.dir / "r.html"));
    // A project file that is not well-formed stops the report; nothing is written.
    varnisto::test::write_text(site.folder / "DALI2_Access.xml", "<DALI2_Access><");
    const CliRun broken = run_cli({"report", arg(site.folder), "--html", arg(site.dir / "r.html")});
    EXPECT_EQ(broken.code, 1);
    EXPECT_FALSE(fs::exists(site.dir / "r.html"));
}

TEST(CliReport, MaximalConfigurationBreaksItsTablesAcrossPages) {
#ifndef VARNISTO_HAVE_PDF
    GTEST_SKIP() << "built without the PDF writer";
#endif
    varnisto::test::MaximalConfiguration c;
    const fs::path pdf = c.dir / "max.pdf";
    const CliRun r = run_cli({"report", arg(c.dir.path()), "--pdf", arg(pdf)});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_GE(pdf_pages(varnisto::test::read_text(pdf)), 40);
}

// The PDF is written by a program of its own beside varnisto-cli: without it --pdf names what is
// missing and writes nothing, and --html goes on working.
TEST(CliReport, PdfWriterMissingBesideTheCliIsNamed) {
#ifndef VARNISTO_HAVE_PDF
    GTEST_SKIP() << "built without the PDF writer";
#endif
    Site site;
    const fs::path alone = site.dir / "alone";
    fs::create_directories(alone);
    fs::copy_file(varnisto::test::cli_under_test(), alone / "varnisto-cli");
    fs::permissions(alone / "varnisto-cli", fs::perms::owner_all);
    const fs::path html = site.dir / "r.html", pdf = site.dir / "r.pdf";
    const WithoutVariable no_display("DISPLAY");
    const CliRun r = varnisto::test::run_program(
        alone / "varnisto-cli", {"report", arg(site.folder), "--html", arg(html), "--pdf", arg(pdf)});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("varnisto-cli report: cannot write the PDF: its writer \"" +
                         arg(alone / "varnisto-report-pdf") + "\" is missing"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_FALSE(fs::exists(html));
    const CliRun only_html = varnisto::test::run_program(alone / "varnisto-cli",
                                                         {"report", arg(site.folder), "--html", arg(html)});
    EXPECT_EQ(only_html.code, 0) << only_html.err;
    EXPECT_TRUE(fs::exists(html));
}

// What stops the PDF writer reaches the user as varnisto-cli's own message, with its exit status.
TEST(CliReport, PdfWriterMessagesAndExitStatusArePassedOn) {
#ifndef VARNISTO_HAVE_PDF
    GTEST_SKIP() << "built without the PDF writer";
#endif
    Site site;
    varnisto::test::write_text(site.folder / "DALI2_Access.xml", "<DALI2_Access><");
    const fs::path pdf = site.dir / "r.pdf";
    const CliRun r = run_cli({"report", arg(site.folder), "--pdf", arg(pdf)});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("varnisto-cli report: \"", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("DALI2_Access.xml\" is not a valid XML file"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(pdf));
    // A language file that cannot be read is refused before anything is written.
    const CliRun language =
        run_cli({"report", arg(site.folder), "--pdf", arg(pdf), "--language", arg(site.dir / "none.lng")});
    EXPECT_EQ(language.code, 1);
    EXPECT_NE(language.err.find("cannot read the language file"), std::string::npos) << language.err;
}

// Two reads storing into the same bytes are a warning of the check: named with both rows and the
// bytes, exit 1, and a note with exit 0 under --lenient.
TEST(CliCheckWarnings, ReadRequestsStoringIntoTheSameBytesAreNamed) {
    Site site;
    std::string modbus = varnisto::test::read_text(site.folder / "ModbusM_SetAccess.xml");
    modbus.replace(modbus.find("Position=\"40\""), 13, "Position=\"19\"");
    varnisto::test::write_text(site.folder / "ModbusM_SetAccess.xml", modbus);
    // The DALI file of the fixture fails its check; take one that passes.
    varnisto::test::write_text(
        site.folder / "DALI2_Access.xml",
        "<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules/></DALI2_Access>");
    const std::string first =
        "Warning! [Modbus Read] Rows 1 and 4 store into the same byte 19 of the read data area: they "
        "overwrite each other\n";
    const std::string second =
        "Warning! [Modbus Read] Rows 3 and 4 store into the same bytes 20 to 21 of the read data area: they "
        "overwrite "
        "each other\n";
    const CliRun r = run_cli({"check", arg(site.folder)});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("Parameters: OK\nDALI: OK\nModbus: OK\nBuild: OK\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("warning: " + first), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("warning: " + second), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\nOK\n"), std::string::npos) << r.out;
    const CliRun lenient = run_cli({"check", "--lenient", arg(site.folder)});
    EXPECT_EQ(lenient.code, 0) << lenient.out << lenient.err;
    EXPECT_NE(lenient.out.find("note: " + first), std::string::npos) << lenient.out;
    EXPECT_NE(lenient.out.find("note: " + second), std::string::npos) << lenient.out;
    EXPECT_TRUE(lenient.out.ends_with("\nOK\n")) << lenient.out;
}

}  // namespace

// An output that is there and is not a file (here a named pipe) is named and left as it is.
TEST(CliOutputs, ATargetThatIsNotAFileIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no named pipes in a folder";
#else
    Site site;
    const fs::path pipe = site.dir / "p";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<std::vector<std::string> > commands = {
        {"report", arg(site.folder), "--html", arg(pipe)},
        {"export", arg(site.folder), "modbus-read", arg(pipe)},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c[0]);
        const CliRun r = run_cli(c);
        EXPECT_EQ(r.code, 1);
        std::string refusal = "\"";
        refusal += arg(pipe);
        refusal += "\": it is a named pipe, not a regular file";
        EXPECT_NE(r.err.find(refusal), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    }
#endif
}
