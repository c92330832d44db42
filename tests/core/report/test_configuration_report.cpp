#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dali/dali_grids.h"
#include "dali/dali_table_specs.h"
#include "image/image_builder.h"
#include "image/image_inspect.h"
#include "image/project_check.h"
#include "lang/string_table.h"
#include "maximal_configuration.h"
#include "modbus/modbus_rules.h"
#include "modbus/modbus_table_specs.h"
#include "report/configuration_report.h"
#include "test_files.h"

using namespace varnisto;
using namespace varnisto::report;
namespace fs = std::filesystem;

namespace {

// A copy of the full fixture configuration, to change one file of it.
struct Site {
    test::TempDir dir;
    ProjectFiles files = ProjectFiles::in_folder(dir.path());
    Site() {
        for (const char* name :
             {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "ModbusM_SetAccess.xml"})
            fs::copy_file(test::fixtures_dir() / "image_full" / name, dir / name);
    }
};

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

TEST(ConfigurationReport, HoldsWhatGoesToTheDevice) {
    Site site;
    const StringTable texts;
    const ConfigurationReport r = make_report(site.files, "Site", "2026-03-04 05:06", texts);

    const image::BuildResult built = image::Build_Image(site.files);
    const image::ImageReport inspected = image::inspect_image(built.image);
    char checksum[16];
    std::snprintf(checksum, sizeof checksum, "0x%08X", inspected.computed_checksum);
    EXPECT_EQ(r.identity,
              (std::vector<std::pair<std::string, std::string>>{{"Configuration", "Site"},
                                                                {"Date and time", "2026-03-04 05:06"},
                                                                {"Program version", "1.101"},
                                                                {"Image size", "43264 bytes"},
                                                                {"Image checksum", checksum}}));
    // The parameters as the dialog shows them: list items by text, flags as Yes / No.
    ASSERT_EQ(r.parameters.size(), 3u);
    EXPECT_EQ(r.parameters[0].title, "Ethernet");
    EXPECT_EQ(r.parameters[0].lines[0], (std::pair<std::string, std::string>{"IP ADDRESS", "10.1.2.30"}));
    EXPECT_EQ(r.parameters[1].lines[0], (std::pair<std::string, std::string>{"Serial", "RS485"}));
    EXPECT_EQ(r.parameters[1].lines[2], (std::pair<std::string, std::string>{"Parity", "EVEN"}));
    EXPECT_EQ(r.parameters[2].lines[3], (std::pair<std::string, std::string>{"Enable DALI 2", "Yes"}));

    // Only enabled devices; the tables' headers are the dialogs' own column titles.
    EXPECT_EQ(r.devices.rows.size(), 3u);
    EXPECT_EQ(r.devices.rows[2][0], "DALI ID Device 63");
    EXPECT_EQ(r.access.headers.size(), access_table_spec().columns.size());
    EXPECT_EQ(r.access.headers[4], texts[access_table_spec().columns[4].title_entry]);
    EXPECT_EQ(r.reads.headers.size(), read_table_spec().columns.size());
    EXPECT_EQ(r.writes.headers.size(),
              write_table_spec().columns.size() - 2);  // On Change and On CMD are hidden
    EXPECT_EQ(r.reads.rows.size(), 4u);
    EXPECT_EQ(r.reads.rows[1][1], "No");
    EXPECT_EQ(r.reads.rows[2][1], "Yes");  // " y " reads as the dialog's check box does
    EXPECT_EQ(r.writes.rows[1].back(), "relays");

    EXPECT_EQ(r.checks, (std::vector<std::string>{
                            "Set Communication: OK",
                            "DALI Access: Functions - Error Row 4!! Value must be a valid float value",
                            "Set Modbus Access: OK"}));
    EXPECT_EQ(r.map.read.users.size(), 3u);
}

TEST(ConfigurationReport, HtmlEscapesWhatUsersTyped) {
    Site site;
    std::string modbus = test::read_text(site.files.ModbusM_SetAccess_File);
    modbus.replace(modbus.find("Mnemonic=\"meter\""), 16,
                   "Mnemonic=\"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co\"");
    test::write_text(site.files.ModbusM_SetAccess_File, modbus);
    const StringTable texts;
    const std::string html = report_html(make_report(site.files, "<b>Site</b>", "now", texts), texts);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<b>Site</b>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;Site&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(html_escape("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&#39;");
}

TEST(ConfigurationReport, OverlapsAndBuildStopsAreReportedNotThrown) {
    Site site;
    std::string modbus = test::read_text(site.files.ModbusM_SetAccess_File);
    // Row 4 now stores into bytes 21..24, over the last coils of row 3 (bytes 20..21).
    modbus.replace(modbus.find("Position=\"40\""), 13, "Position=\"21\"");
    // A taken write row without a number the request needs stops the image build.
    modbus.replace(modbus.find("Address=\"200\""), 13, "Address=\"x\"");
    test::write_text(site.files.ModbusM_SetAccess_File, modbus);
    const StringTable texts;
    const ConfigurationReport r = make_report(site.files, "Site", "now", texts);
    ASSERT_EQ(r.identity.size(), 4u);
    EXPECT_EQ(r.identity[3].second.rfind("The image cannot be built: ", 0), 0u) << r.identity[3].second;
    // The report holds every warning of the check, the overlap among them.
    EXPECT_EQ(r.warnings, image::check_project(site.files, texts).warnings);
    const std::string overlap =
        "Warning! [Modbus Read] Rows 3 and 4 store into the same byte 21 of the read data area: they "
        "overwrite each other";
    EXPECT_EQ(std::count(r.warnings.begin(), r.warnings.end(), overlap), 1)
        << ::testing::PrintToString(r.warnings);
    const std::string html = report_html(r, texts);
    EXPECT_NE(html.find("Rows 3 and 4 store into the same byte 21"), std::string::npos);
    EXPECT_EQ(r.map.read.state(20), ByteState::Used);
    EXPECT_EQ(r.map.read.state(21), ByteState::Twice);
}

TEST(ConfigurationReport, TextsInTheChosenLanguage) {
    Site site;
    StringTable texts;
    ASSERT_TRUE(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                         "LANGUAGE" / "Italiano.lng"));
    const ConfigurationReport r = make_report(site.files, "Site", "now", texts);
    const std::string html = report_html(r, texts);
    EXPECT_NE(html.find("<h1>Rapporto di Configurazione</h1>"), std::string::npos);
    EXPECT_NE(html.find("Mappa dei Dati"), std::string::npos);
    EXPECT_EQ(r.identity[3].first, "Dimensione dell'immagine");
    EXPECT_NE(html.find("Dimensione dell&#39;immagine"), std::string::npos);
    EXPECT_EQ(r.reads.headers[1], texts[1711]);
    EXPECT_NE(texts[1711], "Enable");
}

FunctionRule fn(const char* function, const char* next, const char* mnemonic = "") {
    FunctionRule f;
    f[Fun_Function] = function;
    f[Fun_Condition] = "No Condition";
    f[Fun_Next_Function] = next;
    f[Fun_Mnemonic] = mnemonic;
    return f;
}

TEST(FunctionChains, EachRuleShownOnceAlongItsNextFunction) {
    std::vector<FunctionRule> f(Function_Rule_Count);
    f[0] = fn("Set Out", "2", "on");  // 1 -> 2 -> 3 -> end
    f[1] = fn("Dim Up", "3");
    f[2] = fn("Toggle", "0");
    f[3] = fn("Addition", "");   // 4 alone
    f[4] = fn("Dim Down", "6");  // 5 -> 6 -> back to 5
    f[5] = fn("Ramp Start", "5");
    f[6] = fn("Ramp Stop", "2");  // 7 joins the first chain
    f[7] = fn("Set Out", "99");   // a Next Function past the rules in use ends the chain
    f[9] = fn("Set Out", "1");    // behind the empty row 9: not in use
    const std::vector<FunctionChain> chains = function_chains(f);
    auto numbers = [](const FunctionChain& c) {
        std::vector<int> out;
        for (const ChainStep& s : c.steps) out.push_back(s.function);
        return out;
    };
    ASSERT_EQ(chains.size(), 5u);
    EXPECT_EQ(numbers(chains[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(chains[0].loops_to, 0);
    EXPECT_EQ(chains[0].steps[0].text, "Set Out (on)");
    EXPECT_EQ(numbers(chains[1]), (std::vector<int>{4}));
    EXPECT_EQ(numbers(chains[2]), (std::vector<int>{7}));
    EXPECT_EQ(chains[2].loops_to, 2);
    EXPECT_EQ(numbers(chains[3]), (std::vector<int>{8}));
    EXPECT_EQ(numbers(chains[4]), (std::vector<int>{5, 6}));
    EXPECT_EQ(chains[4].loops_to, 5);
}

TEST(ConfigurationReport, MaximalConfigurationIsReportedWhole) {
    test::MaximalConfiguration c;
    const StringTable texts;
    const ConfigurationReport r = make_report(c.files, "Max", "now", texts);
    EXPECT_EQ(r.devices.rows.size(), 64u);
    EXPECT_EQ(r.access.rows.size(), 256u);
    EXPECT_EQ(r.functions.rows.size(), 250u);
    EXPECT_EQ(r.reads.rows.size(), 512u);
    EXPECT_EQ(r.writes.rows.size(), 512u);
    ASSERT_EQ(r.chains.size(), 1u);  // 1 -> 2 -> ... -> 250
    EXPECT_EQ(r.chains[0].steps.size(), 250u);
    const std::string html = report_html(r, texts);
    EXPECT_EQ(count(html, "<thead>"), 5u + 3u * 2u);  // five tables; each map grid and its legend
}

}  // namespace

// The report holds the check's warning of a Function whose Mnemonic its row no longer holds.
TEST(ConfigurationReport, RenamedFunctionIsAmongTheWarnings) {
    Site site;
    std::string dali2 = test::read_text(site.files.DALI2_Access_File);
    dali2.replace(dali2.find("Function=\"0 - None\""), 19, "Function=\"1 - Light on\"");
    test::write_text(site.files.DALI2_Access_File, dali2);
    const StringTable texts;
    const ConfigurationReport r = make_report(site.files, "Site", "now", texts);
    const std::string renamed =
        "Set Access row 3: Function \"1 - Light on\" points at function 1, which is now \"hall on\"";
    EXPECT_EQ(std::count(r.warnings.begin(), r.warnings.end(), renamed), 1)
        << ::testing::PrintToString(r.warnings);
    EXPECT_NE(report_html(r, texts).find("Function &quot;1 - Light on&quot; points at function 1"),
              std::string::npos);
}
