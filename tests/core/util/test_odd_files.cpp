// Files that are not what a reader expects (a named pipe, a device, a huge file) and saves
// over files the user has set up (a private mode, a symbolic link), or beside temporaries left
// by killed saves.
// GCC 12 warns wrongly about std::string concatenation at -O3 (its bug 105329).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "image/image_builder.h"
#include "lang/string_table.h"
#include "params/par_gen.h"
#include "test_files.h"
#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/xml.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using test::error_of;

#ifndef _WIN32
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

mode_t mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}
#endif

// The odd things that can stand where a project file should be.
enum class Odd { NamedPipe, DeviceLink, Huge };

struct OddCase {
    const char* name;
    Odd odd;
    const char* says;  // part of the message
};

std::ostream& operator<<(std::ostream& os, const OddCase& c) { return os << c.name; }

void make_odd(const fs::path& p, Odd odd) {
    switch (odd) {
#ifdef _WIN32
        case Odd::NamedPipe:
        case Odd::DeviceLink:
            FAIL() << "not made on Windows";
            break;
#else
        case Odd::NamedPipe:
            ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
            break;
        case Odd::DeviceLink:
            fs::create_symlink("/dev/zero", p);
            break;
#endif
        case Odd::Huge:
            // Sparse: 100 MB long, nothing on disk.
            test::write_text(p, "");
            fs::resize_file(p, 100'000'000);
            break;
    }
}

class OddFile : public ::testing::TestWithParam<OddCase> {};

TEST_P(OddFile, EveryReaderRefusesItAtOnceNamingIt) {
    const OddCase& c = GetParam();
#ifdef _WIN32
    if (c.odd == Odd::NamedPipe)
        GTEST_SKIP() << "Windows has no mkfifo: its named pipes are not files in a folder";
    if (c.odd == Odd::DeviceLink) GTEST_SKIP() << "Windows has no /dev/zero to link to";
#endif
    test::TempDir dir;
    const image::ImageFiles files = image::ImageFiles::in_folder(dir.path());
    make_odd(files.ParGen_File, c.odd);
    const std::string name = files.ParGen_File.string();

    for (const std::string& e :
         {error_of([&] { read_file(files.ParGen_File); }),
          error_of([&] { load_xml_file(files.ParGen_File); }),
          error_of([&] { Load_ParGen(files.ParGen_File); }), error_of([&] { image::Build_Image(files); })}) {
        EXPECT_NE(e.find("\"" + name + "\""), std::string::npos) << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << e;
    }
    // The settings and a language file fall back as before, without waiting or reading it,
    // and say why in the words of the other readers.
    make_odd(dir / "Varnisto.xml", c.odd);
    std::string settings_refused;
    EXPECT_EQ(read_settings(dir / "Varnisto.xml", &settings_refused).projectname, Settings{}.projectname);
    EXPECT_NE(settings_refused.find((dir / "Varnisto.xml").string()), std::string::npos) << settings_refused;
    EXPECT_NE(settings_refused.find(c.says), std::string::npos) << settings_refused;
    make_odd(dir / "Deutsch.lng", c.odd);
    StringTable texts;
    EXPECT_FALSE(texts.Load_Language_File(dir / "Deutsch.lng"));
    std::string language = "Deutsch", language_refused;
    Load_Language(texts, std::vector<fs::path>{dir.path()}, language, &language_refused);
    EXPECT_EQ(language, "English");
    EXPECT_EQ(texts[0], StringTable()[0]);
    EXPECT_NE(language_refused.find((dir / "Deutsch.lng").string()), std::string::npos) << language_refused;
    EXPECT_NE(language_refused.find(c.says), std::string::npos) << language_refused;
}

// A missing file and a good one say nothing; a file in the way and a broken settings file are
// named (the broken one is kept when the settings are saved).
TEST(ReadRefusal, OnlyForAFileInTheWay) {
    test::TempDir dir;
    std::string why = "untouched";
    EXPECT_EQ(read_settings(dir / "Varnisto.xml", &why), Settings{});
    EXPECT_EQ(why, "");
    test::write_text(dir / "Varnisto.xml", "<Conf_Settings><lastproj>");
    EXPECT_EQ(read_settings(dir / "Varnisto.xml", &why), Settings{});
    EXPECT_NE(why.find((dir / "Varnisto.xml").string() + "\" is not a valid XML file"), std::string::npos)
        << why;
    why.clear();
    fs::remove(dir / "Varnisto.xml");
    fs::create_directory(dir / "Varnisto.xml");
    read_settings(dir / "Varnisto.xml", &why);
    EXPECT_NE(why.find("it is a folder, not a regular file"), std::string::npos) << why;
    EXPECT_EQ(read_refusal(dir / "nowhere.lng"), "");
    test::write_text(dir / "Good.lng", "STR 0 = Inizio\r\n");
    EXPECT_EQ(read_refusal(dir / "Good.lng"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddFile,
    ::testing::Values(OddCase{"named_pipe", Odd::NamedPipe, "it is a named pipe, not a regular file"},
                      OddCase{"link_to_dev_zero", Odd::DeviceLink, "it is a device, not a regular file"},
                      OddCase{"sparse_100_MB", Odd::Huge,
                              "it is 100000000 bytes long, more than the 33554432 bytes"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(ReadFile, TakesAFileUpToTheLimitAndRefusesOneByteMore) {
    test::TempDir dir;
    test::write_text(dir / "a", std::string(1000, 'x'));
    EXPECT_EQ(read_file(dir / "a", 1000).size(), 1000u);
    EXPECT_NE(error_of([&] { read_file(dir / "a", 999); }).find("1000 bytes long"), std::string::npos);
    EXPECT_NE(error_of([&] { read_file(dir.path()); }).find("it is a folder"), std::string::npos);
    EXPECT_NE(error_of([&] { read_file(dir / "none"); }).find("Cannot read"), std::string::npos);
}

// ---- what a save keeps --------------------------------------------------------------------

TEST(AtomicReplace, KeepsThePermissionBitsTheUserSet) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no POSIX permission bits";
#else
    test::TempDir dir;
    for (mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}, mode_t{0444}}) {
        const fs::path p = dir / ("f" + std::to_string(mode));
        test::write_text(p, "old");
        ASSERT_EQ(::chmod(p.c_str(), mode), 0);
        write_file_atomic(p, "new");
        EXPECT_EQ(test::read_text(p), "new");
        EXPECT_EQ(mode_of(p), mode) << std::oct << mode;  // 0664 under umask 022 too
    }
    // A new file gets the usual mode under the umask.
    const mode_t mask = ::umask(022);
    write_file_atomic(dir / "new", "x");
    ::umask(mask);
    EXPECT_EQ(mode_of(dir / "new"), mode_t{0644});
#endif
}

TEST(AtomicReplace, ReplacesTheFileALinkPointsToAndKeepsTheLink) {
#ifdef _WIN32
    GTEST_SKIP()
        << "making symbolic links needs a privilege on Windows, and the Windows save does not follow them";
#else
    test::TempDir dir;
    fs::create_directory(dir / "real");
    test::write_text(dir / "real" / "ParGen.xml", "old");
    ASSERT_EQ(::chmod((dir / "real" / "ParGen.xml").c_str(), 0600), 0);
    fs::create_directory(dir / "conf");
    fs::create_symlink("../real/ParGen.xml", dir / "conf" / "ParGen.xml");  // relative, to another folder
    fs::create_symlink(dir / "conf" / "ParGen.xml", dir / "chain.xml");     // a link to the link

    write_file_atomic(dir / "chain.xml", "new");
    EXPECT_TRUE(fs::is_symlink(dir / "chain.xml"));
    EXPECT_TRUE(fs::is_symlink(dir / "conf" / "ParGen.xml"));
    EXPECT_EQ(test::read_text(dir / "real" / "ParGen.xml"), "new");
    EXPECT_EQ(mode_of(dir / "real" / "ParGen.xml"), mode_t{0600});
    EXPECT_EQ(names_in(dir / "real"),
              std::vector<std::string>{"ParGen.xml"});  // temporary written beside the target
    EXPECT_EQ(names_in(dir / "conf"), std::vector<std::string>{"ParGen.xml"});

    // A link whose target does not exist yet: the target is made, the link stays.
    fs::create_symlink("made.xml", dir / "dangling.xml");
    write_file_atomic(dir / "dangling.xml", "made");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.xml"));
    EXPECT_EQ(test::read_text(dir / "made.xml"), "made");
#endif
}

// ---- temporaries left by killed saves -----------------------------------------------------

#ifdef _WIN32
TEST(StaleTemporaries, AKilledSavesTemporaryGoesWithTheNextSaveOfThatFile) {
    GTEST_SKIP() << "needs fork and flock, which Windows lacks (test_atomic_replace_win kills a saver there)";
}

TEST(StaleTemporaries, ATemporaryARunningSaveStillWritesStays) {
    GTEST_SKIP() << "needs fork and flock, which Windows lacks (test_atomic_replace_win kills a saver there)";
}
#else
// Runs a save of `file` in a child process that stops in the flush step, between writing the
// temporary and renaming it: killed there (`kill`), or waiting until `release` is written to.
pid_t save_in_child(const fs::path& file, bool kill, int release_fd, int ready_fd) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::alarm(20);  // never outlive a broken test
    set_sync_step([&](int, const fs::path&) {
        if (kill) ::raise(SIGKILL);
        char c = 0;
        (void)!::write(ready_fd, "r", 1);
        (void)!::read(release_fd, &c, 1);
        return 0;
    });
    try {
        write_file_atomic(file, "from the child");
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

// A save running in a child: its waits are bounded, so a save that never reaches its flush step
// or never ends fails the test at once; a child still there at the end is killed.
class SaverChild {
public:
    explicit SaverChild(const fs::path& file) {
        if (::pipe(release_) != 0 || ::pipe(ready_) != 0) return;
        pid_ = save_in_child(file, false, release_[0], ready_[1]);
        // Only the child writes `ready` and reads `release`: its end closes them for good.
        ::close(release_[0]);
        ::close(ready_[1]);
        release_[0] = ready_[1] = -1;
    }
    ~SaverChild() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {release_[0], release_[1], ready_[0], ready_[1]})
            if (fd >= 0) ::close(fd);
    }
    SaverChild(const SaverChild&) = delete;
    SaverChild& operator=(const SaverChild&) = delete;

    // True once the child has written its temporary and waits in the flush step.
    bool waits_in_flush() {
        pollfd p{ready_[0], POLLIN, 0};
        int n = 0;
        while ((n = ::poll(&p, 1, Wait_Ms)) < 0 && errno == EINTR) {
        }
        char c = 0;
        return n == 1 && ::read(ready_[0], &c, 1) == 1;
    }
    bool release() { return ::write(release_[1], "g", 1) == 1; }
    // The child's exit status once it has ended; nullopt when it is still running.
    std::optional<int> ended() {
        for (int waited = 0; pid_ > 0 && waited < Wait_Ms; waited += 10) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return status;
            }
            ::usleep(10 * 1000);
        }
        return std::nullopt;
    }

private:
    static constexpr int Wait_Ms = 5000;
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    int ready_[2] = {-1, -1};
};

std::vector<std::string> temporaries_of(const fs::path& dir, const std::string& file) {
    std::vector<std::string> out;
    for (const std::string& n : names_in(dir))
        if (n.starts_with(file + ".tmp")) out.push_back(n);
    return out;
}

TEST(StaleTemporaries, AKilledSavesTemporaryGoesWithTheNextSaveOfThatFile) {
    test::TempDir dir;
    const fs::path bank = dir / "bank.bin";
    test::write_text(bank, "old");
    for (int i = 0; i < 3; ++i) {
        const pid_t pid = save_in_child(bank, true, -1, -1);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
    }
    ASSERT_EQ(temporaries_of(dir.path(), "bank.bin").size(), 3u);
    EXPECT_EQ(test::read_text(bank), "old");
    // Names like a temporary's but not one, and another file's temporary, stay.
    for (const char* other : {"bank.bin.tmp-notes", "bank.bin.tmp12.xyz", "ParGen.xml.tmp12.abc"})
        test::write_text(dir / other, "keep");

    write_file_atomic(bank, "new");
    EXPECT_EQ(test::read_text(bank), "new");
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"ParGen.xml.tmp12.abc", "bank.bin",
                                                              "bank.bin.tmp-notes", "bank.bin.tmp12.xyz"}));
}

TEST(StaleTemporaries, ATemporaryARunningSaveStillWritesStays) {
    test::TempDir dir;
    const fs::path bank = dir / "bank.bin";
    SaverChild child(bank);
    ASSERT_TRUE(child.waits_in_flush()) << "the child's save did not stop in its flush step";
    ASSERT_EQ(temporaries_of(dir.path(), "bank.bin").size(), 1u);

    write_file_atomic(bank, "from the parent");
    EXPECT_EQ(temporaries_of(dir.path(), "bank.bin").size(), 1u);  // still held: not removed

    ASSERT_TRUE(child.release());
    const std::optional<int> status = child.ended();
    ASSERT_TRUE(status.has_value()) << "the child's save did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
        << *status;  // its rename found its temporary
    EXPECT_EQ(test::read_text(bank), "from the child");
    EXPECT_TRUE(temporaries_of(dir.path(), "bank.bin").empty());
}

#endif

}  // namespace
