#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "util/errors.h"

using namespace varnisto;
using namespace varnisto::image;
using test::Attrs;
using test::omit;

namespace {

struct Requests {
    std::array<ModbusRequest, Request_Records> table{};
    ParameterBlock params;
    std::vector<std::string> warnings;
};

Requests load(const std::vector<Attrs>& reads, const std::vector<Attrs>& writes) {
    test::TempDir dir;
    test::write_text(dir / "ModbusM_SetAccess.xml", test::modbus_file(reads, writes));
    Requests r;
    Load_Requests(dir / "ModbusM_SetAccess.xml", r.table, r.params, r.warnings);
    return r;
}

}  // namespace

struct RequestCase {
    const char* label;
    bool write;
    Attrs changes;  // to the default read or write rule
    std::uint8_t function;
    std::uint16_t bit;
    std::uint8_t byte_count;
    std::uint8_t flags;
};
void PrintTo(const RequestCase& c, std::ostream* os) { *os << c.label; }

class RequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestTest, FunctionBitSizeAndFlags) {
    const RequestCase& c = GetParam();
    Requests r = c.write ? load({}, {test::with(test::write_rule(), c.changes)})
                         : load({test::with(test::read_rule(), c.changes)}, {});
    ASSERT_EQ(r.params.Request_Count, 1u);
    EXPECT_EQ(r.table[0].Modbus_Function, c.function);
    EXPECT_EQ(r.table[0].Bit, c.bit);
    EXPECT_EQ(r.table[0].Byte_Count, c.byte_count);
    EXPECT_EQ(r.table[0].Request_Flags, c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Modbus, RequestTest,
    ::testing::Values(
        RequestCase{"read_coils_in_lower_case",
                    false,
                    {{"Type", "coil status"}, {"NPoint", "10"}, {"Bit", "3"}},
                    1,
                    3,
                    2,
                    0},
        RequestCase{"read_input_status",
                    false,
                    {{"Type", " Input Status "}, {"NPoint", "8"}, {"Bit", "0"}},
                    2,
                    0,
                    1,
                    0},
        RequestCase{"read_holding",
                    false,
                    {{"Type", "Holding Register"}, {"NPoint", "10"}, {"Bit", "5"}},
                    3,
                    0,
                    20,
                    0},
        RequestCase{"read_input_register", false, {{"Type", "Input Register"}, {"NPoint", "2"}}, 4, 0, 4, 0},
        RequestCase{"read_any_other_type", false, {{"Type", "Coils"}, {"NPoint", "1"}}, 4, 0, 2, 0},
        RequestCase{"register_bytes_keep_8_bits", false, {{"NPoint", "200"}}, 3, 0, 144, 0},
        RequestCase{"coil_bytes_keep_8_bits",
                    false,
                    {{"Type", "Coil Status"}, {"NPoint", "2048"}, {"Bit", "0"}},
                    1,
                    0,
                    0,
                    0},
        RequestCase{"register_row_with_empty_bit", false, {{"Bit", ""}}, 3, 0, 2, 0},
        RequestCase{"read_a_list_type_with_more_after_it", false, {{"Type", "Coil Statuses"}}, 4, 0, 2, 0},
        RequestCase{"read_swap", false, {{"Swap", "Y"}}, 3, 0, 2, 0x04},
        RequestCase{"read_swap_with_more_after_it_is_no", false, {{"Swap", "YY"}}, 3, 0, 2, 0},
        RequestCase{"read_swap_lower_case_is_no", false, {{"Swap", "y"}}, 3, 0, 2, 0},
        RequestCase{"read_swap_missing_is_no", false, {{"Swap", omit}}, 3, 0, 2, 0},
        RequestCase{
            "write_single_coil", true, {{"Type", "COIL STATUS"}, {"NPoint", "1"}, {"Bit", "7"}}, 5, 7, 1, 0},
        RequestCase{
            "write_coils", true, {{"Type", "Coil Status"}, {"NPoint", "8"}, {"Bit", "0"}}, 15, 0, 1, 0},
        RequestCase{
            "write_single_register", true, {{"Type", "HOLDING REGISTER"}, {"NPoint", "1"}}, 6, 0, 2, 0},
        RequestCase{"write_registers",
                    true,
                    {{"Type", "Holding Register"}, {"NPoint", "2"}, {"Bit", "3"}},
                    16,
                    0,
                    4,
                    0},
        RequestCase{
            "write_other_type_is_a_register", true, {{"Type", "Input Status"}, {"NPoint", "1"}}, 6, 0, 2, 0},
        RequestCase{"write_flags", true, {{"OnChange", " y"}, {"OnCMD", "Y"}, {"Swap", "Y"}}, 6, 0, 2, 0x15},
        RequestCase{"write_swap_lower_case_is_no", true, {{"OnChange", "Y"}, {"Swap", "y"}}, 6, 0, 2, 0x01},
        RequestCase{"write_on_cmd_missing_is_no", true, {{"OnCMD", omit}, {"OnChange", "N"}}, 6, 0, 2, 0},
        RequestCase{
            "write_yes_with_more_after_it_is_no", true, {{"OnChange", "YN"}, {"OnCMD", "Yes"}}, 6, 0, 2, 0},
        RequestCase{"write_a_list_type_with_more_after_it",
                    true,
                    {{"Type", "Coil Status 2"}, {"NPoint", "1"}, {"Bit", "7"}},
                    6,
                    0,
                    2,
                    0},
        RequestCase{"write_on_cmd_normalised", true, {{"OnCMD", "y "}}, 6, 0, 2, 0x10}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(Modbus, ValuesOfARequestKeepTheirFieldWidths) {
    Requests r = load({test::with(test::read_rule(), {{"Slave_ID", "257"},
                                                      {"Address", "65537"},
                                                      {"NPoint", "65536"},
                                                      {"PollTime", "4294967296"},
                                                      {"MaxError", "-1"},
                                                      {"Position", "127"}})},
                      {});
    const ModbusRequest& q = r.table[0];
    EXPECT_EQ(q.Slave_ID, 1);
    EXPECT_EQ(q.Address, 1);
    EXPECT_EQ(q.NPoint, 0);
    EXPECT_EQ(q.PollTime, 0u);
    EXPECT_EQ(q.MaxError, 0xFFFFFFFFu);
    EXPECT_EQ(q.Position, 127);
}

TEST(Modbus, EnableIsNormalisedAndAMissingEnableTakesTheRow) {
    Requests r = load({test::with(test::read_rule(), {{"Enable", " y "}, {"Slave_ID", "1"}}),
                       test::with(test::read_rule(), {{"Enable", "N"}, {"Slave_ID", ""}, {"Type", omit}}),
                       test::with(test::read_rule(), {{"Enable", omit}, {"Slave_ID", "3"}}),
                       test::with(test::read_rule(), {{"Enable", "yes"}, {"Slave_ID", "4"}})},
                      {});
    EXPECT_EQ(r.params.Request_Count, 2u);
    EXPECT_EQ(r.table[0].Slave_ID, 1);
    EXPECT_EQ(r.table[1].Slave_ID, 3);
    EXPECT_EQ(r.table[2].Slave_ID, 0);
}

TEST(Modbus, WritesFollowTheReadsDirectly) {
    auto read = [](const char* id) { return test::with(test::read_rule(), {{"Slave_ID", id}}); };
    auto write = [](const char* id) { return test::with(test::write_rule(), {{"Slave_ID", id}}); };
    Requests r = load({read("1"), read("2"), test::with(read("9"), {{"Enable", "N"}}), read("3")},
                      {write("4"), write("5")});
    EXPECT_EQ(r.params.Request_Count, 5u);
    for (std::uint8_t i = 0; i < 5; ++i) EXPECT_EQ(r.table[i].Slave_ID, i + 1);
    EXPECT_EQ(r.table[2].Modbus_Function, 3);
    EXPECT_EQ(r.table[3].Modbus_Function, 6);
    for (std::size_t i = 5; i < Request_Records; ++i) ASSERT_EQ(r.table[i].Slave_ID, 0) << i;
}

TEST(Modbus, MissingFileGivesNoRequest) {
    test::TempDir dir;
    Requests r;
    r.params.Request_Count = 7;
    Load_Requests(dir / "ModbusM_SetAccess.xml", r.table, r.params, r.warnings);
    EXPECT_EQ(r.params.Request_Count, 0u);
}

TEST(Modbus, RowsPastTheTableAreLeftOutWithAWarning) {
    // 600 reads and 600 writes: the table keeps all reads and the first 424 writes.
    std::vector<Attrs> reads(600, test::with(test::read_rule(), {{"Slave_ID", "1"}}));
    std::vector<Attrs> writes;
    for (int i = 0; i < 600; ++i) {
        Attrs w = test::with(test::write_rule(), {{"Slave_ID", "2"}, {"Address", std::to_string(i)}});
        if (i >= 424) w = test::with(w, {{"OnChange", omit}});  // would stop the build if it were read
        writes.push_back(w);
    }
    Requests r = load(reads, writes);
    EXPECT_EQ(r.params.Request_Count, 1024u);
    EXPECT_EQ(r.table[599].Slave_ID, 1);
    EXPECT_EQ(r.table[600].Slave_ID, 2);
    EXPECT_EQ(r.table[1023].Address, 423);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("1200"), std::string::npos) << r.warnings[0];
    EXPECT_NE(r.warnings[0].find("1024"), std::string::npos) << r.warnings[0];
}

TEST(Modbus, RootMayHaveAnyName) {
    test::TempDir dir;
    test::write_text(dir / "m.xml", "<Other><Modbus_Read>" + test::row(test::read_rule()) +
                                        "</Modbus_Read><Modbus_Write/></Other>");
    Requests r;
    Load_Requests(dir / "m.xml", r.table, r.params, r.warnings);
    EXPECT_EQ(r.params.Request_Count, 1u);
}
