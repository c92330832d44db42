#pragma once
// Which rows put their data into which bytes of a data area: the rows that use each byte and
// the bits used twice. The Modbus data areas and the DALI-2 data array are all mapped so.
#include <string>
#include <vector>

namespace varnisto {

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

// Adds a row's bits [first, last] to the area, clipped to it; nothing when they lie outside.
void add_area_user(AreaMap& map, int row, const std::string& mnemonic, long long first, long long last);
// Fills byte_users and bit_twice from the users; called once after the last add_area_user.
void index_area_bytes(AreaMap& map);

}  // namespace varnisto
