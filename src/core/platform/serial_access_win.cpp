#include <windows.h>

#include "platform/serial_access.h"

namespace varnisto::serial_access {

namespace {

PortError problem(PortProblem p, const SerialSettings& s, const char* what) {
    std::string m = "the port \"" + s.device + "\" ";
    m += what;
    return {p, m};
}

bool is_com_name(const std::string& device) {
    if (device.size() < 4 || device.find('\\') != std::string::npos) return false;
    for (int i = 0; i < 3; ++i)
        if ((device[static_cast<std::size_t>(i)] | 0x20) != "com"[i]) return false;
    for (std::size_t i = 3; i < device.size(); ++i)
        if (device[i] < '0' || device[i] > '9') return false;
    return true;
}

}  // namespace

// COM10 and above are reachable only through the device namespace; the form serves all.
std::string device_name(const std::string& device) {
    return is_com_name(device) ? "\\\\.\\" + device : device;
}

std::optional<PortError> before_connect(const SerialSettings&) { return std::nullopt; }

int last_error() { return static_cast<int>(GetLastError()); }

PortError connect_failed(const SerialSettings& settings, int error) {
    switch (static_cast<DWORD>(error)) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return problem(PortProblem::Missing, settings, "does not exist");
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            // The port opens for one program at a time: "denied" is another program holding it.
            return problem(PortProblem::Busy, settings, "is in use by another program");
        case ERROR_INVALID_FUNCTION:
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_HANDLE:
            return problem(PortProblem::NotSerial, settings, "is not a serial device");
        default:
            return problem(PortProblem::Other, settings,
                           ("cannot be opened: system error " + std::to_string(error)).c_str());
    }
}

// libmodbus opens the port without sharing it: nobody else holds it now.
std::optional<PortError> claim(modbus_t*, const SerialSettings&) { return std::nullopt; }

void release(modbus_t*) {}

}  // namespace varnisto::serial_access
