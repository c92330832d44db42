#pragma once
// The platform's part of opening a serial port for libmodbus: the checks before and after it
// opens the device, and exclusive access. Used by the master's and the slave's ports only.
#include <modbus.h>

#include <optional>
#include <string>

#include "platform/modbus_port.h"

namespace varnisto::serial_access {

// The name libmodbus is to open for `device`.
std::string device_name(const std::string& device);
// A device that cannot be a serial port, found before anything is opened.
std::optional<PortError> before_connect(const SerialSettings& settings);
// The system's error code of the last failed call (errno, GetLastError).
int last_error();
// Why modbus_connect failed, from the error code it left.
PortError connect_failed(const SerialSettings& settings, int error);
// Checks the opened line and takes it for this program alone; the reason when it cannot.
std::optional<PortError> claim(modbus_t* ctx, const SerialSettings& settings);
// Gives the line back to other programs; before modbus_close.
void release(modbus_t* ctx);
// Checks the settings, opens and claims the line (in modbus_port.cpp, shared by both ports):
// nullptr and `error` filled when it cannot. The caller sets its own response time-out.
modbus_t* open_rtu(const SerialSettings& settings, PortError& error);

}  // namespace varnisto::serial_access
