// What the user typed (the four project files, the settings) must survive a power cut right
// after its save, so it is flushed to disk before the rename; bank.bin is made again at every
// update and is not. A power cut cannot be staged in a test, so the sync step is watched.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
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
#include "util/atomic_file.h"
#include "util/errors.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// One sync the save asked for, and what the disk held at that moment.
struct Sync {
    fs::path target;
    long long written = -1;   // size of the temporary file being flushed
    std::string target_then;  // the target's content when the flush ran
};

#ifdef _WIN32
// The Windows save hands the step no descriptor (fd is -1): its temporary is found beside the
// target, and the step itself cannot flush it.
long long written_size(int, const fs::path& target) {
    const std::string prefix = target.filename().string() + ".tmp";
    long long size = -1;
    for (const auto& e : fs::directory_iterator(target.parent_path()))
        if (e.path().filename().string().starts_with(prefix))
            size = static_cast<long long>(fs::file_size(e.path()));
    return size;
}
int flush(int) { return 0; }
#else
long long written_size(int fd, const fs::path&) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}
int flush(int fd) { return ::fsync(fd) == 0 ? 0 : errno; }
#endif

// Installs a sync step that records each call, then flushes (or fails with `error`).
class WatchedSync {
public:
    explicit WatchedSync(int error = 0)
        : previous_(set_sync_step([this, error](int fd, const fs::path& target) {
              Sync s{target, written_size(fd, target), test::read_text(target)};
              syncs.push_back(s);
              if (error != 0) return error;
              return flush(fd);
          })) {}
    ~WatchedSync() { set_sync_step(std::move(previous_)); }
    WatchedSync(const WatchedSync&) = delete;
    WatchedSync& operator=(const WatchedSync&) = delete;

    std::vector<Sync> syncs;

private:
    SyncStep previous_;
};

struct Writer {
    const char* name;
    const char* file;  // relative to the folder
    bool flushed;
    std::function<void(const fs::path& folder, int variant)> save;
};

std::ostream& operator<<(std::ostream& os, const Writer& w) { return os << w.name; }

std::vector<Writer> writers() {
    return {
        {"ParGen", "ParGen.xml", true,
         [](const fs::path& folder, int v) {
             ParGen p;
             if (v == 1) p.MTCPs_IP = {"10", "1", "2", "3"};
             Save_ParGen(p, folder / "ParGen.xml");
         }},
        {"DALI_Access", "DALI_Access.xml", true,
         [](const fs::path& folder, int v) {
             DeviceTable t = default_device_table();
             for (DaliDevice& d : t) d.Enabled = v == 1;
             write_device_table(t, folder / "DALI_Access.xml");
         }},
        {"DALI2_Access", "DALI2_Access.xml", true,
         [](const fs::path& folder, int v) {
             RuleTables t;
             for (int i = 0; i < 2 + v; ++i) t.functions[static_cast<size_t>(i)][Fun_Function] = "Toggle";
             write_rule_tables(t, folder / "DALI2_Access.xml");
         }},
        {"ModbusM_SetAccess", "ModbusM_SetAccess.xml", true,
         [](const fs::path& folder, int v) {
             ModbusTables tables;
             for (int r = 0; r < 2 + v; ++r)
                 tables.read[static_cast<std::size_t>(r)][RdSlaveID] = std::to_string(r + 1);
             Save_Modbus_Access(folder / "ModbusM_SetAccess.xml", tables);
         }},
        {"settings", "Varnisto.xml", true,
         [](const fs::path& folder, int v) {
             Settings s;
             s.projectname = v == 1 ? "Plant 2" : "Plant";
             write_settings(folder / "Varnisto.xml", s);
         }},
        {"bank_bin", "bin/bank.bin", false,
         [](const fs::path& folder, int v) {
             image::Save_Image(folder, std::vector<std::uint8_t>(image::Image_Size, v == 1 ? 0x5A : 0xA5));
         }},
    };
}

class FlushBeforeRename : public ::testing::TestWithParam<Writer> {};

}  // namespace

// A flushed save syncs its whole new content once, while the target still holds the old file.
TEST_P(FlushBeforeRename, FlushesWhatTheUserTypedAndNotTheImage) {
    const Writer& w = GetParam();
    test::TempDir dir;
    const fs::path file = dir / w.file;
    w.save(dir.path(), 0);
    const std::string old = test::read_text(file);

    WatchedSync watch;
    w.save(dir.path(), 1);
    const std::string now = test::read_text(file);
    ASSERT_NE(now, old);

    if (!w.flushed) {
        EXPECT_TRUE(watch.syncs.empty()) << "a file made again at every update waits for the disk";
        return;
    }
    ASSERT_EQ(watch.syncs.size(), 1u) << "what the user typed is not flushed before the rename";
    const Sync& s = watch.syncs[0];
    EXPECT_EQ(s.target, file);
    EXPECT_EQ(s.written, static_cast<long long>(now.size())) << "flushed before all of it was written";
    EXPECT_EQ(s.target_then, old) << "flushed after the rename";
}

INSTANTIATE_TEST_SUITE_P(Writers, FlushBeforeRename, ::testing::ValuesIn(writers()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(FailedFlush, KeepsTheOldFileAndNamesIt) {
    test::TempDir dir;
    const fs::path file = dir / "ParGen.xml";
    test::write_text(file, "old");
    WatchedSync failing(EIO);
    try {
        write_file_atomic(file, "new");
        ADD_FAILURE() << "no error raised";
    } catch (const VarnistoError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("flush"), std::string::npos) << e.what();
    }
    EXPECT_EQ(failing.syncs.size(), 1u);
    EXPECT_EQ(test::read_text(file), "old");
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1) << "a temporary file was left behind";
}
