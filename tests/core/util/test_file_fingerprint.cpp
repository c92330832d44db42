// How a window tells that another program changed a file since the window read it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_files.h"
#include "util/file_fingerprint.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace varnisto;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(FileFingerprint, HashIsFnv1a64) {
    EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ull);
    EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cull);
    EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ull);
}

// Each way another program can change a file, the others held still where they can be, so
// that each of size, time and content is seen on its own.
TEST(FilesAsRead, SeesEveryKindOfChange) {
    struct Case {
        const char* name;
        bool there_before;
        std::function<void(const fs::path&)> change;
        bool changed;
    };
    const auto keep_time = [](const fs::path& f, const std::function<void()>& write) {
        const fs::file_time_type t = fs::last_write_time(f);
        write();
        fs::last_write_time(f, t);
    };
    const Case cases[] = {
        {"nothing", true, [](const fs::path&) {}, false},
        {"read again only", true, [](const fs::path& f) { (void)test::read_text(f); }, false},
        {"content, same size and time", true,
         [&](const fs::path& f) { keep_time(f, [&] { test::write_text(f, "<rows n=\"4\"/>"); }); }, true},
        {"size, same time", true,
         [&](const fs::path& f) { keep_time(f, [&] { test::write_text(f, "<rows n=\"30\"/>"); }); }, true},
        {"time only", true, [](const fs::path& f) { fs::last_write_time(f, fs::last_write_time(f) + 2s); },
         true},
        {"same content written again", true,
         [](const fs::path& f) {
             const fs::file_time_type t = fs::last_write_time(f);
             test::write_text(f, "<rows n=\"3\"/>");
             fs::last_write_time(f, t + 1s);  // a coarse clock would not move by itself
         },
         true},
        {"vanished", true, [](const fs::path& f) { fs::remove(f); }, true},
        {"replaced by a folder", true,
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directory(f);
         },
         true},
        {"appeared", false, [](const fs::path& f) { test::write_text(f, "<rows n=\"3\"/>"); }, true},
        {"still missing", false, [](const fs::path&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir / "ModbusM_SetAccess.xml";
        if (c.there_before) test::write_text(file, "<rows n=\"3\"/>");
        FilesAsRead seen;
        seen.remember({file});
        c.change(file);
        const std::vector<fs::path> expected =
            c.changed ? std::vector<fs::path>{file} : std::vector<fs::path>{};
        EXPECT_EQ(seen.changed({file}), expected);
    }
}

TEST(FilesAsRead, NamesOnlyTheFilesThatChangedInTheOrderAsked) {
    test::TempDir dir;
    const fs::path devices = dir / "DALI_Access.xml", rules = dir / "DALI2_Access.xml";
    test::write_text(devices, "<DALI_Access/>");
    test::write_text(rules, "<DALI2_Access/>");
    FilesAsRead seen;
    seen.remember({devices, rules});
    test::write_text(rules, "<DALI2_Access><Functions/></DALI2_Access>");
    EXPECT_EQ(seen.changed({devices, rules}), std::vector<fs::path>{rules});
    // A file it never read counts as changed: the window cannot know what it would overwrite.
    const fs::path other = dir / "ParGen.xml";
    EXPECT_EQ(seen.changed({other, devices}), std::vector<fs::path>{other});
    // Remembering again starts from the files as they are now.
    seen.remember({devices, rules});
    EXPECT_TRUE(seen.changed({devices, rules}).empty());
}

#ifndef _WIN32
TEST(FileFingerprint, APipeIsToldByItsKindWithoutWaiting) {
    test::TempDir dir;
    const fs::path pipe = dir / "ParGen.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const FileFingerprint f = file_fingerprint(pipe);  // returns: no writer is waited for
    EXPECT_EQ(f.kind, FileFingerprint::Kind::Other);
    EXPECT_FALSE(f.content_read);
    EXPECT_EQ(file_fingerprint(dir / "none").kind, FileFingerprint::Kind::Missing);
}
#endif
