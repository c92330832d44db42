// Every reader of a file from outside, and the image build, against files that are broken,
// odd or huge: each gives its default, an error naming the file, or ignores the surplus —
// and none of them changes the file or leaves anything beside it.
// Each reader has one table of cases: a row per hostile kind, its content beside what the
// reader must give for it. What all readers share is written once, in the test body.
// GCC 12 warns wrongly about std::string concatenation at -O3 (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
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
#include "util/check_failure.h"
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

constexpr int Many = 100000;
const std::string Mega(1 << 20, 'x');
const std::string Cafe = "Caf\xC3\xA9";
const std::string Huge_Number = "99999999999999999999";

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

// The kinds whose content is the same for every reader.
bool is_shared(Hostile h) { return h == Hostile::Empty || h == Hostile::Garbage || h == Hostile::Folder; }

// The bytes of a shared kind (for the folder: those of the file inside it).
std::string shared_content(Hostile h) {
    if (h == Hostile::Garbage) return garbage();
    return h == Hostile::Folder ? "kept" : "";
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

// A data check's answer: it refuses with a message holding `refuses`, or passes when that is null.
void expect_check(const std::optional<CheckFailure>& failure, const char* refuses) {
    ASSERT_EQ(failure.has_value(), refuses != nullptr) << (failure ? failure->text : "passed");
    if (failure) {
        EXPECT_NE(failure->text.find(refuses), std::string::npos) << failure->text;
    }
}

// Two tables are equal; else the message names the first row where they differ.
template <class Rows>
void expect_rows(const Rows& got, const Rows& expected, const char* what) {
    size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
    EXPECT_TRUE(got == expected) << "first difference at " << what << " " << i;
}

// What a reader that fills tables gives: the tables and its report on them.
template <class Tables, class Report>
struct TablesRead {
    Tables tables;
    Report report;
};

template <class Tables, class Report, Report (*Read)(const fs::path&, Tables&)>
TablesRead<Tables, Report> read_tables(const fs::path& file) {
    TablesRead<Tables, Report> r;
    r.report = Read(file, r.tables);
    return r;
}

template <class Rule, class Cell>
Rule rule_of(std::initializer_list<std::pair<Cell, std::string>> cells) {
    Rule r;
    for (const auto& [cell, text] : cells) r[cell] = text;
    return r;
}

// ---- the parts of a row -------------------------------------------------------------------

// A row's content: the file's bytes; `shared` for the kinds whose bytes all readers share.
using Content = std::function<std::string()>;
const Content shared;

// What a reader must give for a row: its defaults with this change; `refused`: an error naming
// the file.
template <class T>
using Gives = std::function<void(T&)>;
constexpr std::nullptr_t refused = nullptr;
constexpr struct Defaults {
    template <class T>
    void operator()(T&) const {}
} defaults{};

template <class T>
T given(const Gives<T>& gives, T value = T()) {
    gives(value);
    return value;
}

// What the image build makes of a project file whose reader does not refuse it. What the
// reader refuses, the build refuses too.
enum class Image {
    Builds,         // an image within the tables' bounds
    FillsRequests,  // that, with every request record in use
    Refused,        // an error naming the file
};

// ---- Varnisto.xml -------------------------------------------------------------------------

struct SettingsCase {
    Hostile kind;
    Content content;
    Gives<Settings> gives;
    bool refusal_named = false;  // read_settings reports the file refused, naming it
};

std::string settings_body(const std::string& project) {
    return "<lastproj><projectname>" + project + "</projectname></lastproj>";
}

// A file that cannot be parsed gives the defaults, and the start says so.
const std::vector<SettingsCase> settings_cases = {
    {Hostile::Empty, shared, defaults, true},
    {Hostile::Garbage, shared, defaults, true},
    {Hostile::NotWellFormed, [] { return "<Conf_Settings>" + settings_body("P") + "<lastlang>"; }, defaults,
     true},
    {Hostile::OtherRoot, [] { return "<Other>" + settings_body("P") + "</Other>"; },
     [](Settings& s) { s.projectname = "P"; }},
    {Hostile::MissingSections,
     [] { return "<Conf_Settings><lastlang><language>Deutsch</language></lastlang></Conf_Settings>"; },
     [](Settings& s) { s.language = "Deutsch"; }},
    {Hostile::RepeatedAttributes,
     [] {
         return "<Conf_Settings a=\"1\" a=\"2\"><lastproj><projectname>A</projectname>"
                "<projectname>B</projectname></lastproj>" +
                settings_body("C") + "</Conf_Settings>";
     },
     [](Settings& s) { s.projectname = "A"; }},
    {Hostile::ManyRows,
     [] {
         return "<Conf_Settings>" + repeat(Many, [](int i) { return settings_body(std::to_string(i)); }) +
                "</Conf_Settings>";
     },
     [](Settings& s) { s.projectname = "0"; }},
    {Hostile::HugeText, [] { return "<Conf_Settings>" + settings_body(Mega) + "</Conf_Settings>"; },
     [](Settings& s) { s.projectname = Mega; }},
    {Hostile::OddNumbers,
     [] {
         return "<Conf_Settings><lastipadd><ipaddress>0x10</ipaddress></lastipadd><lastinternet>"
                "<enable_internet>" +
                Huge_Number +
                "</enable_internet><enable_update>-1</enable_update>"
                "<enable_jump_field_tables>0x10</enable_jump_field_tables>"
                "<Double_Click_Auto_Size> 5 </Double_Click_Auto_Size></lastinternet></Conf_Settings>";
     },
     [](Settings& s) { s.ipaddress = "0x10"; }},  // flags are "1" or not set
    {Hostile::Utf16, [] { return utf16le("<Conf_Settings>" + settings_body(Cafe) + "</Conf_Settings>"); },
     [](Settings& s) { s.projectname = Cafe; }},
    {Hostile::ControlChars,
     [] { return "<Conf_Settings>" + settings_body("\x01P\x1F") + "</Conf_Settings>"; },
     [](Settings& s) { s.projectname = "\x01P\x1F"; }},
    {.kind = Hostile::Folder, .content = shared, .gives = defaults, .refusal_named = true},
};

struct SettingsRead {
    Settings settings;
    std::string refusal;
};

SettingsRead read_settings_of(const fs::path& file) {
    SettingsRead r;
    r.settings = read_settings(file, &r.refusal);  // never throws
    return r;
}

void check_settings(const fs::path& file, const SettingsRead& got, const SettingsCase& c) {
    const Settings& s = got.settings;
    const Settings expected = given(c.gives);
    EXPECT_TRUE(s == expected) << "projectname size " << s.projectname.size() << " language " << s.language;
    EXPECT_EQ(!got.refusal.empty(), c.refusal_named) << got.refusal;
    EXPECT_TRUE(got.refusal.empty() || got.refusal.find(file.string()) != std::string::npos) << got.refusal;
}

// ---- language files -----------------------------------------------------------------------

using Entries = std::vector<std::string>;

struct LanguageCase {
    Hostile kind;
    Content content;
    Gives<Entries> gives;  // on the built-in English entries
    bool loads = true;     // Load_Language_File's answer
};

// Only lines "STR <index> = <text>" with an index of the table and a text count.
const std::vector<LanguageCase> language_cases = {
    {Hostile::Empty, shared, defaults},
    {Hostile::Garbage, shared, defaults},
    {Hostile::NotWellFormed,
     [] {
         return "STR 0005 x\r\nSTR abc = y\r\nSTR = z\r\nSTR 2700 = w\r\nSTR 0005 =   \r\n"
                "STR 0005 = /#/ remark\r\n";
     },
     defaults},
    {Hostile::OtherRoot, [] { return "<Conf_Settings>STR 0005 = x</Conf_Settings>\r\n"; }, defaults},
    {Hostile::MissingSections, [] { return "Deutsch\r\n\r\n"; }, defaults},
    {Hostile::RepeatedAttributes, [] { return "STR 0005 = first\r\nSTR 0005 = second\r\n"; },
     [](Entries& e) { e[5] = "second"; }},
    {Hostile::ManyRows,
     [] {
         return repeat(Many,
                       [](int i) { return "STR " + std::to_string(i) + " = r" + std::to_string(i) + "\n"; });
     },
     [](Entries& e) {
         for (size_t i = 0; i < e.size(); ++i) e[i] = "r" + std::to_string(i);
     }},
    {Hostile::HugeText, [] { return "STR 0005 = " + Mega + "\r\n"; }, [](Entries& e) { e[5] = Mega; }},
    {Hostile::OddNumbers,
     [] { return "STR " + Huge_Number + " = a\r\nSTR -1 = b\r\nSTR 0x10 = c\r\nSTR  5  = d\r\n"; },
     [](Entries& e) { e[5] = "d"; }},
    {Hostile::Utf16, [] { return utf16le("STR 0005 = " + Cafe + "\r\n"); }, [](Entries& e) { e[5] = Cafe; }},
    {Hostile::ControlChars,
     [] {
         return "\x01STR 0005 = \x02"
                "abc\x03\r\nSTR 0006 = a\x01"
                "b\r";
     },
     [](Entries& e) {
         e[5] = "abc";
         e[6] =
             "a\x01"
             "b";
     }},
    // A folder cannot be read: the table stays as it was.
    {.kind = Hostile::Folder, .content = shared, .gives = defaults, .loads = false},
};

struct LanguageRead {
    bool loaded;
    Entries entries;
};

LanguageRead read_language(const fs::path& file) {
    StringTable t;
    const bool loaded = t.Load_Language_File(file);
    return {loaded, t.entries()};
}

void check_language(const fs::path&, const LanguageRead& got, const LanguageCase& c) {
    const Entries expected = given(c.gives, StringTable().entries());
    ASSERT_EQ(got.loaded, c.loads);
    ASSERT_EQ(got.entries.size(), static_cast<size_t>(String_Table_Size));
    expect_rows(got.entries, expected, "entry");
}

// ---- ParGen.xml ---------------------------------------------------------------------------

struct ParGenCase {
    Hostile kind;
    Content content;
    Gives<ParGen> gives;
    const char* check_refuses = nullptr;  // a piece of Controllo_Dati's message; null: it passes
    int stop_bits_shown = 0;              // the selection of the stop-bits list
    Image image = Image::Builds;
};

constexpr int No_Selection = -1;

const std::vector<ParGenCase> par_gen_cases = {
    {Hostile::Empty, shared, refused},
    {Hostile::Garbage, shared, refused},
    {Hostile::NotWellFormed, [] { return "<Par_Gen><MTCPs_IP1>10</MTCPs_IP2></Par_Gen>"; }, refused},
    {Hostile::OtherRoot, [] { return "<Site><MTCPs_IP1>10</MTCPs_IP1></Site>"; },
     [](ParGen& p) { p.MTCPs_IP[0] = "10"; }},
    {Hostile::MissingSections, [] { return "<Par_Gen><ModbusM_TIMEOUT>500</ModbusM_TIMEOUT></Par_Gen>"; },
     [](ParGen& p) { p.ModbusM_TIMEOUT = "500"; }},
    {Hostile::RepeatedAttributes,
     [] {
         return "<Par_Gen MTCPs_IP1=\"1\" MTCPs_IP1=\"2\"><MTCPs_IP1>11</MTCPs_IP1><MTCPs_IP1>12</MTCPs_IP1>"
                "</Par_Gen>";
     },
     [](ParGen& p) { p.MTCPs_IP[0] = "11"; }},
    {Hostile::ManyRows,
     [] {
         return "<Par_Gen>" + repeat(Many, [](int i) { return "<Note>" + std::to_string(i) + "</Note>"; }) +
                "<ModbusM_CYCLIC>250</ModbusM_CYCLIC></Par_Gen>";
     },
     [](ParGen& p) { p.ModbusM_CYCLIC = "250"; }},
    {Hostile::HugeText, [] { return "<Par_Gen><ModbusM_TIMEOUT>" + Mega + "</ModbusM_TIMEOUT></Par_Gen>"; },
     [](ParGen& p) { p.ModbusM_TIMEOUT = Mega; }, "TimeOut must be between"},
    {.kind = Hostile::OddNumbers,
     .content =
         [] {
             return "<Par_Gen><MTCPs_IP1>" + Huge_Number + "</MTCPs_IP1><ModbusM_BAUDRATE>" + Huge_Number +
                    "</ModbusM_BAUDRATE><ModbusM_PARITY>-1</ModbusM_PARITY>"
                    "<ModbusM_SERIAL>0x10</ModbusM_SERIAL><ModbusM_STOPBITS> 5 </ModbusM_STOPBITS></Par_Gen>";
         },
     .gives =
         [](ParGen& p) {
             p.MTCPs_IP[0] = Huge_Number;
             p.ModbusM_PARITY = -1;   // an index the list does not have: no selection
             p.ModbusM_STOPBITS = 5;  // the same
         },
     .check_refuses = "IP Address 1 must be between",
     .stop_bits_shown = No_Selection},
    {Hostile::Utf16,
     [] { return utf16le("<Par_Gen><MTCPs_IP1>10</MTCPs_IP1><Note>" + Cafe + "</Note></Par_Gen>"); },
     [](ParGen& p) { p.MTCPs_IP[0] = "10"; }},
    {Hostile::ControlChars,
     [] {
         return "<Par_Gen><ModbusM_TIMEOUT>\x01"
                "100\x02</ModbusM_TIMEOUT></Par_Gen>";
     },
     [](ParGen& p) {
         p.ModbusM_TIMEOUT =
             "\x01"
             "100\x02";
     }},
    {Hostile::Folder, shared, refused},
};

void check_par_gen(const fs::path&, const ParGen& p, const ParGenCase& c) {
    const ParGen expected = given(c.gives);
    EXPECT_TRUE(p == expected);
    EXPECT_EQ(shown_list_index(p.ModbusM_STOPBITS, 2), c.stop_bits_shown);
    expect_check(Controllo_Dati(p, StringTable()), c.check_refuses);
}

// ---- DALI_Access.xml ----------------------------------------------------------------------

struct DevicesCase {
    Hostile kind;
    Content content;
    Gives<DeviceTable> gives;
    Image image = Image::Builds;
};

std::string device(int n, const std::string& suffix, const std::string& value) {
    const std::string name = "DALI_ID_DEVICE_" + std::to_string(n) + suffix;
    return "<" + name + ">" + value + "</" + name + ">";
}

const std::string Recall_Old = "Recall Old Value Level for Switch";

// Only "1" enables; a recall text that is not one of the list's is "None".
const std::vector<DevicesCase> devices_cases = {
    {Hostile::Empty, shared, refused},
    {Hostile::Garbage, shared, refused},
    {Hostile::NotWellFormed, [] { return "<DALI_Access>" + device(0, "", "1"); }, refused},
    {Hostile::OtherRoot, [] { return "<Other>" + device(3, "", "1") + "</Other>"; },
     [](DeviceTable& t) { t[3].Enabled = true; }},
    {Hostile::MissingSections,
     [] { return "<DALI_Access>" + device(5, "_RECALL_LEVEL", Recall_Old) + "</DALI_Access>"; },
     [](DeviceTable& t) { t[5].Recall_Level = Recall_Old; }},
    {Hostile::RepeatedAttributes,
     [] {
         return "<DALI_Access x=\"1\" x=\"2\">" + device(0, "", "1") + device(0, "", "0") + "</DALI_Access>";
     },
     [](DeviceTable& t) { t[0].Enabled = true; }},
    {Hostile::ManyRows,
     [] {
         return "<DALI_Access>" + repeat(Many, [](int i) { return device(64 + i, "", "1"); }) +
                device(63, "", "1") + "</DALI_Access>";
     },
     [](DeviceTable& t) { t[63].Enabled = true; }},
    {Hostile::HugeText, [] { return "<DALI_Access>" + device(1, "_RECALL_LEVEL", Mega) + "</DALI_Access>"; },
     defaults},
    {Hostile::OddNumbers,
     [] {
         return "<DALI_Access>" + device(0, "", Huge_Number) + device(1, "", "-1") + device(2, "", "0x10") +
                device(3, "", " 5 ") + device(4, "_MIN_MAN_VALUE", " 1 ") + "</DALI_Access>";
     },
     defaults},
    {Hostile::Utf16,
     [] { return utf16le("<DALI_Access>" + device(7, "", "1") + "<N>" + Cafe + "</N></DALI_Access>"); },
     [](DeviceTable& t) { t[7].Enabled = true; }},
    {Hostile::ControlChars,
     [] {
         return "<DALI_Access>" +
                device(0, "",
                       "\x01"
                       "1") +
                device(0, "_RECALL_LEVEL", "\x01None") + "</DALI_Access>";
     },
     defaults},
    {Hostile::Folder, shared, refused},
};

void check_devices(const fs::path&, const DeviceTable& t, const DevicesCase& c) {
    const DeviceTable expected = given(c.gives, default_device_table());
    expect_rows(t, expected, "device");
}

// ---- DALI2_Access.xml ---------------------------------------------------------------------

struct RulesCase {
    Hostile kind;
    Content content;
    Gives<RuleTables> gives;              // on cleared tables
    const char* check_refuses = nullptr;  // a piece of Controllo_dati's message; null: it passes
    int surplus_functions = 0;
    int surplus_access = 0;
    Image image = Image::Builds;
};

std::string rules_doc(const std::string& functions, const std::string& access) {
    return "<DALI2_Access><DALI2_Functions_Rules>" + functions +
           "</DALI2_Functions_Rules><DALI2_SetAccess_Rules>" + access +
           "</DALI2_SetAccess_Rules></DALI2_Access>";
}

// A complete function rule, in the file and as read.
const std::string Good_Function_Row =
    "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"0\" "
    "Channel=\"DALI Channel 0\" Val=\"0\" Next_Function=\"0\" Mnemonic=\"t\"/>";
FunctionRule good_function() {
    return rule_of<FunctionRule, FunctionColumn>({{Fun_Function, "Toggle"},
                                                  {Fun_Condition, "No Condition"},
                                                  {Fun_Value, "0"},
                                                  {Fun_Channel, "DALI Channel 0"},
                                                  {Fun_Val, "0"},
                                                  {Fun_Next_Function, "0"},
                                                  {Fun_Mnemonic, "t"}});
}

// A function rule of a Toggle and a Mnemonic alone, in the file and as read.
std::string toggle_row(const std::string& mnemonic) {
    return "<row Function=\"Toggle\" Mnemonic=\"" + mnemonic + "\"/>";
}
FunctionRule toggle(const std::string& mnemonic) {
    return rule_of<FunctionRule, FunctionColumn>({{Fun_Function, "Toggle"}, {Fun_Mnemonic, mnemonic}});
}

// An enabled access rule of a device with more attributes, in the file and as read.
std::string access_row(const std::string& attrs) {
    return "<row Enable=\"Y\" DeviceSensor=\"Device\" " + attrs + "/>";
}
AccessRule access(std::initializer_list<std::pair<AccessColumn, std::string>> cells) {
    AccessRule r = rule_of<AccessRule, AccessColumn>(cells);
    r[Acc_DeviceSensor] = "Device";
    return r;
}

// The dialog's check reads what came in without falling over: an incomplete rule and odd
// numbers are refused.
const std::vector<RulesCase> rules_cases = {
    {Hostile::Empty, shared, refused},
    {Hostile::Garbage, shared, refused},
    {Hostile::NotWellFormed, [] { return "<DALI2_Access><DALI2_Functions_Rules><row Function=\"Toggle\">"; },
     refused},
    // Only a DALI2_Access root counts; the build wants it.
    {.kind = Hostile::OtherRoot,
     .content =
         [] {
             return "<Other><DALI2_Functions_Rules>" + Good_Function_Row + "</DALI2_Functions_Rules></Other>";
         },
     .gives = defaults,
     .image = Image::Refused},
    {.kind = Hostile::MissingSections,
     .content =
         [] {
             return "<DALI2_Access><DALI2_SetAccess_Rules>" + access_row("Mnemonic=\"m\"") +
                    "</DALI2_SetAccess_Rules></DALI2_Access>";
         },
     .gives =
         [](RuleTables& t) {
             t.access[0] = access({{Acc_Mnemonic, "m"}});
         },
     .check_refuses = "The Type selected is not compatible",
     .image = Image::Refused},
    {Hostile::RepeatedAttributes,
     [] {
         return rules_doc("<row Function=\"Toggle\" Function=\"Dim Up\" Mnemonic=\"a\" Mnemonic=\"b\"/>", "");
     },
     [](RuleTables& t) { t.functions[0] = toggle("a"); }, "Condition cannot be empty"},
    {.kind = Hostile::ManyRows,
     .content =
         [] {
             return rules_doc(repeat(Many, [](int) { return Good_Function_Row; }), repeat(Many, [](int i) {
                                  return access_row("Mnemonic=\"" + std::to_string(i) + "\"");
                              }));
         },
     .gives =
         [](RuleTables& t) {
             for (FunctionRule& f : t.functions) f = good_function();
             for (size_t i = 0; i < t.access.size(); ++i)
                 t.access[i] = access({{Acc_Mnemonic, std::to_string(i)}});
         },
     .check_refuses = "The Type selected is not compatible",
     .surplus_functions = Many - Function_Rule_Count,
     .surplus_access = Many - Access_Rule_Count,
     .image = Image::Refused},
    {Hostile::HugeText, [] { return rules_doc(toggle_row(Mega), ""); },
     [](RuleTables& t) { t.functions[0] = toggle(Mega); }, "Condition cannot be empty"},
    {.kind = Hostile::OddNumbers,
     .content =
         [] {
             return rules_doc(
                 "", access_row("Type=\"Dimmer\" ChannelNumber=\"-1\" Instance=\"0x10\" Command=\" 5 \" "
                                "Position=\"" +
                                Huge_Number + "\" NumBytes=\" 5 \""));
         },
     .gives =
         [](RuleTables& t) {
             t.access[0] = access({{Acc_Type, "Dimmer"},
                                   {Acc_ChannelNumber, "-1"},
                                   {Acc_Instance, "0x10"},
                                   {Acc_Command, " 5 "},
                                   {Acc_Position, Huge_Number},
                                   {Acc_NumBytes, " 5 "}});
         },
     .check_refuses = "Channel Number Must be Between 0 and 63",
     .image = Image::Refused},
    {Hostile::Utf16, [] { return utf16le(rules_doc(toggle_row(Cafe), "")); },
     [](RuleTables& t) { t.functions[0] = toggle(Cafe); }, "Condition cannot be empty"},
    {Hostile::ControlChars,
     [] {
         return rules_doc(toggle_row("a\x01"
                                     "b"),
                          "");
     },
     [](RuleTables& t) {
         t.functions[0] = toggle(
             "a\x01"
             "b");
     },
     "Condition cannot be empty"},
    {Hostile::Folder, shared, refused},
};

using RulesRead = TablesRead<RuleTables, RuleReadReport>;

void check_rules(const fs::path&, const RulesRead& got, const RulesCase& c) {
    const auto& [t, report] = got;
    const RuleTables expected = given(c.gives);
    ASSERT_EQ(t.functions.size(), static_cast<size_t>(Function_Rule_Count));
    ASSERT_EQ(t.access.size(), static_cast<size_t>(Access_Rule_Count));
    EXPECT_EQ(report.surplus_functions, c.surplus_functions);
    EXPECT_EQ(report.surplus_access, c.surplus_access);
    expect_rows(t.functions, expected.functions, "function");
    expect_rows(t.access, expected.access, "access rule");
    expect_check(Controllo_dati(t, StringTable(), '.'), c.check_refuses);
}

// ---- ModbusM_SetAccess.xml ----------------------------------------------------------------

struct ModbusCase {
    Hostile kind;
    Content content;
    Gives<ModbusTables> gives;            // on cleared tables
    const char* check_refuses = nullptr;  // a piece of Controllo_dati's message; null: it passes
    int rows_dropped = 0;                 // of each table
    Image image = Image::Builds;
};

std::string modbus_doc(const std::string& read, const std::string& write) {
    return "<EtherNetIP_to_Modbus><Modbus_Read>" + read + "</Modbus_Read><Modbus_Write>" + write +
           "</Modbus_Write></EtherNetIP_to_Modbus>";
}

// A rule of one holding register, in the file and as read into either table.
std::string modbus_row(const std::string& attrs) {
    return "<row Enable=\"Y\" Type=\"Holding Register\" Address=\"0\" NPoint=\"1\" PollTime=\"100\" "
           "MaxError=\"1\" Position=\"0\" " +
           attrs + "/>";
}
ReadRule read_rule(const std::string& slave, const std::string& mnemonic = "") {
    return rule_of<ReadRule, ReadColumn>({{RdSlaveID, slave},
                                          {RdType, "Holding Register"},
                                          {RdAddress, "0"},
                                          {RdNPoint, "1"},
                                          {RdPollTime, "100"},
                                          {RdMaxError, "1"},
                                          {RdPosition, "0"},
                                          {RdMnemonic, mnemonic}});
}
WriteRule write_rule(const std::string& slave) {
    return rule_of<WriteRule, WriteColumn>({{WrSlaveID, slave},
                                            {WrType, "Holding Register"},
                                            {WrAddress, "0"},
                                            {WrNPoint, "1"},
                                            {WrPollTime, "100"},
                                            {WrMaxError, "1"},
                                            {WrPosition, "0"}});
}

// Rows are taken by position whatever their attributes; the build wants both sections.
const std::vector<ModbusCase> modbus_cases = {
    {Hostile::Empty, shared, refused},
    {Hostile::Garbage, shared, refused},
    {Hostile::NotWellFormed, [] { return modbus_doc(modbus_row("Slave_ID=\"1\""), "").substr(0, 60); },
     refused},
    {.kind = Hostile::OtherRoot,
     .content =
         [] { return "<Other><Modbus_Read>" + modbus_row("Slave_ID=\"7\"") + "</Modbus_Read></Other>"; },
     .gives = [](ModbusTables& t) { t.read[0] = read_rule("7"); },
     .image = Image::Refused},
    {.kind = Hostile::MissingSections,
     .content =
         [] {
             return "<EtherNetIP_to_Modbus><Modbus_Write>" + modbus_row("Slave_ID=\"2\"") +
                    "</Modbus_Write></EtherNetIP_to_Modbus>";
         },
     .gives = [](ModbusTables& t) { t.write[0] = write_rule("2"); },
     .image = Image::Refused},
    {Hostile::RepeatedAttributes, [] { return modbus_doc(modbus_row("Slave_ID=\"1\" Slave_ID=\"2\""), ""); },
     [](ModbusTables& t) { t.read[0] = read_rule("1"); }},
    {.kind = Hostile::ManyRows,
     .content =
         [] {
             const std::string rows = repeat(Many, [](int) { return modbus_row("Slave_ID=\"1\""); });
             return modbus_doc(rows, rows);
         },
     .gives =
         [](ModbusTables& t) {
             for (ReadRule& r : t.read) r = read_rule("1");
             for (WriteRule& w : t.write) w = write_rule("1");
         },
     .rows_dropped = Many - Modbus_Rule_Rows,
     .image = Image::FillsRequests},
    {Hostile::HugeText, [] { return modbus_doc(modbus_row("Slave_ID=\"1\" Mnemonic=\"" + Mega + "\""), ""); },
     [](ModbusTables& t) { t.read[0] = read_rule("1", Mega); }},
    {.kind = Hostile::OddNumbers,
     .content =
         [] {
             return modbus_doc(modbus_row("Slave_ID=\"" + Huge_Number + "\""),
                               "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"-1\" "
                               "NPoint=\"0x10\" PollTime=\" 5 \"/>");
         },
     .gives =
         [](ModbusTables& t) {
             t.read[0] = read_rule(Huge_Number);
             t.write[0] = rule_of<WriteRule, WriteColumn>({{WrSlaveID, "1"},
                                                           {WrType, "Holding Register"},
                                                           {WrAddress, "-1"},
                                                           {WrNPoint, "0x10"},
                                                           {WrPollTime, " 5 "}});
         },
     .check_refuses = "Slave ID must be between 1 and 247",
     .image = Image::Refused},
    {Hostile::Utf16,
     [] { return utf16le(modbus_doc(modbus_row("Slave_ID=\"1\" Mnemonic=\"" + Cafe + "\""), "")); },
     [](ModbusTables& t) { t.read[0] = read_rule("1", Cafe); }},
    {Hostile::ControlChars,
     [] {
         return modbus_doc(modbus_row("Slave_ID=\"1\" Mnemonic=\"a\x01"
                                      "b\""),
                           "");
     },
     [](ModbusTables& t) {
         t.read[0] = read_rule("1",
                               "a\x01"
                               "b");
     }},
    {Hostile::Folder, shared, refused},
};

using ModbusRead = TablesRead<ModbusTables, ModbusLoadReport>;

void check_modbus(const fs::path&, const ModbusRead& got, const ModbusCase& c) {
    const auto& [t, report] = got;
    const ModbusTables expected = given(c.gives);
    EXPECT_TRUE(report.file_found);
    EXPECT_EQ(report.read_rows_dropped, c.rows_dropped);
    EXPECT_EQ(report.write_rows_dropped, c.rows_dropped);
    ASSERT_EQ(t.read.size(), size_t(Modbus_Rule_Rows));
    ASSERT_EQ(t.write.size(), size_t(Modbus_Rule_Rows));
    expect_rows(t.read, expected.read, "read row");
    expect_rows(t.write, expected.write, "write row");
    expect_check(Controllo_dati(t, StringTable()), c.check_refuses);
}

// ---- the image build ----------------------------------------------------------------------

// The other three project files beside the hostile one are those of a full site.
void put_full_site_beside(const fs::path& bad) {
    for (const char* f : {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "ModbusM_SetAccess.xml"})
        if (bad.parent_path() / f != bad)
            fs::copy_file(test::fixtures_dir() / "image_full" / f, bad.parent_path() / f);
}

image::BuildResult build_beside(const fs::path& bad) {
    return image::Build_Image(image::ImageFiles::in_folder(bad.parent_path()));
}

template <class Row>
void check_image(const fs::path&, const image::BuildResult& r, const Row& c) {
    EXPECT_EQ(r.image.size(), image::Image_Size);
    EXPECT_LE(r.requests, image::Request_Records);
    EXPECT_LE(r.rules, image::Rule_Records);
    EXPECT_LT(r.functions, image::Function_Records);
    EXPECT_LE(r.enabled_devices, 64u);
    if (c.image == Image::FillsRequests) {
        EXPECT_EQ(r.requests, image::Request_Records);
    }
}

// ---- the readers --------------------------------------------------------------------------

// One reader meeting one kind, as the test body runs it.
struct Case {
    Content content;
    bool refused;                                   // the read must throw an error naming the file
    std::function<void(const fs::path& file)> run;  // reads the file; unless refused, checks what it gave
};

struct Reader {
    const char* name;
    const char* file;
    // The case of a kind; none when the table has no row or more than one for it.
    std::function<std::optional<Case>(Hostile)> case_of;
    // Puts beside the file what the reading needs.
    void (*prepare)(const fs::path& file) = nullptr;
};

std::ostream& operator<<(std::ostream& os, const Reader& r) { return os << r.name; }

template <class Row>
bool reader_refuses(const Row& r) {
    return !r.gives;
}
template <class Row>
bool build_refuses(const Row& r) {
    return !r.gives || r.image == Image::Refused;
}

template <class Row>
const Row* row_of(const std::vector<Row>& rows, Hostile h) {
    const Row* found = nullptr;
    for (const Row& r : rows) {
        if (r.kind != h) continue;
        if (found) return nullptr;
        found = &r;
    }
    return found;
}

// A reader with table `rows`: `read` reads the file (for a refused row, it must throw), `check`
// checks what it gave against the row.
template <class Row, class Result>
Reader table_reader(const char* name, const char* file, const std::vector<Row>& rows,
                    Result (*read)(const fs::path&),
                    std::type_identity_t<void (*)(const fs::path&, const Result&, const Row&)> check,
                    std::type_identity_t<bool (*)(const Row&)> refuses = reader_refuses<Row>,
                    void (*prepare)(const fs::path&) = nullptr) {
    auto case_of = [&rows, read, check, refuses](Hostile h) -> std::optional<Case> {
        const Row* row = row_of(rows, h);
        if (!row) return std::nullopt;
        if (refuses(*row)) return Case{row->content, true, [read](const fs::path& f) { read(f); }};
        return Case{row->content, false, [row, read, check](const fs::path& f) { check(f, read(f), *row); }};
    };
    return {name, file, case_of, prepare};
}

// The image build with the project file of table `rows` hostile.
template <class Row>
Reader image_build(const char* name, const char* file, const std::vector<Row>& rows) {
    return table_reader(name, file, rows, build_beside, check_image<Row>, build_refuses<Row>,
                        put_full_site_beside);
}

std::vector<Reader> readers() {
    return {
        table_reader("settings", "Varnisto.xml", settings_cases, read_settings_of, check_settings),
        table_reader("language", "Deutsch.lng", language_cases, read_language, check_language),
        table_reader("ParGen", "ParGen.xml", par_gen_cases, Load_ParGen, check_par_gen),
        table_reader("DALI_Access", "DALI_Access.xml", devices_cases, read_device_table, check_devices),
        table_reader("DALI2_Access", "DALI2_Access.xml", rules_cases,
                     read_tables<RuleTables, RuleReadReport, read_rule_tables>, check_rules),
        table_reader("ModbusM_SetAccess", "ModbusM_SetAccess.xml", modbus_cases,
                     read_tables<ModbusTables, ModbusLoadReport, Load_Modbus_Access>, check_modbus),
        image_build("image_ParGen", "ParGen.xml", par_gen_cases),
        image_build("image_DALI_Access", "DALI_Access.xml", devices_cases),
        image_build("image_DALI2_Access", "DALI2_Access.xml", rules_cases),
        image_build("image_ModbusM_SetAccess", "ModbusM_SetAccess.xml", modbus_cases),
    };
}

// Every path below `folder`.
std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) out.insert(entry.path().string());
    return out;
}

class HostileFile : public ::testing::TestWithParam<std::tuple<Reader, Hostile>> {};

TEST_P(HostileFile, GivesItsDefaultAnErrorNamingTheFileOrIgnoresTheSurplus) {
    const auto& [reader, h] = GetParam();
    const std::optional<Case> c = reader.case_of(h);
    ASSERT_TRUE(c) << "the table of " << reader.name << " needs one row for " << name_of(h);
    ASSERT_EQ(!c->content, is_shared(h)) << "the shared kinds, and only they, take the shared content";

    test::TempDir dir;
    const fs::path file = dir / reader.file;
    const std::string bytes = is_shared(h) ? shared_content(h) : c->content();
    const fs::path written = h == Hostile::Folder ? file / "inside" : file;
    test::write_text(written, bytes);
    if (reader.prepare) reader.prepare(file);
    const std::set<std::string> before = listing(dir.path());

    if (c->refused) {
        expect_error_naming(file, [&] { c->run(file); });
    } else {
        c->run(file);
    }

    // Reading never writes: the file is as it was, and nothing was left beside it (no .tmp
    // file, and no bin folder of the image build: building alone saves nothing).
    EXPECT_TRUE(test::read_text(written) == bytes) << "the file changed";
    EXPECT_EQ(listing(dir.path()), before);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileFile,
                         ::testing::Combine(::testing::ValuesIn(readers()), ::testing::ValuesIn(All_Hostile)),
                         [](const auto& i) {
                             return std::string(std::get<0>(i.param).name) + "_" +
                                    name_of(std::get<1>(i.param));
                         });

}  // namespace
