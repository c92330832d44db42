#pragma once
// Where the Modbus requests and the DALI-2 access rules put their data: the read data area,
// the write data area and the DALI-2 data array, byte by byte, with the rows that use each
// byte and the bytes used twice.
#include <vector>

#include "dali/rule_tables.h"
#include "modbus/modbus_areas.h"
#include "modbus/modbus_rules.h"
#include "tables/area_map.h"

namespace varnisto::report {

// Positions of the DALI-2 data array an access rule may name: 0 to 1440.
inline constexpr int Dali_Array_Size = 1441;

// The three areas.
struct DataMap {
    AreaMap read;   // NByte_IN bytes, the enabled read requests in use
    AreaMap write;  // NByte_OUT bytes, the enabled write requests in use
    AreaMap dali;   // Dali_Array_Size positions, the enabled access rules in use
};

// The DALI-2 data array as the enabled access rules in use fill it: one position from
// Position, two for a sensor whose Num Bytes is 2.
AreaMap dali_area_map(const std::vector<AccessRule>& rules);

DataMap make_data_map(const ModbusTables& modbus, const RuleTables& rules);

}  // namespace varnisto::report
