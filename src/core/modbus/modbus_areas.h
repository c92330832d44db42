#pragma once
// Where the Modbus requests put their data in the converter's read and write data areas, and
// the read requests that overwrite each other.
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "modbus/modbus_rules.h"
#include "tables/area_map.h"

namespace varnisto {

// The read area as the enabled read requests in use fill it. A row whose Position or NPoint is
// not a number, or below the area, uses nothing; bytes past the area are left out (the data
// check refuses such a row). Register types take 2 bytes a point from bit 0 of Position; bit
// types NPoint bits from its Start Bit (a Start Bit that is not a number counts as 0).
AreaMap read_area_map(const std::vector<ReadRule>& rules);
// The write area as the enabled write requests in use fill it, by the same rules.
AreaMap write_area_map(const std::vector<WriteRule>& rules);

// How many overlap warnings are spelled out before one line counts the rest: a table of copies
// of one row would otherwise give a warning for each of its 130,000 pairs.
inline constexpr size_t Overlap_Warnings_Shown = 1000;

// One warning per pair of enabled read requests that store into the same bits of the read
// area (they overwrite each other), naming both rows and the bytes; past `most` pairs, one
// line with the number of the others. Shared bytes of the write area may be meant (one value
// sent twice), so they give none.
std::vector<std::string> read_overlap_warnings(const std::vector<ReadRule>& rules, const StringTable& texts,
                                               size_t most = Overlap_Warnings_Shown);

}  // namespace varnisto
