#pragma once
#include "tables/table_spec.h"

namespace varnisto {

// The device table ("Select Device", DALI_Access.xml): 64 rows, no row operations.
const TableSpec& device_table_spec();
// The DALI-2 access rules (DALI2_Access.xml): check states kept apart, new rows enabled.
const TableSpec& access_table_spec();
// The DALI-2 function rules (DALI2_Access.xml).
const TableSpec& function_table_spec();

}  // namespace varnisto
