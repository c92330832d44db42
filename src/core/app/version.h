#pragma once
#include "util/software_version.h"

namespace varnisto {

// Product code of this build, shown in every dialog's title panel.
inline constexpr const char* SW_Code_Default = "QC31590";
// Device code, used as the fragment of the download link.
inline constexpr const char* Device_Code = "QD31590";
// Product description.
inline constexpr const char* SW_Desc_Default = "DALI / Modbus Master - Converter";
// Maker's name, at the start of the main window's title.
inline constexpr const char* Maker_Name = "Orvalo";

}  // namespace varnisto
