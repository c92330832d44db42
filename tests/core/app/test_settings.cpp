#include <gtest/gtest.h>

#include "app/settings.h"
#include "test_files.h"
#include "util/errors.h"
#include "util/utf8.h"

using namespace varnisto;

namespace {

Settings make(std::string proj, std::string ip, std::string lang, bool a, bool b, bool c, bool d) {
    Settings s;
    s.projectname = std::move(proj);
    s.ipaddress = std::move(ip);
    s.language = std::move(lang);
    s.enable_internet = a;
    s.enable_update = b;
    s.enable_jump_field_tables = c;
    s.Double_Click_Auto_Size = d;
    return s;
}

const Settings defaults{};

struct ReadCase {
    const char* name;
    const char* file;  // nullptr: no file at all
    Settings expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadSettings : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSettings, GivesEachValueOrItsDefault) {
    const ReadCase& c = GetParam();
    test::TempDir dir;
    auto file = dir / Settings_File_Name;
    if (c.file) test::write_text(file, c.file);
    EXPECT_EQ(read_settings(file), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSettings,
    ::testing::Values(
        ReadCase{"Missing", nullptr, defaults},
        ReadCase{
            "Full",
            "<Conf_Settings><lastproj><projectname>Plant "
            "A</projectname></lastproj><lastipadd><ipaddress>10.1.2.3"
            "</ipaddress></lastipadd><lastlang><language>Italiano</language></lastlang><lastinternet>"
            "<enable_internet>1</enable_internet><enable_update>1</enable_update><enable_jump_field_tables>1"
            "</enable_jump_field_tables><Double_Click_Auto_Size>1</Double_Click_Auto_Size></lastinternet>"
            "</Conf_Settings>",
            make("Plant A", "10.1.2.3", "Italiano", true, true, true, true)},
        ReadCase{"RootOfAnyNameAndIndented",
                 "<?xml version=\"1.0\"?>\n<!-- kept by hand -->\n<Other>\n  <lastlang>\n    "
                 "<language>Deutsch</language>\n"
                 "  </lastlang>\n  <lastinternet>\n    <enable_update>1</enable_update>\n  "
                 "</lastinternet>\n</Other>\n",
                 make("", "192.168.2.205", "Deutsch", false, true, false, false)},
        ReadCase{
            "NoLastInternetGivesFourFalse",
            "<Conf_Settings><lastproj><projectname>P</projectname></lastproj><lastipadd><ipaddress>1.2.3.4"
            "</ipaddress></lastipadd><lastlang><language>Deutsch</language></lastlang></Conf_Settings>",
            make("P", "1.2.3.4", "Deutsch", false, false, false, false)},
        ReadCase{"FlagTrueOnlyForOne",
                 "<C><lastinternet><enable_internet>true</enable_internet><enable_update> 1</enable_update>"
                 "<enable_jump_field_tables>01</enable_jump_field_tables><Double_Click_Auto_Size>1"
                 "</Double_Click_Auto_Size></lastinternet></C>",
                 make("", "192.168.2.205", "English", false, false, false, true)},
        ReadCase{"FlagsOutsideTheirGroupNotRead",
                 "<C><enable_internet>1</enable_internet><lastinternet/><projectname>X</projectname></C>",
                 defaults},
        ReadCase{
            "EmptyProjectNameRead",
            "<C><lastproj><projectname/></lastproj><lastipadd><ipaddress>9.9.9.9</ipaddress></lastipadd></C>",
            make("", "9.9.9.9", "English", false, false, false, false)},
        ReadCase{"NotWellFormedCountsAsMissing",
                 "<Conf_Settings><lastproj><projectname>P</projectname></lastproj><lastipadd>", defaults},
        ReadCase{"EmptyFile", "", defaults}, ReadCase{"TextOnly", "just text", defaults}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

TEST(ReadSettings, FolderInPlaceOfTheFileCountsAsMissing) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / Settings_File_Name);
    EXPECT_EQ(read_settings(dir / Settings_File_Name), defaults);
}

TEST(WriteSettings, WholeDocumentInFixedOrder) {
    EXPECT_EQ(settings_xml(make("Plant <A> & B", "10.0.0.5", "Deutsch", true, false, true, false)),
              "<Conf_Settings><lastproj><projectname>Plant &lt;A&gt; &amp; B</projectname></lastproj>"
              "<lastipadd><ipaddress>10.0.0.5</ipaddress></lastipadd><lastlang><language>Deutsch</language>"
              "</lastlang><lastinternet><enable_internet>1</enable_internet><enable_update>0</enable_update>"
              "<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>0"
              "</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

TEST(WriteSettings, ReadsBackWhatWasWritten) {
    test::TempDir dir;
    auto file = dir / Settings_File_Name;
    for (const Settings& s : {defaults,
                              make("../odd name", "",
                                   "Fran\xC3\xA7"
                                   "ais",
                                   false, true, false, true),
                              make(" x ", "1.2.3.4", "English", true, true, true, true)}) {
        write_settings(file, s);
        EXPECT_EQ(read_settings(file), s);
    }
}

// A name that XML cannot hold (bytes that are not UTF-8, a control character) is not
// remembered; the rest of the file is written and reads back as XML.
TEST(WriteSettings, NamesXmlCannotHoldAreNotRemembered) {
    test::TempDir dir;
    auto file = dir / Settings_File_Name;
    for (const char* bad : {"bad\xFFname", "bad\x01name", "half \xC3", "\xED\xA0\x80surrogate"}) {
        write_settings(file, make(bad, bad, bad, true, false, true, false));
        std::string text = test::read_text(file);
        EXPECT_TRUE(valid_xml_text(text)) << bad;
        EXPECT_EQ(read_settings(file), make("", "", "", true, false, true, false)) << bad;
    }
}

TEST(WriteSettings, FailureIsRaisedAndNamesTheFile) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / Settings_File_Name);
    try {
        write_settings(dir / Settings_File_Name, defaults);
        FAIL() << "no error";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find(Settings_File_Name), std::string::npos);
    }
}

TEST(Settings, MovesBetweenSettingsAndSharedState) {
    SharedState state;
    Settings s = make("P", "1.2.3.4", "Deutsch", true, false, false, true);
    apply_settings(state, s);
    EXPECT_EQ(state.Conf_Name, "P");
    EXPECT_EQ(state.Last_IP_Address, "1.2.3.4");
    EXPECT_TRUE(state.Double_Click_Auto_Size);
    EXPECT_EQ(settings_of(state), s);
}

}  // namespace

// A file cut short (a full disk, a copy broken off) gives the defaults, says so naming the
// file, and is kept beside the new one when the settings are saved.
TEST(Settings, AFileThatCannotBeReadIsNamedAndKeptBeforeItIsReplaced) {
    test::TempDir dir;
    const auto file = dir / Settings_File_Name;
    const std::string cut = "<Conf_Settings><lastproj><projectname>Plant A</projectname></lastproj><lastip";
    test::write_text(file, cut);
    std::string refusal;
    EXPECT_EQ(read_settings(file, &refusal), defaults);
    EXPECT_NE(refusal.find(file.string()), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(broken_settings_file(file).string()), std::string::npos) << refusal;

    write_settings(file, make("P", "1.2.3.4", "English", true, false, false, false));
    EXPECT_EQ(test::read_text(broken_settings_file(file)), cut);
    EXPECT_EQ(read_settings(file), make("P", "1.2.3.4", "English", true, false, false, false));
    // A later save of a good file leaves the copy as it is.
    write_settings(file, defaults);
    EXPECT_EQ(test::read_text(broken_settings_file(file)), cut);

    // A good file is never copied, and reading it says nothing.
    test::TempDir other;
    write_settings(other / Settings_File_Name, defaults);
    write_settings(other / Settings_File_Name, defaults);
    std::string none;
    read_settings(other / Settings_File_Name, &none);
    EXPECT_EQ(none, "");
    EXPECT_FALSE(std::filesystem::exists(broken_settings_file(other / Settings_File_Name)));
}
