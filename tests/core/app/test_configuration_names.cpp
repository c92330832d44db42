// A configuration whose name is not plain ASCII keeps that name everywhere: on disk (UTF-16 on
// Windows), in the list of configurations, in the settings file and for the image build.
#include <gtest/gtest.h>

#include "app/configurations.h"
#include "app/settings.h"
#include "app/shared_state.h"
#include "app/workflow.h"
#include "formats/project_files.h"
#include "image/image_builder.h"
#include "image/image_layout.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {
const std::string Name = "Hall B Caf\xC3\xA9";  // UTF-8, as the dialogs hand it over

#ifdef _WIN32
const fs::path::string_type Name_On_Disk = L"Hall B Caf\u00E9";
#else
const fs::path::string_type Name_On_Disk = Name;
#endif
}  // namespace

TEST(ConfigurationNames, AccentedNameRoundTrips) {
    test::TempDir dir;
    SharedState state;
    state.set_app_path(dir.path());
    create_program_folders(state);

    ASSERT_EQ(Create_Configuration(state.Projects_Path, Name), 0);
    EXPECT_EQ(Create_Configuration(state.Projects_Path, Name), Entry_Name_Exists);
    EXPECT_EQ(Load_Existing_Configuration(state.Projects_Path), std::vector<std::string>{Name});
    const fs::directory_entry made = *fs::directory_iterator(state.Projects_Path);
    EXPECT_EQ(made.path().filename().native(), Name_On_Disk);
    EXPECT_TRUE(fs::is_directory(made.path() / Image_Folder_Name));

    Activate_Configuration(state, Name);
    EXPECT_EQ(state.Conf_Path, made.path());
    EXPECT_EQ(active_configuration_name(state), Name);
    EXPECT_EQ(state.ParGen_File.parent_path(), made.path());

    // The next start finds it again through the settings file.
    write_settings(state.App_Path / Settings_File_Name, settings_of(state));
    SharedState next;
    next.set_app_path(dir.path());
    apply_settings(next, read_settings(next.App_Path / Settings_File_Name));
    Restore_Last_Configuration(next);
    EXPECT_EQ(next.Conf_Name, Name);
    EXPECT_EQ(next.Conf_Path, made.path());

    // Its project files and image live in that folder.
    for (const auto& e : fs::directory_iterator(test::fixtures_dir() / "image_full"))
        fs::copy_file(e.path(), next.Conf_Path / e.path().filename());
    const image::BuildResult built = image::Build_Image(image::ImageFiles::in_folder(next.Conf_Path));
    image::Save_Image(next.Conf_Path, built.image);
    EXPECT_EQ(fs::file_size(image_path(made.path())), image::Image_Size);
}

// A remembered name must stay one folder below PROJECTS: on Windows "C:x" names another drive.
TEST(ConfigurationNames, DriveNameIsNeverActivated) {
    test::TempDir dir;
    SharedState state;
    state.set_app_path(dir.path());
    Activate_Configuration(state, "C:x");
#ifdef _WIN32
    EXPECT_TRUE(state.Conf_Path.empty()) << state.Conf_Path;
    EXPECT_FALSE(is_plain_name("C:x"));
#else
    // A colon is an ordinary character here.
    EXPECT_EQ(state.Conf_Path, state.Projects_Path / "C:x");
#endif
}
