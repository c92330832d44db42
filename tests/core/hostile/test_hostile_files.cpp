// Every reader of a file from outside, and the image build, against files that are broken,
// odd or huge: each gives its default, an error naming the file, or ignores the surplus —
// and none of them changes the file or leaves anything beside it.
// GCC 12 warns wrongly about std::string concatenation at -O3 (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/settings.h"
#include "dali/dali_check.h"
#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "image/image_builder.h"
#include "lang/string_table.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "params/par_gen.h"
#include "params/par_gen_check.h"
#include "test_files.h"
#include "util/errors.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

enum class Hostile {
    Empty,
    Garbage,
    NotWellFormed,
    OtherRoot,
    MissingSections,
    RepeatedAttributes,
    ManyRows,
    HugeText,
    OddNumbers,
    Utf16,
    ControlChars,
    Folder,  // a folder where the file should be
};

const Hostile All_Hostile[] = {Hostile::Empty,     Hostile::Garbage,         Hostile::NotWellFormed,
                               Hostile::OtherRoot, Hostile::MissingSections, Hostile::RepeatedAttributes,
                               Hostile::ManyRows,  Hostile::HugeText,        Hostile::OddNumbers,
                               Hostile::Utf16,     Hostile::ControlChars,    Hostile::Folder};

const char* name_of(Hostile h) {
    switch (h) {
        case Hostile::Empty:
            return "empty";
        case Hostile::Garbage:
            return "garbage";
        case Hostile::NotWellFormed:
            return "not_well_formed";
        case Hostile::OtherRoot:
            return "other_root";
        case Hostile::MissingSections:
            return "missing_sections";
        case Hostile::RepeatedAttributes:
            return "repeated";
        case Hostile::ManyRows:
            return "rows_100000";
        case Hostile::HugeText:
            return "text_1MB";
        case Hostile::OddNumbers:
            return "odd_numbers";
        case Hostile::Utf16:
            return "utf16";
        case Hostile::ControlChars:
            return "control_chars";
        case Hostile::Folder:
            return "folder";
    }
    return "?";
}

bool is_not_xml(Hostile h) {
    return h == Hostile::Empty || h == Hostile::Garbage || h == Hostile::NotWellFormed ||
           h == Hostile::Folder;
}

constexpr int Many = 100000;
const std::string Mega(1 << 20, 'x');
const std::string Cafe = "Caf\xC3\xA9";

// Bytes that hold no element and no "STR": no reader can find anything in them.
std::string garbage() {
    std::mt19937 rng(9);
    std::string s(4096, '\0');
    for (char& c : s) {
        c = static_cast<char>(rng() & 0xFF);
        if (c == '<' || c == 'S') c = '\x7F';
    }
    s[0] = '\x80';  // no byte-order mark by chance
    return s;
}

// UTF-8 (ASCII and 2-byte sequences) as UTF-16 little-endian with its byte-order mark.
std::string utf16le(const std::string& utf8) {
    std::string out = "\xFF\xFE";
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0xC0) c = ((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

template <class F>
std::string repeat(int n, F row) {
    std::string s;
    for (int i = 0; i < n; ++i) s += row(i);
    return s;
}

// Runs `read`, which must throw a VarnistoError whose text names `file`.
void expect_error_naming(const fs::path& file, const std::function<void()>& read) {
    try {
        read();
        ADD_FAILURE() << "no error for " << file;
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

// ---- Varnisto.xml -------------------------------------------------------------------------

std::string settings_body(const std::string& project) {
    return "<lastproj><projectname>" + project + "</projectname></lastproj>";
}

std::string settings_content(Hostile h) {
    switch (h) {
        case Hostile::Empty:
        case Hostile::Folder:
            return "";
        case Hostile::Garbage:
            return garbage();
        case Hostile::NotWellFormed:
            return "<Conf_Settings>" + settings_body("P") + "<lastlang>";
        case Hostile::OtherRoot:
            return "<Other>" + settings_body("P") + "</Other>";
        case Hostile::MissingSections:
            return "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>";
        case Hostile::RepeatedAttributes:
            return "<Conf_Settings a=\"1\" "
                   "a=\"2\"><lastproj><projectname>A</projectname><projectname>B</projectname>"
                   "</lastproj>" +
                   settings_body("C") + "</Conf_Settings>";
        case Hostile::ManyRows:
            return "<Conf_Settings>" + repeat(Many, [](int i) { return settings_body(std::to_string(i)); }) +
                   "</Conf_Settings>";
        case Hostile::HugeText:
            return "<Conf_Settings>" + settings_body(Mega) + "</Conf_Settings>";
        case Hostile::OddNumbers:
            return "<Conf_Settings><lastipadd><ipaddress>0x10</ipaddress></lastipadd><lastinternet>"
                   "<enable_internet>99999999999999999999</enable_internet><enable_update>-1</enable_update>"
                   "<enable_jump_field_tables>0x10</enable_jump_field_tables>"
                   "<Double_Click_Auto_Size> 5 </Double_Click_Auto_Size></lastinternet></Conf_Settings>";
        case Hostile::Utf16:
            return utf16le("<Conf_Settings>" + settings_body(Cafe) + "</Conf_Settings>");
        case Hostile::ControlChars:
            return "<Conf_Settings>" + settings_body("\x01P\x1F") + "</Conf_Settings>";
    }
    return "";
}

void settings_check(const fs::path& file, Hostile h) {
    const Settings s = read_settings(file);  // never throws
    Settings expected;
    switch (h) {
        case Hostile::OtherRoot:
            expected.projectname = "P";
            break;
        case Hostile::MissingSections:
            expected.language = "Deutsch";
            break;
        case Hostile::RepeatedAttributes:
            expected.projectname = "A";
            break;
        case Hostile::ManyRows:
            expected.projectname = "0";
            break;
        case Hostile::HugeText:
            expected.projectname = Mega;
            break;
        case Hostile::OddNumbers:
            expected.ipaddress = "0x10";
            break;  // flags are "1" or not set
        case Hostile::Utf16:
            expected.projectname = Cafe;
            break;
        case Hostile::ControlChars:
            expected.projectname = "\x01P\x1F";
            break;
        default:
            break;  // a file that cannot be parsed counts as missing
    }
    EXPECT_TRUE(s == expected) << "projectname size " << s.projectname.size() << " language " << s.language;
}

// ---- language files -----------------------------------------------------------------------

std::string language_content(Hostile h) {
    switch (h) {
        case Hostile::Empty:
        case Hostile::Folder:
            return "";
        case Hostile::Garbage:
            return garbage();
        case Hostile::NotWellFormed:
            return "STR 0005 x\r\nSTR abc = y\r\nSTR = z\r\nSTR 2700 = w\r\nSTR 0005 =   \r\nSTR 0005 = /#/ "
                   "remark\r\n";
        case Hostile::OtherRoot:
            return "<Conf_Settings>STR 0005 = x</Conf_Settings>\r\n";
        case Hostile::MissingSections:
            return "Deutsch\r\n\r\n";
        case Hostile::RepeatedAttributes:
            return "STR 0005 = first\r\nSTR 0005 = second\r\n";
        case Hostile::ManyRows:
            return repeat(
                Many, [](int i) { return "STR " + std::to_string(i) + " = r" + std::to_string(i) + "\n"; });
        case Hostile::HugeText:
            return "STR 0005 = " + Mega + "\r\n";
        case Hostile::OddNumbers:
            return "STR 99999999999999999999 = a\r\nSTR -1 = b\r\nSTR 0x10 = c\r\nSTR  5  = d\r\n";
        case Hostile::Utf16:
            return utf16le("STR 0005 = " + Cafe + "\r\n");
        case Hostile::ControlChars:
            return "\x01STR 0005 = \x02"
                   "abc\x03\r\nSTR 0006 = a\x01"
                   "b\r";
    }
    return "";
}

void language_check(const fs::path& file, Hostile h) {
    const StringTable english;
    StringTable t;
    // A folder cannot be read: the table stays as it was.
    ASSERT_EQ(t.Load_Language_File(file), h != Hostile::Folder);
    ASSERT_EQ(t.entries().size(), static_cast<size_t>(String_Table_Size));
    std::vector<std::string> expected = english.entries();
    switch (h) {
        case Hostile::RepeatedAttributes:
            expected[5] = "second";
            break;
        case Hostile::ManyRows:
            for (int i = 0; i < String_Table_Size; ++i) {
                std::string& e = expected[static_cast<size_t>(i)];
                e = "r";
                e += std::to_string(i);
            }
            break;
        case Hostile::HugeText:
            expected[5] = Mega;
            break;
        case Hostile::OddNumbers:
            expected[5] = "d";
            break;
        case Hostile::Utf16:
            expected[5] = Cafe;
            break;
        case Hostile::ControlChars:
            expected[5] = "abc";
            expected[6] =
                "a\x01"
                "b";
            break;
        default:
            break;  // nothing in the file counts
    }
    EXPECT_TRUE(t.entries() == expected);
}

// ---- ParGen.xml ---------------------------------------------------------------------------

std::string par_gen_content(Hostile h) {
    switch (h) {
        case Hostile::Empty:
        case Hostile::Folder:
            return "";
        case Hostile::Garbage:
            return garbage();
        case Hostile::NotWellFormed:
            return "<Par_Gen><MTCPs_IP1>10</MTCPs_IP2></Par_Gen>";
        case Hostile::OtherRoot:
            return "<Site><MTCPs_IP1>10</MTCPs_IP1></Site>";
        case Hostile::MissingSections:
            return "<Par_Gen><ModbusM_TIMEOUT>500</ModbusM_TIMEOUT></Par_Gen>";
        case Hostile::RepeatedAttributes:
            return "<Par_Gen MTCPs_IP1=\"1\" "
                   "MTCPs_IP1=\"2\"><MTCPs_IP1>11</MTCPs_IP1><MTCPs_IP1>12</MTCPs_IP1></Par_Gen>";
        case Hostile::ManyRows:
            return "<Par_Gen>" +
                   repeat(Many, [](int i) { return "<Note>" + std::to_string(i) + "</Note>"; }) +
                   "<ModbusM_CYCLIC>250</ModbusM_CYCLIC></Par_Gen>";
        case Hostile::HugeText:
            return "<Par_Gen><ModbusM_TIMEOUT>" + Mega + "</ModbusM_TIMEOUT></Par_Gen>";
        case Hostile::OddNumbers:
            return "<Par_Gen><MTCPs_IP1>99999999999999999999</"
                   "MTCPs_IP1><ModbusM_BAUDRATE>99999999999999999999"
                   "</ModbusM_BAUDRATE><ModbusM_PARITY>-1</ModbusM_PARITY><ModbusM_SERIAL>0x10</"
                   "ModbusM_SERIAL>"
                   "<ModbusM_STOPBITS> 5 </ModbusM_STOPBITS></Par_Gen>";
        case Hostile::Utf16:
            return utf16le("<Par_Gen><MTCPs_IP1>10</MTCPs_IP1><Note>" + Cafe + "</Note></Par_Gen>");
        case Hostile::ControlChars:
            return "<Par_Gen><ModbusM_TIMEOUT>\x01"
                   "100\x02</ModbusM_TIMEOUT></Par_Gen>";
    }
    return "";
}

void par_gen_check(const fs::path& file, Hostile h) {
    if (is_not_xml(h)) {
        expect_error_naming(file, [&] { Load_ParGen(file); });
        return;
    }
    const ParGen p = Load_ParGen(file);
    ParGen expected;
    bool check_fails = false;
    switch (h) {
        case Hostile::OtherRoot:
            expected.MTCPs_IP[0] = "10";
            break;
        case Hostile::MissingSections:
            expected.ModbusM_TIMEOUT = "500";
            break;
        case Hostile::RepeatedAttributes:
            expected.MTCPs_IP[0] = "11";
            break;
        case Hostile::ManyRows:
            expected.ModbusM_CYCLIC = "250";
            break;
        case Hostile::HugeText:
            expected.ModbusM_TIMEOUT = Mega;
            check_fails = true;
            break;
        case Hostile::OddNumbers:
            expected.MTCPs_IP[0] = "99999999999999999999";
            expected.ModbusM_PARITY = -1;   // an index the list does not have: no selection
            expected.ModbusM_STOPBITS = 5;  // the same
            check_fails = true;             // the address byte
            break;
        case Hostile::Utf16:
            expected.MTCPs_IP[0] = "10";
            break;
        case Hostile::ControlChars:
            expected.ModbusM_TIMEOUT =
                "\x01"
                "100\x02";
            break;
        default:
            break;
    }
    EXPECT_TRUE(p == expected);
    EXPECT_EQ(shown_list_index(p.ModbusM_STOPBITS, 2), h == Hostile::OddNumbers ? -1 : 0);
    const auto failure = Controllo_Dati(p, StringTable());
    EXPECT_EQ(failure.has_value(), check_fails);
    if (failure) {
        EXPECT_FALSE(failure->text.empty());
    }
}

// ---- DALI_Access.xml ----------------------------------------------------------------------

std::string device(int n, const std::string& suffix, const std::string& value) {
    const std::string name = "DALI_ID_DEVICE_" + std::to_string(n) + suffix;
    return "<" + name + ">" + value + "</" + name + ">";
}

std::string devices_content(Hostile h) {
    const std::string recall_old = "Recall Old Value Level for Switch";
    switch (h) {
        case Hostile::Empty:
        case Hostile::Folder:
            return "";
        case Hostile::Garbage:
            return garbage();
        case Hostile::NotWellFormed:
            return "<DALI_Access>" + device(0, "", "1");
        case Hostile::OtherRoot:
            return "<Other>" + device(3, "", "1") + "</Other>";
        case Hostile::MissingSections:
            return "<DALI_Access>" + device(5, "_RECALL_LEVEL", recall_old) + "</DALI_Access>";
        case Hostile::RepeatedAttributes:
            return "<DALI_Access x=\"1\" x=\"2\">" + device(0, "", "1") + device(0, "", "0") +
                   "</DALI_Access>";
        case Hostile::ManyRows:
            return "<DALI_Access>" + repeat(Many, [](int i) { return device(64 + i, "", "1"); }) +
                   device(63, "", "1") + "</DALI_Access>";
        case Hostile::HugeText:
            return "<DALI_Access>" + device(1, "_RECALL_LEVEL", Mega) + "</DALI_Access>";
        case Hostile::OddNumbers:
            return "<DALI_Access>" + device(0, "", "99999999999999999999") + device(1, "", "-1") +
                   device(2, "", "0x10") + device(3, "", " 5 ") + device(4, "_MIN_MAN_VALUE", " 1 ") +
                   "</DALI_Access>";
        case Hostile::Utf16:
            return utf16le("<DALI_Access>" + device(7, "", "1") + "<N>" + Cafe + "</N></DALI_Access>");
        case Hostile::ControlChars:
            return "<DALI_Access>" +
                   device(0, "",
                          "\x01"
                          "1") +
                   device(0, "_RECALL_LEVEL", "\x01None") + "</DALI_Access>";
    }
    return "";
}

void devices_check(const fs::path& file, Hostile h) {
    if (is_not_xml(h)) {
        expect_error_naming(file, [&] { read_device_table(file); });
        return;
    }
    const DeviceTable t = read_device_table(file);
    DeviceTable expected = default_device_table();
    switch (h) {
        case Hostile::OtherRoot:
            expected[3].Enabled = true;
            break;
        case Hostile::MissingSections:
            expected[5].Recall_Level = "Recall Old Value Level for Switch";
            break;
        case Hostile::RepeatedAttributes:
            expected[0].Enabled = true;
            break;
        case Hostile::ManyRows:
            expected[63].Enabled = true;
            break;
        case Hostile::Utf16:
            expected[7].Enabled = true;
            break;
        default:
            break;  // only "1" enables; an unknown recall text is "None"
    }
    EXPECT_TRUE(t == expected);
}

// ---- DALI2_Access.xml ---------------------------------------------------------------------

std::string rules_doc(const std::string& functions, const std::string& access) {
    return "<DALI2_Access><DALI2_Functions_Rules>" + functions +
           "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>" + access +
           "</DALI2_SetAccess_Rules></DALI2_Access>";
}

const std::string good_function =
    "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"0\" "
    "Channel=\"DALI Channel 0\" Val=\"0\" Next_Function=\"0\" Mnemonic=\"t\"/>";

std::string access_row(const std::string& attrs) {
    return "<row Enable=\"Y\" DeviceSensor=\"Device\" " + attrs + "/>";
}

std::string rules_content(Hostile h) {
    switch (h) {
        case Hostile::Empty:
        case Hostile::Folder:
            return "";
        case Hostile::Garbage:
            return garbage();
        case Hostile::NotWellFormed:
            return "<DALI2_Access><DALI2_Functions_Rules><row Function=\"Toggle\">";
        case Hostile::OtherRoot:
            return "<Other><DALI2_Functions_Rules>" + good_function + "</DALI2_Functions_Rules></Other>";
        case Hostile::MissingSections:
            return "<DALI2_Access><DALI2_SetAccess_Rules>" + access_row("Mnemonic=\"m\"") +
                   "</DALI2_SetAccess_Rules></DALI2_Access>";
        case Hostile::RepeatedAttributes:
            return rules_doc("<row Function=\"Toggle\" Function=\"Dim Up\" Mnemonic=\"a\" Mnemonic=\"b\"/>",
                             "");
        case Hostile::ManyRows:
            return rules_doc(repeat(Many, [](int) { return good_function; }), repeat(Many, [](int i) {
                                 return access_row("Mnemonic=\"" + std::to_string(i) + "\"");
                             }));
        case Hostile::HugeText:
            return rules_doc("<row Function=\"Toggle\" Mnemonic=\"" + Mega + "\"/>", "");
        case Hostile::OddNumbers:
            return rules_doc(
                "", access_row("Type=\"Dimmer\" ChannelNumber=\"-1\" Instance=\"0x10\" Command=\" 5 \" "
                               "Position=\"99999999999999999999\" NumBytes=\" 5 \""));
        case Hostile::Utf16:
            return utf16le(rules_doc("<row Function=\"Toggle\" Mnemonic=\"" + Cafe + "\"/>", ""));
        case Hostile::ControlChars:
            return rules_doc(
                "<row Function=\"Toggle\" Mnemonic=\"a\x01"
                "b\"/>",
                "");
    }
    return "";
}

void rules_check(const fs::path& file, Hostile h) {
    RuleTables t;
    if (is_not_xml(h)) {
        expect_error_naming(file, [&] { read_rule_tables(file, t); });
        return;
    }
    const RuleReadReport report = read_rule_tables(file, t);
    ASSERT_EQ(t.functions.size(), static_cast<size_t>(Function_Rule_Count));
    ASSERT_EQ(t.access.size(), static_cast<size_t>(Access_Rule_Count));
    EXPECT_EQ(report.surplus_functions, h == Hostile::ManyRows ? Many - Function_Rule_Count : 0);
    EXPECT_EQ(report.surplus_access, h == Hostile::ManyRows ? Many - Access_Rule_Count : 0);
    const std::string& fun0 = t.functions[0][Fun_Function];
    const std::string& mnemonic0 = t.functions[0][Fun_Mnemonic];
    switch (h) {
        case Hostile::OtherRoot:
            EXPECT_FALSE(t.functions[0].in_use());
            break;  // only a DALI2_Access root counts
        case Hostile::MissingSections:
            EXPECT_FALSE(t.functions[0].in_use());
            EXPECT_EQ(t.access[0][Acc_Mnemonic], "m");
            break;
        case Hostile::RepeatedAttributes:
            EXPECT_EQ(fun0, "Toggle");
            EXPECT_EQ(mnemonic0, "a");
            break;
        case Hostile::ManyRows:
            EXPECT_TRUE(t.functions.back().in_use());
            EXPECT_EQ(t.access.back()[Acc_Mnemonic], std::to_string(Access_Rule_Count - 1));
            break;
        case Hostile::HugeText:
            EXPECT_EQ(mnemonic0, Mega);
            break;
        case Hostile::OddNumbers:
            EXPECT_EQ(t.access[0][Acc_Position], "99999999999999999999");
            break;
        case Hostile::Utf16:
            EXPECT_EQ(mnemonic0, Cafe);
            break;
        case Hostile::ControlChars:
            EXPECT_EQ(mnemonic0,
                      "a\x01"
                      "b");
            break;
        default:
            break;
    }
    // The dialog's check reads what came in without falling over; odd numbers are refused.
    const auto failure = Controllo_dati(t, StringTable(), '.');
    if (h == Hostile::OddNumbers) {
        EXPECT_TRUE(failure.has_value());
    }
    if (failure) {
        EXPECT_FALSE(failure->text.empty());
    }
}

// ---- ModbusM_SetAccess.xml ----------------------------------------------------------------

std::string modbus_doc(const std::string& read, const std::string& write) {
    return "<EtherNetIP_to_Modbus><Modbus_Read>" + read + "</Modbus_Read><Modbus_Write>" + write +
           "</Modbus_Write></EtherNetIP_to_Modbus>";
}

std::string modbus_row(const std::string& attrs) {
    return "<row Enable=\"Y\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"100\" "
           "MaxError=\"1\" "
           "Position=\"0\" " +
           attrs + "/>";
}

std::string modbus_content(Hostile h) {
    switch (h) {
        case Hostile::Empty:
        case Hostile::Folder:
            return "";
        case Hostile::Garbage:
            return garbage();
        case Hostile::NotWellFormed:
            return modbus_doc(modbus_row("Slave_ID=\"1\""), "").substr(0, 60);
        case Hostile::OtherRoot:
            return "<Other><Modbus_Read>" + modbus_row("Slave_ID=\"7\"") + "</Modbus_Read></Other>";
        case Hostile::MissingSections:
            return "<EtherNetIP_to_Modbus><Modbus_Write>" + modbus_row("Slave_ID=\"2\"") +
                   "</Modbus_Write></EtherNetIP_to_Modbus>";
        case Hostile::RepeatedAttributes:
            return modbus_doc(modbus_row("Slave_ID=\"1\" Slave_ID=\"2\""), "");
        case Hostile::ManyRows: {
            const std::string rows = repeat(Many, [](int) { return modbus_row("Slave_ID=\"1\""); });
            return modbus_doc(rows, rows);
        }
        case Hostile::HugeText:
            return modbus_doc(modbus_row("Slave_ID=\"1\" Mnemonic=\"" + Mega + "\""), "");
        case Hostile::OddNumbers:
            return modbus_doc(modbus_row("Slave_ID=\"99999999999999999999\""),
                              "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"-1\" "
                              "NPoint=\"0x10\" PollTime=\" 5 \"/>");
        case Hostile::Utf16:
            return utf16le(modbus_doc(modbus_row("Slave_ID=\"1\" Mnemonic=\"" + Cafe + "\""), ""));
        case Hostile::ControlChars:
            return modbus_doc(modbus_row("Slave_ID=\"1\" Mnemonic=\"a\x01"
                                         "b\""),
                              "");
    }
    return "";
}

void modbus_check(const fs::path& file, Hostile h) {
    const StringTable texts;
    ModbusTables t;
    if (is_not_xml(h)) {
        expect_error_naming(file, [&] { Load_Modbus_Access(file, t); });
        return;
    }
    const ModbusLoadReport report = Load_Modbus_Access(file, t);
    EXPECT_TRUE(report.file_found);
    EXPECT_EQ(report.read_rows_dropped, h == Hostile::ManyRows ? Many - Modbus_Rule_Rows : 0);
    EXPECT_EQ(report.write_rows_dropped, h == Hostile::ManyRows ? Many - Modbus_Rule_Rows : 0);
    ASSERT_EQ(t.read.size(), size_t(Modbus_Rule_Rows));
    ASSERT_EQ(t.write.size(), size_t(Modbus_Rule_Rows));
    switch (h) {
        case Hostile::OtherRoot:
            EXPECT_EQ(t.read[0][RdSlaveID], "7");
            break;
        case Hostile::MissingSections:
            EXPECT_EQ(rows_in_use(t.read), 0);
            EXPECT_EQ(t.write[0][WrSlaveID], "2");
            break;
        case Hostile::RepeatedAttributes:
            EXPECT_EQ(t.read[0][RdSlaveID], "1");
            break;
        case Hostile::ManyRows:
            EXPECT_EQ(rows_in_use(t.read), Modbus_Rule_Rows);
            EXPECT_EQ(rows_in_use(t.write), Modbus_Rule_Rows);
            break;
        case Hostile::HugeText:
            EXPECT_EQ(t.read[0][RdMnemonic], Mega);
            break;
        case Hostile::OddNumbers:
            EXPECT_EQ(t.read[0][RdSlaveID], "99999999999999999999");
            break;
        case Hostile::Utf16:
            EXPECT_EQ(t.read[0][RdMnemonic], Cafe);
            break;
        case Hostile::ControlChars:
            EXPECT_EQ(t.read[0][RdMnemonic],
                      "a\x01"
                      "b");
            break;
        default:
            break;
    }
    const auto failure = Controllo_dati(t, texts);
    if (h == Hostile::OddNumbers) {
        EXPECT_TRUE(failure.has_value());
    }
    if (failure) {
        EXPECT_FALSE(failure->text.empty());
    }
}

// ---- the table ----------------------------------------------------------------------------

struct Reader {
    const char* name;
    const char* file;
    std::function<std::string(Hostile)> content;
    // Reads the file in `folder` and checks what came of it.
    std::function<void(const fs::path& folder, const fs::path& file, Hostile)> check;
};

std::ostream& operator<<(std::ostream& os, const Reader& r) { return os << r.name; }

// The image build with one project file hostile and the other three those of a full site.
Reader image_build(const char* name, const char* file, std::function<std::string(Hostile)> content) {
    return {name, file, std::move(content), [](const fs::path& folder, const fs::path& bad, Hostile h) {
                for (const char* f :
                     {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "ModbusM_SetAccess.xml"})
                    if (folder / f != bad) fs::copy_file(test::fixtures_dir() / "image_full" / f, folder / f);
                const auto files = image::ImageFiles::in_folder(folder);
                if (is_not_xml(h)) {
                    expect_error_naming(bad, [&] { image::Build_Image(files); });
                } else {
                    try {
                        const image::BuildResult r = image::Build_Image(files);
                        EXPECT_EQ(r.image.size(), image::Image_Size);
                        EXPECT_LE(r.requests, image::Request_Records);
                        EXPECT_LE(r.rules, image::Rule_Records);
                        EXPECT_LT(r.functions, image::Function_Records);
                        EXPECT_LE(r.enabled_devices, 64u);
                        if (h == Hostile::ManyRows && bad.filename() == "ModbusM_SetAccess.xml") {
                            EXPECT_EQ(r.requests, image::Request_Records);
                        }
                    } catch (const VarnistoError& e) {
                        // Content that stops the build must say which file holds it.
                        EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
                    }
                }
                EXPECT_FALSE(fs::exists(folder / "bin"));  // building alone saves nothing
            }};
}

template <void (*F)(const fs::path&, Hostile)>
void on_file(const fs::path&, const fs::path& file, Hostile h) {
    F(file, h);
}

std::vector<Reader> readers() {
    return {
        {"settings", "Varnisto.xml", settings_content, on_file<settings_check>},
        {"language", "Deutsch.lng", language_content, on_file<language_check>},
        {"ParGen", "ParGen.xml", par_gen_content, on_file<par_gen_check>},
        {"DALI_Access", "DALI_Access.xml", devices_content, on_file<devices_check>},
        {"DALI2_Access", "DALI2_Access.xml", rules_content, on_file<rules_check>},
        {"ModbusM_SetAccess", "ModbusM_SetAccess.xml", modbus_content, on_file<modbus_check>},
        image_build("image_ParGen", "ParGen.xml", par_gen_content),
        image_build("image_DALI_Access", "DALI_Access.xml", devices_content),
        image_build("image_DALI2_Access", "DALI2_Access.xml", rules_content),
        image_build("image_ModbusM_SetAccess", "ModbusM_SetAccess.xml", modbus_content),
    };
}

class HostileFile : public ::testing::TestWithParam<std::tuple<Reader, Hostile>> {};

TEST_P(HostileFile, GivesItsDefaultAnErrorNamingTheFileOrIgnoresTheSurplus) {
    const auto& [reader, h] = GetParam();
    test::TempDir dir;
    const fs::path file = dir / reader.file;
    const std::string bytes = h == Hostile::Folder ? "kept" : reader.content(h);
    const fs::path written = h == Hostile::Folder ? file / "inside" : file;
    test::write_text(written, bytes);

    reader.check(dir.path(), file, h);

    // Reading never writes: the file is as it was, and nothing was left beside it.
    EXPECT_TRUE(test::read_text(written) == bytes) << "the file changed";
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string n = entry.path().filename().string();
        EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFile,
                         ::testing::Combine(::testing::ValuesIn(readers()), ::testing::ValuesIn(All_Hostile)),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) + "_" +
                                    name_of(std::get<1>(i.param));
                         });

}  // namespace
