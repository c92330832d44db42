// Every field the build fills, at its largest value and at a value whose every byte is not
// zero, read back from the image bytes by the documented layout. A field written one byte
// too narrow (a 2000-coil read reaching the converter as 208 coils) or in the wrong byte
// order shows here; one written too wide shows in the reserved bytes it overwrites.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "image_fixtures.h"

using namespace varnisto;
using namespace varnisto::image;
using test::Attrs;

namespace {

// The project files of one case; a file without content is not written.
struct Files {
    std::string pargen;  // elements of ParGen.xml
    std::string dali;    // elements of DALI_Access.xml
    std::vector<Attrs> reads, writes;
    std::vector<Attrs> functions, rules;
};

std::string el(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

// Runs the complete build on a folder that holds just the files a case needs. Build_Image has to
// produce a full image without the others, so cases with no content at all build from an empty
// folder.
std::vector<std::uint8_t> build(const Files& f) {
    test::TempDir dir;
    if (!f.pargen.empty())
        test::write_text(dir / "ParGen.xml", "<ParGen>" + f.pargen + "</ParGen><!--SW_VERSION = 1.101-->");
    if (!f.dali.empty())
        test::write_text(dir / "DALI_Access.xml", "<DALI_Access>" + f.dali + "</DALI_Access>");
    if (!f.reads.empty() || !f.writes.empty())
        test::write_text(dir / "ModbusM_SetAccess.xml", test::modbus_file(f.reads, f.writes));
    if (!f.functions.empty() || !f.rules.empty())
        test::write_text(dir / "DALI2_Access.xml", test::dali2_file(f.functions, f.rules));
    return Build_Image(ImageFiles::in_folder(dir.path())).image;
}

// Image offsets of a field, by the documented record layouts.
std::size_t block(std::size_t at) { return Parameter_Block_Offset + at; }
// The request table starts at image offset 0, so no table offset is added. Byte 12 of record 1,
// for instance, is 1 * 32 + 12 = 44.
std::size_t request(std::size_t record, std::size_t at) { return record * 32 + at; }
std::size_t rule(std::size_t record, std::size_t at) { return Rule_Table_Offset + record * 20 + at; }
std::size_t function(std::size_t record, std::size_t at) { return Function_Table_Offset + record * 12 + at; }
// Four bytes of the section come before the flag words, and an entry is two bytes wide: address 63
// lies 4 + 2 * 63 = 130 bytes from the section start.
std::size_t device_flags(std::size_t entry) { return DALI_Section_Offset + 4 + 2 * entry; }

// The named fields of the parameter block by the documented layout.
struct NamedField {
    const char* name;
    std::uint16_t offset;
    std::uint8_t size;
};
// Written out here and not taken from block_fields(), so the tests have a second source to compare
// with. The order counts, as the BlockTable test goes entry by entry. A field missing here is
// taken for reserved, and the tests fail once it is filled.
constexpr NamedField documented_fields[] = {
    {"Modbus_Timeout", 32, 4},
    {"Modbus_Cyclic_Delay", 36, 4},
    {"IP_Address", 40, 4},
    {"Subnet_Mask", 44, 4},
    {"Gateway", 48, 4},
    {"Console_Port", 56, 2},
    {"Request_Count", 72, 4},
    {"Serial_Is_RS232", 97, 1},
    {"Map_Flags", 98, 1},
    {"Rule_Position_End", 120, 4},
    {"Request_Table_Addr", 196, 4},
    {"Baud_Rate", 400, 4},
    {"Parity", 424, 1},
    {"Stop_Bits", 430, 1},
    {"Data_Bits", 436, 1},
    {"DALI_Section_Addr", 1532, 4},
    {"Rule_Count", 1576, 4},
    {"Rule_Table_Addr", 1580, 4},
    {"Function_Table_Addr", 1600, 4},
    {"DALI_Timeout", 1888, 4},
    {"DALI_Options", 1892, 4},
    {"Block_Checksum", 2044, 4},
};
// The constants of the parameter block (offset, size).
constexpr std::pair<std::uint16_t, std::uint8_t> documented_constants[] = {
    {0, 4},   {4, 4},   {12, 4},  {16, 2},  {52, 2},  {54, 2},  {404, 4},  {431, 1},
    {437, 7}, {460, 2}, {468, 2}, {470, 2}, {472, 2}, {478, 2}, {1896, 4}, {1900, 4},
};

// Image offsets that no rule fills: they must stay 0 whatever the files hold.
std::vector<std::size_t> reserved_offsets() {
    std::vector<std::size_t> out;
    for (std::size_t r = 0; r < Request_Records; ++r) {
        // Bytes 14-23 and 28-29 are the gaps between NPoint at 12, MaxError at 24 and Byte_Count
        // at 30.
        for (std::size_t i = 14; i < 24; ++i) out.push_back(request(r, i));
        for (std::size_t i = 28; i < 30; ++i) out.push_back(request(r, i));
    }
    // The known ranges are marked first, and what stays unmarked is reserved. Constants are marked
    // too because they may be nonzero; their values are not compared here. The vector is indexed
    // without a bounds check, so a table entry must end within Parameter_Block_Size.
    std::vector<bool> filled(Parameter_Block_Size, false);
    for (const NamedField& f : documented_fields)
        for (std::size_t i = 0; i < f.size; ++i) filled[f.offset + i] = true;
    for (const auto& [offset, size] : documented_constants)
        for (std::size_t i = 0; i < size; ++i) filled[offset + i] = true;
    for (std::size_t i = 0; i < Parameter_Block_Size; ++i)
        if (!filled[i]) out.push_back(block(i));
    // Byte 15 is the gap between Command at 14 and the four-byte Function_No at 16.
    for (std::size_t r = 0; r < Rule_Records; ++r) out.push_back(rule(r, 15));
    for (std::size_t i = 0; i < 12; ++i) out.push_back(function(0, i));
    // Byte 3 lies before the float Value at 4; bytes 10 and 11 follow Val at 9 and fill the record
    // up to 12 bytes.
    for (std::size_t r = 1; r < Function_Records; ++r) {
        out.push_back(function(r, 3));
        out.push_back(function(r, 10));
        out.push_back(function(r, 11));
    }
    for (std::size_t i = 0; i < 4; ++i) out.push_back(DALI_Section_Offset + i);
    // Device addresses run from 0 to 63, so entry 64 is the first without a device and the section
    // must stay empty from there on.
    for (std::size_t i = device_flags(64); i < DALI_Section_Offset + DALI_Section_Size; ++i) out.push_back(i);
    return out;
}

std::uint32_t little_endian(const std::vector<std::uint8_t>& image, std::size_t at, std::size_t size) {
    std::uint32_t v = 0;
    // Runs from the highest byte down: the bytes 34 12 give 0x12 first and then 0x12 * 256 + 0x34
    // = 0x1234. Testing before the decrement keeps the unsigned index from wrapping. A size above
    // 4 would lose the upper bytes, and at() throws if the field leaves the image.
    for (std::size_t i = size; i-- > 0;) v = (v << 8) | image.at(at + i);
    return v;
}

struct WidthCase {
    const char* label;
    std::size_t at;  // image offset of the field
    std::uint8_t size;
    std::uint32_t value;  // as read little-endian from the field's bytes
    std::function<void(Files&)> files;
};
void PrintTo(const WidthCase& c, std::ostream* os) { *os << c.label; }

auto params(std::string elements) {
    // Captured by value, because the lambda runs in the test body, after this function and its
    // argument are gone. The same holds for the helpers below.
    return [=](Files& f) { f.pargen = elements; };
}
auto four(const char* prefix, const char* a, const char* b, const char* c, const char* d) {
    // The copy is needed because a char pointer and a literal cannot be joined with +. The four
    // numbers are stored in order, so 1, 2, 3, 4 become the bytes 01 02 03 04 and read back
    // little-endian as 0x04030201.
    const std::string p = prefix;
    return el(p + "1", a) + el(p + "2", b) + el(p + "3", c) + el(p + "4", d);
}
// A second read row, record 1, with `changes`.
auto read_row(Attrs changes) {
    // The changed row comes second so that the record size enters the offset; in record 0 a wrong
    // record size would go unnoticed.
    return [=](Files& f) { f.reads = {test::read_rule(), test::with(test::read_rule(), changes)}; };
}
// A write row after one read row: record 1.
auto write_row(Attrs changes) {
    return [=](Files& f) {
        // Writes follow the reads in the table, so one read row puts the write into record 1.
        f.reads = {test::read_rule()};
        f.writes = {test::with(test::write_rule(), changes)};
    };
}
// A second taken access rule: record 1.
auto rule_row(Attrs changes) {
    // The largest key adds up from instance 255 (0xFF), channel 63 (0x3F00), type 6 (0x18000), the
    // sensor flag (0x40000), event 1023 (0x1FF80000) and the two-byte flag (0x20000000) to
    // 0x3FFDBFFF.
    return [=](Files& f) { f.rules = {test::access_rule(), test::with(test::access_rule(), changes)}; };
}
// A second function rule: record 2.
auto function_row(Attrs changes) {
    return [=](Files& f) {
        // Rows start at record 1, which puts the second one into record 2. Value is compared by
        // its float bits: -123.456 is 0xC2F6E979, and 3.4028234e38, the largest finite float, is
        // 0x7F7FFFFF.
        f.functions = {test::function_rule(), test::with(test::function_rule(), changes)};
    };
}
auto rows(std::size_t reads, std::size_t writes) {
    return [=](Files& f) {
        // Request_Count is reads plus writes: 200 + 59 = 259 = 0x0103, a number with both low
        // bytes nonzero.
        f.reads.assign(reads, test::read_rule());
        f.writes.assign(writes, test::write_rule());
    };
}
auto rules_with(std::size_t count, const char* position) {
    return [=](Files& f) {
        // With the same position in each row the end does not depend on the count: 4659 gives
        // 4660, which is 0x1234, and 65535 gives 0x10000, which no longer fits 16 bits.
        f.rules.assign(count, test::with(test::access_rule(), {{"Position", position}}));
    };
}
auto device(int n, const char* recall) {
    const std::string d = "DALI_ID_DEVICE_" + std::to_string(n);
    return [=](Files& f) {
        // The recall text chooses one of two bits and the other options are all set. Recalling the
        // old value gives 0x8000 + 0x0010 + 0x0004 + 0x0001 = 0x8015; with min-max, 0x0008
        // replaces 0x0010 and the word is 0x800D.
        f.dali = el(d, "1") + el(d + "_DIMMING_MODE", "Start Break") + el(d + "_MIN_MAN_VALUE", "1") +
                 el(d + "_RECALL_LEVEL", recall);
    };
}
// For fields that need no input: the table addresses and Data_Bits must be in the image even when
// the folder is empty.
void no_files(Files&) {}

std::vector<WidthCase> width_cases() {
    // Largest values show a field that is too narrow, but equal bytes say nothing about their
    // order. That is why 305419896 (0x12345678) and 4660 (0x1234) are used too: swapped, they
    // would read 0x78563412 and 0x3412. The byte count of a coil read is rounded up, so 2033 coils
    // give (2033 + 7) / 8 = 255. The table addresses follow from the record sizes: 0x68800 plus
    // 256 rules of 20 bytes is 0x69C00, and 256 functions of 12 bytes more is 0x6A800.
    return {
        // Parameter block.
        {"Modbus_Timeout_largest", block(32), 4, 0xFFFFFFFF, params(el("ModbusM_TIMEOUT", "4294967295"))},
        {"Modbus_Timeout_every_byte", block(32), 4, 0x12345678, params(el("ModbusM_TIMEOUT", "305419896"))},
        {"Modbus_Cyclic_Delay_largest", block(36), 4, 0xFFFFFFFF, params(el("ModbusM_CYCLIC", "4294967295"))},
        {"Modbus_Cyclic_Delay_every_byte", block(36), 4, 0x12345678,
         params(el("ModbusM_CYCLIC", "305419896"))},
        {"IP_Address_largest", block(40), 4, 0xFFFFFFFF,
         params(four("MTCPs_IP", "255", "255", "255", "255"))},
        {"IP_Address_every_byte", block(40), 4, 0x04030201, params(four("MTCPs_IP", "1", "2", "3", "4"))},
        {"Subnet_Mask_largest", block(44), 4, 0xFFFFFFFF,
         params(four("MTCPs_SUB", "255", "255", "255", "255"))},
        {"Subnet_Mask_every_byte", block(44), 4, 0x04030201, params(four("MTCPs_SUB", "1", "2", "3", "4"))},
        {"Gateway_largest_in_use", block(48), 4, 0xFBFCFDFE,
         params(el("MTCPs_EN_GAT", "1") + four("MTCPs_GAT", "254", "253", "252", "251"))},
        {"Gateway_every_byte", block(48), 4, 0x04030201,
         params(el("MTCPs_EN_GAT", "1") + four("MTCPs_GAT", "1", "2", "3", "4"))},
        {"Console_Port_largest", block(56), 2, 0xFFFF, params(el("DALI_CONSOLE_PORT", "65535"))},
        {"Console_Port_every_byte", block(56), 2, 0x1234, params(el("DALI_CONSOLE_PORT", "4660"))},
        {"Request_Count_largest", block(72), 4, 1024, rows(512, 512)},
        {"Request_Count_two_bytes", block(72), 4, 0x0103, rows(200, 59)},
        {"Serial_Is_RS232", block(97), 1, 1, params(el("ModbusM_SERIAL", "0"))},
        {"Map_Flags", block(98), 1, 0x01, params(el("ModbusM_DALI_MAP", "1"))},
        {"Rule_Position_End_largest", block(120), 4, 0x10000, rules_with(1, "65535")},
        {"Rule_Position_End_every_byte", block(120), 4, 0x1234, rules_with(1, "4659")},
        {"Request_Table_Addr", block(196), 4, 0x60000, no_files},
        {"Baud_Rate_largest", block(400), 4, 115200, params(el("ModbusM_BAUDRATE", "7"))},
        {"Parity_largest", block(424), 1, 2, params(el("ModbusM_PARITY", "2"))},
        {"Stop_Bits_largest", block(430), 1, 2, params(el("ModbusM_STOPBITS", "1"))},
        {"Data_Bits", block(436), 1, 8, no_files},
        {"DALI_Section_Addr", block(1532), 4, 0x6A800, no_files},
        {"Rule_Count_largest", block(1576), 4, 256, rules_with(256, "0")},
        {"Rule_Count_one_byte_full", block(1576), 4, 255, rules_with(255, "0")},
        {"Rule_Table_Addr", block(1580), 4, 0x68800, no_files},
        {"Function_Table_Addr", block(1600), 4, 0x69C00, no_files},
        {"DALI_Timeout_largest", block(1888), 4, 0xFFFFFFFF,
         params(el("DALI_SWITCH_OFF", "1") + el("DALI_TIMEOUT", "4294967295"))},
        {"DALI_Timeout_every_byte", block(1888), 4, 0x12345678,
         params(el("DALI_SWITCH_OFF", "1") + el("DALI_TIMEOUT", "305419896"))},
        {"DALI_Options", block(1892), 4, 0x00020000, params(el("DALI_ENABLE_DALI_2", "1"))},
        // Modbus request record 1.
        {"request_Position_largest", request(1, 0), 2, 0xFFFF, read_row({{"Position", "65535"}})},
        {"request_Position_every_byte", request(1, 0), 2, 0x1234, read_row({{"Position", "4660"}})},
        {"request_Bit_largest", request(1, 2), 2, 0xFFFF,
         read_row({{"Type", "Coil Status"}, {"Bit", "65535"}})},
        {"request_Bit_every_byte", request(1, 2), 2, 0x1234,
         read_row({{"Type", "Coil Status"}, {"Bit", "4660"}})},
        {"request_PollTime_largest", request(1, 4), 4, 0xFFFFFFFF, read_row({{"PollTime", "4294967295"}})},
        {"request_PollTime_every_byte", request(1, 4), 4, 0x12345678, read_row({{"PollTime", "305419896"}})},
        {"request_Slave_ID_largest", request(1, 8), 1, 0xFF, read_row({{"Slave_ID", "255"}})},
        {"request_Modbus_Function_largest", request(1, 9), 1, 16, write_row({{"NPoint", "2"}})},
        {"request_Address_largest", request(1, 10), 2, 0xFFFF, read_row({{"Address", "65535"}})},
        {"request_Address_every_byte", request(1, 10), 2, 0x1234, read_row({{"Address", "4660"}})},
        {"request_NPoint_largest", request(1, 12), 2, 0xFFFF, read_row({{"NPoint", "65535"}})},
        {"request_NPoint_every_byte", request(1, 12), 2, 0x1234, read_row({{"NPoint", "4660"}})},
        {"request_NPoint_of_a_2000_coil_read", request(1, 12), 2, 2000,
         read_row({{"Type", "Coil Status"}, {"NPoint", "2000"}, {"Bit", "0"}})},
        {"request_MaxError_largest", request(1, 24), 4, 0xFFFFFFFF, read_row({{"MaxError", "4294967295"}})},
        {"request_MaxError_every_byte", request(1, 24), 4, 0x12345678, read_row({{"MaxError", "305419896"}})},
        {"request_Byte_Count_largest", request(1, 30), 1, 255,
         read_row({{"Type", "Coil Status"}, {"NPoint", "2033"}, {"Bit", "0"}})},
        {"request_Request_Flags_largest", request(1, 31), 1, 0x15,
         write_row({{"OnChange", "Y"}, {"OnCMD", "Y"}, {"Swap", "Y"}})},
        // DALI-2 rule record 1.
        {"rule_Rule_Key_largest", rule(1, 0), 4, 0x3FFDBFFF,
         rule_row({{"Instance", "255"},
                   {"ChannelNumber", "63"},
                   {"Type", "Relative Input"},
                   {"Event", "1023"},
                   {"NumBytes", "2"}})},
        {"rule_Rule_Key_every_byte", rule(1, 0), 4, 0x20144503,
         rule_row({{"Event", "Short Press"}, {"NumBytes", "2"}})},
        {"rule_TimeSend_largest", rule(1, 4), 4, 0xFFFFFFFF, rule_row({{"TimeSend", "4294967295"}})},
        {"rule_TimeSend_every_byte", rule(1, 4), 4, 0x12345678, rule_row({{"TimeSend", "305419896"}})},
        {"rule_TimeOut_largest", rule(1, 8), 4, 0xFFFFFFFF, rule_row({{"TimeOut", "4294967295"}})},
        {"rule_TimeOut_every_byte", rule(1, 8), 4, 0x12345678, rule_row({{"TimeOut", "305419896"}})},
        {"rule_Position_largest", rule(1, 12), 2, 0xFFFF, rule_row({{"Position", "65535"}})},
        {"rule_Position_every_byte", rule(1, 12), 2, 0x1234, rule_row({{"Position", "4660"}})},
        {"rule_Command_largest", rule(1, 14), 1, 0xFF, rule_row({{"Command", "255"}})},
        {"rule_Function_No_largest", rule(1, 16), 4, 0xFFFFFFFF,
         rule_row({{"Function", "4294967295 - last"}})},
        {"rule_Function_No_every_byte", rule(1, 16), 4, 0x12345678,
         rule_row({{"Function", "305419896 - any"}})},
        // DALI-2 function record 2.
        {"function_Next_Function_largest", function(2, 0), 1, 0xFF, function_row({{"Next_Function", "255"}})},
        {"function_Function_Code_largest", function(2, 1), 1, 22, function_row({{"Function", "Ramp Stop"}})},
        {"function_Condition_Code_largest", function(2, 2), 1, 8,
         function_row({{"Condition", "NOR Logic with Value"}})},
        {"function_Value_largest", function(2, 4), 4, 0x7F7FFFFF, function_row({{"Value", "3.4028234e38"}})},
        {"function_Value_every_byte", function(2, 4), 4, 0xC2F6E979, function_row({{"Value", "-123.456"}})},
        {"function_Channel_Code_largest", function(2, 8), 1, 80,
         function_row({{"Channel", "DALI Broadcast"}})},
        {"function_Val_largest", function(2, 9), 1, 0xFF, function_row({{"Val", "255"}})},
        // DALI device section.
        {"Device_Flags_last_address_largest", device_flags(63), 2, 0x8015,
         device(63, "Recall Old Value Level for Switch")},
        {"Device_Flags_first_address_every_byte", device_flags(0), 2, 0x800D,
         device(0, "Recall Min-Max Level for Switch")},
    };
}

class FieldWidth : public ::testing::TestWithParam<WidthCase> {};

}  // namespace

// Besides its own field, each case checks the reserved bytes and the checksum, so a write that
// spills into a gap is caught whichever field caused it.
TEST_P(FieldWidth, ReadsBackWholeFromTheImageBytes) {
    const WidthCase& c = GetParam();
    Files files;
    c.files(files);
    const std::vector<std::uint8_t> image = build(files);
    // The indexing and the iterators below have no bounds check, so an image of the wrong size
    // must end the test here.
    ASSERT_EQ(image.size(), Image_Size);

    EXPECT_EQ(little_endian(image, c.at, c.size), c.value) << std::hex << "field at 0x" << c.at;
    for (std::size_t at : reserved_offsets()) {
        // Ends the test at the first filled byte, so one spill does not flood the output with a
        // message per offset.
        ASSERT_EQ(image[at], 0) << "reserved byte at image offset " << at << " is filled";
    }
    const std::size_t b = Parameter_Block_Offset;
    // Adds up bytes 0 to 2043 and leaves out the checksum itself at 2044. The type of the start
    // value makes this a 32-bit unsigned sum; it can reach at most 2044 * 255 = 521220, so it does
    // not wrap.
    const std::uint32_t sum = std::accumulate(image.begin() + b, image.begin() + b + 2044, std::uint32_t{0});
    EXPECT_EQ(little_endian(image, block(2044), 4), sum) << "Block_Checksum";
}

// The labels become test names, which GoogleTest requires to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Image, FieldWidth, ::testing::ValuesIn(width_cases()),
                         [](const auto& p) { return std::string(p.param.label); });

// The inspector and the command line read the block by this table: it must be the layout's.
TEST(BlockTable, IsTheDocumentedLayout) {
    const auto fields = block_fields();
    // Must hold before the loop, which indexes both tables with the same i.
    ASSERT_EQ(fields.size(), std::size(documented_fields));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Compares the characters, where EXPECT_EQ would compare two pointers.
        EXPECT_STREQ(fields[i].name, documented_fields[i].name);
        EXPECT_EQ(fields[i].offset, documented_fields[i].offset) << documented_fields[i].name;
        EXPECT_EQ(fields[i].size, documented_fields[i].size) << documented_fields[i].name;
    }
}
