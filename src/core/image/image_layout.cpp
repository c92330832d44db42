#include "image/image_layout.h"

#include <bit>
#include <numeric>

namespace varnisto::image {

namespace {

// Offsets of the named fields within the parameter block.
enum BlockOffset : std::uint16_t {
    Off_Modbus_Timeout = 32,
    Off_Modbus_Cyclic_Delay = 36,
    Off_IP_Address = 40,
    Off_Subnet_Mask = 44,
    Off_Gateway = 48,
    Off_Console_Port = 56,
    Off_Request_Count = 72,
    Off_Serial_Is_RS232 = 97,
    Off_Map_Flags = 98,
    Off_Rule_Position_End = 120,
    Off_Request_Table_Addr = 196,
    Off_Baud_Rate = 400,
    Off_Parity = 424,
    Off_Stop_Bits = 430,
    Off_Data_Bits = 436,
    Off_DALI_Section_Addr = 1532,
    Off_Rule_Count = 1576,
    Off_Rule_Table_Addr = 1580,
    Off_Function_Table_Addr = 1600,
    Off_DALI_Timeout = 1888,
    Off_DALI_Options = 1892,
    Off_Block_Checksum = 2044,
};

constexpr BlockField fields[] = {
    {"Modbus_Timeout", Off_Modbus_Timeout, 4},
    {"Modbus_Cyclic_Delay", Off_Modbus_Cyclic_Delay, 4},
    {"IP_Address", Off_IP_Address, 4},
    {"Subnet_Mask", Off_Subnet_Mask, 4},
    {"Gateway", Off_Gateway, 4},
    {"Console_Port", Off_Console_Port, 2},
    {"Request_Count", Off_Request_Count, 4},
    {"Serial_Is_RS232", Off_Serial_Is_RS232, 1},
    {"Map_Flags", Off_Map_Flags, 1},
    {"Rule_Position_End", Off_Rule_Position_End, 4},
    {"Request_Table_Addr", Off_Request_Table_Addr, 4},
    {"Baud_Rate", Off_Baud_Rate, 4},
    {"Parity", Off_Parity, 1},
    {"Stop_Bits", Off_Stop_Bits, 1},
    {"Data_Bits", Off_Data_Bits, 1},
    {"DALI_Section_Addr", Off_DALI_Section_Addr, 4},
    {"Rule_Count", Off_Rule_Count, 4},
    {"Rule_Table_Addr", Off_Rule_Table_Addr, 4},
    {"Function_Table_Addr", Off_Function_Table_Addr, 4},
    {"DALI_Timeout", Off_DALI_Timeout, 4},
    {"DALI_Options", Off_DALI_Options, 4},
    {"Block_Checksum", Off_Block_Checksum, 4},
};

constexpr BlockConstant constants[] = {
    {0, 4, 125000},  {4, 4, 125000}, {12, 4, 9600},   {16, 2, 8},     {52, 2, 10000},  {54, 2, 10001},
    {404, 4, 38400}, {431, 1, 1},    {437, 1, 8},     {438, 1, 8},    {439, 1, 8},     {440, 1, 8},
    {441, 1, 8},     {442, 1, 8},    {443, 1, 8},     {460, 2, 3671}, {468, 2, 50000}, {470, 2, 50001},
    {472, 2, 50002}, {478, 2, 512},  {1896, 4, 6000}, {1900, 4, 100},
};

// Writers of little-endian fields into a byte area, independent of the host's byte order.
inline void put8(std::uint8_t* p, std::uint8_t v) { p[0] = v; }
inline void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void put_sized(std::uint8_t* p, std::uint8_t size, std::uint32_t v) {
    if (size == 1)
        put8(p, static_cast<std::uint8_t>(v));
    else if (size == 2)
        put16(p, static_cast<std::uint16_t>(v));
    else
        put32(p, v);
}

// Grows `out` by `size` zero bytes and returns where they start.
std::uint8_t* grow(std::vector<std::uint8_t>& out, std::size_t size) {
    std::size_t at = out.size();
    out.resize(at + size, 0);
    return out.data() + at;
}

}  // namespace

std::span<const BlockField> block_fields() { return fields; }
std::span<const BlockConstant> block_constants() { return constants; }

std::uint32_t Rule_Key(const DaliRule& r) {
    // Unsigned 32-bit arithmetic: shifting past bit 31 drops the high bits, i.e. modulo 2^32.
    return std::uint32_t{r.Instance} + (std::uint32_t{r.Channel} << 8) + (std::uint32_t{r.Type} << 14) +
           (std::uint32_t{r.Sensor} << 18) + (std::uint32_t{r.Event} << 19) +
           (std::uint32_t{r.Rule_Flags} << 29);
}

std::uint32_t Block_Checksum(std::span<const std::uint8_t> block) {
    return std::accumulate(block.begin(), block.begin() + Off_Block_Checksum, std::uint32_t{0});
}

std::size_t append_request_table(std::vector<std::uint8_t>& out, const ImageSections& s) {
    std::uint8_t* base = grow(out, Request_Records * Request_Record_Size);
    for (std::size_t i = 0; i < Request_Records; ++i) {
        const ModbusRequest& r = s.requests[i];
        std::uint8_t* p = base + i * Request_Record_Size;
        put16(p + 0, r.Position);
        put16(p + 2, r.Bit);
        put32(p + 4, r.PollTime);
        put8(p + 8, r.Slave_ID);
        put8(p + 9, r.Modbus_Function);
        put16(p + 10, r.Address);
        put16(p + 12, r.NPoint);
        put32(p + 24, r.MaxError);
        put8(p + 30, r.Byte_Count);
        put8(p + 31, r.Request_Flags);
    }
    return out.size();
}

std::size_t append_parameter_block(std::vector<std::uint8_t>& out, const ImageSections& s) {
    std::uint8_t* b = grow(out, Parameter_Block_Size);
    for (const BlockConstant& c : constants) put_sized(b + c.offset, c.size, c.value);
    const ParameterBlock& p = s.params;
    put32(b + Off_Modbus_Timeout, p.Modbus_Timeout);
    put32(b + Off_Modbus_Cyclic_Delay, p.Modbus_Cyclic_Delay);
    for (std::size_t i = 0; i < 4; ++i) {
        b[Off_IP_Address + i] = p.IP_Address[i];
        b[Off_Subnet_Mask + i] = p.Subnet_Mask[i];
        b[Off_Gateway + i] = p.Gateway[i];
    }
    put16(b + Off_Console_Port, p.Console_Port);
    put32(b + Off_Request_Count, p.Request_Count);
    put8(b + Off_Serial_Is_RS232, p.Serial_Is_RS232);
    put8(b + Off_Map_Flags, p.Map_Flags);
    put32(b + Off_Rule_Position_End, p.Rule_Position_End);
    put32(b + Off_Request_Table_Addr, p.Request_Table_Addr);
    put32(b + Off_Baud_Rate, p.Baud_Rate);
    put8(b + Off_Parity, p.Parity);
    put8(b + Off_Stop_Bits, p.Stop_Bits);
    put8(b + Off_Data_Bits, p.Data_Bits);
    put32(b + Off_DALI_Section_Addr, p.DALI_Section_Addr);
    put32(b + Off_Rule_Count, p.Rule_Count);
    put32(b + Off_Rule_Table_Addr, p.Rule_Table_Addr);
    put32(b + Off_Function_Table_Addr, p.Function_Table_Addr);
    put32(b + Off_DALI_Timeout, p.DALI_Timeout);
    put32(b + Off_DALI_Options, p.DALI_Options);
    // Last: the checksum covers every other byte of the block.
    put32(b + Off_Block_Checksum, Block_Checksum({b, Parameter_Block_Size}));
    return out.size();
}

std::size_t append_rule_table(std::vector<std::uint8_t>& out, const ImageSections& s) {
    std::uint8_t* base = grow(out, Rule_Records * Rule_Record_Size);
    for (std::size_t i = 0; i < Rule_Records; ++i) {
        const DaliRule& r = s.rules[i];
        std::uint8_t* p = base + i * Rule_Record_Size;
        put32(p + 0, Rule_Key(r));
        put32(p + 4, r.TimeSend);
        put32(p + 8, r.TimeOut);
        put16(p + 12, r.Position);
        put8(p + 14, r.Command);
        put32(p + 16, r.Function_No);
    }
    return out.size();
}

std::size_t append_function_table(std::vector<std::uint8_t>& out, const ImageSections& s) {
    std::uint8_t* base = grow(out, Function_Records * Function_Record_Size);
    for (std::size_t i = 0; i < Function_Records; ++i) {
        const DaliFunction& f = s.functions[i];
        std::uint8_t* p = base + i * Function_Record_Size;
        put8(p + 0, f.Next_Function);
        put8(p + 1, f.Function_Code);
        put8(p + 2, f.Condition_Code);
        put32(p + 4, std::bit_cast<std::uint32_t>(f.Value));
        put8(p + 8, f.Channel_Code);
        put8(p + 9, f.Val);
    }
    return out.size();
}

std::size_t append_dali_section(std::vector<std::uint8_t>& out, const ImageSections& s) {
    std::uint8_t* p = grow(out, DALI_Section_Size);
    put32(p, s.dali.Reserved);
    for (std::size_t n = 0; n < Device_Flag_Entries; ++n) put16(p + 4 + 2 * n, s.dali.Device_Flags[n]);
    return out.size();
}

std::vector<std::uint8_t> assemble_image(const ImageSections& s) {
    std::vector<std::uint8_t> out;
    out.reserve(Image_Size);
    append_request_table(out, s);
    append_parameter_block(out, s);
    append_rule_table(out, s);
    append_function_table(out, s);
    append_dali_section(out, s);
    return out;
}

std::uint16_t read_u16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

std::uint32_t read_u32(std::span<const std::uint8_t> d, std::size_t at) {
    return std::uint32_t{d[at]} | (std::uint32_t{d[at + 1]} << 8) | (std::uint32_t{d[at + 2]} << 16) |
           (std::uint32_t{d[at + 3]} << 24);
}

static_assert(Request_Records * Request_Record_Size == Parameter_Block_Offset - Request_Table_Offset);
static_assert(Parameter_Block_Offset + Parameter_Block_Size == Rule_Table_Offset);
static_assert(Rule_Table_Offset + Rule_Records * Rule_Record_Size == Function_Table_Offset);
static_assert(Function_Table_Offset + Function_Records * Function_Record_Size == DALI_Section_Offset);
static_assert(DALI_Section_Offset + DALI_Section_Size == Image_Size);
static_assert(4 + 2 * Device_Flag_Entries <= DALI_Section_Size);

}  // namespace varnisto::image
