#pragma once
// The serial ports the line test offers in its list; any other path can still be typed.
#include <filesystem>
#include <string>
#include <vector>

namespace varnisto {

// The serial ports under `dev` (a Linux /dev): the stable names of serial/by-id first, then
// ttyUSB*, ttyACM* and ttyS* that exist, each group in natural order (ttyS2 before ttyS10).
std::vector<std::string> serial_ports_under(const std::filesystem::path& dev);

// The serial ports of this computer: on Linux those under /dev, on Windows the COM ports the
// system lists.
std::vector<std::string> serial_ports();

}  // namespace varnisto
