#include <gtest/gtest.h>

#include "app/workflow.h"
#include "test_files.h"

using namespace varnisto;

namespace {

struct RestoreCase {
    const char* name;
    std::string remembered;
    std::vector<std::string> folders;  // made under the program folder
    bool active;
};

void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }

class RestoreConfiguration : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreConfiguration, ActiveOnlyForAPlainNameWithItsFolder) {
    const RestoreCase& c = GetParam();
    test::TempDir dir;
    SharedState state;
    state.set_app_path(dir.path());
    create_program_folders(state);
    for (const auto& f : c.folders) std::filesystem::create_directories(dir / f);
    state.Conf_Name = c.remembered;
    state.Conf_Path = "/stale";
    Restore_Last_Configuration(state);
    EXPECT_EQ(state.has_configuration(), c.active);
    if (c.active) {
        EXPECT_EQ(state.Conf_Path, state.Projects_Path / c.remembered);
    }
    EXPECT_EQ(state.Conf_Name, c.remembered);  // written back unchanged at close
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreConfiguration,
    ::testing::Values(RestoreCase{"Exists", "Plant A", {"PROJECTS/Plant A"}, true},
                      RestoreCase{"FolderDeleted", "Plant A", {}, false}, RestoreCase{"Empty", "", {}, false},
                      RestoreCase{"FileNotFolder", "f", {}, false},
                      RestoreCase{"ParentPath", "../MASTER", {}, false},
                      RestoreCase{"DotDot", "..", {}, false}, RestoreCase{"Dot", ".", {}, false},
                      RestoreCase{"Absolute", "/tmp", {}, false},
                      RestoreCase{"Separator", "a/b", {"PROJECTS/a/b"}, false},
                      RestoreCase{"Backslash", "a\\b", {"PROJECTS/a\\b"}, false}),
    [](const ::testing::TestParamInfo<RestoreCase>& p) { return std::string(p.param.name); });

TEST(Workflow, CreatesTheThreeFoldersAndIgnoresFailure) {
    test::TempDir dir;
    SharedState state;
    state.set_app_path(dir.path());
    test::write_text(dir / "MASTER", "a file in the way");
    create_program_folders(state);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "PROJECTS"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "LANGUAGE"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "MASTER"));

    SharedState deep;
    deep.set_app_path(dir / "missing" / "parent");
    create_program_folders(deep);  // one level only: nothing is made, nothing thrown
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(Workflow, ConfigurationLines) {
    SharedState state;
    StringTable texts;
    EXPECT_EQ(configuration_lines(state, texts),
              std::make_pair(std::string("None Configuration Opened "),
                             std::string("Use Step1 to open or create new configuration")));
    state.Conf_Name = "Plant";
    state.Conf_Path = "/p/PROJECTS/Plant";
    EXPECT_EQ(configuration_lines(state, texts),
              std::make_pair(std::string("Opened Configuration of the Converter : "), std::string("Plant")));
}

TEST(Workflow, Title) {
    SharedState state;
    EXPECT_EQ(main_window_title(state), "Orvalo - Configurator QC31590 - DALI / Modbus Master ");
    // A name remembered whose folder is gone is not active, and not named.
    state.Conf_Name = "Plant";
    EXPECT_EQ(main_window_title(state), "Orvalo - Configurator QC31590 - DALI / Modbus Master ");
    state.Conf_Path = "/p/PROJECTS/Plant";
    EXPECT_EQ(main_window_title(state), "Orvalo - Configurator QC31590 - DALI / Modbus Master - Plant");
    EXPECT_EQ(program_title(), "Orvalo - Configurator QC31590 - DALI / Modbus Master");
}

TEST(Workflow, UpdateCheckNeedsBothFlags) {
    SharedState state;
    EXPECT_FALSE(update_check_enabled(state));
    state.enable_internet = true;
    EXPECT_FALSE(update_check_enabled(state));
    state.enable_update = true;
    EXPECT_TRUE(update_check_enabled(state));
    state.enable_internet = false;
    EXPECT_FALSE(update_check_enabled(state));
}

}  // namespace
