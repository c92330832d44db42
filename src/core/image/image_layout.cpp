#include "image/image_layout.h"

#include <numeric>

#include "image/image_fields.h"

namespace varnisto::image {

namespace {

constexpr BlockConstant constants[] = {
    {0, 4, 125000},  {4, 4, 125000}, {12, 4, 9600},   {16, 2, 8},     {52, 2, 10000},  {54, 2, 10001},
    {404, 4, 38400}, {431, 1, 1},    {437, 1, 8},     {438, 1, 8},    {439, 1, 8},     {440, 1, 8},
    {441, 1, 8},     {442, 1, 8},    {443, 1, 8},     {460, 2, 3671}, {468, 2, 50000}, {470, 2, 50001},
    {472, 2, 50002}, {478, 2, 512},  {1896, 4, 6000}, {1900, 4, 100},
};

constexpr std::size_t Checksum_Offset = def(ParamField::Block_Checksum).offset;

// Grows `out` by `size` zero bytes and returns them.
std::span<std::uint8_t> grow(std::vector<std::uint8_t>& out, std::size_t size) {
    std::size_t at = out.size();
    out.resize(at + size, 0);
    return std::span<std::uint8_t>(out).subspan(at, size);
}

// Writes each record of a table by its declared fields.
template <typename Handle, typename Record, std::size_t N>
void append_records(std::vector<std::uint8_t>& out, const std::array<Record, N>& records,
                    std::size_t record_size) {
    std::span<std::uint8_t> table = grow(out, N * record_size);
    for (std::size_t i = 0; i < N; ++i)
        encode<Handle>(table.subspan(i * record_size, record_size), records[i]);
}

}  // namespace

std::span<const BlockField> block_fields() { return block_field_table; }
std::span<const BlockConstant> block_constants() { return constants; }

std::uint32_t Rule_Key(const DaliRule& r) {
    // Unsigned 32-bit arithmetic: shifting past bit 31 drops the high bits, i.e. modulo 2^32.
    return value_of(r, RuleField::Rule_Key);
}

std::uint32_t Block_Checksum(std::span<const std::uint8_t> block) {
    return std::accumulate(block.begin(), block.begin() + Checksum_Offset, std::uint32_t{0});
}

std::size_t append_request_table(std::vector<std::uint8_t>& out, const ImageSections& s) {
    append_records<RequestField>(out, s.requests, Request_Record_Size);
    return out.size();
}

std::size_t append_parameter_block(std::vector<std::uint8_t>& out, const ImageSections& s) {
    std::span<std::uint8_t> b = grow(out, Parameter_Block_Size);
    for (const BlockConstant& c : constants) detail::write_le(b, c.offset, c.size, c.value);
    encode<ParamField>(b, s.params);
    // Last: the checksum covers every other byte of the block.
    put(b, ParamField::Block_Checksum, Block_Checksum(b));
    return out.size();
}

std::size_t append_rule_table(std::vector<std::uint8_t>& out, const ImageSections& s) {
    append_records<RuleField>(out, s.rules, Rule_Record_Size);
    return out.size();
}

std::size_t append_function_table(std::vector<std::uint8_t>& out, const ImageSections& s) {
    append_records<FunctionField>(out, s.functions, Function_Record_Size);
    return out.size();
}

std::size_t append_dali_section(std::vector<std::uint8_t>& out, const ImageSections& s) {
    std::span<std::uint8_t> p = grow(out, DALI_Section_Size);
    encode<DaliField>(p, s.dali);
    for (std::size_t n = 0; n < Device_Flag_Entries; ++n) {
        put(p.subspan(Device_Record_Offset + n * Device_Record_Size, Device_Record_Size),
            DeviceField::Device_Flags, s.dali.Device_Flags[n]);
    }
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
static_assert(Device_Record_Offset + Device_Record_Size * Device_Flag_Entries <= DALI_Section_Size);

}  // namespace varnisto::image
