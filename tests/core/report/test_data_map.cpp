#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/string_table.h"
#include "modbus_rows.h"
#include "report/data_map.h"

using namespace varnisto;
using namespace varnisto::report;
using test::modbus_row;

namespace {

struct Use {
    int row;
    int first_byte;
    int last_byte;
    bool operator==(const Use&) const = default;
};

std::vector<Use> uses(const AreaMap& map) {
    std::vector<Use> out;
    for (const MapUser& u : map.users) out.push_back({u.row, u.first_byte(), u.last_byte()});
    return out;
}

std::vector<ReadRule> read_rules(std::initializer_list<test::ModbusRow> rows) {
    std::vector<ReadRule> rules(Modbus_Rule_Rows);
    size_t i = 0;
    for (const auto& r : rows) rules[i++] = test::as_read_rule(r);
    return rules;
}

struct ByteIs {
    int byte;
    ByteState state;
};

struct OccupancyCase {
    const char* name;
    std::vector<ReadRule> rules;
    std::vector<Use> expected;
    std::vector<ByteIs> states;
    std::vector<Overlap> overlaps;
};

void PrintTo(const OccupancyCase& c, std::ostream* os) { *os << c.name; }

bool operator==(const Overlap& a, const Overlap& b) {
    return a.row_a == b.row_a && a.row_b == b.row_b && a.first_byte == b.first_byte &&
           a.last_byte == b.last_byte;
}

class ReadOccupancy : public ::testing::TestWithParam<OccupancyCase> {};

TEST_P(ReadOccupancy, BytesStatesAndOverlaps) {
    const OccupancyCase& c = GetParam();
    const AreaMap map = read_area_map(c.rules);
    EXPECT_EQ(map.size, NByte_IN);
    EXPECT_EQ(uses(map), c.expected);
    for (const ByteIs& b : c.states) EXPECT_EQ(map.state(b.byte), b.state) << "byte " << b.byte;
    const std::vector<Overlap> found = map.overlaps();
    ASSERT_EQ(found.size(), c.overlaps.size());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_TRUE(found[i] == c.overlaps[i])
            << "rows " << found[i].row_a << "/" << found[i].row_b << " bytes " << found[i].first_byte << ".."
            << found[i].last_byte;
}

const auto HR = "Holding Register";
const auto IR = "Input Register";
const auto CS = "Coil Status";
const auto IS = "Input Status";
using B = ByteState;

INSTANTIATE_TEST_SUITE_P(Cases, ReadOccupancy,
                         ::testing::
                             Values(
                                 OccupancyCase{"register_two_bytes_a_point",
                                               read_rules({modbus_row(
                                                   {{"type", HR}, {"position", "10"}, {"npoint", "3"}})}),
                                               {{1, 10, 15}},
                                               {{9, B::Free}, {10, B::Used}, {15, B::Used}, {16, B::Free}},
                                               {}},
                                 OccupancyCase{"input_register_up_to_the_last_byte",
                                               read_rules({modbus_row(
                                                   {{"type", IR}, {"position", "120"}, {"npoint", "4"}})}),
                                               {{1, 120, 127}},
                                               {{127, B::Used}},
                                               {}},
                                 OccupancyCase{"coil_at_the_last_bit_of_the_area",
                                               read_rules({modbus_row({{"type", CS},
                                                                       {"position", "127"},
                                                                       {"bit", "7"},
                                                                       {"npoint", "1"}})}),
                                               {{1, 127, 127}},
                                               {{126, B::Free}, {127, B::Used}},
                                               {}},
                                 OccupancyCase{
                                     "start_bit_carries_into_the_next_byte",
                                     read_rules({modbus_row(
                                         {{"type", CS}, {"position", "4"}, {"bit", "3"}, {"npoint", "8"}})}),
                                     {{1, 4, 5}},
                                     {{4, B::Used}, {5, B::Used}, {6, B::Free}},
                                     {}},
                                 OccupancyCase{
                                     "start_bit_not_a_number_counts_as_0",
                                     read_rules({modbus_row(
                                         {{"type", IS}, {"position", "2"}, {"bit", "x"}, {"npoint", "8"}})}),
                                     {{1, 2, 2}},
                                     {{3, B::Free}},
                                     {}},
                                 OccupancyCase{"npoint_2000_bits_kept_inside_the_area",
                                               read_rules({modbus_row({{"type", IS},
                                                                       {"position", "100"},
                                                                       {"npoint", "2000"}})}),
                                               {{1, 100, 127}},
                                               {{127, B::Used}},
                                               {}},
                                 OccupancyCase{"npoint_0_or_not_a_number_uses_nothing",
                                               read_rules(
                                                   {modbus_row({{"npoint", "0"}}),
                                                    modbus_row({{"npoint", "abc"}}),
                                                    modbus_row({{"position", ""}}),
                                                    modbus_row({{"position", "-1"}})}),
                                               {},
                                               {{0, B::Free}},
                                               {}},
                                 OccupancyCase{"position_past_the_area_uses_nothing",
                                               read_rules({modbus_row({{"position", "128"}})}),
                                               {},
                                               {},
                                               {}},
                                 OccupancyCase{"disabled_rows_and_rows_after_the_first_unused_are_ignored",
                                               [] {
                                                   auto r = read_rules(
                                                       {modbus_row({{"enable", "N"}}),
                                                        modbus_row({{"position", "4"}}),
                                                        modbus_row({{"enable", " y "}, {"position", "8"}})});
                                                   r[4] = test::as_read_rule(modbus_row(
                                                       {{"position", "0"}}));  // behind the empty row 4
                                                   return r;
                                               }(),
                                               {{2, 4, 5}, {3, 8, 9}},
                                               {{0, B::Free}, {4, B::Used}},
                                               {}},
                                 OccupancyCase{
                                     "registers_overlapping_by_one_byte",
                                     read_rules(
                                         {modbus_row({{"position", "0"}, {"npoint", "1"}}),
                                          modbus_row({{"type", IR}, {"position", "1"}, {"npoint", "1"}})}),
                                     {{1, 0, 1}, {2, 1, 2}},
                                     {{0, B::Used}, {1, B::Twice}, {2, B::Used}},
                                     {{1, 2, 1, 1}}},
                                 OccupancyCase{"registers_overlapping_by_several_bytes",
                                               read_rules({modbus_row({{"position", "4"}, {"npoint", "4"}}),
                                                           modbus_row({{"position", "0"}, {"npoint", "4"}})}),
                                               {{1, 4, 11}, {2, 0, 7}},
                                               {{3, B::Used}, {4, B::Twice}, {7, B::Twice}, {8, B::Used}},
                                               {{1, 2, 4, 7}}},
                                 OccupancyCase{"bit_requests_packed_into_one_byte_do_not_overlap",
                                               read_rules({modbus_row({{"type", CS},
                                                                       {"position", "0"},
                                                                       {"bit", "0"},
                                                                       {"npoint", "4"}}),
                                                           modbus_row({{"type", IS},
                                                                       {"position", "0"},
                                                                       {"bit", "4"},
                                                                       {"npoint", "4"}})}),
                                               {{1, 0, 0}, {2, 0, 0}},
                                               {{0, B::Shared}},
                                               {}},
                                 OccupancyCase{"bit_requests_sharing_one_bit_overlap",
                                               read_rules({modbus_row({{"type", CS},
                                                                       {"position", "0"},
                                                                       {"bit", "0"},
                                                                       {"npoint", "5"}}),
                                                           modbus_row({{"type", CS},
                                                                       {"position", "0"},
                                                                       {"bit", "4"},
                                                                       {"npoint", "4"}})}),
                                               {{1, 0, 0}, {2, 0, 0}},
                                               {{0, B::Twice}},
                                               {{1, 2, 0, 0}}},
                                 OccupancyCase{
                                     "coil_inside_a_register_overlaps",
                                     read_rules({modbus_row({{"position", "20"}, {"npoint", "2"}}),
                                                 modbus_row({{"type", CS},
                                                             {"position", "22"},
                                                             {"bit", "6"},
                                                             {"npoint", "4"}}),
                                                 modbus_row({{"position", "22"}, {"npoint", "1"}})}),
                                     {{1, 20, 23}, {2, 22, 23}, {3, 22, 23}},
                                     {{21, B::Used}, {22, B::Twice}, {23, B::Twice}},
                                     {{1, 2, 22, 23}, {1, 3, 22, 23}, {2, 3, 22, 23}}}));

TEST(ReadOverlapWarnings, NameBothRowsAndTheBytesInTheChosenLanguage) {
    const auto rules = read_rules({modbus_row({{"position", "0"}, {"npoint", "4"}}),
                                   modbus_row({{"position", "6"}, {"npoint", "1"}}),
                                   modbus_row({{"position", "7"}, {"npoint", "1"}})});
    StringTable texts;
    EXPECT_EQ(
        read_overlap_warnings(rules, texts),
        (std::vector<std::string>{
            "Warning! [Modbus Read] Rows 1 and 2 store into the same bytes 6 to 7 of the read data area: "
            "they "
            "overwrite each other",
            "Warning! [Modbus Read] Rows 1 and 3 store into the same byte 7 of the read data area: they "
            "overwrite each other",
            "Warning! [Modbus Read] Rows 2 and 3 store into the same byte 7 of the read data area: they "
            "overwrite each other"}));
    texts.set(1758, "Righe %d e %d, byte %d");
    const std::vector<std::string> translated = read_overlap_warnings(rules, texts);
    ASSERT_EQ(translated.size(), 3u);
    EXPECT_EQ(translated[1], "Righe 1 e 3, byte 7");
}

TEST(ReadOverlapWarnings, NoneForPackedBitsOrDisabledRows) {
    EXPECT_TRUE(read_overlap_warnings(
                    read_rules({modbus_row({{"type", CS}, {"position", "3"}, {"bit", "0"}, {"npoint", "4"}}),
                                modbus_row({{"type", CS}, {"position", "3"}, {"bit", "4"}, {"npoint", "4"}}),
                                modbus_row({{"enable", "N"}, {"position", "3"}, {"npoint", "2"}})}),
                    StringTable())
                    .empty());
}

TEST(WriteArea, SharedBytesAreShownButNotWarnedAbout) {
    std::vector<WriteRule> rules(Modbus_Rule_Rows);
    rules[0] = test::as_write_rule(modbus_row({{"position", "1538"}, {"npoint", "1"}}));
    rules[1] = test::as_write_rule(
        modbus_row({{"type", "Coil Status"}, {"position", "1539"}, {"bit", "0"}, {"npoint", "8"}}));
    rules[2] = test::as_write_rule(modbus_row({{"position", "0"}, {"npoint", "2"}}));
    rules[3] = test::as_write_rule(modbus_row({{"position", "0"}, {"npoint", "2"}}));
    const AreaMap map = write_area_map(rules);
    EXPECT_EQ(map.size, NByte_OUT);
    EXPECT_EQ(uses(map), (std::vector<Use>{{1, 1538, 1539}, {2, 1539, 1539}, {3, 0, 3}, {4, 0, 3}}));
    EXPECT_EQ(map.state(1539), ByteState::Twice);
    EXPECT_EQ(map.state(3), ByteState::Twice);
    EXPECT_EQ(map.free_bytes(), NByte_OUT - 6);
    EXPECT_EQ(map.overlaps().size(), 2u);  // the map knows; only read overlaps are warned about
}

AccessRule access(const char* dev_sen, const char* position, const char* num_bytes, bool enable = true) {
    AccessRule r;
    r.Enable = enable;
    r[Acc_DeviceSensor] = dev_sen;
    r[Acc_Position] = position;
    r[Acc_NumBytes] = num_bytes;
    r[Acc_Mnemonic] = std::string("at ") + position;
    return r;
}

TEST(DaliArray, SensorsWithTwoBytesTakeTwoPositions) {
    std::vector<AccessRule> rules(Access_Rule_Count);
    rules[0] = access("Sensor", "10", "2");
    rules[1] = access("Device", "20", "2");  // Num Bytes counts for sensors only
    rules[2] = access("Sensor", "30", "1", false);
    rules[3] = access("Sensor", "1440", "2");  // the second position lies past the array
    rules[4] = access("Sensor", "1441", "1");
    rules[5] = access("Sensor", "abc", "1");
    rules[6] = access("Sensor", "11", "1");
    const AreaMap map = dali_area_map(rules);
    EXPECT_EQ(map.size, Dali_Array_Size);
    EXPECT_EQ(uses(map), (std::vector<Use>{{1, 10, 11}, {2, 20, 20}, {4, 1440, 1440}, {7, 11, 11}}));
    ASSERT_FALSE(map.users.empty());
    EXPECT_EQ(map.users[0].mnemonic, "at 10");
    EXPECT_EQ(map.state(10), ByteState::Used);
    EXPECT_EQ(map.state(11), ByteState::Twice);
    EXPECT_EQ(map.state(21), ByteState::Free);
    EXPECT_EQ(map.state(30), ByteState::Free);
}

}  // namespace

namespace {

TEST(AreaMapCells, ShowTheRowsOfEachByte) {
    const auto rules =
        read_rules({modbus_row({{"position", "20"}, {"npoint", "2"}}),
                    modbus_row({{"type", CS}, {"position", "22"}, {"bit", "6"}, {"npoint", "4"}}),
                    modbus_row({{"position", "22"}, {"npoint", "1"}}),
                    modbus_row({{"type", CS}, {"position", "30"}, {"bit", "0"}, {"npoint", "2"}}),
                    modbus_row({{"type", CS}, {"position", "30"}, {"bit", "2"}, {"npoint", "2"}})});
    const AreaMap map = read_area_map(rules);
    EXPECT_EQ(map.rows_text(20), "1");
    EXPECT_EQ(map.rows_text(22, 3), "1+2+3");
    EXPECT_EQ(map.rows_text(22, 2), "1+2+\u2026");
    EXPECT_EQ(map.rows_text(30), "4,5");
    EXPECT_EQ(map.rows_text(31), "");
}

}  // namespace

namespace {

TEST(ReadOverlapWarnings, CopiesOfOneRowAreCountedPastTheLimit) {
    const test::ModbusRow same = modbus_row({{"position", "10"}});
    const auto rules = read_rules({same, same, same, same, same});  // 10 pairs
    const std::vector<std::string> w = read_overlap_warnings(rules, StringTable(), 3);
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(w[2],
              "Warning! [Modbus Read] Rows 1 and 4 store into the same bytes 10 to 11 of the read data area: "
              "they overwrite each other");
    EXPECT_EQ(w[3], "Warning! [Modbus Read] ... and 7 more pairs of rows that store into the same bytes");
    EXPECT_EQ(read_overlap_warnings(rules, StringTable()).size(), 10u);
}

}  // namespace
