#pragma once
#include <array>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "formats/dali_access_format.h"
#include "formats/project_documents.h"

namespace varnisto {

// Number of DALI short addresses the converter handles (0..63).
inline constexpr int DALI_Device_Count = dali_access::Device_Count;

// The three Recall Level texts, in the order the dialog lists them.
inline constexpr std::array<std::string_view, std::size(dali_access::recall_levels)> Recall_Level_Names = [] {
    std::array<std::string_view, std::size(dali_access::recall_levels)> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = dali_access::recall_levels[i].text;
    return out;
}();

using dali_access::Default_Dimming_Mode;
using dali_access::Default_Min_Max_Value;
using dali_access::Default_Recall_Level;

// Options of one DALI short address.
struct DaliDevice {
    bool Enabled = false;
    bool Min_Max_Value = Default_Min_Max_Value;
    std::string Recall_Level{Default_Recall_Level};
    std::string Dimming_Mode{Default_Dimming_Mode};

    bool operator==(const DaliDevice&) const = default;
};

// The device table: index = short address.
using DeviceTable = std::array<DaliDevice, DALI_Device_Count>;

// The input when it is one of the two recall texts (exact match), else "None".
std::string Check_ReCall_Level(std::string_view text);

// All 64 devices at their defaults.
DeviceTable default_device_table();

// Reads DALI_Access.xml: defaults first, then whatever the file holds (elements looked up by
// name under the first top-level element). A missing file gives the defaults; a file that is
// not well-formed XML throws VarnistoError.
DeviceTable read_device_table(const std::filesystem::path& path);
// read_device_table of a file already read.
DeviceTable read_device_table(const ParsedFile& file);

// The device table a parsed DALI_Access.xml document holds (same rules as the file reader).
DeviceTable device_table_from_document(const pugi::xml_document& doc);

// Whether a written file carries the Dimming Modes: the dialog's never does; a table saved
// without the dialog (an import) keeps each mode other than "Normal", which the build honours.
enum class DimmingModes { Dropped, Kept };

// The DALI_Access.xml text of a table: 192 elements in address order, no Dimming Mode unless kept.
std::string device_table_xml(const DeviceTable& table, DimmingModes modes = DimmingModes::Dropped);

// Replaces DALI_Access.xml atomically; throws VarnistoError naming the file on failure.
void write_device_table(const DeviceTable& table, const std::filesystem::path& path,
                        DimmingModes modes = DimmingModes::Dropped);

}  // namespace varnisto
