// diff: one edit of the golden configuration per kind of field, and the line it gives.
#include <gtest/gtest.h>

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
void PrintTo(const DiffLine& d, std::ostream* os) { *os << diff_text({d}); }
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
        Case{"access_disabled_row_only", D2, "Position=\"99\"", "Position=\"98\"", {}},
        Case{"access_row_gone",
             D2,
             "Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Occupancy",
             "Enable=\"N\" DeviceSensor=\"Sensor\" Type=\"Occupancy",
             {{"access_rules", "Set Access row 4 \"presence\"", "row",
               "Sensor, Occupancy Sensor, 7, 1, 5, 1000, 60000, 2 - , 0, 1", "(none)"}}},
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
               "4, Coil Status, 10, 8, 100, Y, Y, 1, 100, 0, Y", "(none)"}}}),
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
