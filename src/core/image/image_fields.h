#pragma once
// Every field of the image's records, declared once as data: where it lies, how it reads, the
// word inspect shows for it and the project-file name it is read from. The writer, the decoder,
// inspect, unpack and diff take the fields from these tables through the typed handles below,
// so a misspelt field does not compile.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "formats/dali2_access_format.h"
#include "formats/dali_access_format.h"
#include "formats/modbus_format.h"
#include "formats/par_gen_format.h"
#include "image/image_records.h"

namespace varnisto::image {

// What a field's bytes hold.
enum class Kind : std::uint8_t {
    Number,    // an unsigned little-endian number (a count, a code, a time)
    Address,   // the device address of a table
    Dotted,    // four address bytes, leftmost first; as a number they read little-endian
    Flags,     // bits of their own meaning, each declared as a FlagBit
    Checksum,  // the sum the parameter block is checked with
    Real,      // an IEEE-754 single, as its bit pattern
    Packed,    // the 32-bit sum of the Part fields declared at its offset (carries kept)
    Part,      // a bit range of the Packed field at the same offset
};

// How inspect writes a field's number.
enum class Base : std::uint8_t {
    Dec,
    Hex,      // no leading zeros
    Hex_All,  // every digit of the field's width
    Dotted,   // the four bytes, leftmost first
    Real,     // the shortest decimal that reads back as the same float
};

// A named bit of a Flags field: its name in JSON, its mask and inspect's words for it.
struct FlagBit {
    const char* name;
    std::uint32_t mask;
    const char* words;
};

// The bit range a Part field is read from within its packed word.
struct PartBits {
    std::uint8_t shift = 0;
    std::uint8_t width = 0;
};

// Where the builder's value of a record keeps a field: one member of `Record`, or none for a
// field the writer computes (a packed word, a checksum).
template <typename Record>
struct Member {
    std::uint8_t Record::*u8 = nullptr;
    std::uint16_t Record::*u16 = nullptr;
    std::uint32_t Record::*u32 = nullptr;
    float Record::*real = nullptr;
    IpBytes Record::*bytes = nullptr;

    constexpr Member() = default;
    constexpr Member(std::uint8_t Record::*m) : u8(m) {}
    constexpr Member(std::uint16_t Record::*m) : u16(m) {}
    constexpr Member(std::uint32_t Record::*m) : u32(m) {}
    constexpr Member(float Record::*m) : real(m) {}
    constexpr Member(IpBytes Record::*m) : bytes(m) {}

    constexpr bool empty() const { return !u8 && !u16 && !u32 && !real && !bytes; }
    // Bytes the member holds.
    constexpr std::size_t size() const { return u8 ? 1 : u16 ? 2 : (u32 || real || bytes) ? 4 : 0; }
    // The member as the number its field's bytes hold.
    constexpr std::uint32_t get(const Record& r) const {
        if (u8) return r.*u8;
        if (u16) return r.*u16;
        if (u32) return r.*u32;
        if (real) return std::bit_cast<std::uint32_t>(r.*real);
        if (bytes) {
            const IpBytes& b = r.*bytes;
            return std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
                   (std::uint32_t{b[3]} << 24);
        }
        return 0;
    }
    // Sets the member from that number, keeping the bits it holds.
    constexpr void set(Record& r, std::uint32_t v) const {
        if (u8) r.*u8 = static_cast<std::uint8_t>(v);
        if (u16) r.*u16 = static_cast<std::uint16_t>(v);
        if (u32) r.*u32 = v;
        if (real) r.*real = std::bit_cast<float>(v);
        if (bytes) {
            for (std::size_t i = 0; i < 4; ++i) (r.*bytes)[i] = static_cast<std::uint8_t>(v >> (8 * i));
        }
    }
};

// One field of a record. `Handle` names it in code, `Source` is the project file's name type.
template <typename Handle, typename Record, typename Source>
struct FieldDef {
    Handle handle;
    const char* name;      // the name inspect, unpack and diff print
    std::uint16_t offset;  // within the record
    std::uint8_t size;     // bytes
    Kind kind;
    Base base;
    Member<Record> member;
    std::optional<Source> source;        // the attribute or element it is read from, where it has one
    const char* label = "";              // inspect's words for it in a record's line
    PartBits part = {};                  // Part only
    std::span<const FlagBit> bits = {};  // Flags only
    const char* text_name = nullptr;     // the key of the text inspect's JSON gives for the code
    std::string (*text)(const Record&) = nullptr;  // that text ("" for a code no list names)
};

// ---- Handles: one enumerator per field, in table order ----

enum class RequestField : std::uint8_t {
    Position,
    Bit,
    PollTime,
    Slave_ID,
    Modbus_Function,
    Address,
    NPoint,
    MaxError,
    Byte_Count,
    Request_Flags,
};

enum class RuleField : std::uint8_t {
    Rule_Key,
    Instance,
    Channel,
    Type,
    Sensor,
    Event,
    Rule_Flags,
    TimeSend,
    TimeOut,
    Position,
    Command,
    Function_No,
};

enum class FunctionField : std::uint8_t {
    Next_Function,
    Function_Code,
    Condition_Code,
    Value,
    Channel_Code,
    Val,
};

// Scoped: the table-address enumerators do not clash with the address constants of the layout.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class ParamField : std::uint8_t {
    Modbus_Timeout,
    Modbus_Cyclic_Delay,
    IP_Address,
    Subnet_Mask,
    Gateway,
    Console_Port,
    Request_Count,
    Serial_Is_RS232,
    Map_Flags,
    Rule_Position_End,
    Request_Table_Addr,
    Baud_Rate,
    Parity,
    Stop_Bits,
    Data_Bits,
    DALI_Section_Addr,
    Rule_Count,
    Rule_Table_Addr,
    Function_Table_Addr,
    DALI_Timeout,
    DALI_Options,
    Block_Checksum,
};
#pragma GCC diagnostic pop

// The DALI device section: its reserved word, then Device_Flag_Entries device records.
enum class DaliField : std::uint8_t { Reserved };
enum class DeviceField : std::uint8_t { Device_Flags };
inline constexpr std::size_t Device_Record_Offset = 4;
inline constexpr std::size_t Device_Record_Size = 2;

using RequestDef = FieldDef<RequestField, ModbusRequest, modbus_format::Name>;
using RuleDef = FieldDef<RuleField, DaliRule, dali2_access::AccessRuleNames::Name>;
using FunctionDef = FieldDef<FunctionField, DaliFunction, dali2_access::FunctionRuleNames::Name>;
using BlockField = FieldDef<ParamField, ParameterBlock, ParGenElement>;
using DaliDef = FieldDef<DaliField, DaliSection, dali_access::DeviceElement>;
using DeviceDef = FieldDef<DeviceField, DaliSection, dali_access::DeviceElement>;

// ---- Named bits of the Flags fields ----

inline constexpr FlagBit request_flag_bits[] = {
    {"OnChange", Request_OnChange, "on change"},
    {"Swap", Request_Swap, "swap"},
    {"OnCMD", Request_OnCMD, "on command"},
};
inline constexpr FlagBit map_flag_bits[] = {{"Map_DALI_Devices", Map_DALI_Devices, "DALI devices mapped"}};
inline constexpr FlagBit dali_option_bits[] = {{"DALI2", DALI_Options_DALI2, "DALI-2 enabled"}};
inline constexpr FlagBit device_flag_bits[] = {
    {"enabled", Device_Enabled, ""},
    {"start_break", Device_Start_Break, ""},
    {"min_max", Device_Min_Max, ""},
    {"recall_min_max", Device_Recall_Min_Max, ""},
    {"recall_old_value", Device_Recall_Old_Value, ""},
};

// ---- The tables ----

namespace detail {
// The text of a rule's Type: its list depends on Sensor.
std::string rule_type_text(const DaliRule& r);
std::string function_code_text(const DaliFunction& f);
std::string condition_code_text(const DaliFunction& f);
std::string channel_code_text(const DaliFunction& f);
}  // namespace detail

// Where each field is read from, by the project file's own names.
namespace from {
using Request = modbus_format::Names;
using Rule = dali2_access::AccessRuleNames;
using Function = dali2_access::FunctionRuleNames;
using Param = ParGenElement;
}  // namespace from

// clang-format off
inline constexpr RequestDef request_fields[] = {
    // handle, name, offset, size, kind, base,
    //  member, source, words[, part, bits]
    {RequestField::Position, "Position", 0, 2, Kind::Number, Base::Dec,
     &ModbusRequest::Position, from::Request::Position, "position"},
    {RequestField::Bit, "Bit", 2, 2, Kind::Number, Base::Dec,
     &ModbusRequest::Bit, from::Request::Bit, "bit"},
    {RequestField::PollTime, "PollTime", 4, 4, Kind::Number, Base::Dec,
     &ModbusRequest::PollTime, from::Request::PollTime, "poll time"},
    {RequestField::Slave_ID, "Slave_ID", 8, 1, Kind::Number, Base::Dec,
     &ModbusRequest::Slave_ID, from::Request::Slave_ID, "slave"},
    // From Type, and for a write from NPoint too.
    {RequestField::Modbus_Function, "Modbus_Function", 9, 1, Kind::Number, Base::Dec,
     &ModbusRequest::Modbus_Function, from::Request::Type, "function"},
    {RequestField::Address, "Address", 10, 2, Kind::Number, Base::Dec,
     &ModbusRequest::Address, from::Request::Address, "address"},
    {RequestField::NPoint, "NPoint", 12, 2, Kind::Number, Base::Dec,
     &ModbusRequest::NPoint, from::Request::NPoint, "points"},
    {RequestField::MaxError, "MaxError", 24, 4, Kind::Number, Base::Dec,
     &ModbusRequest::MaxError, from::Request::MaxError, "max error"},
    // Computed from NPoint and the function.
    {RequestField::Byte_Count, "Byte_Count", 30, 1, Kind::Number, Base::Dec,
     &ModbusRequest::Byte_Count, std::nullopt, "bytes"},
    // Each bit from the attribute of its name.
    {RequestField::Request_Flags, "Request_Flags", 31, 1, Kind::Flags, Base::Hex_All,
     &ModbusRequest::Request_Flags, std::nullopt, "flags", {}, request_flag_bits},
};

// The six parts of Rule_Key are added, not or-ed, each at its shift: Channel goes in as 8 bits
// although 6 are read back, so a channel past 63 carries into Type (unpack gives it back).
inline constexpr RuleDef rule_fields[] = {
    {RuleField::Rule_Key, "Rule_Key", 0, 4, Kind::Packed, Base::Hex_All,
     {}, std::nullopt, "key"},
    {RuleField::Instance, "Instance", 0, 4, Kind::Part, Base::Dec,
     &DaliRule::Instance, from::Rule::Instance, "instance", {0, 8}},
    {RuleField::Channel, "Channel", 0, 4, Kind::Part, Base::Dec,
     &DaliRule::Channel, from::Rule::ChannelNumber, "channel", {8, 6}},
    {RuleField::Type, "Type", 0, 4, Kind::Part, Base::Dec,
     &DaliRule::Type, from::Rule::Type, "type", {14, 4}, {}, "Type_Name", detail::rule_type_text},
    {RuleField::Sensor, "Sensor", 0, 4, Kind::Part, Base::Dec,
     &DaliRule::Sensor, from::Rule::DeviceSensor, "sensor", {18, 1}},
    {RuleField::Event, "Event", 0, 4, Kind::Part, Base::Dec,
     &DaliRule::Event, from::Rule::Event, "event", {19, 10}},
    {RuleField::Rule_Flags, "Rule_Flags", 0, 4, Kind::Part, Base::Dec,
     &DaliRule::Rule_Flags, from::Rule::NumBytes, "flag", {29, 3}},
    {RuleField::TimeSend, "TimeSend", 4, 4, Kind::Number, Base::Dec,
     &DaliRule::TimeSend, from::Rule::TimeSend, "time send"},
    {RuleField::TimeOut, "TimeOut", 8, 4, Kind::Number, Base::Dec,
     &DaliRule::TimeOut, from::Rule::TimeOut, "time-out"},
    {RuleField::Position, "Position", 12, 2, Kind::Number, Base::Dec,
     &DaliRule::Position, from::Rule::Position, "position"},
    {RuleField::Command, "Command", 14, 1, Kind::Number, Base::Dec,
     &DaliRule::Command, from::Rule::Command, "command"},
    {RuleField::Function_No, "Function_No", 16, 4, Kind::Number, Base::Dec,
     &DaliRule::Function_No, from::Rule::Function, "function"},
};

inline constexpr FunctionDef function_fields[] = {
    {FunctionField::Next_Function, "Next_Function", 0, 1, Kind::Number, Base::Dec,
     &DaliFunction::Next_Function, from::Function::Next_Function, "next"},
    {FunctionField::Function_Code, "Function_Code", 1, 1, Kind::Number, Base::Dec,
     &DaliFunction::Function_Code, from::Function::Function, "function", {}, {},
     "Function", detail::function_code_text},
    {FunctionField::Condition_Code, "Condition_Code", 2, 1, Kind::Number, Base::Dec,
     &DaliFunction::Condition_Code, from::Function::Condition, "condition", {}, {},
     "Condition", detail::condition_code_text},
    {FunctionField::Value, "Value", 4, 4, Kind::Real, Base::Real,
     &DaliFunction::Value, from::Function::Value, "value"},
    {FunctionField::Channel_Code, "Channel_Code", 8, 1, Kind::Number, Base::Dec,
     &DaliFunction::Channel_Code, from::Function::Channel, "channel", {}, {},
     "Channel", detail::channel_code_text},
    {FunctionField::Val, "Val", 9, 1, Kind::Number, Base::Dec,
     &DaliFunction::Val, from::Function::Val, "val"},
};

// The named fields of the parameter block, in offset order (checksum last); the constants
// between them are block_constants(). An address is read from its four byte elements, the
// first of them named here.
inline constexpr BlockField block_field_table[] = {
    {ParamField::Modbus_Timeout, "Modbus_Timeout", 32, 4, Kind::Number, Base::Dec,
     &ParameterBlock::Modbus_Timeout, from::Param::ModbusM_TIMEOUT},
    {ParamField::Modbus_Cyclic_Delay, "Modbus_Cyclic_Delay", 36, 4, Kind::Number, Base::Dec,
     &ParameterBlock::Modbus_Cyclic_Delay, from::Param::ModbusM_CYCLIC},
    {ParamField::IP_Address, "IP_Address", 40, 4, Kind::Dotted, Base::Dotted,
     &ParameterBlock::IP_Address, from::Param::MTCPs_IP1},
    {ParamField::Subnet_Mask, "Subnet_Mask", 44, 4, Kind::Dotted, Base::Dotted,
     &ParameterBlock::Subnet_Mask, from::Param::MTCPs_SUB1},
    // All ones while MTCPs_EN_GAT is clear.
    {ParamField::Gateway, "Gateway", 48, 4, Kind::Dotted, Base::Dotted,
     &ParameterBlock::Gateway, from::Param::MTCPs_GAT1},
    {ParamField::Console_Port, "Console_Port", 56, 2, Kind::Number, Base::Dec,
     &ParameterBlock::Console_Port, from::Param::DALI_CONSOLE_PORT},
    {ParamField::Request_Count, "Request_Count", 72, 4, Kind::Number, Base::Dec,
     &ParameterBlock::Request_Count, std::nullopt},
    {ParamField::Serial_Is_RS232, "Serial_Is_RS232", 97, 1, Kind::Number, Base::Dec,
     &ParameterBlock::Serial_Is_RS232, from::Param::ModbusM_SERIAL},
    {ParamField::Map_Flags, "Map_Flags", 98, 1, Kind::Flags, Base::Dec,
     &ParameterBlock::Map_Flags, from::Param::ModbusM_DALI_MAP, "", {}, map_flag_bits},
    {ParamField::Rule_Position_End, "Rule_Position_End", 120, 4, Kind::Number, Base::Dec,
     &ParameterBlock::Rule_Position_End, std::nullopt},
    {ParamField::Request_Table_Addr, "Request_Table_Addr", 196, 4, Kind::Address, Base::Hex,
     &ParameterBlock::Request_Table_Addr, std::nullopt},
    {ParamField::Baud_Rate, "Baud_Rate", 400, 4, Kind::Number, Base::Dec,
     &ParameterBlock::Baud_Rate, from::Param::ModbusM_BAUDRATE},
    {ParamField::Parity, "Parity", 424, 1, Kind::Number, Base::Dec,
     &ParameterBlock::Parity, from::Param::ModbusM_PARITY},
    {ParamField::Stop_Bits, "Stop_Bits", 430, 1, Kind::Number, Base::Dec,
     &ParameterBlock::Stop_Bits, from::Param::ModbusM_STOPBITS},
    {ParamField::Data_Bits, "Data_Bits", 436, 1, Kind::Number, Base::Dec,
     &ParameterBlock::Data_Bits, std::nullopt},
    {ParamField::DALI_Section_Addr, "DALI_Section_Addr", 1532, 4, Kind::Address, Base::Hex,
     &ParameterBlock::DALI_Section_Addr, std::nullopt},
    {ParamField::Rule_Count, "Rule_Count", 1576, 4, Kind::Number, Base::Dec,
     &ParameterBlock::Rule_Count, std::nullopt},
    {ParamField::Rule_Table_Addr, "Rule_Table_Addr", 1580, 4, Kind::Address, Base::Hex,
     &ParameterBlock::Rule_Table_Addr, std::nullopt},
    {ParamField::Function_Table_Addr, "Function_Table_Addr", 1600, 4, Kind::Address, Base::Hex,
     &ParameterBlock::Function_Table_Addr, std::nullopt},
    // 0 while DALI_SWITCH_OFF is clear.
    {ParamField::DALI_Timeout, "DALI_Timeout", 1888, 4, Kind::Number, Base::Dec,
     &ParameterBlock::DALI_Timeout, from::Param::DALI_TIMEOUT},
    {ParamField::DALI_Options, "DALI_Options", 1892, 4, Kind::Flags, Base::Hex_All,
     &ParameterBlock::DALI_Options, from::Param::DALI_ENABLE_DALI_2, "", {}, dali_option_bits},
    {ParamField::Block_Checksum, "Block_Checksum", 2044, 4, Kind::Checksum, Base::Hex,
     {}, std::nullopt},
};

inline constexpr DaliDef dali_section_fields[] = {
    {DaliField::Reserved, "Reserved", 0, 4, Kind::Number, Base::Dec,
     &DaliSection::Reserved, std::nullopt},
};

// One per device record; its bits come from the device's Enabled, Dimming Mode, Min-Max Value
// and Recall Level elements.
inline constexpr DeviceDef device_fields[] = {
    {DeviceField::Device_Flags, "Device_Flags", 0, 2, Kind::Flags, Base::Hex_All,
     {}, std::nullopt, "", {}, device_flag_bits},
};
// clang-format on

// ---- Look-ups by handle ----

template <typename Def, std::size_t N>
constexpr bool in_handle_order(const Def (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<std::size_t>(table[i].handle) != i) return false;
    }
    return true;
}
static_assert(in_handle_order(request_fields));
static_assert(in_handle_order(rule_fields));
static_assert(in_handle_order(function_fields));
static_assert(in_handle_order(block_field_table));
static_assert(in_handle_order(dali_section_fields));
static_assert(in_handle_order(device_fields));

// The declaration of a field.
constexpr const RequestDef& def(RequestField h) { return request_fields[static_cast<std::size_t>(h)]; }
constexpr const RuleDef& def(RuleField h) { return rule_fields[static_cast<std::size_t>(h)]; }
constexpr const FunctionDef& def(FunctionField h) { return function_fields[static_cast<std::size_t>(h)]; }
constexpr const BlockField& def(ParamField h) { return block_field_table[static_cast<std::size_t>(h)]; }
constexpr const DaliDef& def(DaliField h) { return dali_section_fields[static_cast<std::size_t>(h)]; }
constexpr const DeviceDef& def(DeviceField h) { return device_fields[static_cast<std::size_t>(h)]; }

// All fields of a record's table, in table order.
constexpr std::span<const RequestDef> fields_of(RequestField) { return request_fields; }
constexpr std::span<const RuleDef> fields_of(RuleField) { return rule_fields; }
constexpr std::span<const FunctionDef> fields_of(FunctionField) { return function_fields; }
constexpr std::span<const BlockField> fields_of(ParamField) { return block_field_table; }
constexpr std::span<const DaliDef> fields_of(DaliField) { return dali_section_fields; }
constexpr std::span<const DeviceDef> fields_of(DeviceField) { return device_fields; }

// The name a field prints under.
template <typename Handle>
constexpr const char* name_of(Handle h) {
    return def(h).name;
}

// Every named field of the parameter block, in offset order (checksum last).
std::span<const BlockField> block_fields();

// The attribute or element a field is declared to be read from; a field declared without one
// does not compile.
template <auto Field>
constexpr auto source_of() {
    static_assert(def(Field).source.has_value(), "the field is read from no project-file name");
    return *def(Field).source;
}

// Stores the low bits of `v` in the member of `r` that a field is declared with.
template <typename Handle, typename Record>
constexpr void store(Record& r, Handle field, std::int64_t v) {
    def(field).member.set(r, static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}

// The project-file name of a source.
inline const char* source_name(modbus_format::Name n) { return modbus_format::attribute(n); }
inline const char* source_name(dali2_access::AccessRuleNames::Name n) {
    return dali2_access::AccessRuleNames::names[n];
}
inline const char* source_name(dali2_access::FunctionRuleNames::Name n) {
    return dali2_access::FunctionRuleNames::names[n];
}
inline const char* source_name(ParGenElement e) { return element_name(e); }

// ---- Reading and writing a field in a record's bytes ----

namespace detail {
constexpr std::uint32_t read_le(std::span<const std::uint8_t> b, std::size_t at, std::size_t size) {
    std::uint32_t v = 0;
    for (std::size_t i = size; i-- > 0;) v = (v << 8) | b[at + i];
    return v;
}
constexpr void write_le(std::span<std::uint8_t> b, std::size_t at, std::size_t size, std::uint32_t v) {
    for (std::size_t i = 0; i < size; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
constexpr std::uint32_t part_mask(PartBits p) {
    return p.width >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << p.width) - 1;
}
}  // namespace detail

// The number a field's bytes hold in `record` (the record's bytes, from its first); a Part
// reads its bit range of the packed word.
template <typename H, typename R, typename S>
constexpr std::uint32_t get(std::span<const std::uint8_t> record, const FieldDef<H, R, S>& f) {
    const std::uint32_t v = detail::read_le(record, f.offset, f.size);
    if (f.kind == Kind::Part) return (v >> f.part.shift) & detail::part_mask(f.part);
    return v;
}
template <typename Handle>
constexpr std::uint32_t get(std::span<const std::uint8_t> record, Handle h) {
    return get(record, def(h));
}

// Writes a field's number into `record`, keeping its low bits; a Part replaces its bit range.
template <typename H, typename R, typename S>
constexpr void put(std::span<std::uint8_t> record, const FieldDef<H, R, S>& f, std::uint32_t v) {
    if (f.kind == Kind::Part) {
        const std::uint32_t mask = detail::part_mask(f.part) << f.part.shift;
        const std::uint32_t word = detail::read_le(record, f.offset, f.size);
        v = (word & ~mask) | ((v << f.part.shift) & mask);
    }
    detail::write_le(record, f.offset, f.size, v);
}
template <typename Handle>
constexpr void put(std::span<std::uint8_t> record, Handle h, std::uint32_t v) {
    put(record, def(h), v);
}

// The number the writer stores for a field of `r`: its member, or for a packed word the sum
// of its parts shifted into place.
template <typename H, typename R, typename S>
constexpr std::uint32_t value_of(const R& r, const FieldDef<H, R, S>& f) {
    if (f.kind != Kind::Packed) return f.member.get(r);
    std::uint32_t sum = 0;
    for (const FieldDef<H, R, S>& p : fields_of(H{})) {
        if (p.kind == Kind::Part && p.offset == f.offset) sum += p.member.get(r) << p.part.shift;
    }
    return sum;
}
template <typename Handle, typename R>
constexpr std::uint32_t value_of(const R& r, Handle h) {
    return value_of(r, def(h));
}

// Writes every field of `r` that the record keeps or packs into its bytes (checksums are the
// caller's, written last). The fields are unrolled at compile time, each into its few stores:
// a table's records are written by the thousand.
template <typename Handle, typename R>
constexpr void encode(std::span<std::uint8_t> record, const R& r) {
    constexpr std::span<const std::remove_cvref_t<decltype(def(Handle{}))>> fields = fields_of(Handle{});
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (
            [&] {
                constexpr const auto& f = fields[I];
                if constexpr (f.kind != Kind::Part && f.kind != Kind::Checksum &&
                              (f.kind == Kind::Packed || !f.member.empty()))
                    put(record, f, value_of(r, f));
            }(),
            ...);
    }
    (std::make_index_sequence<fields.size()>{});
}

// Reads every field the record keeps from its bytes into `r`.
template <typename Handle, typename R>
constexpr void decode(std::span<const std::uint8_t> record, R& r) {
    for (const auto& f : fields_of(Handle{})) {
        if (!f.member.empty()) f.member.set(r, get(record, f));
    }
}

}  // namespace varnisto::image
