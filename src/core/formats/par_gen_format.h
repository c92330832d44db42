#pragma once
// The words of ParGen.xml: root and element names, the defaults, the four lists with the
// codes the image holds for them, and the readings of the dialog and of the image builder.
// Both sides spell nothing of the file themselves.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/text_code.h"

namespace varnisto {

// Root element written to ParGen.xml (readers take the first element whatever its name).
inline constexpr const char* ParGen_Root_Name = "Par_Gen";

// The elements of ParGen.xml in file order.
enum class ParGenElement {
    MTCPs_IP1,
    MTCPs_IP2,
    MTCPs_IP3,
    MTCPs_IP4,
    MTCPs_SUB1,
    MTCPs_SUB2,
    MTCPs_SUB3,
    MTCPs_SUB4,
    MTCPs_EN_GAT,
    MTCPs_GAT1,
    MTCPs_GAT2,
    MTCPs_GAT3,
    MTCPs_GAT4,
    ModbusM_SERIAL,
    ModbusM_BAUDRATE,
    ModbusM_PARITY,
    ModbusM_STOPBITS,
    ModbusM_TIMEOUT,
    ModbusM_CYCLIC,
    ModbusM_DALI_MAP,
    DALI_CONSOLE_PORT,
    DALI_SWITCH_OFF,
    DALI_TIMEOUT,
    DALI_DISABLE_SCAN,
    DALI_ENABLE_DALI_2,
};

// Number of elements under the root of ParGen.xml.
inline constexpr int ParGen_Element_Count = 25;
static_assert(static_cast<int>(ParGenElement::DALI_ENABLE_DALI_2) + 1 == ParGen_Element_Count);

// Element names of ParGen.xml in file order (indexed by ParGenElement).
inline constexpr std::array<const char*, ParGen_Element_Count> ParGen_Element_Names{
    "MTCPs_IP1",         "MTCPs_IP2",        "MTCPs_IP3",       "MTCPs_IP4",         "MTCPs_SUB1",
    "MTCPs_SUB2",        "MTCPs_SUB3",       "MTCPs_SUB4",      "MTCPs_EN_GAT",      "MTCPs_GAT1",
    "MTCPs_GAT2",        "MTCPs_GAT3",       "MTCPs_GAT4",      "ModbusM_SERIAL",    "ModbusM_BAUDRATE",
    "ModbusM_PARITY",    "ModbusM_STOPBITS", "ModbusM_TIMEOUT", "ModbusM_CYCLIC",    "ModbusM_DALI_MAP",
    "DALI_CONSOLE_PORT", "DALI_SWITCH_OFF",  "DALI_TIMEOUT",    "DALI_DISABLE_SCAN", "DALI_ENABLE_DALI_2"};

// The name of an element.
constexpr const char* element_name(ParGenElement e) {
    return ParGen_Element_Names[static_cast<std::size_t>(e)];
}

// The elements in file order, for walking them all.
constexpr std::array<ParGenElement, ParGen_Element_Count> all_par_gen_elements() {
    std::array<ParGenElement, ParGen_Element_Count> all{};
    for (int i = 0; i < ParGen_Element_Count; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<ParGenElement>(i);
    return all;
}

// Byte `i` (0 = leftmost of the dotted form) of the address group starting at `first`
// (MTCPs_IP1, MTCPs_SUB1 or MTCPs_GAT1): the four bytes follow each other in the file.
constexpr ParGenElement byte_element(ParGenElement first, std::size_t i) {
    return static_cast<ParGenElement>(static_cast<std::size_t>(first) + i);
}

// ---- The four lists: item texts in index order, with the code the image holds ----

// Serial interface; the code is the image's Serial_Is_RS232.
inline constexpr std::array<TextCode, 2> Serial_List{{{"RS232", 1}, {"RS485", 0}}};
inline constexpr int Serial_RS232_Index = 0;
inline constexpr int Serial_RS485_Index = 1;

// A baud-rate item and the rate the image holds for it (too wide for TextCode).
struct BaudItem {
    std::string_view text;
    std::uint32_t rate;
};
inline constexpr std::array<BaudItem, 8> Baud_List{{{"1200", 1200},
                                                    {"2400", 2400},
                                                    {"4800", 4800},
                                                    {"9600", 9600},
                                                    {"19200", 19200},
                                                    {"38400", 38400},
                                                    {"57600", 57600},
                                                    {"115200", 115200}}};
// The item whose rate the builder takes for an index outside the list (9600).
inline constexpr std::size_t Baud_Index_Outside_List = 3;

// Parity; the code is the image's Parity.
inline constexpr std::array<TextCode, 3> Parity_List{{{"NONE", 0}, {"ODD", 1}, {"EVEN", 2}}};

// Stop bits; the code is the image's Stop_Bits (0 for one stop bit, 2 for two).
inline constexpr std::array<TextCode, 2> StopBits_List{{{"1 Stop Bits", 0}, {"2 Stop Bits", 2}}};

// ---- Defaults ----

// Four address bytes, leftmost of the dotted form first.
using IpBytes = std::array<std::uint8_t, 4>;

// Defaults of a field whose element is missing: what the dialog shows for a new file and
// what the builder falls back to.
inline constexpr IpBytes Default_IP_Address{192, 168, 0, 10};
inline constexpr IpBytes Default_Subnet_Mask{255, 255, 255, 0};
inline constexpr IpBytes Default_Gateway{192, 168, 0, 1};
inline constexpr int Default_Serial_Index = Serial_RS232_Index;
inline constexpr int Default_Baud_Index = 7;      // 115200
inline constexpr int Default_Parity_Index = 0;    // NONE
inline constexpr int Default_StopBits_Index = 0;  // 1 stop bit
inline constexpr int Default_Modbus_Timeout = 1000;
inline constexpr int Default_Modbus_Cyclic = 100;
inline constexpr int Default_Console_Port = 10001;
inline constexpr int Default_DALI_Timeout = 0;

// What the image holds while no ParGen.xml has reached it: the device's own address (also the
// address the update dialog offers first) and a gateway that is not used.
inline constexpr IpBytes Unconfigured_IP_Address{192, 168, 2, 205};
inline constexpr IpBytes Unused_Gateway{255, 255, 255, 255};

// The dotted text of an address, e.g. "192.168.2.205".
std::string dotted_text(const IpBytes& bytes);

// The four byte texts of an address as the dialog's edits show them.
std::array<std::string, 4> byte_texts(const IpBytes& bytes);

namespace detail {
template <class Item, std::size_t N>
constexpr std::array<std::string_view, N> item_texts(const std::array<Item, N>& list) {
    std::array<std::string_view, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = list[i].text;
    return out;
}
}  // namespace detail

// The items each drop-down offers, index order.
inline constexpr auto Serial_Items = detail::item_texts(Serial_List);
inline constexpr auto Baud_Items = detail::item_texts(Baud_List);
inline constexpr auto Parity_Items = detail::item_texts(Parity_List);
inline constexpr auto StopBits_Items = detail::item_texts(StopBits_List);

// ---- Texts as the file stores them ----

// A flag: "1" when set, "0" when clear.
inline const char* flag_text(bool set) { return set ? "1" : "0"; }

// A list index: its decimal text (-1 for no selection).
inline std::string index_text(int index) { return std::to_string(index); }

// The flag reading of both the dialog and the builder: set only by the exact text "1".
inline bool flag_is_set(std::string_view text) { return text == "1"; }

// ---- The dialog's readings (of a present element's text) ----

// A list index: the text as an integer, without a range check; `fallback` when it is not one,
// -1 (no selection) when it does not fit an int.
int dialog_list_index(std::string_view text, int fallback);

// ---- The builder's readings (a missing element reads as an empty text) ----

// An integer field: the text as a whole decimal integer, `fallback` when it is not one.
std::int64_t builder_integer(std::string_view text, std::int64_t fallback);

// An address byte: the low 8 bits of the integer (300 gives 44), `fallback` when not one.
std::uint8_t builder_byte(std::string_view text, std::uint8_t fallback);

// Serial_Is_RS232: RS232's code only for the exact text of its index ("0"), unlike the
// dialog, which reads an integer index; anything else, missing included, gives RS485's code.
std::uint8_t builder_serial_code(std::string_view text);

// Baud_Rate: the rate of the integer index; an index outside the list gives 9600, while the
// dialog shows no selection for it.
std::uint32_t builder_baud_rate(std::string_view text);

// Parity: the code of the integer index; an index outside the list is stored as its low 8
// bits, while the dialog shows no selection for it.
std::uint8_t builder_parity_code(std::string_view text);

// Stop_Bits: the code of the integer index (index 1 gives 2); an index outside the list is
// stored as its low 8 bits, while the dialog shows no selection for it.
std::uint8_t builder_stop_bits_code(std::string_view text);

}  // namespace varnisto
