// Every writer of a project file, the settings and bank.bin, when its save fails midway: a
// full disk, a folder where the file should be, or the process killed while saving. The old
// file must stay whole (or the new one be there whole), and a failure must name the file.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/settings.h"
#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "image/image_builder.h"
#include "lang/string_table.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "params/par_gen.h"
#include "test_files.h"
#include "util/errors.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// One writer: saves variant 0 or 1 of its content into the configuration folder.
struct Writer {
    const char* name;
    const char* file;  // relative to the folder
    std::function<void(const fs::path& folder, int variant)> save;
};

std::ostream& operator<<(std::ostream& os, const Writer& w) { return os << w.name; }

std::vector<Writer> writers() {
    return {
        {"ParGen", "ParGen.xml",
         [](const fs::path& folder, int v) {
             ParGen p;
             if (v == 1) {
                 p.MTCPs_IP = {"10", "1", "2", "3"};
                 p.ModbusM_TIMEOUT = std::string(2000, '7');
             }
             Save_ParGen(p, folder / "ParGen.xml");
         }},
        {"DALI_Access", "DALI_Access.xml",
         [](const fs::path& folder, int v) {
             DeviceTable t = default_device_table();
             for (DaliDevice& d : t) d.Enabled = v == 1;
             write_device_table(t, folder / "DALI_Access.xml");
         }},
        {"DALI2_Access", "DALI2_Access.xml",
         [](const fs::path& folder, int v) {
             RuleTables t;
             for (int i = 0; i < (v == 1 ? 200 : 3); ++i) {
                 t.functions[static_cast<size_t>(i)][Fun_Function] = "Toggle";
                 t.functions[static_cast<size_t>(i)][Fun_Mnemonic] = "row " + std::to_string(i);
             }
             write_rule_tables(t, folder / "DALI2_Access.xml");
         }},
        {"ModbusM_SetAccess", "ModbusM_SetAccess.xml",
         [](const fs::path& folder, int v) {
             ModbusTables t;
             for (int r = 1; r <= (v == 1 ? 400 : 2); ++r)
                 t.read[static_cast<size_t>(r - 1)][RdSlaveID] = std::to_string(r);
             Save_Modbus_Access(folder / "ModbusM_SetAccess.xml", t);
         }},
        {"settings", "Varnisto.xml",
         [](const fs::path& folder, int v) {
             Settings s;
             s.projectname = v == 1 ? std::string(3000, 'p') : "Plant";
             write_settings(folder / "Varnisto.xml", s);
         }},
        {"bank_bin", "bin/bank.bin",
         [](const fs::path& folder, int v) {
             image::Save_Image(folder, std::vector<std::uint8_t>(image::Image_Size, v == 1 ? 0x5A : 0xA5));
         }},
    };
}

// The bytes each variant saves, taken from a save that works.
[[maybe_unused]] std::string saved_bytes(const Writer& w, int variant) {  // used by the fork tests only
    test::TempDir d;
    w.save(d.path(), variant);
    return test::read_text(d / w.file);
}

int files_in(const fs::path& dir) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++n;
    }
    return n;
}

#ifndef _WIN32
// Runs `body` in a child process; returns its exit status (-1 when it did not exit).
int in_child(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        int rc = 3;
        try {
            rc = body();
        } catch (...) {
            rc = 4;
        }
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

class CrashSafeSave : public ::testing::TestWithParam<Writer> {};

// The file-size limit stands in for a full disk (and, unlike permissions, holds for root).
#ifdef _WIN32
TEST_P(CrashSafeSave, FullDiskKeepsTheOldFileAndNamesIt) {
    GTEST_SKIP() << "needs fork and a file-size limit (setrlimit), which Windows lacks";
}
#else
TEST_P(CrashSafeSave, FullDiskKeepsTheOldFileAndNamesIt) {
    const Writer& w = GetParam();
    test::TempDir dir;
    w.save(dir.path(), 0);
    const fs::path file = dir / w.file;
    const std::string old = test::read_text(file);
    ASSERT_FALSE(old.empty());

    const int rc = in_child([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        try {
            w.save(dir.path(), 1);
        } catch (const VarnistoError& e) {
            return std::string(e.what()).find(file.string()) != std::string::npos ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(rc, 0) << "1: no error raised, 2: the error does not name the file";
    EXPECT_TRUE(test::read_text(file) == old) << "the old file is not whole";
    EXPECT_EQ(files_in(file.parent_path()), 1) << "a temporary file was left behind";
}

#endif

TEST_P(CrashSafeSave, FolderInPlaceOfTheFileIsReportedAndKept) {
    const Writer& w = GetParam();
    test::TempDir dir;
    const fs::path file = (dir / w.file).make_preferred();  // as the writer names it
    fs::create_directories(file);
    test::write_text(file / "keep", "kept");
    try {
        w.save(dir.path(), 1);
        ADD_FAILURE() << "no error raised";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_EQ(test::read_text(file / "keep"), "kept");
    EXPECT_EQ(files_in(file.parent_path()), 1) << "a temporary file was left behind";
}

// A process killed at any moment while saving leaves either the old or the new file whole,
// never a mixture or a cut; a temporary file it leaves does not disturb the next save.
#ifdef _WIN32
TEST_P(CrashSafeSave, KilledWhileSavingLeavesOneWholeFile) {
    GTEST_SKIP() << "kills a forked copy of the test while it saves; Windows has no fork";
}
#else
TEST_P(CrashSafeSave, KilledWhileSavingLeavesOneWholeFile) {
    const Writer& w = GetParam();
    const std::string bytes[2] = {saved_bytes(w, 0), saved_bytes(w, 1)};
    ASSERT_NE(bytes[0], bytes[1]);
    test::TempDir dir;
    w.save(dir.path(), 0);
    const fs::path file = dir / w.file;

    std::mt19937 rng(31);
    for (int round = 0; round < 8; ++round) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Saves the two versions by turns until it is killed (bounded all the same).
            for (int i = 1; i < 100000; ++i) w.save(dir.path(), i % 2);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 3000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string now = test::read_text(file);
        EXPECT_TRUE(now == bytes[0] || now == bytes[1])
            << "round " << round << ": " << now.size() << " bytes";
    }
    // Leftovers of the killed savers are only ever temporaries beside the file.
    for (const auto& e : fs::directory_iterator(file.parent_path())) {
        if (e.path() == file) continue;
        EXPECT_EQ(e.path().filename().string().rfind(file.filename().string() + ".tmp", 0), 0u) << e.path();
    }
    w.save(dir.path(), 1);
    EXPECT_TRUE(test::read_text(file) == bytes[1]);
}
#endif

INSTANTIATE_TEST_SUITE_P(Writers, CrashSafeSave, ::testing::ValuesIn(writers()),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
