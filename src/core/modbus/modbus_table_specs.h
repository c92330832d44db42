#pragma once
#include "tables/table_spec.h"

namespace varnisto {

// The Modbus read requests (ModbusM_SetAccess.xml): 512 rows, every field a text.
const TableSpec& read_table_spec();
// The Modbus write requests: as the read requests, On Change and On CMD hidden.
const TableSpec& write_table_spec();

}  // namespace varnisto
