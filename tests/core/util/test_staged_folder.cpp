// A folder filled under a hidden name beside its target and renamed into place whole.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "app/configurations.h"
#include "test_files.h"
#include "util/errors.h"
#include "util/folder_lock.h"
#include "util/staged_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace varnisto;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The names in `folder`, sub-folders marked with a "/".
std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.insert(e.path().filename().string() + (e.is_directory() ? "/" : ""));
    return out;
}

// The id of a process that has ended.
unsigned long long ended_pid() {
#ifdef _WIN32
    // Ids are multiples of 4; this one is past any the system gives.
    return 0xFFFFFFFCull;
#else
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return static_cast<unsigned long long>(pid);
#endif
}

unsigned long long own_pid() {
#ifdef _WIN32
    return ::GetCurrentProcessId();
#else
    return static_cast<unsigned long long>(::getpid());
#endif
}

}  // namespace

TEST(StagedFolder, PutsTheWholeFolderInPlaceOfAMissingOrEmptyOne) {
    struct Case {
        const char* label;
        const char* parent;  // relative to the test folder
        const char* name;    // as given
        bool make, make_bin;
    };
    for (const Case& c :
         {Case{"missing", "", "New", false, false}, Case{"missing parent", "Sub", "New", false, false},
          Case{"empty", "", "New", true, false}, Case{"empty with bin", "", "New", true, true},
          Case{"trailing separator", "", "New/", true, true}}) {
        test::TempDir dir;
        const fs::path parent = (dir.path() / c.parent / "x").parent_path();
        const fs::path target = dir.path() / c.parent / c.name;
        if (c.make) fs::create_directories(target);
        if (c.make_bin) fs::create_directories(target / "bin");
        {
            StagedFolder staged(target);
            EXPECT_EQ(staged.path().parent_path(), parent) << c.label;
            test::write_text(staged.path() / "ParGen.xml", "<Par_Gen/>");
            fs::create_directory(staged.path() / "bin");
            // Not there until it is whole.
            EXPECT_FALSE(fs::exists(target / "ParGen.xml")) << c.label;
            staged.put_in_place();
        }
        EXPECT_EQ(names(target), (std::set<std::string>{"ParGen.xml", "bin/"})) << c.label;
        EXPECT_EQ(test::read_text(target / "ParGen.xml"), "<Par_Gen/>") << c.label;
        EXPECT_EQ(names(parent), std::set<std::string>{"New/"}) << c.label << ": a hidden folder was left";
    }
}

TEST(StagedFolder, RefusesATargetThatHoldsAnythingAndLeavesItAsItWas) {
    struct Case {
        const char* label;
        void (*prepare)(const fs::path&);
    };
    for (const Case& c :
         {Case{"a file", [](const fs::path& t) { test::write_text(t / "notes.txt", "mine"); }},
          Case{"a file in bin", [](const fs::path& t) { test::write_text(t / "bin" / "bank.bin", "x"); }},
          Case{"a file in its place", [](const fs::path& t) { test::write_text(t, "a file"); }}}) {
        test::TempDir dir;
        const fs::path target = dir / "Conf";
        c.prepare(target);
        const std::set<std::string> before = names(dir.path());
        {
            StagedFolder staged(target);
            test::write_text(staged.path() / "ParGen.xml", "<Par_Gen/>");
            try {
                staged.put_in_place();
                ADD_FAILURE() << c.label << ": not refused";
            } catch (const VarnistoError& e) {
                EXPECT_NE(std::string(e.what()).find("already holds files"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
            }
        }
        EXPECT_EQ(names(dir.path()), before) << c.label << ": the hidden folder stays, or the target changed";
        if (fs::is_directory(target)) {
            EXPECT_FALSE(fs::exists(target / "ParGen.xml")) << c.label;
        }
    }
}

// The hidden folder is never listed as a configuration, and the lock that a writer of the
// folder takes waits for its holder, before the rename and after.
TEST(StagedFolder, IsHiddenFromTheListAndHeldUnderTheFolderLock) {
    test::TempDir dir;
    const fs::path target = dir / "Conf";
    StagedFolder staged(target);
    EXPECT_TRUE(is_staged_folder_name(staged.path().filename())) << staged.path();
    EXPECT_TRUE(Load_Existing_Configuration(dir.path()).empty());
    EXPECT_THROW(FolderLock(staged.path(), 50ms), VarnistoError);
    staged.put_in_place();
    EXPECT_EQ(Load_Existing_Configuration(dir.path()), std::vector<std::string>{"Conf"});
    EXPECT_THROW(FolderLock(target, 50ms), VarnistoError);
}

TEST(StagedFolder, ReleasesTheLockWhenItGoes) {
    test::TempDir dir;
    { StagedFolder(dir / "Conf").put_in_place(); }
    EXPECT_NO_THROW(FolderLock(dir / "Conf", 50ms));
}

// What a killed process left is removed by the next one; what a running one holds stays.
TEST(StagedFolder, RemovesOnlyTheLeftoversOfEndedProcesses) {
    test::TempDir dir;
    const std::string hex = "-0123456789abcdef";
    const std::string dead = ".Old.unpack-" + std::to_string(ended_pid()) + hex;
    const std::string running = ".Busy.unpack-" + std::to_string(own_pid()) + hex;
    // A holder whose id this system does not show (another pid namespace) keeps it too.
    const std::string held = ".Held.unpack-" + std::to_string(ended_pid()) + hex;
    const std::string unlike[] = {".Old.unpack-" + std::to_string(ended_pid()) + "-0123",
                                  "Old.unpack-" + std::to_string(ended_pid()) + hex, ".Old.unpacked"};
    for (const std::string& n : {dead, running, held, unlike[0], unlike[1], unlike[2]})
        test::write_text(dir / n / "ParGen.xml", "<Par_Gen/>");
    std::set<std::string> kept = names(dir.path());
    kept.erase(dead + "/");
    {
#ifdef _WIN32
        kept.erase(held + "/");  // ids are the whole system's there: an ended process holds nothing
#else
        const FolderLock holder(dir / held);
#endif
        StagedFolder staged(dir / "Conf");
        std::set<std::string> now = names(dir.path());
        now.erase(staged.path().filename().string() + "/");
        EXPECT_EQ(now, kept);
    }
}
