#include <gtest/gtest.h>

#include "lang/string_table.h"
#include "modbus/modbus_rules.h"
#include "modbus/modbus_table_specs.h"

using namespace varnisto;

namespace {

// A write rule with every field set, the hidden ones included, distinct per row.
WriteRule write_rule(int n) {
    // Each text is row:column, such as "1:7", so a value landing in a wrong row or column shows
    // up. Column 0 is skipped, as it belongs to the row number.
    WriteRule r;
    for (int c = 1; c < WriteColumnCount; ++c)
        r.texts[static_cast<size_t>(c)] = std::to_string(n) + ":" + std::to_string(c);
    return r;
}

}  // namespace

TEST(ModbusGrids, FillThenCollectGivesTheRulesBackHiddenFieldsIncluded) {
    const StringTable texts;
    Grid write = make_write_table(texts);
    std::vector<WriteRule> rules(Modbus_Rule_Rows);
    // First, second, a middle and the last row; the others stay at their defaults and must survive
    // the round trip too.
    for (int n : {0, 1, 255, 511}) rules[static_cast<size_t>(n)] = write_rule(n);
    fill_write_grid(write, rules);
    // Rule index 1 sits in grid row 2, and WrOnChange is column 7, hence "1:7".
    EXPECT_EQ(write.text(2, WrOnChange), "1:7");
    EXPECT_EQ(write.text(512, WrMnemonic), "511:13");
    // Column 0 shows the 1-based row number, which does not come from the rule.
    EXPECT_EQ(write.text(512, 0), "512");
    EXPECT_EQ(collect_write_grid(write), rules);
}

TEST(ModbusGrids, FillingFewerRulesClearsTheRowsBelow) {
    const StringTable texts;
    Grid read = make_read_table(texts);
    read.set_text(3, RdSlaveID, "stale");
    read.set_text(3, RdEnable, "N");
    std::vector<ReadRule> rules(1);
    rules[0][RdSlaveID] =
        std::string("9");  // a one-character literal trips a false -Wrestrict of g++ 12 at -O3
    fill_read_grid(read, rules);
    EXPECT_EQ(read.text(1, RdSlaveID), "9");
    EXPECT_EQ(read.text(3, RdSlaveID), "");
    // An emptied row has Enable "Y", the same as a default rule, which is why back[2] below equals
    // ReadRule().
    EXPECT_EQ(read.text(3, RdEnable), "Y");
    const std::vector<ReadRule> back = collect_read_grid(read);
    ASSERT_EQ(back.size(), size_t(Modbus_Rule_Rows));
    EXPECT_EQ(back[0], rules[0]);
    EXPECT_EQ(back[2], ReadRule());
    EXPECT_EQ(rows_in_use(back), 1);
}

TEST(ModbusGrids, ColumnsCarryTheirAttributesInFileOrder) {
    const char* read[] = {"",         "Enable",   "Slave_ID", "Type", "Address", "NPoint",
                          "PollTime", "MaxError", "Position", "Bit",  "Swap",    "Mnemonic"};
    const char* write[] = {"",         "Enable", "Slave_ID", "Type",     "Address", "NPoint", "PollTime",
                           "OnChange", "OnCMD",  "MaxError", "Position", "Bit",     "Swap",   "Mnemonic"};
    ASSERT_EQ(read_table_spec().columns.size(), std::size(read));
    ASSERT_EQ(write_table_spec().columns.size(), std::size(write));
    for (size_t c = 0; c < std::size(read); ++c)
        EXPECT_STREQ(read_table_spec().columns[c].attribute, read[c]) << c;
    for (size_t c = 0; c < std::size(write); ++c)
        EXPECT_STREQ(write_table_spec().columns[c].attribute, write[c]) << c;
    EXPECT_EQ(read_table_spec().columns[RdMnemonic].title_entry, 1721);
    EXPECT_EQ(write_table_spec().columns[WrMnemonic].title_entry, 1735);
}

TEST(FirstGapRow, NamesTheEmptySlaveIdAboveRulesInUseInBothTables) {
    struct Case {
        const char* name;
        std::vector<int> in_use;  // 0-based rows given a Slave ID
        // The result is a 1-based row, with 0 for no gap. Rows {0, 1, 3} leave index 2 empty, so 3
        // is expected.
        int expected;
    };
    const Case cases[] = {
        {"empty table", {}, 0},
        {"one block at the top", {0, 1, 2}, 0},
        {"hole in the block", {0, 1, 3}, 3},
        {"first row empty", {1}, 1},
        {"last row alone below", {0, Modbus_Rule_Rows - 1}, 2},
    };
    for (const Case& c : cases) {
        ModbusTables t;
        // Only the read table gets blanks; the write table keeps empty IDs, so both forms of an
        // unused row are tried.
        for (ReadRule& r : t.read) r[RdSlaveID] = std::string(" ");  // blanks do not count
        for (int r : c.in_use) {
            t.read[static_cast<size_t>(r)][RdSlaveID] = std::string("1");
            t.write[static_cast<size_t>(r)][WrSlaveID] = std::string("1");
        }
        EXPECT_EQ(first_gap_row(t.read), c.expected) << c.name;
        EXPECT_EQ(first_gap_row(t.write), c.expected) << c.name;
    }
    ModbusTables full;
    // With no empty row at all there is nothing to report, even at the end of the table.
    for (WriteRule& r : full.write) r[WrSlaveID] = std::string("1");
    EXPECT_EQ(first_gap_row(full.write), 0);
    // A rule below the gap with only its Mnemonic set is not in use.
    full.read[5][RdMnemonic] = std::string("note");
    EXPECT_EQ(first_gap_row(full.read), 0);
}
