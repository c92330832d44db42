/*
 * Puts rule rows into Modbus read and write tables and checks what Controllo_dati reports. The
 * check returns the first failure, taking the read table before the write table and rows from the
 * top, or nothing when all rows in use pass. Cases start from a valid row and change only the
 * fields under test; as_read_rule and as_write_rule then lay those fields out for their table. One
 * set of cases compares the message and the other the column, and the remaining tests cover which
 * rows count and how the grids are built.
 */
#include <gtest/gtest.h>

#include "lang/string_table.h"
#include "modbus/modbus_rules.h"
#include "modbus_rows.h"

using namespace varnisto;

namespace {

using ReadRow = test::ModbusRow;
using WriteRow = test::ModbusRow;

// One changed row and the message it must produce. `write` picks between `rd` and `wr`; the row
// not picked is never put into a table.
struct CheckCase {
    const char* name;
    bool write;  // the case row goes into the write table (row 2, behind a good row)
    ReadRow rd;
    WriteRow wr;
    // The NPoint limit in the message depends on table and type: 125 registers or 2000 coils when
    // reading, 123 or 1968 when writing. It is a separate rule from the space in the data area:
    // 2000 input status points are within the limit but need 250 bytes, and the read area has 128.
    const char* expected;  // "" when the check passes
};

std::ostream& operator<<(std::ostream& os, const CheckCase& c) { return os << c.name; }

// Fields left out keep valid defaults, which is why read_poll_max passes with nothing but its poll
// time given.
ReadRow rd(std::initializer_list<std::pair<const char*, const char*>> fields) {
    return test::modbus_row(fields);
}
WriteRow wr(std::initializer_list<std::pair<const char*, const char*>> fields) {
    return test::modbus_row(fields);
}

// Fields are text, so the cases also cover how text is read. Type and enable are compared without
// regard to case or outer blanks: " coil status " gets the coil limit and " y " switches the check
// on. A row with enable N or empty is skipped, whatever else it holds. A type made of blanks
// counts as empty, but other text passes, even "Whatever".
class ModbusCheck : public ::testing::TestWithParam<CheckCase> {};

}  // namespace

TEST_P(ModbusCheck, FirstFailureMessage) {
    const CheckCase& c = GetParam();
    StringTable texts;
    ModbusTables t;
    // Row 1 of both tables is valid, so a failure has to come from row 2. It must also be filled,
    // since the rows in use end at the first one without a Slave ID.
    t.read[0] = test::as_read_rule(ReadRow{});
    t.write[0] = test::as_write_rule(WriteRow{});
    if (c.write)
        t.write[1] = test::as_write_rule(c.wr);
    else
        t.read[1] = test::as_read_rule(c.rd);
    auto failure = Controllo_dati(t, texts);
    if (std::string(c.expected).empty()) {
        // Google Test evaluates the streamed part only when the expectation fails, which is just
        // when `failure` holds a value to read.
        EXPECT_FALSE(failure.has_value()) << failure->text;
    } else {
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->text, c.expected);
        EXPECT_EQ(failure->row, 2);
        // Table 0 is the read table and 1 the write table.
        EXPECT_EQ(failure->table, c.write ? 1 : 0);
    }
}

// The last-byte rule adds size to position. A register takes 2 bytes: in the 128-byte read area
// 120 + 4 * 2 = 128 still fits, and 5 points do not. Coils count in bits: position 127, bit 7 and
// 1 point end at 127 * 8 + 8 = 1024 bits, exactly 128 bytes; 2 points run over. The write area
// holds 1540 bytes, so a register at 1539 fails while 8 coils from bit 0 fit. An empty bit is an
// error for bit types only, "x" counts as 0, and a start bit at the 64-bit maximum must be refused
// despite the overflow a plain sum would have.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModbusCheck,
    ::testing::Values(
        CheckCase{"good_rows", false, {}, {}, ""},
        CheckCase{"read_slave_0",
                  false,
                  rd({{"slave", "0"}}),
                  {},
                  "Error row 2!! [Modbus Read] Slave ID must be between 1 and 247"},
        CheckCase{"read_slave_248",
                  false,
                  rd({{"slave", "248"}}),
                  {},
                  "Error row 2!! [Modbus Read] Slave ID must be between 1 and 247"},
        CheckCase{"read_slave_text",
                  false,
                  rd({{"slave", "x1"}}),
                  {},
                  "Error row 2!! [Modbus Read] Slave ID must be between 1 and 247"},
        CheckCase{"read_type_empty",
                  false,
                  rd({{"type", " "}}),
                  {},
                  "Error row 2!! [Modbus Read] Type must be Coil Status or Input Status or Holding Register "
                  "or Input Register"},
        CheckCase{"read_type_any_text_passes", false, rd({{"type", "Whatever"}}), {}, ""},
        CheckCase{"read_address_65536",
                  false,
                  rd({{"address", "65536"}}),
                  {},
                  "Error row 2!! [Modbus Read] Address must be between 0 and 65535"},
        CheckCase{"read_address_empty",
                  false,
                  rd({{"address", ""}}),
                  {},
                  "Error row 2!! [Modbus Read] Address must be between 0 and 65535"},
        CheckCase{"read_input_register_126",
                  false,
                  rd({{"type", "Input Register"}, {"npoint", "126"}}),
                  {},
                  "Error row 2!! [Modbus Read] NPoint must be between 1 and 125"},
        CheckCase{"read_npoint_0",
                  false,
                  rd({{"npoint", "0"}}),
                  {},
                  "Error row 2!! [Modbus Read] NPoint must be between 1 and 125"},
        CheckCase{"read_input_status_2000",
                  false,
                  rd({{"type", "Input Status"}, {"npoint", "2000"}, {"bit", "0"}, {"position", "0"}}),
                  {},
                  "Error row 2!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
        CheckCase{"read_coil_2001",
                  false,
                  rd({{"type", " coil status "}, {"npoint", "2001"}, {"bit", "0"}}),
                  {},
                  "Error row 2!! [Modbus Read] NPoint must be between 1 and 2000"},
        CheckCase{"read_poll_0",
                  false,
                  rd({{"poll", "0"}}),
                  {},
                  "Error row 2!! [Modbus Read] Poll Time must be between 1 and 100000000"},
        CheckCase{"read_poll_max", false, rd({{"poll", "100000000"}}), {}, ""},
        CheckCase{"read_max_error_big",
                  false,
                  rd({{"max_error", "100000001"}}),
                  {},
                  "Error row 2!! [Modbus Read] Max Error must be between 0 and 100000000"},
        CheckCase{"read_position_128",
                  false,
                  rd({{"position", "128"}}),
                  {},
                  "Error row 2!! [Modbus Read] Position must be between 0 and 127"},
        CheckCase{"read_coil_bit_empty",
                  false,
                  rd({{"type", "Coil Status"}, {"bit", ""}}),
                  {},
                  "Error row 2!! [Modbus Read] Bit must be between 0 and 7"},
        CheckCase{
            "read_register_bit_empty_passes", false, rd({{"type", "Holding Register"}, {"bit", ""}}), {}, ""},
        CheckCase{"read_holding_120_4", false, rd({{"position", "120"}, {"npoint", "4"}}), {}, ""},
        CheckCase{"read_holding_120_5",
                  false,
                  rd({{"position", "120"}, {"npoint", "5"}}),
                  {},
                  "Error row 2!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
        CheckCase{"read_coil_127_7_1",
                  false,
                  rd({{"type", "Coil Status"}, {"position", "127"}, {"bit", "7"}, {"npoint", "1"}}),
                  {},
                  ""},
        CheckCase{"read_coil_127_7_2",
                  false,
                  rd({{"type", "Coil Status"}, {"position", "127"}, {"bit", "7"}, {"npoint", "2"}}),
                  {},
                  "Error row 2!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
        CheckCase{"read_coil_bit_text_counts_0",
                  false,
                  rd({{"type", "Coil Status"}, {"position", "127"}, {"bit", "x"}, {"npoint", "8"}}),
                  {},
                  ""},
        CheckCase{"read_coil_huge_start_bit",
                  false,
                  rd({{"type", "Coil Status"}, {"bit", "9223372036854775807"}, {"npoint", "2"}}),
                  {},
                  "Error row 2!! [Modbus Read] Too many bytes to save starting from the Position indicate"},
        CheckCase{"read_disabled_not_checked", false, rd({{"enable", "N"}, {"slave", "999"}}), {}, ""},
        CheckCase{"read_enable_empty_not_checked", false, rd({{"enable", ""}, {"slave", "999"}}), {}, ""},
        CheckCase{"read_enable_lower_checked",
                  false,
                  rd({{"enable", " y "}, {"slave", "999"}}),
                  {},
                  "Error row 2!! [Modbus Read] Slave ID must be between 1 and 247"},
        CheckCase{"write_slave_0",
                  true,
                  {},
                  wr({{"slave", "0"}}),
                  "Error row 2!! [Modbus Write] Slave ID must be between 1 and 247"},
        CheckCase{"write_type_empty",
                  true,
                  {},
                  wr({{"type", ""}}),
                  "Error row 2!! [Modbus Write] Type must be Coil Status or Holding Register"},
        CheckCase{"write_address_neg",
                  true,
                  {},
                  wr({{"address", "-1"}}),
                  "Error row 2!! [Modbus Write] Address must be between 0 and 65535"},
        CheckCase{"write_coil_1969",
                  true,
                  {},
                  wr({{"type", "Coil Status"}, {"npoint", "1969"}, {"bit", "0"}}),
                  "Error row 2!! [Modbus Write] NPoint must be between 1 and 1968"},
        CheckCase{"write_holding_124",
                  true,
                  {},
                  wr({{"npoint", "124"}}),
                  "Error row 2!! [Modbus Write] NPoint must be between 1 and 123"},
        CheckCase{"write_poll_0_passes", true, {}, wr({{"poll", "0"}}), ""},
        CheckCase{"write_poll_neg",
                  true,
                  {},
                  wr({{"poll", "-1"}}),
                  "Error row 2!! [Modbus Write] Poll Time must be between 0 and 100000000"},
        CheckCase{"write_max_error_text",
                  true,
                  {},
                  wr({{"max_error", "a"}}),
                  "Error row 2!! [Modbus Write] Max Error must be between 0 and 100000000"},
        CheckCase{"write_position_1540",
                  true,
                  {},
                  wr({{"position", "1540"}}),
                  "Error row 2!! [Modbus Write] Position must be between 0 and 1539"},
        CheckCase{"write_coil_bit_empty",
                  true,
                  {},
                  wr({{"type", "Coil Status"}, {"bit", ""}}),
                  "Error row 2!! [Modbus Write] Bit must be between 0 and 7"},
        CheckCase{"write_holding_1539_1",
                  true,
                  {},
                  wr({{"position", "1539"}, {"npoint", "1"}}),
                  "Error row 2!! [Modbus Write] Too many bytes to read starting from the Position indicate"},
        CheckCase{"write_coil_1539_0_8",
                  true,
                  {},
                  wr({{"type", "Coil Status"}, {"position", "1539"}, {"bit", "0"}, {"npoint", "8"}}),
                  ""},
        CheckCase{"write_coil_1539_1_8",
                  true,
                  {},
                  wr({{"type", "Coil Status"}, {"position", "1539"}, {"bit", "1"}, {"npoint", "8"}}),
                  "Error row 2!! [Modbus Write] Too many bytes to read starting from the Position indicate"},
        // A write of another type is sent as registers, so it occupies 2 bytes per point.
        CheckCase{"write_input_status_as_registers",
                  true,
                  {},
                  wr({{"type", "Input Status"}, {"position", "1539"}, {"npoint", "8"}}),
                  "Error row 2!! [Modbus Write] Too many bytes to read starting from the Position indicate"}),
    [](const ::testing::TestParamInfo<CheckCase>& p) { return std::string(p.param.name); });

TEST(ModbusCheckScope, ReadTableFirstAndRowsAfterFirstEmptySlaveIgnored) {
    StringTable texts;
    ModbusTables t;
    // This bad write row is there from the start, but it is reported only while the read table has
    // no failure of its own.
    t.write[0] = test::as_write_rule(wr({{"slave", "0"}}));
    t.read[0] = test::as_read_rule(ReadRow{});
    t.read[2] = test::as_read_rule(
        rd({{"slave", "0"}}));  // row 2 empty: row 3 is not in use (its Slave ID is bad anyway)
    // Slave ID 500 would fail if row 3 were checked. Row 2 has no Slave ID yet, so the rows in use
    // end before it.
    t.read[2][RdSlaveID] = "500";
    auto failure = Controllo_dati(t, texts);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->table, 1);
    EXPECT_EQ(failure->row, 1);
    // `entry` tells which message was chosen, here the one for the Slave ID of the write table.
    EXPECT_EQ(failure->entry, 1746);
    // Filling row 2 closes the gap, so row 3 with its Slave ID 500 is now in use as well. Row 2
    // still comes first, and its poll time is reported ahead of both row 3 and the write table.
    t.read[1] = test::as_read_rule(rd({{"poll", "0"}}));
    failure = Controllo_dati(t, texts);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->table, 0);
    EXPECT_EQ(failure->entry, 1741);
}

// Default rows have no Slave ID, so no row is in use and nothing can fail.
TEST(ModbusCheckScope, EmptyTablesPass) {
    StringTable texts;
    ModbusTables t;
    EXPECT_FALSE(Controllo_dati(t, texts));
    EXPECT_EQ(rows_in_use(t.read), 0);
}

TEST(ModbusTables, LayoutAndClearing) {
    StringTable texts;
    Grid read = make_read_table(texts);
    Grid write = make_write_table(texts);
    // One heading row and 512 rule rows make 513. Column 0 numbers the rule rows, which is why row
    // 512 reads "512" further down.
    EXPECT_EQ(read.RowCount(), 513);
    EXPECT_EQ(read.ColCount(), 12);
    // ColCount leaves hidden columns out and column_total includes them, 12 + 2 = 14. Constants
    // such as WrOnCMD index all 14, so hidden columns can still be reached.
    EXPECT_EQ(write.ColCount(), 12);  // On Change and On CMD hidden
    EXPECT_EQ(write.column_total(), 14);
    EXPECT_TRUE(write.column(WrOnChange).hidden);
    EXPECT_EQ(write.column(WrMnemonic).width, 237);
    // The choices offered have to agree with the ranges Controllo_dati accepts: positions 0 to 127
    // for reading, 0 to 1539 for writing, and start bits 0 to 7.
    EXPECT_EQ(read.column(RdPosition).items.size(), 128u);
    EXPECT_EQ(write.column(WrPosition).items.back(), "1539");
    EXPECT_EQ(read.column(RdBit).items.size(), 8u);
    EXPECT_EQ(read.column(RdBit).title, "Start Bit");
    EXPECT_EQ(*read.column(RdEnable).background, 0xFFD8B0u);
    EXPECT_EQ(*write.column(WrOnCMD).background, 0xA8FFA8u);
    EXPECT_EQ(*read.column(RdPosition).background, 0xFCD6F4u);
    EXPECT_EQ(*read.column(RdSwap).background, 0xFFFFA8u);
    EXPECT_EQ(*read.column(RdNPoint).background, 0xE0FAFEu);
    EXPECT_EQ(read.text(512, 0), "512");
    // Enable starts as "Y", so a new row is checked once it has a Slave ID; left empty, it would
    // be skipped.
    EXPECT_EQ(read.text(7, RdEnable), "Y");
    EXPECT_EQ(write.text(7, WrOnCMD), "");
}

// Where a failure points: the table and the column its message names (the last-byte rule
// counts from the Position). Read and write tables place these fields differently.
struct PlaceCase {
    const char* name;
    bool write;
    test::ModbusRow row;
    // Has to be an Rd constant for a read row and a Wr constant for a write row, as it is compared
    // with a column of that table.
    int column;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class ModbusCheckPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ModbusCheckPlace, FailureNamesTableRowAndColumn) {
    const PlaceCase& c = GetParam();
    StringTable texts;
    ModbusTables t;
    t.read[0] = test::as_read_rule(ReadRow{});
    t.write[0] = test::as_write_rule(WriteRow{});
    // A second good write row moves the write cases to row 3, while the read cases stay at row 2.
    // A row number taken from the wrong table then shows.
    t.write[1] = test::as_write_rule(WriteRow{});
    if (c.write)
        t.write[2] = test::as_write_rule(c.row);
    else
        t.read[1] = test::as_read_rule(c.row);
    const auto failure = Controllo_dati(t, texts);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->table, c.write ? 1 : 0);
    EXPECT_EQ(failure->row, c.write ? 3 : 2);
    EXPECT_EQ(failure->column, c.column);
}

// Two different failures point at the Position column: a value out of range, and a valid one that
// leaves too little room, as 127 + 2 = 129 bytes in an area of 128. The bit cases set a bit type,
// because an empty bit passes on registers. write_last_byte gives only a position, since at 1539
// even one register runs past 1540 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModbusCheckPlace,
    ::testing::Values(PlaceCase{"read_slave", false, rd({{"slave", "0"}}), RdSlaveID},
                      PlaceCase{"read_type", false, rd({{"type", ""}}), RdType},
                      PlaceCase{"read_address", false, rd({{"address", "x"}}), RdAddress},
                      PlaceCase{"read_npoint", false, rd({{"npoint", "0"}}), RdNPoint},
                      PlaceCase{"read_poll", false, rd({{"poll", "0"}}), RdPollTime},
                      PlaceCase{"read_max_error", false, rd({{"max_error", ""}}), RdMaxError},
                      PlaceCase{"read_position", false, rd({{"position", "128"}}), RdPosition},
                      PlaceCase{"read_bit", false, rd({{"type", "Input Status"}, {"bit", ""}}), RdBit},
                      PlaceCase{"read_last_byte", false, rd({{"position", "127"}, {"npoint", "1"}}),
                                RdPosition},
                      PlaceCase{"write_slave", true, wr({{"slave", "248"}}), WrSlaveID},
                      PlaceCase{"write_type", true, wr({{"type", " "}}), WrType},
                      PlaceCase{"write_address", true, wr({{"address", "65536"}}), WrAddress},
                      PlaceCase{"write_npoint", true, wr({{"npoint", "124"}}), WrNPoint},
                      PlaceCase{"write_poll", true, wr({{"poll", "-1"}}), WrPollTime},
                      PlaceCase{"write_max_error", true, wr({{"max_error", "-1"}}), WrMaxError},
                      PlaceCase{"write_position", true, wr({{"position", "1540"}}), WrPosition},
                      PlaceCase{"write_bit", true, wr({{"type", "coil status"}, {"bit", ""}}), WrBit},
                      PlaceCase{"write_last_byte", true, wr({{"position", "1539"}}), WrPosition}),
    [](const ::testing::TestParamInfo<PlaceCase>& p) { return std::string(p.param.name); });
