/*
 * Feeds small XML texts to Load_Device_Flags, Load_Rules and Load_Functions and compares the
 * filled tables with fixed expected values. The flag tests write a file into a temporary folder,
 * while load_rules and load_functions parse the text in memory and return table, count and
 * warnings together. Parameterized cases list just what differs from a default row, so the
 * expected numbers also depend on the defaults kept in the fixtures.
 */
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "util/errors.h"
#include "util/text.h"
#include "util/xml.h"

using namespace varnisto;
using namespace varnisto::image;
using test::Attrs;
using test::omit;

namespace {

// Holds what one Load_Rules call leaves behind. The empty braces zero the table first, so a record
// the loader did not touch can be told from a filled one.
struct Rules {
    std::array<DaliRule, Rule_Records> table{};
    ParameterBlock params;
    std::vector<std::string> warnings;
    std::uint32_t count = 0;
};

Rules load_rules(const std::vector<Attrs>& rule_rows) {
    Rules r;
    auto doc = load_xml_text(test::dali2_file({}, rule_rows), "DALI2_Access.xml");
    r.count = Load_Rules(doc, "DALI2_Access.xml", r.table, r.params, r.warnings);
    return r;
}

// The count is the number of filled records, not an index: record 0 stays empty, so with a count
// of 3 the rows sit in records 1 to 3.
struct Functions {
    std::array<DaliFunction, Function_Records> table{};
    std::vector<std::string> warnings;
    std::uint32_t count = 0;
};

Functions load_functions(const std::vector<Attrs>& function_rows, char separator = '.') {
    Functions f;
    auto doc = load_xml_text(test::dali2_file(function_rows, {}), "DALI2_Access.xml");
    f.count = Load_Functions(doc, "DALI2_Access.xml", f.table, separator, f.warnings);
    return f;
}

}  // namespace

// ---- device flags ----

struct FlagCase {
    const char* label;
    const char* elements;
    std::uint16_t expected;  // flag word of short address 5
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of its type. Without it a failing case is printed as raw bytes.
void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.label; }

class DeviceFlagTest : public ::testing::TestWithParam<FlagCase> {};

// After word 5 the other entries are checked as well, so a flag that is also stored under a wrong
// address fails the case.
TEST_P(DeviceFlagTest, FlagWordOfDevice5) {
    test::TempDir dir;
    test::write_text(dir / "DALI_Access.xml",
                     std::string("<DALI_Access>") + GetParam().elements + "</DALI_Access>");
    DaliSection dali;
    Load_Device_Flags(dir / "DALI_Access.xml", dali);
    EXPECT_EQ(dali.Device_Flags[5], GetParam().expected);
    for (std::size_t n = 0; n < Device_Flag_Entries; ++n) {
        if (n != 5) {
            EXPECT_EQ(dali.Device_Flags[n], 0) << n;
        }
    }
}

// The expected words are sums of bits: 0x8000 enabled, 0x0010 recall of the old value, 0x0008
// min-max recall, 0x0004 MIN_MAN_VALUE, 0x0001 Start Break. The first case gives 0x8000 + 0x0010 +
// 0x0004 = 0x8014; disabling the device leaves 0x0014. Texts must match exactly, so a leading
// space, another case or Y instead of 1 leaves the bit clear.
INSTANTIATE_TEST_SUITE_P(
    DaliAccess, DeviceFlagTest,
    ::testing::Values(
        FlagCase{"enabled_min_max_recall_old",
                 "<DALI_ID_DEVICE_5>1</DALI_ID_DEVICE_5><DALI_ID_DEVICE_5_MIN_MAN_VALUE>1</"
                 "DALI_ID_DEVICE_5_MIN_MAN_VALUE>"
                 "<DALI_ID_DEVICE_5_RECALL_LEVEL>Recall Old Value Level for "
                 "Switch</DALI_ID_DEVICE_5_RECALL_LEVEL>",
                 0x8014},
        FlagCase{"disabled_keeps_its_options",
                 "<DALI_ID_DEVICE_5>0</DALI_ID_DEVICE_5><DALI_ID_DEVICE_5_MIN_MAN_VALUE>1</"
                 "DALI_ID_DEVICE_5_MIN_MAN_VALUE>"
                 "<DALI_ID_DEVICE_5_RECALL_LEVEL>Recall Old Value Level for "
                 "Switch</DALI_ID_DEVICE_5_RECALL_LEVEL>",
                 0x0014},
        FlagCase{
            "recall_min_max",
            "<DALI_ID_DEVICE_5_RECALL_LEVEL>Recall Min-Max Level for Switch</DALI_ID_DEVICE_5_RECALL_LEVEL>",
            0x0008},
        FlagCase{
            "recall_in_other_case",
            "<DALI_ID_DEVICE_5_RECALL_LEVEL>recall min-max level for switch</DALI_ID_DEVICE_5_RECALL_LEVEL>",
            0},
        FlagCase{"recall_none", "<DALI_ID_DEVICE_5_RECALL_LEVEL>None</DALI_ID_DEVICE_5_RECALL_LEVEL>", 0},
        FlagCase{"start_break_when_the_file_carries_it",
                 "<DALI_ID_DEVICE_5_DIMMING_MODE>Start Break</DALI_ID_DEVICE_5_DIMMING_MODE>", 0x0001},
        FlagCase{"normal_dimming", "<DALI_ID_DEVICE_5_DIMMING_MODE>Normal</DALI_ID_DEVICE_5_DIMMING_MODE>",
                 0},
        FlagCase{"enabled_text_must_be_exactly_1",
                 "<DALI_ID_DEVICE_5> "
                 "1</DALI_ID_DEVICE_5><DALI_ID_DEVICE_5_MIN_MAN_VALUE>Y</DALI_ID_DEVICE_5_MIN_MAN_VALUE>",
                 0},
        FlagCase{"leading_zero_names_another_element", "<DALI_ID_DEVICE_05>1</DALI_ID_DEVICE_05>", 0},
        FlagCase{"first_element_of_a_name_counts",
                 "<DALI_ID_DEVICE_5>1</DALI_ID_DEVICE_5><DALI_ID_DEVICE_5>0</DALI_ID_DEVICE_5>", 0x8000},
        FlagCase{"elements_in_any_order_and_other_elements_ignored",
                 "<Other>1</Other><DALI_ID_DEVICE_5_MIN_MAN_VALUE>1</"
                 "DALI_ID_DEVICE_5_MIN_MAN_VALUE><DALI_ID_DEVICE_5>1</DALI_ID_DEVICE_5>"
                 "<DALI_ID_DEVICE_64>1</DALI_ID_DEVICE_64>",
                 0x8004}),
    [](const auto& p) { return std::string(p.param.label); });

// No file is written into the folder, and the reader must return normally instead of throwing.
TEST(DaliAccess, MissingFileLeavesAllFlagsZero) {
    test::TempDir dir;
    DaliSection dali;
    dali.Device_Flags[3] = 0x1234;  // left over from elsewhere: the reader starts each word at 0
    Load_Device_Flags(dir / "DALI_Access.xml", dali);
    for (std::uint16_t f : dali.Device_Flags) EXPECT_EQ(f, 0);
}

// ---- access rules ----

struct RuleCase {
    const char* label;
    Attrs changes;  // to the default access rule
    // Packed key: instance in bits 0-7, channel from bit 8, type from bit 14, a sensor flag in bit
    // 18, event from bit 19 and, for a sensor with two bytes, bit 29. The default 0x00044503 reads
    // as instance 3, channel 5, type 1, sensor, event 0.
    std::uint32_t key;
    // Number in front of " - " in the Function text. Without that separator, or with no number
    // before it, the result is 0, the same as for "0 - None".
    std::uint32_t function_no;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.label; }

class RuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, KeyAndFunctionNumber) {
    Rules r = load_rules({test::with(test::access_rule(), GetParam().changes)});
    ASSERT_EQ(r.count, 1u);
    EXPECT_EQ(Rule_Key(r.table[0]), GetParam().key) << std::hex << Rule_Key(r.table[0]);
    EXPECT_EQ(r.table[0].Function_No, GetParam().function_no);
}

// Event 1023 shifted by 19 is 0x1FF80000, which with the default 0x00044503 makes 0x1FFC4503.
// Sequencer is type 9; shifted by 14 that is 0x24000, and without the sensor flag the key is
// 0x00024503. A device gets type 0 from the default sensor type and ignores NumBytes, hence
// 0x00000503. Instance 259 keeps its low byte, 259 - 256 = 3.
INSTANTIATE_TEST_SUITE_P(
    DaliRules, RuleTest,
    ::testing::Values(
        RuleCase{"two_byte_push_button", {{"NumBytes", "2"}, {"Function", "7 - Dim hall"}}, 0x20044503, 7},
        RuleCase{"device_reads_no_sensor_type_and_no_flag",
                 {{"DeviceSensor", "Device"}, {"NumBytes", "2"}},
                 0x00000503,
                 0},
        RuleCase{"device_without_numbytes_is_fine",
                 {{"DeviceSensor", "Device"}, {"NumBytes", omit}},
                 0x00000503,
                 0},
        RuleCase{"gear_type", {{"DeviceSensor", "Device"}, {"Type", "Sequencer"}}, 0x00024503, 0},
        RuleCase{"other_sensor_text_counts_as_device",
                 {{"DeviceSensor", "sensor"}, {"Type", "Dimmer"}},
                 0x00010503,
                 0},
        RuleCase{"unknown_type_gives_0", {{"Type", "Thermometer"}}, 0x00040503, 0},
        RuleCase{"event_by_name", {{"Event", "Long Press Stop"}}, 0x00644503, 0},
        RuleCase{"event_by_number", {{"Event", "1023"}}, 0x1FFC4503, 0},
        RuleCase{"event_unknown_text", {{"Event", "Pressed"}}, 0x00044503, 0},
        RuleCase{"numbytes_not_a_number", {{"NumBytes", "two"}}, 0x00044503, 0},
        RuleCase{
            "channel_and_instance_fall_back_to_0", {{"ChannelNumber", ""}, {"Instance", "x"}}, 0x00044000, 0},
        RuleCase{"channel_keeps_low_8_bits", {{"ChannelNumber", "256"}, {"Instance", "259"}}, 0x00044003, 0},
        RuleCase{"function_digit_alone_gives_0", {{"Function", "7"}}, 0x00044503, 0},
        RuleCase{"function_none", {{"Function", "0 - None"}}, 0x00044503, 0},
        RuleCase{"function_number_with_empty_mnemonic", {{"Function", "12 - "}}, 0x00044503, 12},
        RuleCase{"function_not_a_number", {{"Function", "x - y"}}, 0x00044503, 0}),
    [](const auto& p) { return std::string(p.param.label); });

// Oversized numbers are cut to the width of their field, neither rejected nor clamped: command 300
// becomes 300 - 256 = 44.
TEST(DaliRules, OtherValuesOfARule) {
    Rules r = load_rules({test::with(
        test::access_rule(),
        {{"TimeSend", "4294967297"}, {"TimeOut", "60000"}, {"Command", "300"}, {"Position", "1440"}})});
    EXPECT_EQ(r.table[0].TimeSend, 1u);  // low 32 bits
    EXPECT_EQ(r.table[0].TimeOut, 60000u);
    EXPECT_EQ(r.table[0].Command, 44);
    EXPECT_EQ(r.table[0].Position, 1440);
    EXPECT_EQ(r.params.Rule_Position_End, 1441u);
}

// The taken row stands fifth but lands in record 0, so skipped rows leave no gap. The last row
// lacks Function and NumBytes, yet the load succeeds, because a disabled row is not checked for
// its attributes.
TEST(DaliRules, OnlyRowsEnabledWithExactlyYAreTaken) {
    Rules r = load_rules(
        {test::with(test::access_rule(), {{"Enable", "N"}, {"Instance", "1"}}),
         test::with(test::access_rule(), {{"Enable", "y"}, {"Instance", "2"}}),
         test::with(test::access_rule(), {{"Enable", " Y"}, {"Instance", "3"}}),
         test::with(test::access_rule(), {{"Enable", omit}, {"Instance", "4"}}),
         test::with(test::access_rule(), {{"Instance", "5"}}),
         test::with(test::access_rule(), {{"Enable", "N"}, {"Function", omit}, {"NumBytes", omit}})});
    EXPECT_EQ(r.count, 1u);
    EXPECT_EQ(r.table[0].Instance, 5);
    // Each row carries a nonzero instance, which would show in the low byte of this key if a
    // second row had been stored.
    EXPECT_EQ(Rule_Key(r.table[1]), 0u);
}

// The rename changes the tag in front of the attributes, and the rule must still be found.
TEST(DaliRules, ChildrenAreReadByPositionWhateverTheirNames) {
    std::string file = test::dali2_file({}, {test::access_rule()});
    file = replace_all(file, "<row ", "<rule ");
    auto doc = load_xml_text(file, "f");
    Rules r;
    EXPECT_EQ(Load_Rules(doc, "f", r.table, r.params, r.warnings), 1u);
}

struct PositionCase {
    const char* label;
    std::vector<const char*> positions;  // nullptr: attribute missing
    std::uint32_t end;
    std::vector<std::uint16_t> stored;
};
void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.label; }

class PositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(PositionTest, RulePositionEnd) {
    std::vector<Attrs> list;
    for (const char* p : GetParam().positions)
        list.push_back(test::with(test::access_rule(), {{"Position", p ? p : omit}}));
    Rules r = load_rules(list);
    EXPECT_EQ(r.params.Rule_Position_End, GetParam().end);
    for (std::size_t i = 0; i < GetParam().stored.size(); ++i)
        EXPECT_EQ(r.table[i].Position, GetParam().stored[i]) << i;
}

// A Position of "0" counts and gives 1, while a missing, negative or non-numeric one is stored as
// 0 without counting. The cut to 16 bits comes before the maximum is taken: 70000 - 65536 = 4464,
// so the end is 4465. The end itself needs more than 16 bits, since 65535 gives 65536.
INSTANTIATE_TEST_SUITE_P(
    DaliRules, PositionTest,
    ::testing::Values(PositionCase{"highest_plus_one", {"4", "10", "7"}, 11, {4, 10, 7}},
                      PositionCase{"single_zero", {"0"}, 1, {0}}, PositionCase{"no_rule", {}, 0, {}},
                      PositionCase{"missing_or_negative_do_not_count", {nullptr, "-3", "x"}, 0, {0, 0, 0}},
                      PositionCase{"largest_16_bit", {"65535"}, 65536, {65535}},
                      PositionCase{"from_the_stored_16_bits", {"70000"}, 4465, {4464}}),
    [](const auto& p) { return std::string(p.param.label); });

// Of the 300 enabled rows the first 256 in file order are kept, and the surplus gives one warning
// instead of an error.
TEST(DaliRules, MoreTakenRulesThanTheTableHoldsAreLeftOutWithAWarning) {
    std::vector<Attrs> list;
    // Position and Command follow the row number, so the contents of record 255 show which row was
    // kept there.
    for (int i = 0; i < 300; ++i) {
        Attrs a = test::with(test::access_rule(),
                             {{"Position", std::to_string(i)}, {"Command", std::to_string(i % 256)}});
        if (i >= 256) a = test::with(a, {{"Function", omit}});  // would stop the build if it were read
        list.push_back(a);
    }
    Rules r = load_rules(list);
    EXPECT_EQ(r.count, 256u);
    EXPECT_EQ(r.table[255].Command, 255);
    // Positions in the file run up to 299, but rows that are left out must not raise the end above
    // 255 + 1.
    EXPECT_EQ(r.params.Rule_Position_End, 256u);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("300"), std::string::npos);
    EXPECT_NE(r.warnings[0].find("256"), std::string::npos);
}

// ---- function rules ----

struct FunctionCase {
    const char* label;
    Attrs changes;  // to the default function rule
    char separator;
    // Channel_Code is the plain number for a channel, 63 plus the number for a group and 80 for
    // broadcast: group 3 gives 66, group 16 gives 79, and a group without a readable number 64.
    // Value also takes names, such as Short Press for 2, and falls back to 1, not 0, for other
    // text or a missing attribute.
    DaliFunction expected;
};
void PrintTo(const FunctionCase& c, std::ostream* os) { *os << c.label; }

class FunctionTest : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(FunctionTest, RecordOne) {
    const FunctionCase& c = GetParam();
    Functions f = load_functions({test::with(test::function_rule(), c.changes)}, c.separator);
    ASSERT_EQ(f.count, 1u);
    const DaliFunction& got = f.table[1];
    EXPECT_EQ(got.Function_Code, c.expected.Function_Code);
    EXPECT_EQ(got.Condition_Code, c.expected.Condition_Code);
    // Exact comparison works here because the expected values, whole numbers and 2.5, have an
    // exact float form.
    EXPECT_EQ(got.Value, c.expected.Value);
    EXPECT_EQ(got.Channel_Code, c.expected.Channel_Code);
    EXPECT_EQ(got.Val, c.expected.Val);
    EXPECT_EQ(got.Next_Function, c.expected.Next_Function);
}

// Expected record: Next_Function, Function_Code, Condition_Code, Value, Channel_Code, Val.
INSTANTIATE_TEST_SUITE_P(
    DaliFunctions, FunctionTest,
    ::testing::Values(
        FunctionCase{"defaults", {}, '.', {0, 17, 0, 0.0f, 0, 0}},
        FunctionCase{"group_3", {{"Channel", "DALI Group 3"}}, '.', {0, 17, 0, 0.0f, 66, 0}},
        FunctionCase{"group_16", {{"Channel", "DALI Group 16"}}, '.', {0, 17, 0, 0.0f, 79, 0}},
        FunctionCase{"group_without_number", {{"Channel", "DALI Group x"}}, '.', {0, 17, 0, 0.0f, 64, 0}},
        FunctionCase{"broadcast", {{"Channel", "DALI Broadcast"}}, '.', {0, 17, 0, 0.0f, 80, 0}},
        FunctionCase{"channel_12", {{"Channel", "DALI Channel 12"}}, '.', {0, 17, 0, 0.0f, 12, 0}},
        FunctionCase{"channel_text_empty", {{"Channel", ""}}, '.', {0, 17, 0, 0.0f, 0, 0}},
        FunctionCase{"channel_missing", {{"Channel", omit}}, '.', {0, 17, 0, 0.0f, 0, 0}},
        FunctionCase{"event_value", {{"Value", "Short Press"}}, '.', {0, 17, 0, 2.0f, 0, 0}},
        FunctionCase{"sensor_value", {{"Value", "Still Occupied"}}, '.', {0, 17, 0, 6.0f, 0, 0}},
        FunctionCase{"letters_give_1", {{"Value", "abc"}}, '.', {0, 17, 0, 1.0f, 0, 0}},
        FunctionCase{"missing_value_gives_1", {{"Value", omit}}, '.', {0, 17, 0, 1.0f, 0, 0}},
        FunctionCase{"decimal_comma_with_comma_separator", {{"Value", "2,5"}}, ',', {0, 17, 0, 2.5f, 0, 0}},
        FunctionCase{"decimal_point_with_comma_separator", {{"Value", "2.5"}}, ',', {0, 17, 0, 2.5f, 0, 0}},
        FunctionCase{"decimal_comma_with_point_separator", {{"Value", "2,5"}}, '.', {0, 17, 0, 2.5f, 0, 0}},
        FunctionCase{"operation_and_condition",
                     {{"Function", "Ramp Stop"}, {"Condition", "NOR Logic with Value"}},
                     '.',
                     {0, 22, 8, 0.0f, 0, 0}},
        FunctionCase{"texts_compared_exactly",
                     {{"Function", "toggle"}, {"Condition", " No Condition"}},
                     '.',
                     {0, 0, 0, 0.0f, 0, 0}},
        FunctionCase{"val_and_next", {{"Val", "254"}, {"Next_Function", "3"}}, '.', {3, 17, 0, 0.0f, 0, 254}},
        FunctionCase{
            "val_and_next_fall_back", {{"Val", ""}, {"Next_Function", "none"}}, '.', {0, 17, 0, 0.0f, 0, 0}}),
    [](const auto& p) { return std::string(p.param.label); });

// Different Val numbers show that rows keep their file order; the zero codes in records 0 and 4
// show that nothing was written on either side.
TEST(DaliFunctions, ThreeRowsFillRecordsOneToThree) {
    Functions f = load_functions({test::with(test::function_rule(), {{"Val", "1"}}),
                                  test::with(test::function_rule(), {{"Val", "2"}}),
                                  test::with(test::function_rule(), {{"Val", "3"}})});
    EXPECT_EQ(f.count, 3u);
    EXPECT_EQ(f.table[0].Function_Code, 0);
    EXPECT_EQ(f.table[1].Val, 1);
    EXPECT_EQ(f.table[3].Val, 3);
    EXPECT_EQ(f.table[4].Function_Code, 0);
}

TEST(DaliFunctions, TableLimit) {
    // Below the limit, exactly full and over it. Record 0 takes no row, so 255 functions fit and
    // the last case drops five.
    for (int n : {250, 255, 260}) {
        std::vector<Attrs> list(static_cast<std::size_t>(n),
                                test::with(test::function_rule(), {{"Val", "9"}}));
        Functions f = load_functions(list);
        std::size_t filled = std::min(n, 255);
        EXPECT_EQ(f.count, filled) << n;
        EXPECT_EQ(f.table[0].Val, 0) << n;
        // Checks up to the last record: with 250 rows, records 251 and later must still be 0.
        for (std::size_t i = 1; i < Function_Records; ++i)
            EXPECT_EQ(f.table[i].Val, i <= filled ? 9 : 0) << n << " " << i;
        // A table that is exactly full is not an overflow, so 255 rows give no warning.
        EXPECT_EQ(f.warnings.size(), n > 255 ? 1u : 0u) << n;
    }
}
