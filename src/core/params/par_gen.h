#pragma once
#include <array>
#include <filesystem>
#include <pugixml.hpp>
#include <span>
#include <string>
#include <string_view>

namespace varnisto {

// The converter's communication parameters as the dialog shows them: edit fields as typed
// text, lists as 0-based item index (any integer read from a file, -1 for no selection),
// flags as booleans. Defaults are those of a configuration without ParGen.xml.
struct ParGen {
    std::array<std::string, 4> MTCPs_IP{"192", "168", "0", "10"};
    std::array<std::string, 4> MTCPs_SUB{"255", "255", "255", "0"};
    bool MTCPs_EN_GAT = false;
    std::array<std::string, 4> MTCPs_GAT{"192", "168", "0", "1"};
    int ModbusM_SERIAL = 0;
    int ModbusM_BAUDRATE = 7;
    int ModbusM_PARITY = 0;
    int ModbusM_STOPBITS = 0;
    std::string ModbusM_TIMEOUT = "1000";
    std::string ModbusM_CYCLIC = "100";
    bool ModbusM_DALI_MAP = false;
    std::string DALI_CONSOLE_PORT = "10001";
    bool DALI_SWITCH_OFF = false;
    std::string DALI_TIMEOUT = "0";
    bool DALI_DISABLE_SCAN = false;
    bool DALI_ENABLE_DALI_2 = false;

    bool operator==(const ParGen&) const = default;
};

// Number of elements under the root of ParGen.xml.
inline constexpr int ParGen_Element_Count = 25;

// Element names of ParGen.xml in file order.
extern const std::array<const char*, ParGen_Element_Count> ParGen_Element_Names;

// Fixed, untranslated items of the four lists, index order.
inline constexpr std::array<std::string_view, 2> Serial_Items{"RS232", "RS485"};
inline constexpr std::array<std::string_view, 8> Baud_Items{"1200",  "2400",  "4800",  "9600",
                                                            "19200", "38400", "57600", "115200"};
inline constexpr std::array<std::string_view, 3> Parity_Items{"NONE", "ODD", "EVEN"};
inline constexpr std::array<std::string_view, 2> StopBits_Items{"1 Stop Bits", "2 Stop Bits"};

// Reads the parameters from a parsed document: the first element is the root whatever its
// name; each element is found by name and a missing one leaves its field at the default.
ParGen read_par_gen(const pugi::xml_document& doc);

// Reads ParGen.xml: defaults when the file does not exist. Throws VarnistoError naming the
// file when it exists but cannot be read or is not well-formed.
ParGen Load_ParGen(const std::filesystem::path& path);

// Builds the document: root Par_Gen, the version comment after it, the 25 elements in file
// order (edit texts as typed, list indexes as decimal text, flags as "1"/"0").
void build_par_gen_document(const ParGen& p, pugi::xml_document& doc);

// Replaces ParGen.xml atomically with the document of `p`. Throws VarnistoError naming the
// file when it cannot be written; the old file then stays whole.
void Save_ParGen(const ParGen& p, const std::filesystem::path& path);

// The list index a drop-down shows for a stored index: -1 (nothing selected) outside the list.
int shown_list_index(int index, int item_count);

}  // namespace varnisto
