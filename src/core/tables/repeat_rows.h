#pragma once
// Repeat for slaves: copies of a block of rows for further devices of the same kind, each copy
// with its slave (Modbus Slave ID, DALI Channel Number) and its Position moved on by a step.
#include <optional>
#include <string>
#include <vector>

#include "dali/rule_tables.h"
#include "lang/string_table.h"
#include "modbus/modbus_rules.h"

namespace varnisto {

// String-table entries of the command and its dialog.
inline constexpr int Text_Repeat_Command = 1770;
inline constexpr int Text_Repeat_Copies = 1771;
inline constexpr int Text_Repeat_Slave_Step = 1772;
inline constexpr int Text_Repeat_Channel_Step = 1773;
inline constexpr int Text_Repeat_Position_Step = 1774;
inline constexpr int Text_Repeat_No_Rows = 1775;
inline constexpr int Text_Repeat_No_Area = 1776;
inline constexpr int Text_Repeat_Not_Number = 1777;
inline constexpr int Text_Repeat_Empty_Block = 1778;

// What to repeat: rows first..first+count-1 (0-based), `copies` times.
struct RepeatRequest {
    int first = 0;
    int count = 1;
    int copies = 1;
    long long slave_step = 1;
    long long position_step = 0;
};

// The Mnemonic of copy `k` (1 the first copy) of a row named `mnemonic`: "meter" gives
// "meter 2", "meter 3"; a name ending in " <number>" counts on from that number ("meter 4"
// gives "meter 5"); an empty name stays empty.
std::string repeated_mnemonic(const std::string& mnemonic, int k);

// The bytes the block takes in its data area, from its lowest Position to its last byte: the
// Position step that keeps the copies apart. 0 when no row of the block has a Position.
long long block_length(const std::vector<ReadRule>& rules, int first, int count);
long long block_length(const std::vector<WriteRule>& rules, int first, int count);
long long block_length(const std::vector<AccessRule>& rules, int first, int count);

// Puts the copies into the first rows not in use, in order. Refused, the rules unchanged,
// with the message saying why: a row of the block not in use or without numbers to step, not
// enough empty rows, or a copy past the data area. nullopt when the copies were made.
std::optional<std::string> repeat_rows(std::vector<ReadRule>& rules, const RepeatRequest& request,
                                       const StringTable& texts);
std::optional<std::string> repeat_rows(std::vector<WriteRule>& rules, const RepeatRequest& request,
                                       const StringTable& texts);
std::optional<std::string> repeat_rows(std::vector<AccessRule>& rules, const RepeatRequest& request,
                                       const StringTable& texts);

}  // namespace varnisto
