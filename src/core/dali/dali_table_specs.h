#pragma once
#include "tables/table_spec.h"

namespace varnisto {

// The first column of the device table's spreadsheet: the DALI short address 0..63 of the row.
inline constexpr const char* Device_Address_Column = "Address";

// The device table ("Select Device", DALI_Access.xml): 64 rows, no row operations.
const TableSpec& device_table_spec();
// The DALI-2 access rules (DALI2_Access.xml): check states kept apart, new rows enabled.
const TableSpec& access_table_spec();
// The DALI-2 function rules (DALI2_Access.xml).
const TableSpec& function_table_spec();

}  // namespace varnisto
