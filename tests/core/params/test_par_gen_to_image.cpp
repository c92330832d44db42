// From what the parameters dialog offers to what the image holds: each list item the dialog
// stores in ParGen.xml builds to the code the device expects, and a typed address reaches
// its four bytes in bank.bin.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/shared_state.h"
#include "formats/par_gen_format.h"
#include "image/image_builder.h"
#include "image/image_inspect.h"
#include "params/par_gen.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// The image of a configuration folder holding only the ParGen.xml the dialog saves for `p`,
// as saved to bank.bin and read back.
std::vector<std::uint8_t> saved_image(const fs::path& folder, const ParGen& p) {
    Save_ParGen(p, ProjectFiles::in_folder(folder).ParGen_File);
    image::BuildResult r = image::Build_Image(ProjectFiles::in_folder(folder));
    image::Save_Image(folder, r.image);
    std::string bytes = test::read_text(image_path(folder));
    return {bytes.begin(), bytes.end()};
}

const image::FieldValue& field(const image::ImageReport& report, const std::string& name) {
    for (const image::FieldValue& f : report.fields) {
        if (f.name == name) return f;
    }
    throw std::runtime_error("no field " + name);
}

// One list of the dialog: the items it offers, where the choice goes, and the image field
// with the value the device expects for each item (written out here, not taken from the code).
struct ListCase {
    const char* label;
    std::vector<std::string_view> offered;
    std::function<void(ParGen&, int)> choose;
    const char* image_field;
    std::vector<std::pair<std::string, std::uint32_t>> expected;  // item text, image value
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

template <std::size_t N>
std::vector<std::string_view> items(const std::array<std::string_view, N>& a) {
    return {a.begin(), a.end()};
}

class ListToImage : public ::testing::TestWithParam<ListCase> {};

}  // namespace

TEST_P(ListToImage, EveryOfferedItemBuildsToItsCodeAndInspectShowsIt) {
    const ListCase& c = GetParam();
    ASSERT_EQ(c.offered.size(), c.expected.size()) << "an item without an expected code, or one missing";
    for (std::size_t i = 0; i < c.offered.size(); ++i) {
        SCOPED_TRACE(std::string(c.offered[i]));
        EXPECT_EQ(c.offered[i], c.expected[i].first);
        test::TempDir dir;
        ParGen p;
        c.choose(p, static_cast<int>(i));
        image::ImageReport report = image::inspect_image(saved_image(dir.path(), p));
        ASSERT_TRUE(report.valid());
        const image::FieldValue& f = field(report, c.image_field);
        EXPECT_EQ(f.value, c.expected[i].second);
        EXPECT_EQ(f.shown, std::to_string(c.expected[i].second));
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ListToImage,
                         ::testing::Values(ListCase{"serial",
                                                    items(Serial_Items),
                                                    [](ParGen& p, int i) { p.ModbusM_SERIAL = i; },
                                                    "Serial_Is_RS232",
                                                    {{"RS232", 1}, {"RS485", 0}}},
                                           ListCase{"baud_rate",
                                                    items(Baud_Items),
                                                    [](ParGen& p, int i) { p.ModbusM_BAUDRATE = i; },
                                                    "Baud_Rate",
                                                    {{"1200", 1200},
                                                     {"2400", 2400},
                                                     {"4800", 4800},
                                                     {"9600", 9600},
                                                     {"19200", 19200},
                                                     {"38400", 38400},
                                                     {"57600", 57600},
                                                     {"115200", 115200}}},
                                           ListCase{"parity",
                                                    items(Parity_Items),
                                                    [](ParGen& p, int i) { p.ModbusM_PARITY = i; },
                                                    "Parity",
                                                    {{"NONE", 0}, {"ODD", 1}, {"EVEN", 2}}},
                                           ListCase{"stop_bits",
                                                    items(StopBits_Items),
                                                    [](ParGen& p, int i) { p.ModbusM_STOPBITS = i; },
                                                    "Stop_Bits",
                                                    {{"1 Stop Bits", 0}, {"2 Stop Bits", 2}}}),
                         [](const ::testing::TestParamInfo<ListCase>& param) {
                             return std::string(param.param.label);
                         });

// The dialog's "no selection" (-1, stored for an index beyond the list) builds by the
// builder's own fallbacks.
TEST(ListToImage, NoSelectionBuildsToTheBuildersFallbacks) {
    test::TempDir dir;
    ParGen p;
    p.ModbusM_SERIAL = p.ModbusM_BAUDRATE = p.ModbusM_PARITY = p.ModbusM_STOPBITS = -1;
    image::ImageReport report = image::inspect_image(saved_image(dir.path(), p));
    EXPECT_EQ(field(report, "Serial_Is_RS232").value, 0u);
    EXPECT_EQ(field(report, "Baud_Rate").value, 9600u);
    EXPECT_EQ(field(report, "Parity").value, 255u);
    EXPECT_EQ(field(report, "Stop_Bits").value, 255u);
}

struct AddressCase {
    const char* label;
    std::array<std::string, 4> typed;
    std::array<std::uint8_t, 4> bytes;
    const char* shown;
};

class AddressToImage : public ::testing::TestWithParam<AddressCase> {};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.label; }

TEST_P(AddressToImage, TypedBytesReachTheImageLeftmostFirst) {
    const AddressCase& c = GetParam();
    test::TempDir dir;
    ParGen p;
    p.MTCPs_IP = c.typed;
    std::vector<std::uint8_t> image_bytes = saved_image(dir.path(), p);
    image::ImageReport report = image::inspect_image(image_bytes);
    const image::FieldValue& f = field(report, "IP_Address");
    const std::size_t at = image::Parameter_Block_Offset + f.offset;
    EXPECT_EQ((std::array<std::uint8_t, 4>{image_bytes[at], image_bytes[at + 1], image_bytes[at + 2],
                                           image_bytes[at + 3]}),
              c.bytes);
    EXPECT_EQ(f.shown, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressToImage,
    ::testing::Values(AddressCase{"default", ParGen{}.MTCPs_IP, {192, 168, 0, 10}, "192.168.0.10"},
                      AddressCase{"typed", {"10", "1", "2", "30"}, {10, 1, 2, 30}, "10.1.2.30"},
                      // Stored as typed; the builder reads the number and keeps its low 8 bits.
                      AddressCase{"leading_zero_and_too_large",
                                  {"010", "0", "255", "300"},
                                  {10, 0, 255, 44},
                                  "10.0.255.44"},
                      // A byte that is not a number falls back to the default address's byte.
                      AddressCase{"not_a_number", {"x", "", "7", "8"}, {192, 168, 7, 8}, "192.168.7.8"}),
    [](const ::testing::TestParamInfo<AddressCase>& param) { return std::string(param.param.label); });

// The same text of a list element read by the dialog (an index it shows) and by the builder
// (the code it stores): where they part on purpose.
struct ReadingCase {
    const char* text;
    int serial_index;          // what the dialog shows (its default 0 for a text that is not a number)
    std::uint8_t serial_code;  // Serial_Is_RS232 in the image
};

TEST(ParGenReadings, SerialTextReadByTheDialogAndByTheBuilder) {
    for (const ReadingCase& c : {ReadingCase{"0", 0, 1}, ReadingCase{"1", 1, 0}, ReadingCase{"00", 0, 0},
                                 ReadingCase{" 0", 0, 0}, ReadingCase{"abc", 0, 0}, ReadingCase{"", 0, 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(dialog_list_index(c.text, Default_Serial_Index), c.serial_index);
        EXPECT_EQ(builder_serial_code(c.text), c.serial_code);
    }
}

TEST(ParGenReadings, ListIndexBeyondTheListReadByTheDialogAndByTheBuilder) {
    EXPECT_EQ(dialog_list_index("9", Default_Baud_Index), 9);
    EXPECT_EQ(builder_baud_rate("9"), 9600u);
    EXPECT_EQ(builder_baud_rate("fast"), 115200u);
    EXPECT_EQ(dialog_list_index("fast", Default_Baud_Index), 7);
    EXPECT_EQ(dialog_list_index("99999999999", Default_Baud_Index), -1);
    EXPECT_EQ(builder_stop_bits_code("1"), 2);
    EXPECT_EQ(builder_stop_bits_code("5"), 5);
    EXPECT_EQ(builder_parity_code("258"), 2);
    EXPECT_EQ(builder_byte("300", 0), 44);
    EXPECT_EQ(builder_byte("x", 9), 9);
}

// The address the program offers before any configuration is the one the image keeps
// while no ParGen.xml exists.
TEST(ParGenDefaults, UnconfiguredAddressIsTheImagesAndTheUpdateDialogs) {
    test::TempDir dir;
    image::BuildResult r = image::Build_Image(ProjectFiles::in_folder(dir.path()));
    EXPECT_EQ(field(image::inspect_image(r.image), "IP_Address").shown, "192.168.2.205");
    EXPECT_EQ(SharedState().Last_IP_Address, "192.168.2.205");
    EXPECT_EQ(Settings().ipaddress, "192.168.2.205");
}
