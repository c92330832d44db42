#include <gtest/gtest.h>

#include <fstream>

#include "app/configurations.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

struct NameCase {
    const char* label;
    std::string name;
    int expected;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class NewConfigurationName : public ::testing::TestWithParam<NameCase> {};

#ifdef _WIN32
// Windows drops a final blank or dot from a folder's name: such a name cannot be made as typed.
constexpr int Final_Blank_Or_Dot = Entry_Name_Not_Created;
// A colon names a drive or a data stream there, never part of a folder's name.
constexpr int Colon = Entry_Name_Not_Created;
#else
constexpr int Final_Blank_Or_Dot = 0;
constexpr int Colon = 0;
#endif

int entries_in(const fs::path& dir) {
    int n = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++n;
    }
    return n;
}

}  // namespace

TEST_P(NewConfigurationName, RefusalsInOrder) {
    test::TempDir app;
    fs::path projects = app / "PROJECTS";
    fs::create_directory(projects);
    fs::create_directory(projects / "Existing");
    test::write_text(projects / "plainfile", "x");
    const NameCase& c = GetParam();

    EXPECT_EQ(Create_Configuration(projects, c.name), c.expected);
    if (c.expected == 0) {
        fs::path folder = projects / c.name;
        ASSERT_TRUE(fs::is_directory(folder));
        ASSERT_TRUE(fs::is_directory(folder / "bin"));
        EXPECT_EQ(entries_in(folder), 1);
        EXPECT_EQ(entries_in(folder / "bin"), 0);
    } else {
        // Nothing new anywhere: neither under PROJECTS nor beside it.
        EXPECT_EQ(entries_in(projects), 2);
        EXPECT_EQ(entries_in(app.path()), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewConfigurationName,
    ::testing::Values(
        NameCase{"plain", "Site A", 0}, NameCase{"blanks kept as typed", " Site B ", Final_Blank_Or_Dot},
        NameCase{"empty", "", Entry_Name_Empty}, NameCase{"existing", "Existing", Entry_Name_Exists},
        NameCase{"blank alone is a name", " ", Final_Blank_Or_Dot},
        NameCase{"final dot", "Site.", Final_Blank_Or_Dot}, NameCase{"colon", "Site:A", Colon},
        NameCase{"a file of that name", "plainfile", Entry_Name_Not_Created},
        NameCase{"hidden, never listed", ".cfg", Entry_Name_Not_Created},
        NameCase{"hidden, blank after the dot", ". ", Entry_Name_Not_Created},
        NameCase{"dot inside is fine", "Site.2", 0},
        NameCase{"too long for the file system", std::string(300, 'x'), Entry_Name_Not_Created},
        NameCase{"dot", ".", Entry_Name_Not_Created}, NameCase{"dot dot", "..", Entry_Name_Not_Created},
        NameCase{"climbs out", "../Outside", Entry_Name_Not_Created},
        NameCase{"sub-folder", "a/b", Entry_Name_Not_Created},
        NameCase{"back slash", "a\\b", Entry_Name_Not_Created},
        NameCase{"absolute", "/tmp/varnisto_abs_name", Entry_Name_Not_Created},
        NameCase{"existing through a separator", "Existing/", Entry_Name_Not_Created}),
    [](const auto& case_info) {
        std::string s;
        for (char ch : std::string(case_info.param.label))
            s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return s;
    });

TEST(NewConfiguration, LetterCaseFollowsTheFileSystem) {
    test::TempDir app;
    fs::create_directory(app / "Site");
#ifdef _WIN32
    // Windows compares names without regard to letter case: it is the same folder.
    EXPECT_EQ(Create_Configuration(app.path(), "SITE"), Entry_Name_Exists);
#else
    // Case-sensitive here: a name differing only in case is another folder.
    EXPECT_EQ(Create_Configuration(app.path(), "SITE"), 0);
    EXPECT_EQ(Create_Configuration(app.path(), "SITE"), Entry_Name_Exists);
#endif
}

TEST(NewConfiguration, MissingProjectsFolderCannotBeCreatedInto) {
    test::TempDir app;
    EXPECT_EQ(Create_Configuration(app / "PROJECTS", "Site"), Entry_Name_Not_Created);
    EXPECT_FALSE(fs::exists(app / "PROJECTS"));
}

TEST(OpenConfiguration, ListsFoldersSortedWithoutCaseLeavingOutFilesAndHidden) {
    test::TempDir app;
    for (const char* n : {"beta", "Alpha", "gamma", "ALPHA2", "Delta", ".hidden", "_under"})
        fs::create_directory(app / n);
    test::write_text(app / "afile.xml", "x");
    test::write_text(app / "Zfile", "x");
    // Compared as capitals, so "_" (after "Z") follows every letter.
    std::vector<std::string> expected{"Alpha", "ALPHA2", "beta", "Delta", "gamma", "_under"};
    EXPECT_EQ(Load_Existing_Configuration(app.path()), expected);
}

TEST(OpenConfiguration, MissingOrEmptyFolderGivesEmptyList) {
    test::TempDir app;
    EXPECT_TRUE(Load_Existing_Configuration(app / "PROJECTS").empty());
    EXPECT_TRUE(Load_Existing_Configuration(app.path()).empty());
}

TEST(OpenConfiguration, SearchIgnoresCaseOfLettersOnly) {
    std::vector<std::string> SL{"Alpha", "Site A", "site a", "Ülm"};
    EXPECT_EQ(Search_Open_Conf(SL, "SITE A"), 1);
    EXPECT_EQ(Search_Open_Conf(SL, "alpha"), 0);
    EXPECT_EQ(Search_Open_Conf(SL, "Site"), -1);
    EXPECT_EQ(Search_Open_Conf(SL, "Site A "), -1);
    EXPECT_EQ(Search_Open_Conf(SL, "üLM"), -1);  // only a-z fold
    EXPECT_EQ(Search_Open_Conf(SL, "Ülm"), 3);
    EXPECT_EQ(Search_Open_Conf(SL, ""), -1);
    EXPECT_EQ(Search_Open_Conf({}, "x"), -1);
}

TEST(OpenConfiguration, ExactNameWinsOverOneDifferingInCase) {
    const std::vector<std::string> SL{"Taken", "taken"};
    EXPECT_EQ(Search_Open_Conf(SL, "taken"), 1);
    EXPECT_EQ(Search_Open_Conf(SL, "Taken"), 0);
    EXPECT_EQ(Search_Open_Conf(SL, "TAKEN"), 0);
}

TEST(OpenConfiguration, ActiveNameFollowsConfPath) {
    SharedState s;
    s.set_app_path("/opt/v");
    EXPECT_EQ(active_configuration_name(s), "");
    s.Conf_Name = "remembered";  // a remembered name alone is no active configuration
    EXPECT_EQ(active_configuration_name(s), "");
    s.Conf_Path = s.Projects_Path / "Site A";
    EXPECT_EQ(active_configuration_name(s), "Site A");
}

TEST(OpenConfiguration, ActivateSetsPathsOrNone) {
    SharedState s;
    s.set_app_path("/opt/v");
    Activate_Configuration(s, "Site A");
    EXPECT_EQ(s.Conf_Name, "Site A");
    EXPECT_EQ(s.Conf_Path, fs::path("/opt/v/PROJECTS/Site A"));
    EXPECT_EQ(s.ParGen_File, fs::path("/opt/v/PROJECTS/Site A/ParGen.xml"));
    for (const char* bad : {"", "..", "a/b", "/etc"}) {
        Activate_Configuration(s, bad);
        EXPECT_EQ(s.Conf_Name, bad);
        EXPECT_FALSE(s.has_configuration()) << bad;
        EXPECT_EQ(s.ParGen_File, fs::path("/ParGen.xml"));
    }
}
