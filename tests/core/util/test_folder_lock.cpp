// The lock a writer holds on a configuration folder for its read-modify-write.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "test_files.h"
#include "util/errors.h"
#include "util/folder_lock.h"

using namespace varnisto;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::size_t entries(const fs::path& folder) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

TEST(FolderLock, ASecondWriterWaitsUntilTheFirstHasFinished) {
    test::TempDir dir;
    std::atomic<bool> second_has_it{false};
    std::thread second;
    {
        const FolderLock first(dir.path());
        second = std::thread([&] {
            const FolderLock lock(dir.path(), 20s);
            second_has_it = true;
        });
        std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(second_has_it) << "the second writer did not wait";
    }
    second.join();
    EXPECT_TRUE(second_has_it);
}

TEST(FolderLock, AWriterThatWaitsTooLongIsToldWhoseFolderItIs) {
    test::TempDir dir;
    const FolderLock first(dir.path());
    try {
        const FolderLock second(dir.path(), 50ms);
        ADD_FAILURE() << "a held lock was taken twice";
    } catch (const VarnistoError& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(utf8_text(dir.path())), std::string::npos) << text;
        EXPECT_NE(text.find("another program is writing it"), std::string::npos) << text;
    }
}

TEST(FolderLock, AMissingFolderIsAnErrorNamingIt) {
    test::TempDir dir;
    const fs::path missing = dir / "none";
    try {
        const FolderLock lock(missing, 50ms);
        ADD_FAILURE() << "a missing folder was locked";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find(utf8_text(missing)), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(missing));
}

TEST(FolderLock, LeavesNothingInTheConfiguration) {
    test::TempDir dir;
    test::write_text(dir / "ParGen.xml", "<Par_Gen/>");
    { const FolderLock lock(dir.path()); }
    EXPECT_EQ(entries(dir.path()), 1u);
    // Released with the object: taking it again does not wait.
    const FolderLock again(dir.path(), 0ms);
}
