/*
 * Checks the function and access rule tables: the lists of choices, the texts derived from rules,
 * the XML file and the search for gaps between rows. The file tests build a RuleTables, write it
 * and read it into another one, or read hand-written XML to pin down what the reader tolerates. A
 * row counts as in use by its key cell alone, Function in one table and DeviceSensor in the other,
 * and writing stops at the first unused row. Reading replaces the whole content of the tables
 * passed in, so several tests fill them with old values first.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <pugixml.hpp>

#include "dali/rule_tables.h"
#include "test_files.h"
#include "util/errors.h"

using namespace varnisto;

namespace {

// Fills all seven cells, so a cell lost or shifted in the file breaks the comparison. The mnemonic
// is a parameter because an empty one is valid in a row in use.
FunctionRule function_rule(const std::string& function, const std::string& mnemonic) {
    FunctionRule r;
    r[Fun_Function] = function;
    r[Fun_Condition] = "When Equal to Value";
    r[Fun_Value] = "Button Pressed";
    r[Fun_Channel] = "DALI Group 3";
    r[Fun_Val] = "200";
    r[Fun_Next_Function] = "0";
    r[Fun_Mnemonic] = mnemonic;
    return r;
}

AccessRule access_rule(const std::string& devsen, bool enable) {
    AccessRule r;
    r.Enable = enable;
    // Enable is a separate field, so these eleven texts start at DeviceSensor and must stay in
    // column order. The blanks around the note reveal any trimming on the way to the file.
    r.texts = {devsen, "Push Button", "12", "3", "140", "1000", "5000", "0 - None", "1440", "2", " note "};
    return r;
}

}  // namespace

TEST(ChoiceLists, AreCompleteAndInOrder) {
    EXPECT_EQ(SenType.front(), "Generic Input");
    EXPECT_EQ(SenType.back(), "Relative Input");
    EXPECT_EQ(DevType[3], "Alogen Lamp");
    EXPECT_EQ(DevType.back(), "Sequencer");
    EXPECT_EQ(Function_Names.back(), "Ramp Stop");
    EXPECT_EQ(Condition_Names[7], "NAND Logic with Value");
    EXPECT_EQ(Event_Names.back(), "Movement Sensor");
    const auto& ch = Channel_Names();
    // Made up of 64 channels, 16 groups and the broadcast. Channels count from 0 but groups from
    // 1, so group g sits at index 63 + g: group 1 at 64 and group 16 at 79.
    ASSERT_EQ(ch.size(), 81u);
    EXPECT_EQ(ch[0], "DALI Channel 0");
    EXPECT_EQ(ch[63], "DALI Channel 63");
    EXPECT_EQ(ch[64], "DALI Group 1");
    EXPECT_EQ(ch[79], "DALI Group 16");
    EXPECT_EQ(ch[80], "DALI Broadcast");
}

TEST(CompileFunction, Has251EntriesFromTheMnemonics) {
    std::vector<FunctionRule> f(Function_Rule_Count);
    f[0][Fun_Mnemonic] = "Lights on";
    f[249][Fun_Mnemonic] = "Last";
    // Entry 0 is the fixed "None", so the rule at index i appears as entry i + 1: index 249
    // becomes "250 - Last". A rule without a mnemonic still takes its place, as "2 - " shows,
    // which keeps number and position equal.
    const auto list = Compile_Function(f);
    ASSERT_EQ(list.size(), 251u);
    EXPECT_EQ(list[0], "0 - None");
    EXPECT_EQ(list[1], "1 - Lights on");
    EXPECT_EQ(list[2], "2 - ");
    EXPECT_EQ(list[250], "250 - Last");
}

struct EventCase {
    const char* event;
    const char* condition;  // nullptr: the Condition stays as it was
};

// Carries no state of its own; it only binds EventCase as the parameter type for the cases listed
// below.
class SetConditionOnEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(SetConditionOnEventTest, SetsTheConditionOfTheEventGroup) {
    FunctionRule r;
    // Starts from a text that neither event group assigns, so an untouched Condition can be told
    // from one that was set.
    r[Fun_Condition] = "No Condition";
    SetConditionOnEvent(GetParam().event, r);
    EXPECT_EQ(r[Fun_Condition], GetParam().condition ? GetParam().condition : "No Condition");
}

// Button events give the equality condition, while movement and presence events split between NAND
// and AND. The last three cases match no event: a number, a known event in lower case and an empty
// text all leave the rule alone.
INSTANTIATE_TEST_SUITE_P(Events, SetConditionOnEventTest,
                         ::testing::Values(EventCase{"Button Released", "When Equal to Value"},
                                           EventCase{"Button Stuck", "When Equal to Value"},
                                           EventCase{"Long Press Repeat", "When Equal to Value"},
                                           EventCase{"No Movement", "NAND Logic with Value"},
                                           EventCase{"Vacant", "NAND Logic with Value"},
                                           EventCase{"Presence Sensor", "NAND Logic with Value"},
                                           EventCase{"Movement", "AND Logic with Value"},
                                           EventCase{"Still Vacant", "AND Logic with Value"},
                                           EventCase{"Still Occupied", "AND Logic with Value"},
                                           EventCase{"Movement Sensor", "AND Logic with Value"},
                                           EventCase{"12.5", nullptr}, EventCase{"vacant", nullptr},
                                           EventCase{"", nullptr}),
                         [](const ::testing::TestParamInfo<EventCase>& param_info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. The index supplies uniqueness and covers events with
                             // nothing usable: "12.5" becomes Case10_125 and the empty event
                             // becomes Case12_.
                             std::string name = "Case" + std::to_string(param_info.index) + "_";
                             // The cast matters because isalnum is undefined for negative char
                             // values other than EOF.
                             for (const char* c = param_info.param.event; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST(RuleFile, WrittenThenReadGivesRowsInUseAndEmptyRowsBehind) {
    test::TempDir dir;
    RuleTables t;
    t.functions[0] = function_rule("Set Out", "first");
    t.functions[1] = function_rule("Toggle", "");
    // Blanks and a decimal comma must come back exactly as typed; the file layer neither trims nor
    // converts numbers.
    t.functions[1][Fun_Value] = " 12,5 ";
    t.access[0] = access_rule("Sensor", true);
    t.access[1] = access_rule("Device", false);
    t.access[1][Acc_Type] = "Dimmer";
    t.access[1][Acc_Mnemonic] = "";
    write_rule_tables(t, dir / "DALI2_Access.xml");

    RuleTables back;
    // Row 10 is not in the file, so the comparison of the whole table below holds only if reading
    // clears old rows first.
    back.functions[10][Fun_Function] = "stale";
    const RuleReadReport report = read_rule_tables(dir / "DALI2_Access.xml", back);
    EXPECT_FALSE(report.has_surplus());
    EXPECT_EQ(back.functions, t.functions);
    EXPECT_EQ(back.access, t.access);
    EXPECT_FALSE(back.access[1].Enable);
    // Row 2 was never written, so it has the value of a cleared row, which is enabled.
    EXPECT_TRUE(back.access[2].Enable);
}

TEST(RuleFile, AttributesInOrderEveryRowAllAttributes) {
    RuleTables t;
    t.functions[0] = function_rule("Set Out", "");
    t.access[0] = access_rule("Device", false);
    // An empty cell in a row in use must still produce its attribute; NumBytes is therefore
    // expected in the list below.
    t.access[0][Acc_NumBytes] = "";
    pugi::xml_document doc;
    // The comment flag is needed because the version is stored as an XML comment after the root
    // element.
    ASSERT_TRUE(doc.load_string(rule_tables_xml(t).c_str(), pugi::parse_default | pugi::parse_comments));
    pugi::xml_node root = doc.first_child();
    EXPECT_STREQ(root.name(), "DALI2_Access");
    EXPECT_STREQ(root.next_sibling().value(), "SW_VERSION = 1.101");
    EXPECT_STREQ(root.first_child().name(), "DALI2_Functions_Rules");
    EXPECT_STREQ(root.last_child().name(), "DALI2_SetAccess_Rules");
    std::vector<std::string> fun_attrs, acc_attrs;
    for (pugi::xml_attribute a : root.first_child().first_child().attributes())
        fun_attrs.emplace_back(a.name());
    for (pugi::xml_attribute a : root.last_child().first_child().attributes())
        acc_attrs.emplace_back(a.name());
    EXPECT_EQ(fun_attrs, (std::vector<std::string>{"Function", "Condition", "Value", "Channel", "Val",
                                                   "Next_Function", "Mnemonic"}));
    EXPECT_EQ(acc_attrs, (std::vector<std::string>{"Enable", "DeviceSensor", "Type", "ChannelNumber",
                                                   "Instance", "Command", "TimeSend", "TimeOut", "Function",
                                                   "Position", "NumBytes", "Mnemonic"}));
    EXPECT_STREQ(root.last_child().first_child().attribute("Enable").value(), "N");
    EXPECT_STREQ(root.last_child().first_child().attribute("Mnemonic").value(), " note ");
}

TEST(RuleFile, EmptyTablesWriteBothSectionsEmpty) {
    // Compares the full text, which also fixes that there is no XML declaration, no line breaks
    // between elements, and that both sections are present even without rows.
    EXPECT_EQ(rule_tables_xml(RuleTables{}),
              "<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules/></DALI2_Access><!--SW_VERSION = "
              "1.101-->");
}

TEST(RuleFile, RowsBehindTheFirstUnusedRowAreDropped) {
    test::TempDir dir;
    RuleTables t;
    t.functions[0] = function_rule("Set Out", "a");
    t.functions[1] = function_rule("Dim Up", "b");
    // A key made only of blanks counts as empty, so this row ends the function rules: neither its
    // mnemonic nor the valid rule in row 3 reaches the file.
    t.functions[2][Fun_Function] = "  ";
    t.functions[2][Fun_Mnemonic] = "kept only in the grid";
    t.functions[3] = function_rule("Dim Down", "d");
    t.access[0] = access_rule("Device", true);
    // Row 1 is left untouched, which makes the gap that cuts off this rule.
    t.access[2] = access_rule("Sensor", true);
    write_rule_tables(t, dir / "r.xml");
    RuleTables back;
    read_rule_tables(dir / "r.xml", back);
    EXPECT_EQ(back.functions[1], t.functions[1]);
    EXPECT_EQ(back.functions[2], FunctionRule{});
    EXPECT_EQ(back.functions[3], FunctionRule{});
    EXPECT_EQ(back.access[0], t.access[0]);
    EXPECT_EQ(back.access[2], AccessRule{});
}

TEST(RuleFile, ReadsByPositionWhateverTheNameAndEnableNoOnlyForExactN) {
    test::TempDir dir;
    // The root is found by name behind another top-level element, whereas rows are taken by
    // position: "rule", "row" and "line" all count. The line break between two rows must not be
    // taken for a row.
    test::write_text(dir / "r.xml",
                     "<?xml version=\"1.0\"?><First/><DALI2_Access>"
                     "<DALI2_Functions_Rules><rule Function=\"Toggle\" Channel=\"DALI Broadcast\"/>\n  <row "
                     "Function=\"Set Out\"/></DALI2_Functions_Rules>"
                     "<DALI2_SetAccess_Rules>"
                     "<row Enable=\"n\" DeviceSensor=\"Device\"/>"
                     "<line Enable=\"N\" DeviceSensor=\"Sensor\"/>"
                     "<row DeviceSensor=\"Sensor\" Type=\"Light Sensor\"/>"
                     "<row Enable=\"N \" DeviceSensor=\"Sensor\"/>"
                     "</DALI2_SetAccess_Rules></DALI2_Access>");
    RuleTables t;
    read_rule_tables(dir / "r.xml", t);
    EXPECT_EQ(t.functions[0][Fun_Function], "Toggle");
    EXPECT_EQ(t.functions[0][Fun_Channel], "DALI Broadcast");
    // An attribute missing from the row reads as an empty cell.
    EXPECT_EQ(t.functions[0][Fun_Condition], "");
    EXPECT_EQ(t.functions[1][Fun_Function], "Set Out");
    // Only "N" switches a rule off. The lower-case "n" here, the missing attribute in row 2 and
    // the "N " with a trailing blank in row 3 all leave it enabled.
    EXPECT_TRUE(t.access[0].Enable);
    EXPECT_FALSE(t.access[1].Enable);
    EXPECT_EQ(t.access[1][Acc_DeviceSensor], "Sensor");
    EXPECT_TRUE(t.access[2].Enable);
    EXPECT_EQ(t.access[2][Acc_Type], "Light Sensor");
    EXPECT_TRUE(t.access[3].Enable);
}

TEST(RuleFile, MissingFileRootOrSectionLeavesTablesCleared) {
    test::TempDir dir;
    RuleTables t;
    // Both values differ from a cleared table, so the checks after reading the missing file prove
    // that it was cleared and not merely left alone.
    t.functions[0][Fun_Function] = "left over";
    t.access[0].Enable = false;
    EXPECT_FALSE(read_rule_tables(dir / "missing.xml", t).has_surplus());
    EXPECT_EQ(t.functions[0], FunctionRule{});
    EXPECT_TRUE(t.access[0].Enable);

    // The section and its row are well formed, but under the root name of the device file, so
    // nothing may be loaded from them.
    test::write_text(dir / "other_root.xml",
                     "<DALI_Access><DALI2_Functions_Rules><row "
                     "Function=\"Toggle\"/></DALI2_Functions_Rules></DALI_Access>");
    read_rule_tables(dir / "other_root.xml", t);
    EXPECT_EQ(t.functions[0], FunctionRule{});

    test::write_text(dir / "only_access.xml",
                     "<DALI2_Access><DALI2_SetAccess_Rules><row "
                     "DeviceSensor=\"Device\"/></DALI2_SetAccess_Rules></DALI2_Access>");
    read_rule_tables(dir / "only_access.xml", t);
    EXPECT_EQ(t.functions[0], FunctionRule{});
    EXPECT_EQ(t.access[0][Acc_DeviceSensor], "Device");

    test::write_text(dir / "only_functions.xml",
                     "<DALI2_Access><DALI2_Functions_Rules><row "
                     "Function=\"Toggle\"/></DALI2_Functions_Rules></DALI2_Access>");
    // The same tables still hold the "Device" rule from the previous read, so the empty access row
    // below shows that a missing section clears its table too.
    read_rule_tables(dir / "only_functions.xml", t);
    EXPECT_EQ(t.functions[0][Fun_Function], "Toggle");
    EXPECT_EQ(t.access[0], AccessRule{});
}

TEST(RuleFile, SurplusRowsAreNotLoadedAndReported) {
    test::TempDir dir;
    std::string xml = "<DALI2_Access><DALI2_Functions_Rules>";
    // Three rows more than the 250 function rules, and below one more than the 256 access rules.
    // Mnemonics count from 1, so the last row kept, index 249, must be "f250".
    for (int i = 1; i <= 253; ++i)
        xml += "<row Function=\"Toggle\" Mnemonic=\"f" + std::to_string(i) + "\"/>";
    xml += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>";
    for (int i = 1; i <= 257; ++i)
        xml += "<row DeviceSensor=\"Device\" Mnemonic=\"a" + std::to_string(i) + "\"/>";
    xml += "</DALI2_SetAccess_Rules></DALI2_Access>";
    test::write_text(dir / "r.xml", xml);
    RuleTables t;
    const RuleReadReport report = read_rule_tables(dir / "r.xml", t);
    EXPECT_TRUE(report.has_surplus());
    EXPECT_EQ(report.surplus_functions, 3);
    EXPECT_EQ(report.surplus_access, 1);
    // Surplus rows must not enlarge the tables; the checks below also rely on these sizes for
    // their indexes.
    ASSERT_EQ(t.functions.size(), 250u);
    ASSERT_EQ(t.access.size(), 256u);
    EXPECT_EQ(t.functions[249][Fun_Mnemonic], "f250");
    EXPECT_EQ(t.access[255][Acc_Mnemonic], "a256");
}

TEST(RuleFile, BrokenFileIsAnError) {
    test::TempDir dir;
    // Both elements are left open, which the parser rejects.
    test::write_text(dir / "DALI2_Access.xml", "<DALI2_Access><DALI2_Functions_Rules>");
    RuleTables t;
    EXPECT_THROW(read_rule_tables(dir / "DALI2_Access.xml", t), VarnistoError);
    // The parent directory does not exist and saving does not create it, so even empty tables
    // raise the error.
    EXPECT_THROW(write_rule_tables(t, dir / "no" / "DALI2_Access.xml"), VarnistoError);
}

namespace {

struct GapCase {
    const char* name;
    // Besides plain row indexes this takes -1 for the last row and -2 for every row, since the two
    // tables differ in length.
    std::vector<int> in_use;  // 0-based rows given a key
    // Counted from 1, as a user sees the rows, with 0 for no gap. Rows 0, 1 and 3 in use leave
    // index 2 empty, hence 3.
    int expected;
};

const GapCase Gap_Cases[] = {
    {"empty table", {}, 0},      {"one block at the top", {0, 1, 2}, 0}, {"hole in the block", {0, 1, 3}, 3},
    {"first row empty", {1}, 1}, {"last row alone below", {0, -1}, 2},   {"every row in use", {-2}, 0},
};

// Sets the key of the listed rows (-1: the last row, -2: every row); the other rows get a key
// of blanks, which does not count as in use. (std::string literals: a short literal trips a
// false -Wrestrict of g++ 12 at -O3.)
template <class Rule>
std::vector<Rule> keyed(std::vector<Rule> rules, const std::vector<int>& rows, std::string& (*key)(Rule&)) {
    // The rules arrive by value, so the caller's table stays as it was. The key function returns a
    // reference into the row, which lets one template fill either table.
    for (int r : rows) {
        if (r == -2) {
            for (Rule& x : rules) key(x) = std::string("k");
        } else {
            // The table length decides what -1 means: index 255 for the access rules and 249 for
            // the function rules.
            key(rules[static_cast<size_t>(r == -1 ? static_cast<int>(rules.size()) - 1 : r)]) =
                std::string("k");
        }
    }
    // Rows listed above already hold "k" and are passed over; only the remaining ones get blanks.
    for (Rule& x : rules)
        if (key(x).empty()) key(x) = std::string("  ");
    return rules;
}

}  // namespace

TEST(FirstGapRow, NamesTheEmptyRowAboveRulesInUseInBothTables) {
    // The unary plus turns the lambda into a plain function pointer. Without it the template could
    // not deduce its parameter type, because deduction does not apply that conversion.
    auto access_key = +[](AccessRule& r) -> std::string& { return r[Acc_DeviceSensor]; };
    auto function_key = +[](FunctionRule& r) -> std::string& { return r[Fun_Function]; };
    for (const GapCase& c : Gap_Cases) {
        // Each case copies from cleared tables, so no key carries over from the case before.
        const RuleTables empty;
        EXPECT_EQ(first_gap_row(keyed(empty.access, c.in_use, access_key)), c.expected) << c.name;
        EXPECT_EQ(first_gap_row(keyed(empty.functions, c.in_use, function_key)), c.expected) << c.name;
    }
    // Other cells than the key do not make a row in use.
    RuleTables t;
    // If a mnemonic alone put row 3 in use, the first row above it would be reported as a gap and
    // the result would be 1, not 0.
    t.access[3][Acc_Mnemonic] = std::string("note");
    t.functions[3][Fun_Mnemonic] = std::string("note");
    EXPECT_EQ(first_gap_row(t.access), 0);
    EXPECT_EQ(first_gap_row(t.functions), 0);
}
