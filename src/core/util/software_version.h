#pragma once

namespace varnisto {

// Software version, shown in the about box and compared by the version check.
inline constexpr const char* software_version = "1.101";
// Comment written after the root of every project file.
inline constexpr const char* software_version_comment = "SW_VERSION = 1.101";

}  // namespace varnisto
