#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/modbus_format.h"
#include "lang/string_table.h"
#include "tables/grid.h"
#include "tables/table_def.h"
#include "util/check_failure.h"

namespace varnisto {

// Size in bytes of the converter's read data area (read rules store into bytes 0..127).
inline constexpr int NByte_IN = 128;
// Size in bytes of the write data area (write rules take from bytes 0..1539).
inline constexpr int NByte_OUT = 1540;
// Rows of each rule table.
inline constexpr int Modbus_Rule_Rows = 512;
// Points one request may carry (Modbus Application Protocol V1.1b3, 6.1-6.12).
inline constexpr int Max_Read_Bits = 2000;
inline constexpr int Max_Read_Registers = 125;
inline constexpr int Max_Write_Bits = 1968;
inline constexpr int Max_Write_Registers = 123;

// Columns of the read rule table; columns 1.. hold the row's attributes in file order.
enum ReadColumn {
    RdN,
    RdEnable,
    RdSlaveID,
    RdType,
    RdAddress,
    RdNPoint,
    RdPollTime,
    RdMaxError,
    RdPosition,
    RdBit,
    RdSwap,
    RdMnemonic,
    ReadColumnCount
};

// Columns of the write rule table (On Change and On CMD are hidden in this model).
enum WriteColumn {
    WrN,
    WrEnable,
    WrSlaveID,
    WrType,
    WrAddress,
    WrNPoint,
    WrPollTime,
    WrOnChange,
    WrOnCMD,
    WrMaxError,
    WrPosition,
    WrBit,
    WrSwap,
    WrMnemonic,
    WriteColumnCount
};

// The attribute a column is kept under (column 0, the row number, has none).
constexpr modbus_format::Name read_field(ReadColumn c) { return modbus_format::Read_Row[c - 1]; }
constexpr modbus_format::Name write_field(WriteColumn c) { return modbus_format::Write_Row[c - 1]; }

// One rule of a read or write table: every field as text, exactly as shown and stored,
// indexed by its column. A new rule is a cleared row: Enable "Y", every other field empty.
template <typename Column, int Count>
struct ModbusRule {
    // texts[0], the row-number column, stays empty; texts[1] is Enable.
    std::array<std::string, Count> texts{std::string(), std::string(modbus_format::Cleared_Enable)};

    std::string& operator[](Column c) { return texts[static_cast<size_t>(c)]; }
    const std::string& operator[](Column c) const { return texts[static_cast<size_t>(c)]; }
    // In use when its Slave ID is not empty after trimming.
    bool in_use() const;
    bool operator==(const ModbusRule&) const = default;
};
using ReadRule = ModbusRule<ReadColumn, ReadColumnCount>;
using WriteRule = ModbusRule<WriteColumn, WriteColumnCount>;

// Both tables at their fixed sizes, every row cleared.
struct ModbusTables {
    std::vector<ReadRule> read = std::vector<ReadRule>(Modbus_Rule_Rows);
    std::vector<WriteRule> write = std::vector<WriteRule>(Modbus_Rule_Rows);
};

// The tables' columns are their descriptions' (modbus_table_specs.h); the grid makers and titles
// below are defined with the descriptions.

// A 512-row read table with its editors, widths, colours and lists, titles from `texts`.
Grid make_read_table(const StringTable& texts);
// A 512-row write table, On Change and On CMD hidden, titles from `texts`.
Grid make_write_table(const StringTable& texts);
// Sets the column titles of a read or write table from the string table.
void set_read_titles(Grid& read, const StringTable& texts);
void set_write_titles(Grid& write, const StringTable& texts);

// Every row: its number in column 0, Enable "Y", every other field empty.
void clear_rule_table(Grid& table);

// Puts the rules into their grid by position, with row numbers; grid rows past the rules are cleared.
void fill_read_grid(Grid& grid, const std::vector<ReadRule>& rules);
void fill_write_grid(Grid& grid, const std::vector<WriteRule>& rules);
// The rules a grid holds, one per grid row, hidden fields included.
std::vector<ReadRule> collect_read_grid(const Grid& grid);
std::vector<WriteRule> collect_write_grid(const Grid& grid);

// Number of rules in use: the rules before the first whose Slave ID is blank.
int rows_in_use(const std::vector<ReadRule>& rules);
int rows_in_use(const std::vector<WriteRule>& rules);

// The 1-based row of the first rule not in use when a rule in use stands below it (those
// rules would be neither checked nor written); 0 when the rules in use are one block at the top.
int first_gap_row(const std::vector<ReadRule>& rules);
int first_gap_row(const std::vector<WriteRule>& rules);

// Last byte a rule occupies from `position`: registers 2 bytes per point, bits NPoint bits
// from `start_bit` (a start bit that is not a number counts as 0).
long long last_byte_occupied(bool bit_type, long long position, long long npoint,
                             const std::string& start_bit);

// Data check of both tables (read first, then write), over the rules in use whose Enable is
// yes, stopping at the first failure: table 0 read or 1 write, its row, and the column the
// message names. Empty when both pass.
std::optional<CheckFailure> Controllo_dati(const ModbusTables& tables, const StringTable& texts);

}  // namespace varnisto
