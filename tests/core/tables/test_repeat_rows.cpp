#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "tables/repeat_rows.h"

using namespace varnisto;

namespace {

ReadRule read_rule(const std::string& slave, const std::string& type, const std::string& npoint,
                   const std::string& position, const std::string& mnemonic, const std::string& bit = "") {
    ReadRule r;
    r[RdSlaveID] = slave;
    r[RdType] = type;
    r[RdAddress] = "100";
    r[RdNPoint] = npoint;
    r[RdPosition] = position;
    r[RdBit] = bit;
    r[RdMnemonic] = mnemonic;
    return r;
}

// One meter: two registers at byte 0 and a coil block of 10 bits at byte 4.
std::vector<ReadRule> meter_table() {
    std::vector<ReadRule> rules(Modbus_Rule_Rows);
    rules[0] = read_rule("1", "Holding Register", "2", "0", "meter");
    rules[1] = read_rule("1", "Coil Status", "10", "4", "meter 1");
    return rules;
}

struct MnemonicCase {
    std::string name;
    int k;
    std::string expected;
};

class Mnemonics : public ::testing::TestWithParam<MnemonicCase> {};

}  // namespace

TEST_P(Mnemonics, CopiesAreNumbered) {
    const MnemonicCase& c = GetParam();
    EXPECT_EQ(repeated_mnemonic(c.name, c.k), c.expected);
}

INSTANTIATE_TEST_SUITE_P(RepeatRows, Mnemonics,
                         ::testing::Values(MnemonicCase{"meter", 1, "meter 2"},
                                           MnemonicCase{"meter", 4, "meter 5"},
                                           MnemonicCase{"meter 1", 1, "meter 2"},
                                           MnemonicCase{"meter 4", 2, "meter 6"},
                                           MnemonicCase{"meter1", 1, "meter1 2"}, MnemonicCase{"", 3, ""}));

TEST(RepeatRows, BlockLengthCoversRegistersAndBits) {
    const std::vector<ReadRule> rules = meter_table();
    // Registers take bytes 0..3, the ten coils bytes 4..5.
    EXPECT_EQ(block_length(rules, 0, 2), 6);
    EXPECT_EQ(block_length(rules, 0, 1), 4);
}

TEST(RepeatRows, CopiesGoIntoTheFirstEmptyRows) {
    StringTable texts;
    std::vector<ReadRule> rules = meter_table();
    rules[3] = read_rule("9", "Input Register", "1", "100", "other");
    const auto refusal = repeat_rows(rules, {0, 2, 3, 1, 6}, texts);
    ASSERT_FALSE(refusal) << *refusal;
    // Rows 3, 5, 6, 7, 8, 9 were the first empty ones; row 4 keeps its rule.
    EXPECT_EQ(rules[3][RdMnemonic], "other");
    const std::vector<std::vector<std::string>> expected = {{"2", "6", "meter 2"},  {"2", "10", "meter 2"},
                                                            {"3", "12", "meter 3"}, {"3", "16", "meter 3"},
                                                            {"4", "18", "meter 4"}, {"4", "22", "meter 4"}};
    const int rows[] = {2, 4, 5, 6, 7, 8};
    for (size_t j = 0; j < expected.size(); ++j) {
        const ReadRule& r = rules[static_cast<size_t>(rows[j])];
        EXPECT_EQ(r[RdSlaveID], expected[j][0]) << "row " << rows[j] + 1;
        EXPECT_EQ(r[RdPosition], expected[j][1]) << "row " << rows[j] + 1;
        EXPECT_EQ(r[RdMnemonic], expected[j][2]) << "row " << rows[j] + 1;
        EXPECT_EQ(r[RdType], rules[j % 2][RdType]);
        EXPECT_EQ(r[RdNPoint], rules[j % 2][RdNPoint]);
    }
    EXPECT_FALSE(rules[9].in_use());
}

struct RefusalCase {
    const char* what;
    RepeatRequest request;
    int free_rows;  // rows left empty at the end of the table
    std::string message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, ChangeNothing) {
    const RefusalCase& c = GetParam();
    StringTable texts;
    std::vector<ReadRule> rules = meter_table();
    for (int i = 2; i < Modbus_Rule_Rows - c.free_rows; ++i)
        rules[static_cast<size_t>(i)] = read_rule("100", "Input Register", "1", "120", "filler");
    const std::vector<ReadRule> before = rules;
    const auto refusal = repeat_rows(rules, c.request, texts);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, c.message);
    EXPECT_EQ(rules, before);
}

INSTANTIATE_TEST_SUITE_P(
    RepeatRows, Refusals,
    ::testing::Values(
        RefusalCase{"table", {0, 2, 3, 1, 6}, 5, "Error! 3 copies need 6 empty rows: the table has 5"},
        // The third copy's coils end at byte 6 * 21 + 5 = 131, past the 128 bytes.
        RefusalCase{"area",
                    {0, 2, 21, 1, 6},
                    510,
                    "Error! The copies would reach byte 131: the data area ends at byte 127"},
        RefusalCase{"negative",
                    {0, 1, 1, 1, -6},
                    510,
                    "Error! The copies would reach byte -6: the data area ends at byte 127"},
        RefusalCase{"empty row", {1, 2, 1, 1, 6}, 510, "Error! Select the rows in use to repeat"}),
    [](const auto& p) {
        std::string n = p.param.what;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(RepeatRows, FitsExactlyAtTheEndOfTheArea) {
    StringTable texts;
    std::vector<ReadRule> rules = meter_table();
    // 6 * 20 + 5 = 125: the last copy ends inside the 128 bytes.
    EXPECT_FALSE(repeat_rows(rules, {0, 2, 20, 1, 6}, texts));
    EXPECT_EQ(rules[41][RdPosition], "124");
}

TEST(RepeatRows, RowWithoutNumbersIsRefused) {
    StringTable texts;
    std::vector<ReadRule> rules = meter_table();
    rules[1][RdPosition] = "x";
    const std::vector<ReadRule> before = rules;
    const auto refusal = repeat_rows(rules, {0, 2, 1, 1, 6}, texts);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, "Error! Row 2: its slave and its Position must be numbers to be repeated");
    EXPECT_EQ(rules, before);
}

TEST(RepeatRows, WriteRulesUseTheWriteArea) {
    StringTable texts;
    std::vector<WriteRule> rules(Modbus_Rule_Rows);
    rules[0][WrSlaveID] = "5";
    rules[0][WrType] = "Holding Register";
    rules[0][WrNPoint] = "10";
    rules[0][WrPosition] = "0";
    EXPECT_EQ(block_length(rules, 0, 1), 20);
    // 76 copies end at byte 76 * 20 + 19 = 1539, the last of the write area; 77 do not fit.
    EXPECT_FALSE(repeat_rows(rules, {0, 1, 76, 1, 20}, texts));
    EXPECT_EQ(rules[76][WrSlaveID], "81");
    EXPECT_EQ(rules[76][WrPosition], "1520");
    std::vector<WriteRule> fresh(Modbus_Rule_Rows);
    fresh[0] = rules[0];
    EXPECT_EQ(repeat_rows(fresh, {0, 1, 77, 1, 20}, texts),
              "Error! The copies would reach byte 1559: the data area ends at byte 1539");
}

TEST(RepeatRows, AccessRulesStepTheChannelNumber) {
    StringTable texts;
    std::vector<AccessRule> rules(Access_Rule_Count);
    rules[0][Acc_DeviceSensor] = "Sensor";
    rules[0][Acc_ChannelNumber] = "3";
    rules[0][Acc_Position] = "10";
    rules[0][Acc_NumBytes] = "2";
    rules[0][Acc_Mnemonic] = "lux";
    rules[1][Acc_DeviceSensor] = "Device";
    rules[1][Acc_ChannelNumber] = "3";
    rules[1][Acc_Position] = "12";
    rules[1][Acc_Mnemonic] = "lamp";
    EXPECT_EQ(block_length(rules, 0, 2), 3);
    EXPECT_FALSE(repeat_rows(rules, {0, 2, 2, 1, 3}, texts));
    EXPECT_EQ(rules[2][Acc_ChannelNumber], "4");
    EXPECT_EQ(rules[2][Acc_Position], "13");
    EXPECT_EQ(rules[2][Acc_Mnemonic], "lux 2");
    EXPECT_EQ(rules[5][Acc_ChannelNumber], "5");
    EXPECT_EQ(rules[5][Acc_Position], "18");
    EXPECT_EQ(rules[5][Acc_Mnemonic], "lamp 3");
    // The DALI-2 data array ends at byte 1440: the sensor's two bytes at 1440 do not fit.
    std::vector<AccessRule> one(Access_Rule_Count);
    one[0] = rules[0];
    EXPECT_EQ(repeat_rows(one, {0, 1, 1, 1, 1430}, texts),
              "Error! The copies would reach byte 1441: the data area ends at byte 1440");
    EXPECT_FALSE(one[1].in_use());
    std::vector<AccessRule> full(Access_Rule_Count, rules[1]);
    full[0] = rules[0];
    EXPECT_EQ(repeat_rows(full, {0, 1, 1, 1, 3}, texts),
              "Error! 1 copies need 1 empty rows: the table has 0");
}
