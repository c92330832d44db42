// diff: one edit of the golden configuration per kind of field, and the line it gives.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "image/image_builder.h"
#include "image/image_diff.h"
#include "test_files.h"
#include "util/errors.h"

using namespace varnisto;
using namespace varnisto::image;
namespace fs = std::filesystem;

namespace {

// A copy of the golden folder with `from` replaced by `to` in `file` (the first occurrence).
fs::path edited_copy(const test::TempDir& dir, const std::string& file, const std::string& from,
                     const std::string& to) {
    const fs::path copy = dir / "B";
    fs::copy(test::fixtures_dir() / "image_full", copy, fs::copy_options::recursive);
    if (file.empty()) return copy;
    std::string text = test::read_text(copy / file);
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("fixture lacks " + from);
    text.replace(at, from.size(), to);
    test::write_text(copy / file, text);
    return copy;
}

}  // namespace
namespace varnisto::image {
void PrintTo(const DiffLine& d, std::ostream* os) { *os << kind_name(d.kind) << ": " << diff_text({d}); }
}  // namespace varnisto::image
namespace {

struct Case {
    const char* label;
    std::string file, from, to;
    std::vector<DiffLine> want;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

const char* const Par = "ParGen.xml";
const char* const Dev = "DALI_Access.xml";
const char* const D2 = "DALI2_Access.xml";
const char* const Mb = "ModbusM_SetAccess.xml";

class DiffFieldTest : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(DiffFieldTest, GoldenAgainstOneEdit) {
    const Case& c = GetParam();
    test::TempDir dir;
    const fs::path b = edited_copy(dir, c.file, c.from, c.to);
    const StringTable english;
    std::vector<DiffLine> got =
        diff_configurations(load_diff_side(test::fixtures_dir() / "image_full"), load_diff_side(b), english);
    EXPECT_EQ(diff_text(got), diff_text(c.want));
    EXPECT_EQ(got, c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DiffFieldTest,
    ::testing::Values(
        Case{"same", "", "", "", {}},
        Case{"ip_byte",
             Par,
             "<MTCPs_IP1>10<",
             "<MTCPs_IP1>11<",
             {{"parameters", "Set Communication", "IP ADDRESS", "10.1.2.30", "11.1.2.30"}}},
        Case{"gateway_off",
             Par,
             "<MTCPs_EN_GAT>1<",
             "<MTCPs_EN_GAT>0<",
             {{"parameters", "Set Communication", "GATEWAY", "10.1.0.1", "not used"}}},
        Case{"serial",
             Par,
             "<ModbusM_SERIAL>1<",
             "<ModbusM_SERIAL>0<",
             {{"parameters", "Set Communication", "Serial", "RS485", "RS232"}}},
        Case{"baud_rate",
             Par,
             "<ModbusM_BAUDRATE>4<",
             "<ModbusM_BAUDRATE>7<",
             {{"parameters", "Set Communication", "Baudrate", "19200", "115200"}}},
        Case{"parity",
             Par,
             "<ModbusM_PARITY>2<",
             "<ModbusM_PARITY>0<",
             {{"parameters", "Set Communication", "Parity", "EVEN", "NONE"}}},
        Case{"dali_switch_off",
             Par,
             "<DALI_SWITCH_OFF>1<",
             "<DALI_SWITCH_OFF>0<",
             {{"parameters", "Set Communication", "Switch Off DALI on TimeOut", "5000 ms", "off"}}},
        Case{"dali_2",
             Par,
             "<DALI_ENABLE_DALI_2>1<",
             "<DALI_ENABLE_DALI_2>0<",
             {{"parameters", "Set Communication", "Enable DALI 2", "yes", "no"}}},
        Case{"device_enabled",
             Dev,
             "<DALI_ID_DEVICE_0>1<",
             "<DALI_ID_DEVICE_0>0<",
             {{"devices", "DALI ID Device 0", "Enable", "yes", "no"}}},
        Case{"device_recall",
             Dev,
             ">Recall Old Value Level for Switch<",
             ">None<",
             {{"devices", "DALI ID Device 5", "Recall Level", "Recall Old Value Level for Switch", "None"}}},
        Case{"device_dimming",
             Dev,
             ">Start Break<",
             ">Normal<",
             {{"devices", "DALI ID Device 63", "Dimming Mode", "Start Break", "Normal"}}},
        Case{"access_type",
             D2,
             "Type=\"Push Button\"",
             "Type=\"Light Sensor\"",
             {{"access_rules", "Set Access row 1 \"button\"", "Type", "Push Button", "Light Sensor"}}},
        Case{"access_function",
             D2,
             "Function=\"1 - hall on\"",
             "Function=\"3 - toggle\"",
             {{"access_rules", "Set Access row 1 \"button\"", "Function", "1 - ", "3 - "}}},
        Case{"access_function_text_only", D2, "Function=\"1 - hall on\"", "Function=\"1 - other\"", {}},
        Case{"access_mnemonic",
             D2,
             "Mnemonic=\"button\"",
             "Mnemonic=\"knob\"",
             {{"access_rules", "Set Access row 1 \"button\"", "Mnemonic", "button", "knob"}}},
        Case{"access_event",
             D2,
             " Event=\"Short Press\"",
             "",
             {{"access_rules", "Set Access row 4 \"presence\"", "Event", "2", "0"}}},
        // Past ten bits the Event lies in the key's flag bits: still the Event.
        Case{"access_event_high_bits",
             D2,
             " Event=\"Short Press\"",
             " Event=\"2050\"",
             {{"access_rules", "Set Access row 4 \"presence\"", "Event", "2", "2050"}}},
        Case{"access_disabled_row_only", D2, "Position=\"99\"", "Position=\"98\"", {}},
        Case{"access_row_gone",
             D2,
             "Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Occupancy",
             "Enable=\"N\" DeviceSensor=\"Sensor\" Type=\"Occupancy",
             {{"access_rules", "Set Access row 4 \"presence\"", "row",
               "Sensor, Occupancy Sensor, 7, 1, 5, 1000, 60000, 2 - , 0, 1", "(none)", DiffKind::Removed}}},
        Case{"function_channel",
             D2,
             "Channel=\"DALI Group 3\"",
             "Channel=\"DALI Group 4\"",
             {{"functions", "Functions row 1 \"hall on\"", "Channel", "DALI Group 3", "DALI Group 4"}}},
        Case{"function_value",
             D2,
             "Value=\"2.5\"",
             "Value=\"3\"",
             {{"functions", "Functions row 3 \"toggle\"", "Event / Value", "2.5", "3"}}},
        Case{"function_mnemonic",
             D2,
             "Mnemonic=\"hall on\"",
             "Mnemonic=\"hall\"",
             {{"functions", "Functions row 1 \"hall on\"", "Mnemonic", "hall on", "hall"}}},
        Case{"read_npoint",
             Mb,
             "NPoint=\"10\" PollTime=\"1000\"",
             "NPoint=\"12\" PollTime=\"1000\"",
             {{"modbus_read", "Modbus Read row 1 \"meter\"", "NPoint", "10", "12"}}},
        Case{"read_type",
             Mb,
             "Type=\"Input Register\"",
             "Type=\"Holding Register\"",
             {{"modbus_read", "Modbus Read row 4 \"inputs\"", "Type", "Input Register", "Holding Register"}}},
        Case{"write_on_cmd",
             Mb,
             "OnCMD=\"Y\"",
             "OnCMD=\"N\"",
             {{"modbus_write", "Modbus Write row 2 \"relays\"", "On CMD", "Y", "N"}}},
        Case{"write_mnemonic",
             Mb,
             "Mnemonic=\"relays\"",
             "Mnemonic=\"outputs\"",
             {{"modbus_write", "Modbus Write row 2 \"relays\"", "Mnemonic", "relays", "outputs"}}},
        Case{"write_row_gone",
             Mb,
             "<row Enable=\"Y\" Slave_ID=\"4\"",
             "<row Enable=\"N\" Slave_ID=\"4\"",
             {{"modbus_write", "Modbus Write row 2 \"relays\"", "row",
               "4, Coil Status, 10, 8, 100, Y, Y, 1, 100, 0, Y", "(none)", DiffKind::Removed}}}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(Diff, FolderAgainstImageComparesNoMnemonicsButNamesRowsByTheFolder) {
    test::TempDir dir;
    const fs::path b =
        edited_copy(dir, Mb, "NPoint=\"10\" PollTime=\"1000\"", "NPoint=\"12\" PollTime=\"1000\"");
    std::string text = test::read_text(b / Mb);
    text.replace(text.find("Mnemonic=\"meter\""), 16, "Mnemonic=\"other\"");
    test::write_text(b / Mb, text);
    const std::vector<std::uint8_t> image = Build_Image(ImageFiles::in_folder(b)).image;
    test::write_text(dir / "bank.bin", std::string(image.begin(), image.end()));
    const StringTable english;
    std::vector<DiffLine> got = diff_configurations(load_diff_side(test::fixtures_dir() / "image_full"),
                                                    load_diff_side(dir / "bank.bin"), english);
    EXPECT_EQ(got,
              (std::vector<DiffLine>{{"modbus_read", "Modbus Read row 1 \"meter\"", "NPoint", "10", "12"}}));

    // Two images: record numbers, no Mnemonics.
    const std::vector<std::uint8_t> golden =
        Build_Image(ImageFiles::in_folder(test::fixtures_dir() / "image_full")).image;
    got = diff_images(golden, image, english);
    EXPECT_EQ(got, (std::vector<DiffLine>{{"modbus_read", "Modbus Read row 1", "NPoint", "10", "12"}}));
}

TEST(Diff, BytesNoFieldExplainsStillDiffer) {
    const StringTable english;
    std::vector<std::uint8_t> a =
        Build_Image(ImageFiles::in_folder(test::fixtures_dir() / "image_full")).image;
    std::vector<std::uint8_t> b = a;
    b[Request_Table_Offset + 14] = 1;  // a reserved byte of request 0
    std::vector<DiffLine> got = diff_images(a, b, english);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].section, "image");
    EXPECT_EQ(got[0].a, "1 bytes differ, the first at offset 14");

    std::vector<std::uint8_t> c = a;
    c[Parameter_Block_Offset + 12] = 0;  // the constant 9600
    got = diff_images(a, c, english);
    EXPECT_EQ(got.front().field, "constant at block offset 12");
}

TEST(Diff, SidesThatAreNoConfigurationAreErrors) {
    test::TempDir dir;
    test::write_text(dir / "short.bin", "abc");
    test::write_text(dir / "Broken" / "ParGen.xml", "<Par_Gen>");
    for (const fs::path& p : {dir / "missing", dir / "short.bin", dir / "Broken"}) {
        EXPECT_THROW(load_diff_side(p), VarnistoError) << p;
    }
}

namespace {

// The row lines of one section of a project file, as the file holds them one to a line.
using RowLines = std::vector<std::string>;
using RowEdit = std::function<void(RowLines&)>;

// `text` with the rows between <section> and </section> replaced by what `edit` makes of them.
std::string edit_rows(const std::string& text, const std::string& section, const RowEdit& edit) {
    const std::size_t open = text.find("<" + section + ">");
    const std::size_t close = text.find("</" + section + ">");
    if (open == std::string::npos || close == std::string::npos) throw std::runtime_error("no " + section);
    const std::size_t from = text.find('\n', open) + 1;
    const std::size_t to = text.rfind('\n', close) + 1;
    RowLines rows;
    for (std::size_t at = from; at < to;) {
        const std::size_t end = text.find('\n', at) + 1;
        rows.push_back(text.substr(at, end - at));
        at = end;
    }
    edit(rows);
    std::string body;
    for (const std::string& r : rows) body += r;
    return text.substr(0, from) + body + text.substr(to);
}

RowEdit insert_row(std::size_t at, const std::string& row) {
    return [=](RowLines& rows) {
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), "    " + row + "\n");
    };
}
RowEdit remove_row(std::size_t at) {
    return [=](RowLines& rows) { rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at)); };
}
RowEdit move_row(std::size_t from, std::size_t to) {
    return [=](RowLines& rows) {
        const std::string row = rows[from];
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), row);
    };
}
// The row at `at` with `from` replaced by `to`.
RowEdit change_row(std::size_t at, const std::string& from, const std::string& to) {
    return [=](RowLines& rows) {
        const std::size_t k = rows[at].find(from);
        if (k == std::string::npos) throw std::runtime_error("row lacks " + from);
        rows[at].replace(k, from.size(), to);
    };
}
RowEdit both(RowEdit first, RowEdit second) {
    return [=](RowLines& rows) {
        first(rows);
        second(rows);
    };
}

struct RowCase {
    const char* label;
    std::string file, section;
    RowEdit edit;
    std::vector<DiffLine> folders;  // golden folder against the edited folder
    std::vector<DiffLine> images;   // their two images
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.label; }

class DiffRowTest : public ::testing::TestWithParam<RowCase> {};

const DiffKind Added = DiffKind::Added, Removed = DiffKind::Removed, Moved = DiffKind::Moved;

const std::string new_access =
    R"(<row Enable="Y" DeviceSensor="Device" Type="Led Lamp" ChannelNumber="1" Instance="0" Command="0" TimeSend="10" TimeOut="0" Function="0 - None" Position="5" NumBytes="" Mnemonic="new"/>)";
const std::string new_function =
    R"(<row Function="Dim Down" Condition="No Condition" Value="1" Channel="DALI Channel 1" Val="5" Next_Function="0" Mnemonic="new"/>)";
const std::string new_read =
    R"(<row Enable="Y" Slave_ID="7" Type="Holding Register" Address="1" NPoint="1" PollTime="100" MaxError="0" Position="60" Bit="" Swap="N" Mnemonic="new"/>)";
const std::string new_write =
    R"(<row Enable="Y" Slave_ID="7" Type="Holding Register" Address="1" NPoint="1" PollTime="100" OnChange="N" OnCMD="N" MaxError="0" Position="60" Bit="" Swap="N" Mnemonic="new"/>)";

const std::string access_new = "Device, Led Lamp, 1, 0, 0, 10, 0, 0 - None, 5";
const std::string access_button = "Sensor, Push Button, 5, 3, 0, 100, 2000, 1 - , 4, 2";
const std::string function_new = "Dim Down, No Condition, 1, DALI Channel 1, 5, 0";
const std::string function_hall = "Set Out, When Equal to Value, Short Press, DALI Group 3, 254, 2";
const std::string read_new = "7, Holding Register, 1, 1, 100, 0, 60, N";
const std::string read_meter = "1, Holding Register, 100, 10, 1000, 3, 0, Y";
const std::string write_new = "7, Holding Register, 1, 1, 100, N, N, 0, 60, N";
const std::string write_set_point = "1, Holding Register, 200, 1, 0, Y, N, 2, 0, N";

}  // namespace

TEST_P(DiffRowTest, RowsAlignByContent) {
    const RowCase& c = GetParam();
    test::TempDir dir;
    const fs::path golden = test::fixtures_dir() / "image_full";
    const fs::path b = edited_copy(dir, "", "", "");
    test::write_text(b / c.file, edit_rows(test::read_text(b / c.file), c.section, c.edit));
    const StringTable english;
    const std::vector<DiffLine> folders =
        diff_configurations(load_diff_side(golden), load_diff_side(b), english);
    EXPECT_EQ(diff_text(folders), diff_text(c.folders));
    EXPECT_EQ(folders, c.folders);
    const std::vector<DiffLine> images = diff_images(Build_Image(ImageFiles::in_folder(golden)).image,
                                                     Build_Image(ImageFiles::in_folder(b)).image, english);
    EXPECT_EQ(diff_text(images), diff_text(c.images));
    EXPECT_EQ(images, c.images);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DiffRowTest,
    ::testing::Values(
        RowCase{"access_added_at_top",
                D2,
                "DALI2_SetAccess_Rules",
                insert_row(0, new_access),
                {{"access_rules", "Set Access row 1 \"new\"", "row", "(none)", access_new, Added}},
                {{"access_rules", "Set Access row 1", "row", "(none)", access_new, Added}}},
        RowCase{"access_first_removed",
                D2,
                "DALI2_SetAccess_Rules",
                remove_row(0),
                {{"access_rules", "Set Access row 1 \"button\"", "row", access_button, "(none)", Removed}},
                {{"access_rules", "Set Access row 1", "row", access_button, "(none)", Removed}}},
        RowCase{"access_last_moved_to_top",
                D2,
                "DALI2_SetAccess_Rules",
                move_row(3, 0),
                {{"access_rules", "Set Access row 4 / 1 \"presence\"", "moved", "row 4", "row 1", Moved}},
                {{"access_rules", "Set Access row 3 / 1", "moved", "row 3", "row 1", Moved}}},
        RowCase{"access_edited_below_an_added_row",
                D2,
                "DALI2_SetAccess_Rules",
                both(change_row(2, "TimeSend=\"500\"", "TimeSend=\"700\""), insert_row(0, new_access)),
                {{"access_rules", "Set Access row 1 \"new\"", "row", "(none)", access_new, Added},
                 {"access_rules", "Set Access row 3 / 4 \"lamp level\"", "Time Send", "500", "700"}},
                {{"access_rules", "Set Access row 1", "row", "(none)", access_new, Added},
                 {"access_rules", "Set Access row 2 / 3", "Time Send", "500", "700"}}},
        RowCase{"access_num_bytes",
                D2,
                "DALI2_SetAccess_Rules",
                change_row(0, "NumBytes=\"2\"", "NumBytes=\"1\""),
                {{"access_rules", "Set Access row 1 \"button\"", "Num Bytes", "2", "1"}},
                {{"access_rules", "Set Access row 1", "Num Bytes", "2", "1"}}},
        RowCase{"function_added_at_top",
                D2,
                "DALI2_Functions_Rules",
                insert_row(0, new_function),
                {{"functions", "Functions row 1 \"new\"", "row", "(none)", function_new, Added}},
                {{"functions", "Functions row 1", "row", "(none)", function_new, Added}}},
        RowCase{"function_first_removed",
                D2,
                "DALI2_Functions_Rules",
                remove_row(0),
                {{"functions", "Functions row 1 \"hall on\"", "row", function_hall, "(none)", Removed}},
                {{"functions", "Functions row 1", "row", function_hall, "(none)", Removed}}},
        RowCase{"function_last_moved_to_top",
                D2,
                "DALI2_Functions_Rules",
                move_row(3, 0),
                {{"functions", "Functions row 4 / 1 \"all\"", "moved", "row 4", "row 1", Moved}},
                {{"functions", "Functions row 4 / 1", "moved", "row 4", "row 1", Moved}}},
        RowCase{"function_edited_below_an_added_row",
                D2,
                "DALI2_Functions_Rules",
                both(change_row(2, "Val=\"0\"", "Val=\"9\""), insert_row(0, new_function)),
                {{"functions", "Functions row 1 \"new\"", "row", "(none)", function_new, Added},
                 {"functions", "Functions row 3 / 4 \"toggle\"", "Brightness", "0", "9"}},
                {{"functions", "Functions row 1", "row", "(none)", function_new, Added},
                 {"functions", "Functions row 3 / 4", "Brightness", "0", "9"}}},
        RowCase{"read_added_at_top",
                Mb,
                "Modbus_Read",
                insert_row(0, new_read),
                {{"modbus_read", "Modbus Read row 1 \"new\"", "row", "(none)", read_new, Added}},
                {{"modbus_read", "Modbus Read row 1", "row", "(none)", read_new, Added}}},
        RowCase{"read_first_removed",
                Mb,
                "Modbus_Read",
                remove_row(0),
                {{"modbus_read", "Modbus Read row 1 \"meter\"", "row", read_meter, "(none)", Removed}},
                {{"modbus_read", "Modbus Read row 1", "row", read_meter, "(none)", Removed}}},
        RowCase{"read_last_moved_to_top",
                Mb,
                "Modbus_Read",
                move_row(3, 0),
                {{"modbus_read", "Modbus Read row 4 / 1 \"inputs\"", "moved", "row 4", "row 1", Moved}},
                {{"modbus_read", "Modbus Read row 3 / 1", "moved", "row 3", "row 1", Moved}}},
        RowCase{"read_edited_below_an_added_row",
                Mb,
                "Modbus_Read",
                both(change_row(0, "NPoint=\"10\"", "NPoint=\"12\""), insert_row(0, new_read)),
                {{"modbus_read", "Modbus Read row 1 \"new\"", "row", "(none)", read_new, Added},
                 {"modbus_read", "Modbus Read row 1 / 2 \"meter\"", "NPoint", "10", "12"}},
                {{"modbus_read", "Modbus Read row 1", "row", "(none)", read_new, Added},
                 {"modbus_read", "Modbus Read row 1 / 2", "NPoint", "10", "12"}}},
        RowCase{"write_added_at_top",
                Mb,
                "Modbus_Write",
                insert_row(0, new_write),
                {{"modbus_write", "Modbus Write row 1 \"new\"", "row", "(none)", write_new, Added}},
                {{"modbus_write", "Modbus Write row 1", "row", "(none)", write_new, Added}}},
        RowCase{
            "write_first_removed",
            Mb,
            "Modbus_Write",
            remove_row(0),
            {{"modbus_write", "Modbus Write row 1 \"set point\"", "row", write_set_point, "(none)", Removed}},
            {{"modbus_write", "Modbus Write row 1", "row", write_set_point, "(none)", Removed}}},
        // Of two rows swapped, either moved: the first is named.
        RowCase{"write_rows_swapped",
                Mb,
                "Modbus_Write",
                move_row(0, 1),
                {{"modbus_write", "Modbus Write row 1 / 2 \"set point\"", "moved", "row 1", "row 2", Moved}},
                {{"modbus_write", "Modbus Write row 1 / 2", "moved", "row 1", "row 2", Moved}}},
        RowCase{"write_edited_below_an_added_row",
                Mb,
                "Modbus_Write",
                both(change_row(1, "OnCMD=\"Y\"", "OnCMD=\"N\""), insert_row(0, new_write)),
                {{"modbus_write", "Modbus Write row 1 \"new\"", "row", "(none)", write_new, Added},
                 {"modbus_write", "Modbus Write row 2 / 3 \"relays\"", "On CMD", "Y", "N"}},
                {{"modbus_write", "Modbus Write row 1", "row", "(none)", write_new, Added},
                 {"modbus_write", "Modbus Write row 2 / 3", "On CMD", "Y", "N"}}}),
    [](const auto& p) { return std::string(p.param.label); });

TEST(Diff, MnemonicsTellEqualRowsApartBetweenFolders) {
    // Two rows of equal cells: the one whose Mnemonic stayed is the same row, the other is new.
    test::TempDir dir;
    const fs::path golden = test::fixtures_dir() / "image_full";
    const fs::path b = edited_copy(dir, "", "", "");
    const std::string meter =
        R"(<row Enable="Y" Slave_ID="1" Type="Holding Register" Address="100" NPoint="10" PollTime="1000" MaxError="3" Position="0" Bit="" Swap="Y" Mnemonic="meter 2"/>)";
    test::write_text(b / Mb, edit_rows(test::read_text(b / Mb), "Modbus_Read", insert_row(1, meter)));
    const StringTable english;
    EXPECT_EQ(diff_text(diff_configurations(load_diff_side(golden), load_diff_side(b), english)),
              "Modbus Read row 2 \"meter 2\": row: (none) -> " + read_meter + "\n");
    // After the first row, as the second: the same.
    test::write_text(b / Mb, edit_rows(test::read_text(golden / Mb), "Modbus_Read", insert_row(0, meter)));
    EXPECT_EQ(diff_text(diff_configurations(load_diff_side(golden), load_diff_side(b), english)),
              "Modbus Read row 1 \"meter 2\": row: (none) -> " + read_meter + "\n");
}

TEST(Diff, JsonGivesEachDifferenceItsKind) {
    const std::vector<DiffLine> lines = {
        {"modbus_read", "Modbus Read row 1", "row", "(none)", "x", DiffKind::Added},
        {"modbus_read", "Modbus Read row 2", "row", "x", "(none)", DiffKind::Removed},
        {"modbus_read", "Modbus Read row 3 / 1", "moved", "row 3", "row 1", DiffKind::Moved},
        {"modbus_read", "Modbus Read row 4", "NPoint", "1", "2"},
    };
    const nlohmann::json j = nlohmann::json::parse(diff_json("A", "B", lines));
    ASSERT_EQ(j["differences"].size(), 4u);
    const char* kinds[] = {"added", "removed", "moved", "changed"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(j["differences"][i]["kind"], kinds[i]) << i;
        EXPECT_EQ(j["differences"][i]["item"], lines[i].item) << i;
    }
}
