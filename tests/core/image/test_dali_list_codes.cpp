// Every text a DALI list offers, in the dialog's grids and in the file's tables, must build to
// the code the image holds for it, and inspect must name it back. The files are written by
// the dialog's own writers from its grids, so a list text the builder does not know, or one
// the builder codes differently from inspect, fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "dali/dali_grids.h"
#include "formats/dali2_access_format.h"
#include "formats/dali_access_format.h"
#include "image_fixtures.h"
#include "util/xml.h"

using namespace varnisto;
using namespace varnisto::image;

namespace {

// The texts of a list: what the grid offers, then any text of the file's table it does not.
std::vector<std::string> list_and_table(std::vector<std::string> offered, std::span<const TextCode> table) {
    for (const TextCode& e : table) {
        if (std::find(offered.begin(), offered.end(), e.text) == offered.end()) offered.emplace_back(e.text);
    }
    return offered;
}

// The code of a list text; a text with none fails the test.
std::uint8_t expected_code(std::span<const TextCode> table, const std::string& text) {
    std::optional<std::uint8_t> code = code_of(table, text);
    EXPECT_TRUE(code.has_value()) << "\"" << text << "\" has no code";
    return code.value_or(0xFF);
}

bool contains(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// Joins the parts into one text (kept apart from "literal" + std::string, which g++ 12 warns on).
template <typename... Parts>
std::string cat(const Parts&... parts) {
    std::ostringstream os;
    (os << ... << parts);
    return os.str();
}

struct Built {
    ImageReport report;
    std::string text;  // report_text of the image
};

// Writes the tables with the dialog's writers into a fresh configuration and inspects its image.
Built build(const DeviceTable& devices, const RuleTables& rules) {
    test::TempDir dir;
    const ImageFiles files = ImageFiles::in_folder(dir.path());
    write_device_table(devices, files.DALI_Access_File);
    write_rule_tables(rules, files.DALI2_Access_File);
    BuildResult r = Build_Image(files);
    Built b{inspect_image(r.image), {}};
    b.text = report_text(b.report, "bank.bin");
    EXPECT_TRUE(b.report.valid());
    return b;
}

// The report line of record `record` under the section that starts with `section`.
std::string report_line(const std::string& text, const std::string& section, std::size_t record) {
    std::istringstream in(text.substr(text.find(section)));
    std::string line;
    const std::string start = cat("  #", record, ": ");
    while (std::getline(in, line)) {
        if (line.starts_with(start)) return line;
    }
    return {};
}

// A function rule the check would pass, with one cell changed.
FunctionRule function_rule(FunctionColumn t, const std::string& text) {
    FunctionRule f;
    f.texts = {"Set Out", "No Condition", "0", "DALI Channel 0", "0", "0", ""};
    f[t] = text;
    return f;
}

// An enabled sensor access rule.
AccessRule access_rule() {
    AccessRule a;
    a.texts = {"Sensor", "Push Button", "5", "3", "0", "100", "200", "0 - None", "0", "1", ""};
    return a;
}

}  // namespace

struct FunctionListCase {
    const char* name;
    FunctionColumn column;
    std::span<const TextCode> (*table)();
};
void PrintTo(const FunctionListCase& c, std::ostream* os) { *os << c.name; }

class FunctionListCodes : public ::testing::TestWithParam<FunctionListCase> {};

TEST_P(FunctionListCodes, EveryTextBuildsToItsCodeAndInspectNamesIt) {
    const FunctionListCase& c = GetParam();
    const Grid grid = make_function_grid();
    const std::vector<std::string> texts = list_and_table(grid.list_items(1, c.column), c.table());
    ASSERT_FALSE(texts.empty());
    ASSERT_LE(texts.size(), static_cast<std::size_t>(Function_Rule_Count));

    RuleTables rules;
    for (std::size_t i = 0; i < texts.size(); ++i) rules.functions[i] = function_rule(c.column, texts[i]);
    const Built b = build(DeviceTable{}, rules);
    ASSERT_EQ(b.report.functions.size(), texts.size());

    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& text = texts[i];
        const std::uint8_t code = expected_code(c.table(), text);
        const DaliFunction& f = b.report.functions[i].function;
        const std::uint8_t got = c.column == Fun_Function    ? f.Function_Code
                                 : c.column == Fun_Condition ? f.Condition_Code
                                                             : f.Channel_Code;
        EXPECT_EQ(got, code) << text;
        const std::string line = report_line(b.text, "DALI-2 functions in use", i + 1);
        EXPECT_TRUE(contains(line, cat(text, " (", int{code}, ")"))) << text << "\n" << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    DaliLists, FunctionListCodes,
    ::testing::Values(
        FunctionListCase{"Function", Fun_Function,
                         [] { return std::span<const TextCode>(dali2_access::function_codes); }},
        FunctionListCase{"Condition", Fun_Condition,
                         [] { return std::span<const TextCode>(dali2_access::condition_codes); }},
        FunctionListCase{"Channel", Fun_Channel, [] { return dali2_access::channel_codes(); }}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(DaliLists, EveryEventValueTextBuildsToItsValueAndInspectShowsIt) {
    const Grid grid = make_function_grid();
    const std::vector<std::string> texts =
        list_and_table(grid.list_items(1, Fun_Value), dali2_access::value_events);
    ASSERT_EQ(texts.size(), 17u);

    RuleTables rules;
    for (std::size_t i = 0; i < texts.size(); ++i) rules.functions[i] = function_rule(Fun_Value, texts[i]);
    const Built b = build(DeviceTable{}, rules);
    ASSERT_EQ(b.report.functions.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::uint8_t value = expected_code(dali2_access::value_events, texts[i]);
        EXPECT_EQ(b.report.functions[i].function.Value, static_cast<float>(value)) << texts[i];
        const std::string line = report_line(b.text, "DALI-2 functions in use", i + 1);
        EXPECT_TRUE(contains(line, cat(", value ", int{value}, ","))) << texts[i] << "\n" << line;
    }
}

TEST(DaliLists, EveryDevSenAndTypeTextBuildsToItsCodesAndInspectNamesThem) {
    Grid grid = make_access_grid();
    const int devsen_col = Acc_DeviceSensor;
    const std::vector<std::string> devsens =
        list_and_table(grid.list_items(1, devsen_col), dali2_access::device_sensor);
    ASSERT_EQ(devsens.size(), 2u);

    RuleTables rules;
    struct Expected {
        std::string devsen, type;
        std::uint8_t sensor, code;
    };
    std::vector<Expected> expected;
    for (const std::string& devsen : devsens) {
        grid.set_text(1, devsen_col, devsen);
        const std::span<const TextCode> table = dali2_access::grid_types(devsen);
        const std::vector<std::string> types = list_and_table(grid.list_items(1, Acc_Type), table);
        ASSERT_FALSE(types.empty()) << devsen;
        for (const std::string& type : types) {
            expected.push_back({devsen, type, expected_code(dali2_access::device_sensor, devsen),
                                expected_code(table, type)});
            AccessRule& a = rules.access[expected.size() - 1];
            a = access_rule();
            a[Acc_DeviceSensor] = devsen;
            a[Acc_Type] = type;
        }
    }
    const Built b = build(DeviceTable{}, rules);
    ASSERT_EQ(b.report.rules.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(b.report.rules[i].rule.Sensor, e.sensor) << e.devsen;
        EXPECT_EQ(b.report.rules[i].rule.Type, e.code) << e.devsen << " " << e.type;
        const std::string line = report_line(b.text, "DALI-2 rules in use", i);
        EXPECT_TRUE(contains(
            line, cat("(", e.sensor ? "sensor" : "device", ", type ", int{e.code}, " ", e.type, ",")))
            << line;
    }
}

TEST(DaliLists, EveryNumBytesTextBuildsToItsFlagAndInspectShowsIt) {
    const Grid grid = make_access_grid();
    const std::vector<std::string> texts =
        list_and_table(grid.list_items(1, Acc_NumBytes), dali2_access::num_bytes);
    ASSERT_EQ(texts.size(), 2u);
    RuleTables rules;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        rules.access[i] = access_rule();
        rules.access[i][Acc_NumBytes] = texts[i];
    }
    const Built b = build(DeviceTable{}, rules);
    ASSERT_EQ(b.report.rules.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::uint8_t flags = expected_code(dali2_access::num_bytes, texts[i]);
        EXPECT_EQ(b.report.rules[i].rule.Rule_Flags, flags) << texts[i];
        EXPECT_TRUE(contains(report_line(b.text, "DALI-2 rules in use", i), cat(", flag ", int{flags}, ")")))
            << texts[i];
    }
}

TEST(DaliLists, EveryFunctionEntryBuildsToItsRuleNumber) {
    Grid functions = make_function_grid();
    Grid access = make_access_grid();
    for (int r = 1; r <= Function_Rule_Count; ++r) functions.set_text(r, Fun_Mnemonic, cat("m", r));
    functions.set_text(7, Fun_Mnemonic, "");  // an entry without Mnemonic ends in " - "
    Compile_Function(functions, access);
    const std::vector<std::string> entries = access.list_items(1, Acc_Function);
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(Function_Rule_Count) + 1);
    ASSERT_LE(entries.size(), Rule_Records);

    RuleTables rules;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        rules.access[k] = access_rule();
        rules.access[k][Acc_Function] = entries[k];
    }
    const Built b = build(DeviceTable{}, rules);
    ASSERT_EQ(b.report.rules.size(), entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(b.report.rules[k].rule.Function_No, k) << entries[k];
        EXPECT_TRUE(report_line(b.text, "DALI-2 rules in use", k).ends_with(cat(", function ", k)))
            << entries[k];
    }
}

TEST(DaliLists, EveryRuleEventBuildsToItsCodeAndInspectNamesIt) {
    // The dialog offers no Event list for access rules; files may carry one, by these names.
    std::vector<test::Attrs> rows;
    for (const TextCode& e : dali2_access::rule_events)
        rows.push_back(test::with(test::access_rule(), {{"Event", std::string(e.text)}}));
    test::TempDir dir;
    const ImageFiles files = ImageFiles::in_folder(dir.path());
    test::write_text(files.DALI2_Access_File, test::dali2_file({}, rows));
    const ImageReport report = inspect_image(Build_Image(files).image);
    const std::string text = report_text(report, "bank.bin");
    ASSERT_EQ(report.rules.size(), dali2_access::rule_events.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TextCode& e = dali2_access::rule_events[i];
        EXPECT_EQ(report.rules[i].rule.Event, e.code) << e.text;
        EXPECT_TRUE(contains(report_line(text, "DALI-2 rules in use", i),
                             cat(", event ", int{e.code}, " ", e.text, ",")))
            << e.text;
    }
}

TEST(DaliLists, EveryDeviceChoiceBuildsToItsFlagAndInspectNamesIt) {
    Grid grid = make_device_grid();
    std::vector<std::string> levels = grid.list_items(1, Dev_Col_Recall);
    for (const dali_access::TextFlag& e : dali_access::recall_levels) {
        if (std::find(levels.begin(), levels.end(), e.text) == levels.end()) levels.emplace_back(e.text);
    }
    ASSERT_EQ(levels.size(), 3u);
    // Device n gets Recall Level n; device 10 is enabled, device 11 has Min-Max Value.
    for (int r = 1; r <= DALI_Device_Count; ++r) {
        grid.set_text(r, Dev_Col_Enabled, "N");
        grid.set_text(r, Dev_Col_Min_Max, "N");
        grid.set_text(r, Dev_Col_Recall, std::string(dali_access::Default_Recall_Level));
    }
    for (std::size_t n = 0; n < levels.size(); ++n)
        grid.set_text(static_cast<int>(n) + 1, Dev_Col_Recall, levels[n]);
    grid.set_text(11, Dev_Col_Enabled, "Y");
    grid.set_text(12, Dev_Col_Min_Max, "Y");
    const Built b = build(collect_device_grid(grid), RuleTables{});

    auto names_of = [&](std::size_t n) {
        std::istringstream in(b.text.substr(b.text.find("DALI devices enabled")));
        std::string line;
        const std::string start = cat("  device ", n, ": ");
        while (std::getline(in, line)) {
            if (line.starts_with(start)) return line.substr(start.size());
        }
        return std::string();
    };
    for (std::size_t n = 0; n < levels.size(); ++n) {
        bool known = false;
        std::uint16_t flag = 0;
        for (const dali_access::TextFlag& e : dali_access::recall_levels) {
            if (e.text == levels[n]) {
                known = true;
                flag = e.flag;
            }
        }
        EXPECT_TRUE(known) << levels[n];
        EXPECT_EQ(b.report.device_flags[n], flag) << levels[n];
        const std::vector<std::string> names = device_flag_names(flag);
        EXPECT_EQ(names.size(), flag ? 1u : 0u) << levels[n];
        for (const std::string& name : names) EXPECT_TRUE(contains(names_of(n), name)) << levels[n];
        EXPECT_FALSE(contains(names_of(n), "unknown")) << levels[n];
    }
    EXPECT_EQ(b.report.device_flags[10], dali_access::Enabled_Flag);
    EXPECT_EQ(names_of(10), "0x8000 enabled");
    EXPECT_EQ(b.report.device_flags[11], dali_access::Min_Max_Flag);
    EXPECT_EQ(names_of(11), "0x0004 min_max");
}
