/*
 * Checks that program_folder() returns an absolute, existing directory, proved to be the right one
 * by the test's own executable lying in it.
 */
#include <gtest/gtest.h>

#include "platform/program.h"

using namespace varnisto;
namespace fs = std::filesystem;

TEST(ProgramFolder, IsTheFolderHoldingThisTestProgram) {
    const fs::path folder = program_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(folder.is_absolute()) << folder;
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    // filename() is empty for a path ending in a separator.
    EXPECT_NE(folder.filename(), fs::path()) << "no trailing separator: " << folder;
    bool found = false;
    for (const char* name : {"test_core_platform", "test_core_platform.exe"})
        found = found || fs::is_regular_file(folder / name);
    EXPECT_TRUE(found) << folder;
}
