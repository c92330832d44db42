// The atomic replace on Windows (MoveFileExW): a refused replace keeps the old file whole.
#include <gtest/gtest.h>
#include <windows.h>

#include "test_files.h"
#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/path_text.h"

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
    HANDLE held = ::CreateFileW(p.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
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
