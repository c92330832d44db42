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
#include "util/text.h"

using namespace varnisto;
using namespace varnisto::report;
namespace fs = std::filesystem;

namespace {

// A copy of the full fixture configuration, to change one file of it.
struct Site {
    // Declared before `files`, whose initializer uses its path; members are initialized in the
    // order of declaration.
    test::TempDir dir;
    ProjectFiles files = ProjectFiles::in_folder(dir.path());
    Site() {
        for (const char* name :
             {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "ModbusM_SetAccess.xml"})
            fs::copy_file(test::fixtures_dir() / "image_full" / name, dir / name);
    }
};

// Counts occurrences that do not overlap, as each search resumes behind the previous hit. `what`
// must not be empty, or the search would never move on.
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
    // 16 is the length of Mnemonic="meter". The new text is escaped for XML, so the parser hands
    // the report real angle brackets, quotes and an ampersand, which the HTML has to escape again.
    modbus.replace(modbus.find("Mnemonic=\"meter\""), 16,
                   "Mnemonic=\"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co\"");
    test::write_text(site.files.ModbusM_SetAccess_File, modbus);
    const StringTable texts;
    // The configuration's name is typed by users too, so it carries markup here as well.
    const std::string html = report_html(make_report(site.files, "<b>Site</b>", "now", texts), texts);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_EQ(html.find("<b>Site</b>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; co"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;Site&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(html_escape("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&#39;");
}

// Where two long texts part, with a little of each.
std::string first_difference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    const size_t from = i < 60 ? 0 : i - 60;
    return "at " + std::to_string(i) + ":\n" + a.substr(from, 160) + "\n" + b.substr(from, 160);
}

// A C0 control but tab and line feed, DEL, or a C1 control (UTF-8 C2 80 .. C2 9F).
bool has_raw_control(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 32 && b != '\n' && b != '\t') || b == 127) return true;
        if (b == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) return true;
    }
    return false;
}

// Typed texts holding terminal sequences, a C1 control and an unterminated right-to-left
// override: each is shown escaped in a <bdi> of its own, and all the rest of the document is
// exactly as it was, so nothing after them is turned around.
TEST(ConfigurationReport, TypedTextsAreShownEscapedAndIsolated) {
    struct Case {
        const char* file;
        std::string stored, written;  // in the clean fixture, and written instead (XML)
        std::string clean, shown;     // how the report shows the text before and after
        // A second text changed with it: the rules that name a function by its Mnemonic.
        std::string stored2 = {}, written2 = {}, clean2 = {}, shown2 = {};
    };
    const std::vector<Case> cases = {
        // In a read row and in the data map.
        {"ModbusM_SetAccess.xml", "\"meter\"", "\"m&#x1B;[2J&#x7;\u009B1m\u202Eeter\"", "meter",
         "m\\x1b[2J\\x07\\u009b1m\u202Eeter"},
        // In a function rule and in its chain.
        {"DALI2_Access.xml", "\"hall on\"", "\"hall \u202Eon&#x7F;\"", "hall on", "hall \u202Eon\\x7f",
         "\"1 - hall on\"", "\"1 - hall \u202Eon&#x7F;\"", "1 - hall on", "1 - hall \u202Eon\\x7f"},
        {"ModbusM_SetAccess.xml", "\"set point\"", "\"set&#9;point&#10;\"", "set point",
         "set\\x09point\\x0a"},
    };
    const StringTable texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        Site site;
        const std::string before = report_html(make_report(site.files, "Site", "now", texts), texts);
        const fs::path file = site.dir / c.file;
        std::string xml = test::read_text(file);
        ASSERT_NE(xml.find(c.stored), std::string::npos);
        xml.replace(xml.find(c.stored), c.stored.size(), c.written);
        if (!c.stored2.empty()) {
            ASSERT_NE(xml.find(c.stored2), std::string::npos);
            xml.replace(xml.find(c.stored2), c.stored2.size(), c.written2);
        }
        test::write_text(file, xml);
        const std::string html = report_html(make_report(site.files, "Site", "now", texts), texts);
        EXPECT_FALSE(has_raw_control(html));
        // With the clean text back where the typed one is shown, the document is the clean one.
        std::string back = replace_all(html, "<bdi>" + c.shown + "</bdi>", "<bdi>" + c.clean + "</bdi>");
        if (!c.stored2.empty())
            back = replace_all(back, "<bdi>" + c.shown2 + "</bdi>", "<bdi>" + c.clean2 + "</bdi>");
        EXPECT_TRUE(back != html) << "the typed text is not shown in a <bdi> of its own";
        EXPECT_TRUE(back == before) << first_difference(back, before);
    }

    // A byte of an IP address: joined with the others in one value, its direction control is
    // shown escaped as well, so it cannot turn the next bytes around.
    {
        Site site;
        std::string xml = test::read_text(site.files.ParGen_File);
        xml.replace(xml.find("<MTCPs_IP1>10<"), 14, "<MTCPs_IP1>1&#x1B;0\u202E<");
        test::write_text(site.files.ParGen_File, xml);
        const std::string html = report_html(make_report(site.files, "Site", "now", texts), texts);
        EXPECT_FALSE(has_raw_control(html));
        EXPECT_NE(html.find("<tr><td>IP ADDRESS</td><td><bdi>1\\x1b0\\u202e.1.2.30</bdi></td></tr>"),
                  std::string::npos);
        EXPECT_EQ(html.find("\u202E"), std::string::npos);
    }

    // The configuration's name, as the report is asked for it.
    Site site;
    const std::string before = report_html(make_report(site.files, "Site", "now", texts), texts);
    const std::string named =
        report_html(make_report(site.files, "Si\x1b]0;x\x07te\u202E", "now", texts), texts);
    EXPECT_FALSE(has_raw_control(named));
    const std::string back = replace_all(named, "<bdi>Si\\x1b]0;x\\x07te\u202E</bdi>", "<bdi>Site</bdi>");
    EXPECT_TRUE(back == before) << first_difference(back, before);
}

// Lines of the program's own words quote typed values where they cannot be isolated: there the
// controls of text direction are shown escaped as well.
TEST(ConfigurationReport, MessagesQuotingTypedTextsShowTheirControlsEscaped) {
    Site site;
    std::string modbus = test::read_text(site.files.ModbusM_SetAccess_File);
    modbus.replace(modbus.find("Address=\"200\""), 13, "Address=\"x\u2067&#x1B;\"");  // stops the build
    test::write_text(site.files.ModbusM_SetAccess_File, modbus);
    const StringTable texts;
    ConfigurationReport r = make_report(site.files, "Site", "now", texts);
    r.checks.push_back("Modbus: row 2 \"a\u202Eb\x1b[0m\": too long");
    r.warnings.push_back("Rows 3 and 4 \"m\u2066\u200F\x07\" overlap\tbyte 20\nof the read area");
    const std::string html = report_html(r, texts);
    EXPECT_FALSE(has_raw_control(html));
    // No direction control is left to obey in the messages (the typed Address cell keeps its own,
    // isolated).
    const std::string messages = html.substr(html.find("<ul>")) + html.substr(html.find("Image size"), 300);
    for (const char* control : {"\u202E", "\u2067", "\u2066", "\u200F"})
        EXPECT_EQ(messages.find(control), std::string::npos) << control;
    EXPECT_NE(html.find("<td><bdi>x\u2067\\x1b</bdi></td>"), std::string::npos);
    EXPECT_NE(html.find("<li>Modbus: row 2 &quot;a\\u202eb\\x1b[0m&quot;: too long</li>"), std::string::npos);
    // Tab and line feed are a message's own.
    EXPECT_NE(
        html.find(
            "<li>Rows 3 and 4 &quot;m\\u2066\\u200f\\x07&quot; overlap\tbyte 20\nof the read area</li>"),
        std::string::npos);
    const std::string stop = "<td><bdi>The image cannot be built: &quot;" +
                             site.files.ModbusM_SetAccess_File.string() +
                             "&quot;: Modbus_Write row 1: the attribute &quot;Address&quot; is not a number "
                             "(&quot;x\\u2067\\x1b&quot;)</bdi></td>";
    EXPECT_NE(html.find(stop), std::string::npos);
}

TEST(ConfigurationReport, ReportTextEscapesControls) {
    struct Case {
        std::string text, typed, message;
    };
    const std::vector<Case> cases = {
        {"plain \u00E8 \u4E2D \U0001F600", "plain \u00E8 \u4E2D \U0001F600",
         "plain \u00E8 \u4E2D \U0001F600"},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        {"\x1b[2J\x07\x7f", "\\x1b[2J\\x07\\x7f", "\\x1b[2J\\x07\\x7f"},
        {"tab\tline\n", "tab\\x09line\\x0a", "tab\tline\n"},
        {"\u0080\u009B\u009F\u00A0", "\\u0080\\u009b\\u009f\u00A0", "\\u0080\\u009b\\u009f\u00A0"},
        {"\u202Er\u2066\u2069\u200F\u061C", "\u202Er\u2066\u2069\u200F\u061C",
         "\\u202er\\u2066\\u2069\\u200f\\u061c"},
        {"bad \xff\xc3 end", "bad \\xff\\xc3 end", "bad \\xff\\xc3 end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report_text(c.text), c.typed);
        EXPECT_EQ(report_text(c.text, TextKind::Message), c.message);
    }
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
    // One line fewer than for an image that builds: the fourth holds the reason in place of the
    // size, and no checksum follows.
    ASSERT_EQ(r.identity.size(), 4u);
    // rfind with position 0 can match only at the start, which makes this a prefix test; the
    // reason behind the prefix is left open.
    EXPECT_EQ(r.identity[3].second.rfind("The image cannot be built: ", 0), 0u) << r.identity[3].second;
    // The report holds every warning of the check, the overlap among them.
    EXPECT_EQ(r.warnings, image::check_project(site.files, texts).warnings);
    const std::string overlap =
        "Warning! [Modbus Read] Rows 3 and 4 store into the same byte 21 of the read data area: they "
        "overwrite each other";
    // Exactly one: the pair of rows must be neither missed nor reported twice.
    EXPECT_EQ(std::count(r.warnings.begin(), r.warnings.end(), overlap), 1)
        << ::testing::PrintToString(r.warnings);
    const std::string html = report_html(r, texts);
    EXPECT_NE(html.find("Rows 3 and 4 store into the same byte 21"), std::string::npos);
    // Byte 20 belongs to row 3 alone, while byte 21 is stored by rows 3 and 4.
    EXPECT_EQ(r.map.read.state(20), ByteState::Used);
    EXPECT_EQ(r.map.read.state(21), ByteState::Twice);
}

TEST(ConfigurationReport, LineTimingSection) {
    // 19200 8E1, TimeOut 2500 ms, Cyclic Delay 250 ms: the reads of 200, 500 and 1000 ms cannot keep
    // them; a dead slave 2 (the shortest read) lengthens the pass most.
    Site site;
    const StringTable texts;
    const ConfigurationReport r = make_report(site.files, "Site", "now", texts);
    ASSERT_GE(r.timing.size(), 3u);
    EXPECT_EQ(r.timing[0].rfind("Read pass 0.86 s at 19200 8E1, line load ", 0), 0u) << r.timing[0];
    EXPECT_NE(r.timing[0].find("; 3 requests slower than their Poll Time"), std::string::npos) << r.timing[0];
    EXPECT_EQ(r.timing[1].rfind("Worst case, one dead slave: slave 2, read pass 3.33 s, ", 0), 0u)
        << r.timing[1];
    const std::string slow =
        "Warning! [Line timing] [Modbus Read] Row 4: the Poll Time of 200 ms cannot be kept";
    EXPECT_EQ(std::count_if(r.timing.begin(), r.timing.end(),
                            [&](const std::string& l) { return l.starts_with(slow); }),
              1)
        << ::testing::PrintToString(r.timing);
    // The check's warnings hold the same.
    EXPECT_EQ(std::count_if(r.warnings.begin(), r.warnings.end(),
                            [&](const std::string& l) { return l.starts_with(slow); }),
              1);
    ASSERT_FALSE(r.timing_assumptions.empty());
    const std::string html = report_html(r, texts);
    const size_t section = html.find("<h2>Line timing</h2>");
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(html.find("<li>" + slow, section), std::string::npos);
    EXPECT_NE(html.find("round-robin", section), std::string::npos);

    StringTable italian;
    ASSERT_TRUE(italian.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                           "LANGUAGE" / "Italiano.lng"));
    const std::string it = report_html(make_report(site.files, "Site", "now", italian), italian);
    EXPECT_NE(it.find("<h2>Tempi di linea</h2>"), std::string::npos);
    EXPECT_NE(it.find("Ciclo di lettura 0.86 s a 19200 8E1"), std::string::npos);
}

TEST(ConfigurationReport, TextsInTheChosenLanguage) {
    Site site;
    StringTable texts;
    // The language file is the one in the project's share folder, two levels above the fixtures.
    ASSERT_TRUE(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                         "LANGUAGE" / "Italiano.lng"));
    const ConfigurationReport r = make_report(site.files, "Site", "now", texts);
    const std::string html = report_html(r, texts);
    EXPECT_NE(html.find("<h1>Rapporto di Configurazione</h1>"), std::string::npos);
    EXPECT_NE(html.find("Mappa dei Dati"), std::string::npos);
    // The report itself keeps plain text; the apostrophe becomes &#39; only when the HTML is
    // written.
    EXPECT_EQ(r.identity[3].first, "Dimensione dell'immagine");
    EXPECT_NE(html.find("Dimensione dell&#39;immagine"), std::string::npos);
    EXPECT_EQ(r.reads.headers[1], texts[1711]);
    // Makes sure the entry really is translated; with an English text the comparison above would
    // prove nothing about the language.
    EXPECT_NE(texts[1711], "Enable");
}

// `next` is the text of a rule number counted from 1, so f[i] is addressed as i + 1. Fields not
// set here keep the defaults of FunctionRule.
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
    EXPECT_EQ(chains[0].steps[0].text(), "Set Out (on)");
    EXPECT_EQ(numbers(chains[1]), (std::vector<int>{4}));
    EXPECT_EQ(numbers(chains[2]), (std::vector<int>{7}));
    EXPECT_EQ(chains[2].loops_to, 2);
    EXPECT_EQ(numbers(chains[3]), (std::vector<int>{8}));
    EXPECT_EQ(numbers(chains[4]), (std::vector<int>{5, 6}));
    EXPECT_EQ(chains[4].loops_to, 5);
}

// With each table filled, the row counts show that no rows are dropped, and the single chain of
// 250 steps that a long chain is followed to its end.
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
