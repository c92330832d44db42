// varnisto-cli update, run as a script would: a copy of varnisto-cli in a program folder of its
// own with a stand-in updater. The only device ever pinged is 127.0.0.1, on this machine's
// loopback ("found") or on the loopback of a network namespace the test makes ("not found").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_program.h"
#include "test_files.h"
#include "util/xml.h"

#ifndef _WIN32
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "platform/echo_client.h"
#include "util/errors.h"
#endif

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

fs::path cli() { return test::cli_under_test(); }

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The DALI dialog refuses a row of the fixture: every build of it says so first.
const std::string Fixture_Warning =
    "varnisto-cli update: warning: DALI: Functions - Error Row 4!! Value must be a valid float value\n";

}  // namespace

TEST(CliUpdate, UsageErrorsExit2AndDoNothing) {
    test::TempDir dir;
    const fs::path conf = dir / "Hall";
    fs::copy(test::fixtures_dir() / "image_full", conf, fs::copy_options::recursive);
    const std::vector<std::vector<std::string>> cases = {
        {"update", conf.string()},
        {"update", "--address", "127.0.0.1"},
        {"update", conf.string(), "--address"},
        {"update", conf.string(), "--address", "127.0.0.1", "--firmware-only", "--configuration-only"},
        {"update", conf.string(), "--address", "127.0.0.1", "--both", "--firmware-only"},
        {"update", conf.string(), "--address", "127.0.0.1", "--configuration-only", "--both"},
        {"update", conf.string(), "--address", "127.0.0.1", "--yes"},
        {"update", conf.string(), "other", "--address", "127.0.0.1"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        const test::ProgramRun r = test::run_program(cli(), args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(contains(r.err, "usage: varnisto-cli update FOLDER --address A.B.C.D")) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(conf / "bin" / "bank.bin")) << "a usage error built the image";
    }
}

TEST(CliUpdate, RefusalsBeforeAnyPacketExit1) {
    test::TempDir dir;
    const fs::path conf = dir / "Hall";
    fs::copy(test::fixtures_dir() / "image_full", conf, fs::copy_options::recursive);

    // Not four decimal bytes: built as step 5 builds, then refused by the update itself.
    for (const char* address : {"127.0.0.256", "localhost", "0x7f.0.0.1", "127.1"}) {
        SCOPED_TRACE(address);
        const test::ProgramRun r = test::run_program(cli(), {"update", conf.string(), "--address", address});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, Fixture_Warning + "varnisto-cli update: Error!!! Check the Ip Address\n");
        EXPECT_TRUE(contains(r.out, "Error!!! Check the Ip Address\n")) << r.out;
        EXPECT_TRUE(fs::exists(conf / "bin" / "bank.bin"));
    }

    const test::ProgramRun none =
        test::run_program(cli(), {"update", (dir / "Nowhere").string(), "--address", "127.0.0.1"});
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err,
              "varnisto-cli update: \"" + (dir / "Nowhere").string() + "\" is not a configuration folder\n");
    EXPECT_EQ(none.out, "");
}

#ifndef _WIN32

namespace {

// What the stand-in updater leaves: a line per run and a copy of the job it was given.
const char* Stand_In_Updater =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "echo ran >> \"$here/updater_runs.txt\"\n"
    "cp \"$here/Ethernet_Update.xml\" \"$here/job_seen.xml\"\n"
    "exit ${UPDATER_EXIT:-0}\n";

// A program folder of its own (a copy of varnisto-cli, MASTER and the stand-in updater) and
// the fixture configuration "Hall" beside it.
struct Site {
    test::TempDir dir;
    fs::path app = dir / "app";
    fs::path conf = dir / "Hall";

    explicit Site(const std::string& updater = Stand_In_Updater) {
        fs::create_directories(app / "MASTER");
        test::write_text(app / "MASTER" / "Sim31590.sim", "firmware");
        fs::copy_file(cli(), app / "varnisto-cli");
        if (!updater.empty()) {
            test::write_text(app / "Ethernet_Update.exe", updater);
            fs::permissions(app / "Ethernet_Update.exe", fs::perms::owner_all);
        }
        fs::copy(test::fixtures_dir() / "image_full", conf, fs::copy_options::recursive);
    }
    test::ProgramRun update(std::vector<std::string> options) const {
        options.insert(options.begin(), {"update", conf.string(), "--address", "127.0.0.1"});
        return test::run_program(app / "varnisto-cli", options);
    }
    int updater_runs() const {
        const std::string runs = test::read_text(app / "updater_runs.txt");
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }
    fs::path job_file() const { return app / "Ethernet_Update.xml"; }
    std::string image() const { return (conf / "bin" / "bank.bin").string(); }
    std::string firmware() const { return (app / "MASTER" / "Sim31590.sim").string(); }
};

// The file name and read-back flag of each operation of a job file.
std::vector<std::string> operations(const fs::path& job) {
    std::vector<std::string> out;
    pugi::xml_document doc = load_xml_file(job);
    for (pugi::xml_node o : doc.child("Ethernet_Update").child("Operations").children("Operation"))
        out.push_back(std::string(o.child_value("Ope_FileName")) + " read back " +
                      o.child_value("Ope_Read_Back"));
    return out;
}

std::string job_address(const fs::path& job) {
    return load_xml_file(job).child("Ethernet_Update").child_value("IP_Address_Dev");
}

// Why this machine cannot ping its own loopback; empty when it can.
std::string no_ping_here() {
    try {
        IcmpEchoClient client;
        if (client.echo("127.0.0.1", "127.0.0.1") == EchoResult::Reply) return "";
        return "127.0.0.1 does not answer a ping here";
    } catch (const VarnistoError& e) {
        return std::string("no way to send ICMP here: ") + e.what();
    }
}

bool raw_sockets_allowed() {
    int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

TEST(CliUpdate, FoundDeviceGetsTheJobTheOptionsAskFor) {
    if (const std::string why = no_ping_here(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        std::vector<std::string> options;
        bool firmware, image;
        const char* read_back;
    };
    const Case cases[] = {
        {{}, true, true, "0"},
        {{"--both", "--read-back"}, true, true, "1"},
        {{"--firmware-only"}, true, false, "0"},
        {{"--configuration-only", "--read-back"}, false, true, "1"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& o : c.options) shown += o + " ";
        SCOPED_TRACE(shown);
        Site site;
        const test::ProgramRun r = site.update(c.options);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.err, Fixture_Warning);
        EXPECT_TRUE(contains(r.out,
                             "Checking the device 127.0.0.1\n"
                             "The updater is running: wait for its end\n"
                             "The updater has ended\n"))
            << r.out;
        EXPECT_EQ(r.out.rfind(site.image() + ": 5 requests, 3 rules, 4 functions, 3 enabled devices\n"
                                             "Image to send: bank.bin, 43264 bytes, CRC-32 ",
                              0),
                  0u)
            << r.out;
        EXPECT_EQ(site.updater_runs(), 1);
        // The job the updater was given names the device and what the options ask for.
        const fs::path seen = site.app / "job_seen.xml";
        EXPECT_EQ(job_address(seen), "127.0.0.1");
        std::vector<std::string> want;
        if (c.firmware) want.push_back(site.firmware() + " read back " + c.read_back);
        if (c.image) want.push_back(site.image() + " read back " + c.read_back);
        EXPECT_EQ(operations(seen), want);
        EXPECT_EQ(fs::file_size(site.image()), 43264u);
        // A script's run leaves the window's settings alone.
        EXPECT_FALSE(fs::exists(site.app / "Varnisto.xml"));
    }
}

TEST(CliUpdate, AMissingFirmwareFileStopsAnUpdateThatSendsIt) {
    if (const std::string why = no_ping_here(); !why.empty()) GTEST_SKIP() << why;
    Site site;
    fs::remove(site.firmware());
    const test::ProgramRun r = site.update({"--both"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        contains(r.err, "varnisto-cli update: The firmware file is missing: " + site.firmware() + "\n"))
        << r.err;
    EXPECT_EQ(site.updater_runs(), 0);
    EXPECT_FALSE(fs::exists(site.job_file()));
    // The configuration alone needs no firmware.
    const test::ProgramRun c = site.update({"--configuration-only"});
    EXPECT_EQ(c.code, 0) << c.err;
    EXPECT_EQ(site.updater_runs(), 1);
}

TEST(CliUpdate, EachEndOfTheUpdaterHasItsExitStatus) {
    if (const std::string why = no_ping_here(); !why.empty()) GTEST_SKIP() << why;
    struct Case {
        const char* name;
        std::string updater;  // empty: none
        fs::perms mode;
        int code;
        bool job;
        std::string err;  // after the fixture's warning; "%s" is the updater's full path
    };
    const std::string failing = "#!/bin/sh\necho ran >> \"$(dirname \"$0\")/updater_runs.txt\"\nexit 5\n";
    const Case cases[] = {
        {"ends well", Stand_In_Updater, fs::perms::owner_all, 0, true, ""},
        {"exit status", failing, fs::perms::owner_all, 1, true,
         "varnisto-cli update: warning: The updater has ended with exit status 5\n"},
        {"missing", "", fs::perms::none, 1, false, "varnisto-cli update: The updater is missing: %s\n"},
        {"not executable", failing, fs::perms::owner_read | fs::perms::owner_write, 1, true,
         "varnisto-cli update: The updater is not executable: %s\n"},
        {"cannot start", "#!/no/such/interpreter\n", fs::perms::owner_all, 1, true,
         "varnisto-cli update: The updater cannot be started: %s\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site site(c.updater);
        if (!c.updater.empty()) fs::permissions(site.app / "Ethernet_Update.exe", c.mode);
        const test::ProgramRun r = site.update({});
        EXPECT_EQ(r.code, c.code) << r.err;
        std::string err = c.err;
        if (auto at = err.find("%s"); at != std::string::npos)
            err.replace(at, 2, (site.app / "Ethernet_Update.exe").string());
        // A reason the system gives follows on lines of its own.
        EXPECT_EQ(r.err.substr(0, Fixture_Warning.size() + err.size()), Fixture_Warning + err) << r.err;
        EXPECT_EQ(fs::exists(site.job_file()), c.job);
        if (c.job) {
            EXPECT_EQ(job_address(site.job_file()), "127.0.0.1");
        }
    }
}

TEST(CliUpdate, DryRunWritesTheJobButStartsNothing) {
    if (const std::string why = no_ping_here(); !why.empty()) GTEST_SKIP() << why;
    Site site;
    const test::ProgramRun r = site.update({"--configuration-only", "--dry-run"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, Fixture_Warning);
    EXPECT_TRUE(contains(r.out, "Checking the device 127.0.0.1\n--dry-run: " + site.job_file().string() +
                                    " is written; the updater " +
                                    (site.app / "Ethernet_Update.exe").string() + " was not started\n"))
        << r.out;
    EXPECT_FALSE(contains(r.out, "The updater is running")) << r.out;
    EXPECT_EQ(site.updater_runs(), 0);
    EXPECT_FALSE(fs::exists(site.app / "job_seen.xml"));
    EXPECT_EQ(operations(site.job_file()), std::vector<std::string>{site.image() + " read back 0"});

    // A dry run without an updater fails as the update would.
    Site bare("");
    const test::ProgramRun missing = bare.update({"--dry-run"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(contains(missing.err, "The updater is missing: ")) << missing.err;
    EXPECT_FALSE(fs::exists(bare.job_file()));
}

// In a network namespace of its own the child brings lo up and has the kernel ignore echo
// requests, so 127.0.0.1 is there and silent; then it becomes varnisto-cli.
TEST(CliUpdate, SilentDeviceIsNotFoundAndNothingIsWritten) {
    if (!raw_sockets_allowed()) GTEST_SKIP() << "a namespace of our own and its raw socket need root";
    constexpr int No_Namespace = 77;
    Site site;
    const fs::path out = site.dir / "out.txt", err = site.dir / "err.txt";
    const std::string program = (site.app / "varnisto-cli").string();
    std::vector<std::string> args{program, "update", site.conf.string(), "--address", "127.0.0.1"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::unshare(CLONE_NEWNET) != 0) ::_exit(No_Namespace);
        const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
        ifreq ifr{};
        std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
        if (s < 0 || ::ioctl(s, SIOCGIFFLAGS, &ifr) != 0) ::_exit(No_Namespace);
        ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
        if (::ioctl(s, SIOCSIFFLAGS, &ifr) != 0) ::_exit(No_Namespace);
        ::close(s);
        {
            std::ofstream ignore("/proc/sys/net/ipv4/icmp_echo_ignore_all");
            ignore << "1\n";
            if (!ignore) ::_exit(No_Namespace);
        }
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(No_Namespace);
        ::execv(program.c_str(), argv.data());
        ::_exit(No_Namespace);
    }
    // The check gives up after about five seconds; thirty are more than enough.
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "varnisto-cli did not end within 30 s";
    }
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == No_Namespace) GTEST_SKIP() << "no network namespace of our own here";
    EXPECT_EQ(WEXITSTATUS(status), 1) << test::read_text(err);
    EXPECT_EQ(test::read_text(err), Fixture_Warning + "varnisto-cli update: warning: Device Not Found!\n");
    const std::string printed = test::read_text(out);
    EXPECT_TRUE(contains(printed, "Checking the device 127.0.0.1\nDevice Not Found!\n")) << printed;
    EXPECT_FALSE(fs::exists(site.job_file()));
    EXPECT_EQ(site.updater_runs(), 0);
}

#else

TEST(CliUpdate, DeviceAndUpdaterRuns) {
    GTEST_SKIP() << "the stand-in updater is a shell script and the loopback check needs ICMP rights and a "
                    "network namespace, which Wine has not";
}

#endif
