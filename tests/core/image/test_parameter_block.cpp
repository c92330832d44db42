/*
 * Checks the exact bytes of the built image in three ways. The layout tests fill image records by
 * hand and compare the packed key or the appended table bytes. The build tests run Build_Image on
 * a folder and read fixed offsets, with the parameter block starting at 0x8000. The parameterized
 * tests write a small ParGen.xml into a temporary folder, build and decode it through
 * test::built_fields, and compare named fields as text, so one table holds the fallback for each
 * missing or malformed element.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "image_fixtures.h"

using namespace varnisto;
using namespace varnisto::image;

namespace {

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) { return read_u32(b, at); }

}  // namespace

// Each part has its own shift: Instance 0, Channel 8, Type 14, Sensor 18, Event 19, Rule_Flags 29.
// Here that gives 3 + 0x500 + 0x4000 + 0x40000 + 0x100000 + 0x20000000 = 0x20144503.
TEST(ImageLayout, RuleKeyPacksTheSixPartsLittleEndian) {
    DaliRule r;
    r.Instance = 3;
    r.Channel = 5;
    r.Type = 1;
    r.Sensor = 1;
    r.Event = 2;
    r.Rule_Flags = 1;
    EXPECT_EQ(Rule_Key(r), 0x20144503u);
    ImageSections s;
    s.rules[0] = r;
    std::vector<std::uint8_t> out;
    append_rule_table(out, s);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 4),
              (std::vector<std::uint8_t>{0x03, 0x45, 0x14, 0x20}));
}

// The expected sum is built in 64 bits and then cut to 32. It comes to 0x27DFF8FFFF, so the key is
// 0xDFF8FFFF. Joining the parts with or would give 0xFFF8FFFF instead, because Event and
// Rule_Flags share bits here and only an addition carries.
TEST(ImageLayout, RuleKeyOutsideTheRangesKeepsCarriesModulo32Bits) {
    DaliRule r;
    r.Instance = 255;
    r.Channel = 255;  // overlaps the type bits: the sum, not the or, is stored
    r.Event = 0xFFFF;
    r.Rule_Flags = 255;
    std::uint64_t sum = 255 + 255ull * 256 + 0xFFFFull * (1u << 19) + 255ull * (1u << 29);
    EXPECT_EQ(Rule_Key(r), static_cast<std::uint32_t>(sum));
}

TEST(ImageLayout, FunctionValueIsStoredAsItsFloatPattern) {
    ImageSections s;
    // 2.0f has the bit pattern 0x40000000, so its only nonzero byte comes last in little-endian
    // order. A conversion to an integer would store 2 in the first byte instead.
    s.functions[1].Value = 2.0f;
    std::vector<std::uint8_t> out;
    append_function_table(out, s);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin() + 16, out.begin() + 20),
              (std::vector<std::uint8_t>{0, 0, 0, 0x40}));
}

// Counts how many fields claim each byte. Gaps are allowed, since a count of 0 passes; a count of
// 2 means that two entries would overwrite each other.
TEST(ImageLayout, BlockFieldsCoverDistinctBytesInsideTheBlock) {
    std::vector<int> owner(Parameter_Block_Size, 0);
    for (const BlockField& f : block_fields()) {
        for (int i = 0; i < f.size; ++i) owner[f.offset + i]++;
    }
    // Constants go into the same counts as the fields, so an overlap between the two lists shows
    // up as well.
    for (const BlockConstant& c : block_constants()) {
        for (int i = 0; i < c.size; ++i) owner[c.offset + i]++;
    }
    for (std::size_t i = 0; i < owner.size(); ++i) EXPECT_LE(owner[i], 1) << "byte " << i;
}

TEST(ImageBuild, NoProjectFilesGiveTheImageOfDefaults) {
    test::TempDir dir;
    BuildResult r = Build_Image(ImageFiles::in_folder(dir.path()));
    // The size must hold before the fixed offsets below are read, so a mismatch ends the test
    // here.
    ASSERT_EQ(r.image.size(), 43264u);
    const std::size_t block = 0x8000;
    // Tables and the device section are zero.
    for (std::size_t i = 0; i < block; ++i) ASSERT_EQ(r.image[i], 0) << i;
    for (std::size_t i = block + 2048; i < r.image.size(); ++i) ASSERT_EQ(r.image[i], 0) << i;
    EXPECT_EQ(u32(r.image, block + 40), 0xCD02A8C0u);  // 192.168.2.205, leftmost byte first
    EXPECT_EQ(u32(r.image, block + 44), 0x00FFFFFFu);
    EXPECT_EQ(u32(r.image, block + 48), 0xFFFFFFFFu);
    EXPECT_EQ(read_u16(r.image, block + 56), 10001);
    EXPECT_EQ(u32(r.image, block + 400), 0u);  // baud rate
    EXPECT_EQ(r.image[block + 436], 8);
    // The four table addresses are present even with no project files. Less 0x60000 they are 0,
    // 0xA800, 0x8800 and 0x9C00, which all fall inside the 43264 (0xA900) bytes of the image;
    // 0x8800 is the first byte after the 2048-byte block.
    EXPECT_EQ(u32(r.image, block + 196), 0x60000u);
    EXPECT_EQ(u32(r.image, block + 1532), 0x6A800u);
    EXPECT_EQ(u32(r.image, block + 1580), 0x68800u);
    EXPECT_EQ(u32(r.image, block + 1600), 0x69C00u);
    // The block's last four bytes hold the plain sum of the 2044 bytes before them. The range
    // stops short of the sum itself, and a change to any default above changes it too.
    std::uint32_t sum = std::accumulate(r.image.begin() + block, r.image.begin() + block + 2044, 0u);
    EXPECT_EQ(u32(r.image, block + 2044), sum);
    EXPECT_EQ(r.requests + r.rules + r.functions + r.enabled_devices, 0u);
    EXPECT_TRUE(r.warnings.empty());
}

TEST(ImageBuild, BuildingTwiceGivesTheSameImage) {
    std::filesystem::path full = test::fixtures_dir() / "image_full";
    EXPECT_EQ(Build_Image(ImageFiles::in_folder(full)).image, Build_Image(ImageFiles::in_folder(full)).image);
}

// ---- ParGen.xml into the parameter block ----

struct ParamCase {
    // Becomes the last part of the test's name, so it must be unique in the list and use only
    // letters, digits and underscores.
    const char* label;
    const char* elements;  // children of the root; nullptr: no ParGen.xml at all
    // Only the fields named here are compared; a case says nothing about the others.
    std::map<std::string, std::string> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the label on a failure instead of
// the raw bytes of the struct. It has to stay in the namespace of ParamCase.
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.label; }

class ParamTest : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ParamTest, FieldsFollowTheFileWithTheBuildersFallbacks) {
    const ParamCase& c = GetParam();
    test::TempDir dir;
    // A null pointer must not reach the string concatenation, and it also keeps the missing file
    // distinct from a file that lacks elements.
    if (c.elements)
        test::write_text(dir / "ParGen.xml", std::string("<Par_Gen>") + c.elements + "</Par_Gen>");
    auto fields = test::built_fields(dir.path());
    for (const auto& [name, value] : c.expected) EXPECT_EQ(fields.at(name), value) << name;
}

INSTANTIATE_TEST_SUITE_P(
    ParGen, ParamTest,
    ::testing::Values(
        ParamCase{"no_file",
                  nullptr,
                  {{"IP_Address", "192.168.2.205"},
                   {"Subnet_Mask", "255.255.255.0"},
                   {"Gateway", "255.255.255.255"},
                   {"Console_Port", "10001"},
                   {"Baud_Rate", "0"},
                   {"Modbus_Timeout", "0"},
                   {"Modbus_Cyclic_Delay", "0"},
                   {"Data_Bits", "8"}}},
        ParamCase{"only_ip1",
                  "<MTCPs_IP1>10</MTCPs_IP1>",
                  {{"IP_Address", "10.168.0.10"},
                   {"Subnet_Mask", "255.255.255.0"},
                   {"Gateway", "255.255.255.255"},
                   {"Console_Port", "10001"},
                   {"Baud_Rate", "115200"},
                   {"Modbus_Timeout", "1000"},
                   {"Modbus_Cyclic_Delay", "100"},
                   {"Serial_Is_RS232", "0"},
                   {"Stop_Bits", "0"},
                   {"Parity", "0"},
                   {"DALI_Timeout", "0"},
                   {"DALI_Options", "0x00000000"},
                   {"Map_Flags", "0"}}},
        ParamCase{"gateway_used",
                  "<MTCPs_EN_GAT>1</MTCPs_EN_GAT><MTCPs_GAT1>10</MTCPs_GAT1><MTCPs_GAT2>0</MTCPs_GAT2>"
                  "<MTCPs_GAT3>0</MTCPs_GAT3><MTCPs_GAT4>1</MTCPs_GAT4>",
                  {{"Gateway", "10.0.0.1"}}},
        ParamCase{"gateway_flag_missing_gives_default_gateway_when_set",
                  "<MTCPs_EN_GAT>1</MTCPs_EN_GAT>",
                  {{"Gateway", "192.168.0.1"}}},
        ParamCase{"gateway_not_used",
                  "<MTCPs_EN_GAT>0</MTCPs_EN_GAT><MTCPs_GAT1>10</MTCPs_GAT1><MTCPs_GAT2>0</MTCPs_GAT2>"
                  "<MTCPs_GAT3>0</MTCPs_GAT3><MTCPs_GAT4>1</MTCPs_GAT4>",
                  {{"Gateway", "255.255.255.255"}}},
        ParamCase{"flag_must_be_exactly_1",
                  "<MTCPs_EN_GAT> 1</MTCPs_EN_GAT><ModbusM_DALI_MAP>true</ModbusM_DALI_MAP>",
                  {{"Gateway", "255.255.255.255"}, {"Map_Flags", "0"}}},
        ParamCase{"address_bytes_keep_low_8_bits",
                  "<MTCPs_IP1>300</MTCPs_IP1><MTCPs_IP2>-1</MTCPs_IP2>",
                  {{"IP_Address", "44.255.0.10"}}},
        ParamCase{"not_a_number_falls_back",
                  "<MTCPs_SUB4>x</MTCPs_SUB4><DALI_CONSOLE_PORT>port</DALI_CONSOLE_PORT>",
                  {{"Subnet_Mask", "255.255.255.0"}, {"Console_Port", "10001"}}},
        ParamCase{"console_port_keeps_16_bits",
                  "<DALI_CONSOLE_PORT>65537</DALI_CONSOLE_PORT>",
                  {{"Console_Port", "1"}}},
        ParamCase{"baud_index_3", "<ModbusM_BAUDRATE>3</ModbusM_BAUDRATE>", {{"Baud_Rate", "9600"}}},
        ParamCase{"baud_index_0", "<ModbusM_BAUDRATE>0</ModbusM_BAUDRATE>", {{"Baud_Rate", "1200"}}},
        ParamCase{
            "baud_index_beyond_list", "<ModbusM_BAUDRATE>9</ModbusM_BAUDRATE>", {{"Baud_Rate", "9600"}}},
        ParamCase{"baud_index_minus_1", "<ModbusM_BAUDRATE>-1</ModbusM_BAUDRATE>", {{"Baud_Rate", "9600"}}},
        ParamCase{
            "baud_not_a_number", "<ModbusM_BAUDRATE>fast</ModbusM_BAUDRATE>", {{"Baud_Rate", "115200"}}},
        ParamCase{"two_stop_bits_stored_as_2",
                  "<ModbusM_STOPBITS>1</ModbusM_STOPBITS><ModbusM_PARITY>2</ModbusM_PARITY>",
                  {{"Stop_Bits", "2"}, {"Parity", "2"}}},
        ParamCase{"one_stop_bit", "<ModbusM_STOPBITS>0</ModbusM_STOPBITS>", {{"Stop_Bits", "0"}}},
        ParamCase{"switch_off_clear_ignores_timeout",
                  "<DALI_SWITCH_OFF>0</DALI_SWITCH_OFF><DALI_TIMEOUT>5000</DALI_TIMEOUT>",
                  {{"DALI_Timeout", "0"}}},
        ParamCase{"switch_off_set_takes_timeout",
                  "<DALI_SWITCH_OFF>1</DALI_SWITCH_OFF><DALI_TIMEOUT>5000</DALI_TIMEOUT>",
                  {{"DALI_Timeout", "5000"}}},
        ParamCase{"serial_rs232", "<ModbusM_SERIAL>0</ModbusM_SERIAL>", {{"Serial_Is_RS232", "1"}}},
        ParamCase{"serial_rs485", "<ModbusM_SERIAL>1</ModbusM_SERIAL>", {{"Serial_Is_RS232", "0"}}},
        ParamCase{"serial_rs232_text_must_be_exact",
                  "<ModbusM_SERIAL> 0</ModbusM_SERIAL>",
                  {{"Serial_Is_RS232", "0"}}},
        ParamCase{"dali2_and_map",
                  "<DALI_ENABLE_DALI_2>1</DALI_ENABLE_DALI_2><ModbusM_DALI_MAP>1</ModbusM_DALI_MAP>",
                  {{"DALI_Options", "0x00020000"}, {"Map_Flags", "1"}}},
        ParamCase{"table_addresses_whatever_the_file",
                  "<DALI_DISABLE_SCAN>1</DALI_DISABLE_SCAN>",
                  {{"Request_Table_Addr", "0x60000"},
                   {"Rule_Table_Addr", "0x68800"},
                   {"Function_Table_Addr", "0x69C00"},
                   {"DALI_Section_Addr", "0x6A800"}}}),
    [](const auto& p) { return std::string(p.param.label); });

// The element is found under whatever root holds it, and the comment after the root does not
// disturb the parse. The first three bytes come from the defaults for a file that is present,
// 192.168.0.
TEST(ImageBuild, ParGenRootMayHaveAnyName) {
    test::TempDir dir;
    test::write_text(dir / "ParGen.xml",
                     "<Anything><MTCPs_IP4>77</MTCPs_IP4></Anything><!--SW_VERSION = 1.101-->");
    EXPECT_EQ(test::built_fields(dir.path()).at("IP_Address"), "192.168.0.77");
}
