#pragma once

namespace varnisto {

// Software version, shown in the about box and compared by the version check.
inline constexpr const char* software_version = "1.101";
// Comment written after the root of every project file.
inline constexpr const char* software_version_comment = "SW_VERSION = 1.101";
// Product code of this build, shown in every dialog's title panel.
inline constexpr const char* SW_Code_Default = "QC31590";
// Device code, used as the fragment of the download link.
inline constexpr const char* Device_Code = "QD31590";
// Product description.
inline constexpr const char* SW_Desc_Default = "DALI / Modbus Master - Converter";
// Maker's name, at the start of the main window's title.
inline constexpr const char* Maker_Name = "Orvalo";

}  // namespace varnisto
