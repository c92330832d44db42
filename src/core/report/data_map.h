#pragma once
// Where the Modbus requests and the DALI-2 access rules put their data: the read data area,
// the write data area and the DALI-2 data array, byte by byte, with the rows that use each
// byte and the bytes used twice.
#include <string>
#include <vector>

#include "dali/rule_tables.h"
#include "lang/string_table.h"
#include "modbus/modbus_rules.h"

namespace varnisto::report {

// Positions of the DALI-2 data array an access rule may name: 0 to 1440.
inline constexpr int Dali_Array_Size = 1441;

// One row that puts data into an area: the bits it covers, counted from bit 0 of byte 0.
struct MapUser {
    int row = 0;  // 1-based row of its table
    std::string mnemonic;
    long long first_bit = 0;
    long long last_bit = 0;  // inclusive, kept inside the area
    int first_byte() const { return static_cast<int>(first_bit / 8); }
    int last_byte() const { return static_cast<int>(last_bit / 8); }
};

// How a byte is used.
enum class ByteState {
    Free,
    Used,    // by one row
    Shared,  // by several rows, each on bits of its own (bit requests packed into one byte)
    Twice,   // some bit of it by two rows or more
};

// Two rows whose data meet: the bytes where they share at least one bit.
struct Overlap {
    int row_a = 0;  // the lower row number
    int row_b = 0;
    int first_byte = 0;
    int last_byte = 0;
};

// One area: its size in bytes and the rows that use it, in row order.
struct AreaMap {
    int size = 0;
    std::vector<MapUser> users;
    // For each byte, the indexes into `users` of the rows that touch it, in row order.
    std::vector<std::vector<int>> byte_users;
    // For each byte, whether some bit of it is used by two rows or more.
    std::vector<bool> bit_twice;

    ByteState state(int byte) const;
    // The row numbers a byte's cell shows: "3" for one row, "3,4" for rows on different bits,
    // "3+4" for rows on the same bits; after `most` rows an ellipsis stands for the others.
    std::string rows_text(int byte, size_t most = 2) const;
    int free_bytes() const;
    // Every pair of rows that share a bit, ordered by their row numbers.
    std::vector<Overlap> overlaps() const;
};

// The three areas.
struct DataMap {
    AreaMap read;   // NByte_IN bytes, the enabled read requests in use
    AreaMap write;  // NByte_OUT bytes, the enabled write requests in use
    AreaMap dali;   // Dali_Array_Size positions, the enabled access rules in use
};

// The read area as the enabled read requests in use fill it. A row whose Position or NPoint is
// not a number, or below the area, uses nothing; bytes past the area are left out (the data
// check refuses such a row). Register types take 2 bytes a point from bit 0 of Position; bit
// types NPoint bits from its Start Bit (a Start Bit that is not a number counts as 0).
AreaMap read_area_map(const std::vector<ReadRule>& rules);
// The write area as the enabled write requests in use fill it, by the same rules.
AreaMap write_area_map(const std::vector<WriteRule>& rules);
// The DALI-2 data array as the enabled access rules in use fill it: one position from
// Position, two for a sensor whose Num Bytes is 2.
AreaMap dali_area_map(const std::vector<AccessRule>& rules);

DataMap make_data_map(const ModbusTables& modbus, const RuleTables& rules);

// How many overlap warnings are spelled out before one line counts the rest: a table of copies
// of one row would otherwise give a warning for each of its 130,000 pairs.
inline constexpr size_t Overlap_Warnings_Shown = 1000;

// One warning per pair of enabled read requests that store into the same bits of the read
// area (they overwrite each other), naming both rows and the bytes; past `most` pairs, one
// line with the number of the others. Shared bytes of the write area and the DALI-2 array may
// be meant (one value sent twice), so they give none.
std::vector<std::string> read_overlap_warnings(const std::vector<ReadRule>& rules, const StringTable& texts,
                                               size_t most = Overlap_Warnings_Shown);

}  // namespace varnisto::report
