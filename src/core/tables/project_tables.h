#pragma once
#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "modbus/modbus_rules.h"

namespace varnisto {

// The typed tables of one configuration: what the grids are filled from and collected into,
// the project files hold and the exchange replaces.
struct ProjectTables {
    DeviceTable devices = default_device_table();
    RuleTables rules;
    ModbusTables modbus;
};

}  // namespace varnisto
