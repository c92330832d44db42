#pragma once
#include <array>
#include <filesystem>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "formats/par_gen_format.h"
#include "formats/project_documents.h"

namespace varnisto {

// The converter's communication parameters as the dialog shows them: edit fields as typed
// text, lists as 0-based item index (any integer read from a file, -1 for no selection),
// flags as booleans. Defaults are those of a configuration without ParGen.xml.
struct ParGen {
    std::array<std::string, 4> MTCPs_IP = byte_texts(Default_IP_Address);
    std::array<std::string, 4> MTCPs_SUB = byte_texts(Default_Subnet_Mask);
    bool MTCPs_EN_GAT = false;
    std::array<std::string, 4> MTCPs_GAT = byte_texts(Default_Gateway);
    int ModbusM_SERIAL = Default_Serial_Index;
    int ModbusM_BAUDRATE = Default_Baud_Index;
    int ModbusM_PARITY = Default_Parity_Index;
    int ModbusM_STOPBITS = Default_StopBits_Index;
    std::string ModbusM_TIMEOUT = std::to_string(Default_Modbus_Timeout);
    std::string ModbusM_CYCLIC = std::to_string(Default_Modbus_Cyclic);
    bool ModbusM_DALI_MAP = false;
    std::string DALI_CONSOLE_PORT = std::to_string(Default_Console_Port);
    bool DALI_SWITCH_OFF = false;
    std::string DALI_TIMEOUT = std::to_string(Default_DALI_Timeout);
    bool DALI_DISABLE_SCAN = false;
    bool DALI_ENABLE_DALI_2 = false;

    bool operator==(const ParGen&) const = default;
};

// The text an element of ParGen.xml stores for `p` (edit texts as typed, list indexes as
// decimal text, flags as "1"/"0").
std::string stored_text(const ParGen& p, ParGenElement e);

// Takes the text of a present element into `p` by the dialog's readings: edit texts
// unchanged, list indexes as integers (the default index for a text that is not one), flags
// set only by "1".
void read_element(ParGen& p, ParGenElement e, const std::string& text);

// Reads the parameters from a parsed document: the first element is the root whatever its
// name; each element is found by name and a missing one leaves its field at the default.
ParGen read_par_gen(const pugi::xml_document& doc);

// Reads ParGen.xml: defaults when the file does not exist. Throws VarnistoError naming the
// file when it exists but cannot be read or is not well-formed.
ParGen Load_ParGen(const std::filesystem::path& path);
// Load_ParGen of a file already read.
ParGen Load_ParGen(const ParsedFile& file);

// Builds the document: root Par_Gen, the version comment after it, the 25 elements in file
// order (edit texts as typed, list indexes as decimal text, flags as "1"/"0").
void build_par_gen_document(const ParGen& p, pugi::xml_document& doc);

// Replaces ParGen.xml atomically with the document of `p`. Throws VarnistoError naming the
// file when it cannot be written; the old file then stays whole.
void Save_ParGen(const ParGen& p, const std::filesystem::path& path);

// The list index a drop-down shows for a stored index: -1 (nothing selected) outside the list.
int shown_list_index(int index, int item_count);

}  // namespace varnisto
