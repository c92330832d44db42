#pragma once
// The fields of a Modbus rule that the table tests set, one shape for the read and the write table.
#include <initializer_list>
#include <string>
#include <utility>

#include "modbus/modbus_rules.h"

namespace varnisto::test {

// By default an enabled holding-register rule that passes the data check in either table.
struct ModbusRow {
    const char* enable = "Y";
    const char* slave = "1";
    const char* type = "Holding Register";
    const char* address = "0";
    const char* npoint = "1";
    const char* poll = "1000";
    const char* max_error = "3";
    const char* position = "0";
    const char* bit = "";
};

// The defaults with the named fields ("enable", "slave", "type", "address", "npoint", "poll",
// "max_error", "position", "bit") changed.
inline ModbusRow modbus_row(std::initializer_list<std::pair<const char*, const char*>> fields) {
    ModbusRow r;
    for (auto [k, v] : fields) {
        const std::string key = k;
        if (key == "enable") r.enable = v;
        if (key == "slave") r.slave = v;
        if (key == "type") r.type = v;
        if (key == "address") r.address = v;
        if (key == "npoint") r.npoint = v;
        if (key == "poll") r.poll = v;
        if (key == "max_error") r.max_error = v;
        if (key == "position") r.position = v;
        if (key == "bit") r.bit = v;
    }
    return r;
}

// The row as a rule of the read or the write table; fields it does not name stay as in a cleared row.
inline ReadRule as_read_rule(const ModbusRow& r) {
    ReadRule rule;
    rule[RdEnable] = r.enable;
    rule[RdSlaveID] = r.slave;
    rule[RdType] = r.type;
    rule[RdAddress] = r.address;
    rule[RdNPoint] = r.npoint;
    rule[RdPollTime] = r.poll;
    rule[RdMaxError] = r.max_error;
    rule[RdPosition] = r.position;
    rule[RdBit] = r.bit;
    return rule;
}

inline WriteRule as_write_rule(const ModbusRow& r) {
    WriteRule rule;
    rule[WrEnable] = r.enable;
    rule[WrSlaveID] = r.slave;
    rule[WrType] = r.type;
    rule[WrAddress] = r.address;
    rule[WrNPoint] = r.npoint;
    rule[WrPollTime] = r.poll;
    rule[WrMaxError] = r.max_error;
    rule[WrPosition] = r.position;
    rule[WrBit] = r.bit;
    return rule;
}

}  // namespace varnisto::test
