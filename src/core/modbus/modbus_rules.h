#pragma once
#include <optional>
#include <string>

#include "lang/string_table.h"
#include "tables/grid.h"

namespace varnisto {

// Size in bytes of the converter's read data area (read rules store into bytes 0..127).
inline constexpr int NByte_IN = 128;
// Size in bytes of the write data area (write rules take from bytes 0..1539).
inline constexpr int NByte_OUT = 1540;
// Rows of each rule table.
inline constexpr int Modbus_Rule_Rows = 512;

// Columns of the read rule table.
enum ReadColumn {
    RdN, RdEnable, RdSlaveID, RdType, RdAddress, RdNPoint, RdPollTime, RdMaxError, RdPosition, RdBit, RdSwap,
    RdMnemonic, ReadColumnCount
};

// Columns of the write rule table (On Change and On CMD are hidden in this model).
enum WriteColumn {
    WrN, WrEnable, WrSlaveID, WrType, WrAddress, WrNPoint, WrPollTime, WrOnChange, WrOnCMD, WrMaxError,
    WrPosition, WrBit, WrSwap, WrMnemonic, WriteColumnCount
};

// Attribute of each read column in file order (column 0 has none: empty).
extern const char* const Read_Attributes[ReadColumnCount];
// Attribute of each write column in file order.
extern const char* const Write_Attributes[WriteColumnCount];
// String-table entry of each read column's title.
extern const int Read_Titles[ReadColumnCount];
// String-table entry of each write column's title.
extern const int Write_Titles[WriteColumnCount];

// A 512-row read table with its editors, widths, colours and lists, titles from `texts`.
Grid make_read_table(const StringTable& texts);
// A 512-row write table, On Change and On CMD hidden, titles from `texts`.
Grid make_write_table(const StringTable& texts);
// Sets the column titles of a read or write table from the string table.
void set_read_titles(Grid& read, const StringTable& texts);
void set_write_titles(Grid& write, const StringTable& texts);

// Every row: its number in column 0, Enable "Y", every other field empty.
void clear_rule_table(Grid& table);
// Number of rows in use: the rows before the first whose Slave ID is blank.
int rows_in_use(const Grid& table);
// True when an Enable text means yes ("Y" in any case, blanks around it ignored), as the
// image builder reads it.
bool rule_enabled(const std::string& enable);
// True for the types that address bits ("Coil Status", "Input Status"; case and blanks ignored).
bool is_bit_type(const std::string& type);

// Last byte a rule occupies from `position`: registers 2 bytes per point, bits NPoint bits
// from `start_bit` (a start bit that is not a number counts as 0).
long long last_byte_occupied(bool bit_type, long long position, long long npoint, const std::string& start_bit);

// The first failure of the data check: its message entry and the finished text.
struct ModbusCheckFailure {
    int entry = 0;
    int row = 0;
    bool write_table = false;
    std::string text;
};

// Data check of both tables (read first, then write), over the rows in use whose Enable is
// yes, stopping at the first failure. Empty when both pass.
std::optional<ModbusCheckFailure> Controllo_dati(const Grid& read, const Grid& write, const StringTable& texts);

}  // namespace varnisto
