// Every value that the dialogs and the image builder read differently gives one warning that
// names the file, the row or element, the attribute and both readings.
// GCC 12 warns wrongly about std::string concatenation at -O3 (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "image/project_check.h"
#include "util/path_text.h"

using namespace varnisto;
using namespace varnisto::image;

namespace {

enum class File { ParGen, DALI_Access, DALI2_Access, Modbus };

struct DifferCase {
    const char* name;
    File file;
    std::string content;
    std::vector<std::string> messages;  // each after "\"/conf/<file>\": "
};

std::ostream& operator<<(std::ostream& os, const DifferCase& c) { return os << c.name; }

std::string access_row(const std::string& enable, const std::string& devsen, const std::string& type,
                       const std::string& extra = "Function=\"0 - None\" NumBytes=\"1\"") {
    return "<row Enable=\"" + enable + "\" DeviceSensor=\"" + devsen + "\" Type=\"" + type +
           "\" ChannelNumber=\"1\" Instance=\"0\" Command=\"0\" TimeSend=\"0\" TimeOut=\"0\" "
           "Position=\"0\" " +
           extra + "/>";
}

std::string function_row(const std::string& attributes) { return "<row " + attributes + "/>"; }

const std::string Good_Function =
    "Function=\"Set Out\" Condition=\"When Equal to Value\" Value=\"Button Pressed\" Channel=\"DALI Channel "
    "3\" Val=\"10\"";

std::string dali2(const std::string& access, const std::string& functions) {
    return "<DALI2_Access><DALI2_SetAccess_Rules>" + access +
           "</DALI2_SetAccess_Rules><DALI2_Functions_Rules>" + functions +
           "</DALI2_Functions_Rules></DALI2_Access>";
}

std::string read_row(const std::string& extra) {
    return "<row Enable=\"Y\" Slave_ID=\"1\" Address=\"0\" NPoint=\"1\" PollTime=\"1\" MaxError=\"0\" "
           "Position=\"0\" "
           "Bit=\"0\" " +
           extra + "/>";
}

std::string modbus(const std::string& reads, const std::string& writes) {
    return "<EtherNetIP_to_Modbus><Modbus_Read>" + reads + "</Modbus_Read><Modbus_Write>" + writes +
           "</Modbus_Write></EtherNetIP_to_Modbus>";
}

// ParGen.xml with every list present and read alike, but `element` holding `text`.
std::string par_gen(const std::string& element, const std::string& text) {
    std::string s = "<Par_Gen>";
    for (const char* e : {"ModbusM_SERIAL", "ModbusM_BAUDRATE", "ModbusM_PARITY", "ModbusM_STOPBITS"}) {
        if (e == element) {
            if (text != "(missing)") s += "<" + element + ">" + text + "</" + element + ">";
        } else {
            s += std::string("<") + e + ">0</" + e + ">";
        }
    }
    return s + "</Par_Gen>";
}

const char* file_name(File f) {
    switch (f) {
        case File::ParGen:
            return "ParGen.xml";
        case File::DALI_Access:
            return "DALI_Access.xml";
        case File::DALI2_Access:
            return "DALI2_Access.xml";
        case File::Modbus:
            return "ModbusM_SetAccess.xml";
    }
    return "";
}

std::vector<std::string> differences_of(File f, const std::string& content) {
    std::optional<std::string> texts[4];
    texts[static_cast<int>(f)] = content;
    const ImageDocuments docs =
        ImageDocuments::parse(ImageFiles::in_folder("/conf"), texts[0], texts[1], texts[2], texts[3]);
    return reading_differences(docs, '.');
}

class ReadingDifference : public ::testing::TestWithParam<DifferCase> {};

TEST_P(ReadingDifference, NamesFileRowAttributeAndBothReadings) {
    const DifferCase& c = GetParam();
    std::vector<std::string> want;
    // The file as the system writes its name: "/conf/ParGen.xml", on Windows "/conf\\ParGen.xml".
    const std::string named = "\"" + utf8_text(std::filesystem::path("/conf") / file_name(c.file)) + "\": ";
    for (const std::string& m : c.messages) want.push_back(named + m);
    EXPECT_EQ(differences_of(c.file, c.content), want);
}

const std::string no_sel = "the dialog shows no selection and its check does not object (OK stores \"-1\"); ";

INSTANTIATE_TEST_SUITE_P(
    Pairs, ReadingDifference,
    ::testing::Values(
        // ParGen.xml: the four lists (dialog_list_index / shown_list_index against builder_*).
        DifferCase{"serial_not_the_exact_index_text",
                   File::ParGen,
                   par_gen("ModbusM_SERIAL", "00"),
                   {"element ModbusM_SERIAL \"00\": the dialog shows \"RS232\"; the build reads \"RS485\""}},
        DifferCase{
            "serial_missing",
            File::ParGen,
            par_gen("ModbusM_SERIAL", "(missing)"),
            {"missing element ModbusM_SERIAL \"\": the dialog shows \"RS232\"; the build reads \"RS485\""}},
        DifferCase{"baud_beyond_the_list",
                   File::ParGen,
                   par_gen("ModbusM_BAUDRATE", "8"),
                   {"element ModbusM_BAUDRATE \"8\": " + no_sel + "the build reads \"9600\""}},
        DifferCase{"parity_beyond_the_list",
                   File::ParGen,
                   par_gen("ModbusM_PARITY", "-1"),
                   {"element ModbusM_PARITY \"-1\": " + no_sel +
                    "the build stores Parity 255, which is no item of the list"}},
        DifferCase{"stop_bits_beyond_the_list",
                   File::ParGen,
                   par_gen("ModbusM_STOPBITS", "5"),
                   {"element ModbusM_STOPBITS \"5\": " + no_sel +
                    "the build stores Stop_Bits 5, which is no item of the list"}},
        // DALI_Access.xml: the Dimming Mode the dialog does not keep.
        DifferCase{"dimming_mode_start_break",
                   File::DALI_Access,
                   "<DALI_Access><DALI_ID_DEVICE_7_DIMMING_MODE>Start "
                   "Break</DALI_ID_DEVICE_7_DIMMING_MODE></DALI_Access>",
                   {"element DALI_ID_DEVICE_7_DIMMING_MODE \"Start Break\": the dialog neither shows nor "
                    "keeps it (its "
                    "next save drops it); the build sets \"Start Break\""}},
        // DALI2_Access.xml, access rules.
        DifferCase{"rule_enable_lower_case",
                   File::DALI2_Access,
                   dali2(access_row("y", "Device", "Dimmer"), ""),
                   {"DALI2_SetAccess_Rules row 1, attribute Enable \"y\": the dialog shows the rule enabled "
                    "and checks "
                    "it; the build skips the rule"}},
        DifferCase{"rule_enable_with_blanks",
                   File::DALI2_Access,
                   dali2(access_row("Y", "Device", "Dimmer") + access_row(" Y", "Device", "Dimmer"), ""),
                   {"DALI2_SetAccess_Rules row 2, attribute Enable \" Y\": the dialog shows the rule enabled "
                    "and checks "
                    "it; the build skips the rule"}},
        DifferCase{"rule_past_the_rules_in_use",
                   File::DALI2_Access,
                   dali2(access_row("Y", "Device", "Dimmer") + access_row("Y", " ", "Dimmer"), ""),
                   {"DALI2_SetAccess_Rules row 2, attribute Enable \"Y\": the dialog neither checks nor "
                    "keeps this row "
                    "(it follows a row whose DeviceSensor is empty); the build takes the rule"}},
        DifferCase{
            "dev_sen_with_blanks",
            File::DALI2_Access,
            dali2(access_row("Y", " Sensor", "Push Button"), ""),
            {"DALI2_SetAccess_Rules row 1, attribute DeviceSensor \" Sensor\": the dialog checks it as a "
             "sensor; "
             "the build reads a device",
             "DALI2_SetAccess_Rules row 1, attribute Type \"Push Button\": the dialog's check takes it as 1 "
             "(\"Push Button\"); the build codes it 0 (\"Fluorescent Lamp\")"}},
        // The same code in both lists: only the reading of DeviceSensor tells the types apart.
        DifferCase{
            "dev_sen_with_blanks_and_a_type_of_the_same_code",
            File::DALI2_Access,
            dali2(access_row("Y", " Sensor", "Generic Input"), ""),
            {"DALI2_SetAccess_Rules row 1, attribute DeviceSensor \" Sensor\": the dialog checks it as a "
             "sensor; the build reads a device",
             "DALI2_SetAccess_Rules row 1, attribute Type \"Generic Input\": the dialog's check takes it as "
             "0 "
             "(\"Generic Input\"); the build codes it 0 (\"Fluorescent Lamp\")"}},
        DifferCase{
            "type_in_other_case",
            File::DALI2_Access,
            dali2(access_row("Y", "Device", "dimmer"), ""),
            {"DALI2_SetAccess_Rules row 1, attribute Type \"dimmer\": the dialog's check takes it as 4 "
             "(\"Dimmer\"); the build codes it 0 (\"Fluorescent Lamp\")"}},
        DifferCase{"function_number_without_its_name",
                   File::DALI2_Access,
                   dali2(access_row("Y", "Device", "Dimmer", "Function=\"3\""), ""),
                   {"DALI2_SetAccess_Rules row 1, attribute Function \"3\": the dialog's check takes "
                    "function 3; the "
                    "build reads function 0"}},
        DifferCase{"num_bytes_not_an_item",
                   File::DALI2_Access,
                   dali2(access_row("Y", "Sensor", "Push Button", "Function=\"\" NumBytes=\"02\""), ""),
                   {"DALI2_SetAccess_Rules row 1, attribute NumBytes \"02\": the dialog's list holds no such "
                    "item; the "
                    "build reads 2 bytes"}},
        DifferCase{"event_the_dialog_drops",
                   File::DALI2_Access,
                   dali2(access_row("Y", "Sensor", "Push Button",
                                    "Function=\"\" NumBytes=\"1\" Event=\"Short Press\""),
                         ""),
                   {"DALI2_SetAccess_Rules row 1, attribute Event \"Short Press\": the dialog neither shows "
                    "nor keeps it "
                    "(its next save drops it); the build codes it 2"}},
        // DALI2_Access.xml, function rules.
        DifferCase{"function_name_in_other_case",
                   File::DALI2_Access,
                   dali2("", function_row("Function=\"set out\" Condition=\"No Condition\" Value=\"1\"")),
                   {"DALI2_Functions_Rules row 1, attribute Function \"set out\": the dialog's check takes "
                    "any text that "
                    "is not empty; the build codes it 0 (\"Function Null\")"}},
        DifferCase{"condition_not_in_the_list",
                   File::DALI2_Access,
                   dali2("", function_row("Function=\"Toggle\" Condition=\"always\" Value=\"1\"")),
                   {"DALI2_Functions_Rules row 1, attribute Condition \"always\": the dialog's check takes "
                    "it; the build "
                    "codes it 0 (\"No Condition\")"}},
        DifferCase{
            "event_value_with_a_blank",
            File::DALI2_Access,
            dali2("", function_row(
                          "Function=\"Toggle\" Condition=\"When Equal to Value\" Value=\" Short Press\"")),
            {"DALI2_Functions_Rules row 1, attribute Value \" Short Press\": the dialog's check takes it as "
             "2; the "
             "build reads 1"}},
        DifferCase{
            "channel_not_in_the_list",
            File::DALI2_Access,
            dali2("",
                  function_row("Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Channel=\"DALI "
                               "Channel 70\"")),
            {"DALI2_Functions_Rules row 1, attribute Channel \"DALI Channel 70\": the dialog's list holds no "
             "such "
             "item; the build reads target 70 (\"DALI Group 7\")"}},
        DifferCase{
            "brightness_past_a_byte",
            File::DALI2_Access,
            dali2("", function_row("Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Val=\"300\"")),
            {"DALI2_Functions_Rules row 1, attribute Val \"300\": the dialog keeps it as typed; the build "
             "reads 44"}},
        DifferCase{
            "brightness_one_past_a_byte",
            File::DALI2_Access,
            dali2("", function_row("Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\" Val=\"256\"")),
            {"DALI2_Functions_Rules row 1, attribute Val \"256\": the dialog keeps it as typed; the build "
             "reads 0"}},
        DifferCase{
            "function_past_the_functions_in_use",
            File::DALI2_Access,
            dali2("", function_row(Good_Function) + function_row("Function=\" \"")),
            {"DALI2_Functions_Rules row 2, attribute Function \" \": the dialog neither checks nor "
             "keeps "
             "this row (it follows a row whose Function is empty); the build fills function record 2"}},
        // ModbusM_SetAccess.xml.
        DifferCase{"swap_lower_case",
                   File::Modbus,
                   modbus(read_row("Type=\"Holding Register\" Swap=\"y\""), ""),
                   {"Modbus_Read row 1, attribute Swap \"y\": the dialog shows Swap ticked; the build does "
                    "not swap"}},
        DifferCase{"read_type_not_in_the_list",
                   File::Modbus,
                   modbus(read_row("Type=\"Input Registers\" Swap=\"N\""), ""),
                   {"Modbus_Read row 1, attribute Type \"Input Registers\": the dialog's check takes any "
                    "text that is "
                    "not empty; the build reads input registers (function 4)"}},
        DifferCase{"write_type_not_in_the_list",
                   File::Modbus,
                   modbus("", read_row("Type=\"Coils\" OnChange=\"N\" Swap=\"N\"")),
                   {"Modbus_Write row 1, attribute Type \"Coils\": the dialog's check takes any text that is "
                    "not empty; "
                    "the build writes holding registers (function 6 or 16)"}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ReadingDifferences, ValuesBothReadAlikeGiveNone) {
    EXPECT_TRUE(differences_of(File::ParGen, par_gen("ModbusM_BAUDRATE", "7")).empty());
    EXPECT_TRUE(differences_of(File::DALI2_Access,
                               dali2(access_row("Y", "Device", "Dimmer") + access_row("N", "Device", "x"),
                                     function_row(Good_Function)))
                    .empty());
    // The last brightness a byte holds.
    EXPECT_TRUE(differences_of(File::DALI2_Access,
                               dali2("", function_row("Function=\"Toggle\" Condition=\"No Condition\" "
                                                      "Value=\"1\" Val=\"255\"")))
                    .empty());
    EXPECT_TRUE(
        differences_of(File::Modbus, modbus(read_row("Type=\" holding register \" Swap=\"Y\""), "")).empty());
}

// A row in use below an empty row makes the dialog's OK refuse the table, which the dialog's
// check line says; a taken request without a Slave_ID stops the build, which the build line
// says: neither gives a reading of the dialog or the build that they do not have.
TEST(ReadingDifferences, RowsTheDialogRefusesOrTheBuildStopsOnGiveNone) {
    const std::string request = read_row("Type=\"Holding Register\" Swap=\"N\"");
    const struct {
        const char* name;
        File file;
        std::string content;
    } cases[] = {
        {"rule_below_an_empty_one", File::DALI2_Access,
         dali2(access_row("N", "", "") + access_row("Y", "Device", "Dimmer"), "")},
        {"taken_empty_rule_above_a_rule", File::DALI2_Access,
         dali2(access_row("Y", "Device", "Dimmer") + access_row("Y", "", "Dimmer") +
                   access_row("Y", "Device", "Dimmer"),
               "")},
        // Without its Function the build stops on the rule.
        {"taken_empty_rule_without_its_function", File::DALI2_Access,
         dali2(access_row("Y", "Device", "Dimmer") + "<row Enable=\"Y\" DeviceSensor=\"\"/>", "")},
        {"function_below_an_empty_one", File::DALI2_Access,
         dali2("", function_row("Function=\"\"") + function_row(Good_Function))},
        {"blank_function_above_a_function", File::DALI2_Access,
         dali2("",
               function_row(Good_Function) + function_row("Function=\" \"") + function_row(Good_Function))},
        {"request_below_an_empty_slave_id", File::Modbus,
         modbus("<row Enable=\"N\" Slave_ID=\" \"/>" + request, "")},
        {"write_request_below_an_empty_slave_id", File::Modbus,
         modbus("", request + "<row Enable=\"N\" Slave_ID=\"\"/>" + request)},
        {"taken_request_without_a_slave_id", File::Modbus,
         modbus(request + "<row Enable=\"Y\" Slave_ID=\" \" Type=\"Holding Register\" Address=\"0\"/>", "")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(differences_of(c.file, c.content), std::vector<std::string>{}) << c.name;
}

TEST(ReadingDifferences, AFileGivesAtMostTheLimitThenHowManyMore) {
    std::string rows;
    for (int i = 0; i < 30; ++i) rows += access_row("y", "Device", "Dimmer");
    const std::vector<std::string> d = differences_of(File::DALI2_Access, dali2(rows, ""));
    ASSERT_EQ(d.size(), 21u);
    EXPECT_EQ(d.back(), "\"" + utf8_text(std::filesystem::path("/conf") / "DALI2_Access.xml") +
                            "\": 10 more values read differently");
}

}  // namespace
