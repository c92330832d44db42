// The atomic replace on Windows (MoveFileExW): a refused replace keeps the old file whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <random>
#include <thread>

#include "test_files.h"
#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/path_text.h"
#include "util/win_text.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {
int files_in(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++n;
    }
    return n;
}
}  // namespace

// A program holding the file open without allowing its deletion (as an editor or a virus
// scanner may) makes the rename fail: the error names the file, the old one stays.
TEST(AtomicReplaceWindows, FileHeldOpenKeepsTheOldOneAndNamesIt) {
    test::TempDir dir;
    const fs::path p = dir / "bank.bin";
    test::write_text(p, "old");
    HANDLE held = ::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    try {
        write_file_atomic(p, "new");
        ADD_FAILURE() << "no error raised";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find("bank.bin"), std::string::npos) << e.what();
    }
    ::CloseHandle(held);
    EXPECT_EQ(test::read_text(p), "old");
    EXPECT_EQ(files_in(dir.path()), 1) << "a temporary file was left behind";
    write_file_atomic(p, "new");
    EXPECT_EQ(test::read_text(p), "new");
}

TEST(AtomicReplaceWindows, Utf16NamesAreKept) {
    test::TempDir dir;
    const fs::path folder = dir.path() / utf8_path("Hall B Caf\xC3\xA9");
    fs::create_directory(folder);
    write_file_atomic(folder / utf8_path("Lumi\xC3\xA8re \xE2\x98\x83.xml"), "x");
    const fs::directory_entry e = *fs::directory_iterator(folder);
    EXPECT_EQ(e.path().filename().native(), std::wstring(L"Lumi\u00E8re \u2603.xml"));
    EXPECT_EQ(folder.filename().native(), std::wstring(L"Hall B Caf\u00E9"));
    EXPECT_EQ(read_file(e.path()), "x");
}

// A saver killed at any moment leaves either the old or the new file whole, never a cut; what
// it leaves besides are only temporaries beside the file, and the next save works.
TEST(AtomicReplaceWindows, KilledWhileSavingLeavesOneWholeFile) {
    test::TempDir dir;
    const fs::path file = dir / "bank.bin";
    const std::string versions[2] = {std::string(8 << 20, 'a'), std::string(8 << 20, 'b')};
    write_file_atomic(file, versions[0]);
    const fs::path program = utf8_path(VARNISTO_SAVER_CHILD);
    std::mt19937 rng(31);
    for (int round = 0; round < 10; ++round) {
        const fs::path started = dir / ("started" + std::to_string(round));
        ::SetEnvironmentVariableW(L"VARNISTO_SAVER_FILE", file.c_str());
        ::SetEnvironmentVariableW(L"VARNISTO_SAVER_STARTED", started.c_str());
        std::wstring line = win::command_line(program.native(), {});
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                     nullptr, &startup, &process));
        for (int i = 0; i < 1000 && !fs::exists(started); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(fs::exists(started)) << "round " << round << ": the saver did not get going";
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
        ::TerminateProcess(process.hProcess, 9);
        ::WaitForSingleObject(process.hProcess, 10000);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
        const std::string now = test::read_text(file);
        EXPECT_TRUE(now == versions[0] || now == versions[1])
            << "round " << round << ": " << now.size() << " bytes";
        fs::remove(started);
    }
    for (const auto& e : fs::directory_iterator(dir.path())) {
        if (e.path() == file) continue;
        EXPECT_EQ(utf8_text(e.path().filename()).rfind("bank.bin.tmp", 0), 0u) << e.path();
    }
    write_file_atomic(file, "last");
    EXPECT_EQ(test::read_text(file), "last");
}
