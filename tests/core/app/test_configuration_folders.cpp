#include <gtest/gtest.h>

#include <algorithm>

#include "app/configuration_folders.h"
#include "app/configurations.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

struct Projects {
    test::TempDir app;
    fs::path projects = app / "PROJECTS";
    Projects() {
        fs::create_directories(projects / "Site" / "bin");
        test::write_text(projects / "Site" / "ParGen.xml", "<ParGen/>");
        test::write_text(projects / "Site" / "bin" / "bank.bin", "image");
        fs::create_directories(projects / "Site" / "empty");
        fs::create_directory(projects / "Other");
    }
};

}  // namespace

TEST(DuplicateConfiguration, CopiesTheFolderWhole) {
    Projects p;
    std::string detail;
    ASSERT_EQ(Duplicate_Configuration(p.projects, "Site", "Copy", detail), 0) << detail;
    EXPECT_EQ(test::read_text(p.projects / "Copy" / "ParGen.xml"), "<ParGen/>");
    EXPECT_EQ(test::read_text(p.projects / "Copy" / "bin" / "bank.bin"), "image");
    EXPECT_TRUE(fs::is_directory(p.projects / "Copy" / "empty"));
    EXPECT_EQ(test::read_text(p.projects / "Site" / "ParGen.xml"), "<ParGen/>");
}

TEST(DuplicateConfiguration, ReadsLinksThroughAndSharesNothing) {
    Projects p;
    test::write_text(p.app / "outside.xml", "outside");
    fs::create_directories(p.app / "shared");
    test::write_text(p.app / "shared" / "x.csv", "x");
    try {
        fs::create_symlink(p.app / "outside.xml", p.projects / "Site" / "Modbus.xml");
        fs::create_directory_symlink(p.app / "shared", p.projects / "Site" / "tables");
        fs::create_hard_link(p.projects / "Site" / "ParGen.xml", p.app / "hard.xml");
    } catch (const fs::filesystem_error& e) {
        GTEST_SKIP() << "links cannot be made here: " << e.what();  // Windows without the privilege
    }
    std::string detail;
    ASSERT_EQ(Duplicate_Configuration(p.projects, "Site", "Copy", detail), 0) << detail;
    EXPECT_FALSE(fs::is_symlink(p.projects / "Copy" / "Modbus.xml"));
    EXPECT_FALSE(fs::is_symlink(p.projects / "Copy" / "tables"));
    EXPECT_EQ(test::read_text(p.projects / "Copy" / "Modbus.xml"), "outside");
    EXPECT_EQ(test::read_text(p.projects / "Copy" / "tables" / "x.csv"), "x");
    EXPECT_EQ(fs::hard_link_count(p.projects / "Copy" / "ParGen.xml"), 1u);
    // Writing the copy leaves everything the original reaches unchanged.
    test::write_text(p.projects / "Copy" / "Modbus.xml", "changed");
    test::write_text(p.projects / "Copy" / "tables" / "x.csv", "changed");
    test::write_text(p.projects / "Copy" / "ParGen.xml", "changed");
    EXPECT_EQ(test::read_text(p.app / "outside.xml"), "outside");
    EXPECT_EQ(test::read_text(p.app / "shared" / "x.csv"), "x");
    EXPECT_EQ(test::read_text(p.app / "hard.xml"), "<ParGen/>");
}

TEST(DuplicateConfiguration, NewNameRefusalsMakeNothing) {
    Projects p;
    test::write_text(p.projects / "file", "x");
    std::string detail;
    EXPECT_EQ(Duplicate_Configuration(p.projects, "Site", "", detail), Entry_Name_Empty);
    EXPECT_EQ(Duplicate_Configuration(p.projects, "Site", "Other", detail), Entry_Name_Exists);
    for (const char* name : {"..", ".", "../Out", "a/b", ".hidden", "file"})
        EXPECT_EQ(Duplicate_Configuration(p.projects, "Site", name, detail), Entry_Name_Not_Created) << name;
    EXPECT_EQ(Duplicate_Configuration(p.projects, "Site", (p.app / "Abs").string(), detail),
              Entry_Name_Not_Created);
    EXPECT_FALSE(fs::exists(p.app / "Out"));
    EXPECT_FALSE(fs::exists(p.app / "Abs"));
    EXPECT_EQ(Load_Existing_Configuration(p.projects), (std::vector<std::string>{"Other", "Site"}));
}

TEST(DuplicateConfiguration, AFailedCopyIsRemoved) {
    Projects p;
    try {
        fs::create_symlink(p.app / "gone", p.projects / "Site" / "lost.xml");
    } catch (const fs::filesystem_error& e) {
        GTEST_SKIP() << "links cannot be made here: " << e.what();
    }
    std::string detail;
    EXPECT_EQ(Duplicate_Configuration(p.projects, "Site", "Copy", detail), Entry_Copy_Failed);
    EXPECT_NE(detail.find("lost.xml"), std::string::npos) << detail;
    // Nothing is left in PROJECTS, not even a hidden half copy.
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(p.projects)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Other", "Site"}));
}

TEST(RenameConfiguration, MovesTheFolder) {
    Projects p;
    std::string detail;
    ASSERT_EQ(Rename_Configuration(p.projects, "Site", "Plant", detail), 0) << detail;
    EXPECT_FALSE(fs::exists(p.projects / "Site"));
    EXPECT_EQ(test::read_text(p.projects / "Plant" / "bin" / "bank.bin"), "image");
}

TEST(RenameConfiguration, RefusalsChangeNothing) {
    Projects p;
    std::string detail;
    EXPECT_EQ(Rename_Configuration(p.projects, "Site", "Other", detail), Entry_Name_Exists);
    EXPECT_EQ(Rename_Configuration(p.projects, "Site", "../Out", detail), Entry_Name_Not_Created);
    EXPECT_EQ(Rename_Configuration(p.projects, "Site", ".trash", detail), Entry_Name_Not_Created);
    EXPECT_EQ(Rename_Configuration(p.projects, "../PROJECTS/Site", "X", detail), Entry_Rename_Failed);
    EXPECT_EQ(Rename_Configuration(p.projects, "Missing", "X", detail), Entry_Rename_Failed);
    EXPECT_FALSE(fs::exists(p.app / "Out"));
    EXPECT_EQ(Load_Existing_Configuration(p.projects), (std::vector<std::string>{"Other", "Site"}));
}

TEST(TrashConfiguration, MovesIntoTheTrashUnderAFreeName) {
    Projects p;
    fs::path moved;
    std::string detail;
    ASSERT_EQ(Trash_Configuration(p.projects, "Site", moved, detail), 0) << detail;
    EXPECT_EQ(moved, p.projects / ".trash" / "Site");
    EXPECT_EQ(test::read_text(p.projects / ".trash" / "Site" / "ParGen.xml"), "<ParGen/>");
    // Two more of the same name, one of them an empty folder that rename() would replace.
    fs::create_directories(p.projects / "Site");
    ASSERT_EQ(Trash_Configuration(p.projects, "Site", moved, detail), 0) << detail;
    EXPECT_EQ(moved, p.projects / ".trash" / "Site-1");
    fs::create_directories(p.projects / "Site");
    test::write_text(p.projects / "Site" / "third", "3");
    ASSERT_EQ(Trash_Configuration(p.projects, "Site", moved, detail), 0) << detail;
    EXPECT_EQ(moved, p.projects / ".trash" / "Site-2");
    EXPECT_EQ(test::read_text(p.projects / ".trash" / "Site" / "ParGen.xml"), "<ParGen/>");
    EXPECT_TRUE(fs::is_directory(p.projects / ".trash" / "Site-1"));
    EXPECT_EQ(test::read_text(p.projects / ".trash" / "Site-2" / "third"), "3");
    // The trash is hidden from the list.
    EXPECT_EQ(Load_Existing_Configuration(p.projects), std::vector<std::string>{"Other"});
}

TEST(TrashConfiguration, NamesNeverLeaveProjects) {
    Projects p;
    fs::create_directories(p.app / "Out");
    fs::path moved;
    std::string detail;
    for (const char* name : {"..", ".", "../Out", ".trash", ""})
        EXPECT_EQ(Trash_Configuration(p.projects, name, moved, detail), Entry_Trash_Failed) << name;
    EXPECT_TRUE(fs::is_directory(p.app / "Out"));
    EXPECT_TRUE(fs::is_directory(p.projects / "Site"));
    EXPECT_FALSE(fs::exists(p.projects / ".trash"));
}

TEST(TrashConfiguration, ATrashThatCannotBeMadeLeavesTheFolder) {
    Projects p;
    test::write_text(p.projects / ".trash", "a file");
    fs::path moved;
    std::string detail;
    EXPECT_EQ(Trash_Configuration(p.projects, "Site", moved, detail), Entry_Trash_Failed);
    EXPECT_NE(detail.find(".trash"), std::string::npos) << detail;
    EXPECT_TRUE(fs::is_directory(p.projects / "Site"));
}
