#pragma once
// The words of ModbusM_SetAccess.xml: its elements, the attributes of a row, the defaults of a
// cleared row and the type lists with their Modbus function codes. The dialog's reader, writer
// and check and the image builder all take them from here; where the two read a value
// differently, both readings stand below, side by side.
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string_view>

#include "formats/text_code.h"

namespace varnisto::modbus_format {

inline constexpr const char* Root_Element = "EtherNetIP_to_Modbus";
inline constexpr const char* Read_Section = "Modbus_Read";
inline constexpr const char* Write_Section = "Modbus_Write";
inline constexpr const char* Row_Element = "row";

// Attribute names of a row, as an AttributeRow's Names: every name a read or a write row carries.
struct Names {
    enum Name {
        Enable,
        Slave_ID,
        Type,
        Address,
        NPoint,
        PollTime,
        OnChange,
        OnCMD,
        MaxError,
        Position,
        Bit,
        Swap,
        Mnemonic
    };
    static constexpr const char* names[] = {"Enable",   "Slave_ID", "Type",    "Address",  "NPoint",
                                            "PollTime", "OnChange", "OnCMD",   "MaxError", "Position",
                                            "Bit",      "Swap",     "Mnemonic"};
};
using Name = Names::Name;

// The attribute name of a field.
constexpr const char* attribute(Name n) { return Names::names[n]; }

// The attributes of a read row and of a write row, in the order they are written.
inline constexpr Name Read_Row[] = {Names::Enable, Names::Slave_ID, Names::Type,     Names::Address,
                                    Names::NPoint, Names::PollTime, Names::MaxError, Names::Position,
                                    Names::Bit,    Names::Swap,     Names::Mnemonic};
inline constexpr Name Write_Row[] = {Names::Enable,   Names::Slave_ID, Names::Type,     Names::Address,
                                     Names::NPoint,   Names::PollTime, Names::OnChange, Names::OnCMD,
                                     Names::MaxError, Names::Position, Names::Bit,      Names::Swap,
                                     Names::Mnemonic};

// A cleared row: Enable "Y", every other field empty.
inline constexpr std::string_view Cleared_Enable = "Y";
constexpr std::string_view cleared_text(Name n) {
    return n == Names::Enable ? Cleared_Enable : std::string_view();
}

// The texts of the Type lists.
inline constexpr std::string_view Coil_Status = "Coil Status";
inline constexpr std::string_view Input_Status = "Input Status";
inline constexpr std::string_view Holding_Register = "Holding Register";
inline constexpr std::string_view Input_Register = "Input Register";

// Read types and the Modbus function that reads them.
inline constexpr TextCode Read_Types[] = {
    {Coil_Status, 1}, {Input_Status, 2}, {Holding_Register, 3}, {Input_Register, 4}};
// Write types and the function that writes one point of them...
inline constexpr TextCode Write_Types[] = {{Coil_Status, 5}, {Holding_Register, 6}};
// ...and the function that writes several.
inline constexpr TextCode Write_Types_Several[] = {{Coil_Status, 15}, {Holding_Register, 16}};

// The code of a type text read as both readers read it: blanks around it and case ignored.
std::optional<std::uint8_t> type_code(std::span<const TextCode> table, std::string_view type);

// The functions that address bits (coils and inputs); the others move registers.
constexpr bool is_bit_function(std::uint8_t function) {
    return function == 1 || function == 2 || function == 5 || function == 15;
}

// The type text a function code stands for, empty for a code no list gives.
std::string_view type_of_function(std::uint8_t function);

// Dialog: an attribute missing from a row gives an empty cell, except Enable: "Y", since the
// builder takes such a row and saving it again must not drop it from the device.
std::string_view dialog_missing_text(Name n);

// Dialog: a yes/no cell (Enable for the check; the Swap, OnChange and OnCMD check boxes) is yes
// when it reads "Y" with blanks around it, in any case.
bool dialog_yes(std::string_view text);

// Builder: a row is taken when its Enable reads yes as dialog_yes does, and also when it has no
// Enable at all (the dialog shows that row enabled).
bool builder_takes_row(const char* enable);  // null: the row has no Enable

// Builder: OnChange and OnCMD read yes as dialog_yes does; a missing OnCMD is no (a missing
// OnChange stops the build).
bool builder_yes(std::string_view text);
bool builder_yes(const char* value);  // null: no attribute

// Builder: Swap is yes only when it is "Y" exactly, where the dialog's check box also shows " y ".
bool builder_swap(std::string_view text);
bool builder_swap(const char* value);  // null: no attribute

// Builder: the read function of a Type; any text not in the list reads input registers (4),
// where the dialog's check passes any text that is not empty.
std::uint8_t builder_read_function(std::string_view type);
std::uint8_t builder_read_function(const char* type);

// Builder: the write function of a Type and NPoint; any text other than "Coil Status" writes
// registers, one (6) or several (16).
std::uint8_t builder_write_function(std::string_view type, std::uint16_t npoint);
std::uint8_t builder_write_function(const char* type, std::uint16_t npoint);

// Dialog's check: whether a read or a write Type addresses bits, so that NPoint, Start Bit and
// the bytes occupied follow the bit rules; it agrees with the builder's functions.
bool read_type_is_bits(std::string_view type);
bool write_type_is_bits(std::string_view type);

}  // namespace varnisto::modbus_format
