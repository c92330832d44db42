#pragma once
// From a configuration image back to the contents of the project files: every value the image
// holds, in the texts the dialogs save, so that building the files gives the same bytes again.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "modbus/modbus_rules.h"
#include "params/par_gen.h"

namespace varnisto {
class StringTable;
}

namespace varnisto::image {

// The project files' contents an image stands for. Rows are the enabled rows of the image, in
// order; Mnemonics are empty and a Function chosen by number reads "<n> - ".
struct RecoveredConfiguration {
    // Empty when the image holds the values of a configuration without ParGen.xml (baud rate 0,
    // which no list item gives); that file is then not written.
    std::optional<ParGen> par_gen;
    DeviceTable devices = default_device_table();
    RuleTables rules;
    ModbusTables modbus;
    int read_requests = 0;  // rows of modbus.read taken from the image
    int write_requests = 0;
    int access_rules = 0;
    int function_rules = 0;
    // What the builder honours but the dialogs never save: a device's Dimming Mode "Start
    // Break" and an access rule's Event (by record). Unpack adds them to the written files.
    std::array<bool, DALI_Device_Count> start_break{};
    std::vector<std::uint16_t> events;  // one per access rule taken from the image
    // Parts of the image no project file can hold (a function past row 250, a table fuller
    // than the dialog's, a code no list names), one text each.
    std::vector<std::string> lost;
};

// Decodes an image of Image_Size bytes into project-file contents; never throws. The `lost`
// texts are in the table's language (the built-in English without one).
RecoveredConfiguration recover_configuration(std::span<const std::uint8_t> image);
RecoveredConfiguration recover_configuration(std::span<const std::uint8_t> image, const StringTable& texts);

}  // namespace varnisto::image
