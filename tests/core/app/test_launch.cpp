#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "app/launch.h"
#include "test_files.h"

using namespace varnisto;
using namespace std::chrono;

namespace {
std::filesystem::path script(const test::TempDir& dir, const std::string& name, const std::string& body) {
    auto p = dir / name;
    test::write_text(p, "#!/bin/sh\n" + body + "\n");
    ::chmod(p.c_str(), 0755);
    return p;
}
}  // namespace

TEST(StartProgram, WaitsForAProgramThatEndsAtOnce) {
    test::TempDir dir;
    auto marker = dir / "ran";
    auto p = script(dir, "quick.sh", "echo \"$1\" > '" + marker.string() + "'");
    auto t0 = steady_clock::now();
    Start_Program(p, "hello", false, milliseconds(5000));
    EXPECT_LT(steady_clock::now() - t0, milliseconds(3000));
    EXPECT_EQ(test::read_text(marker), "hello\n");  // it ran to its end before we returned
}

TEST(StartProgram, StopsWaitingAtTheLimitAndLeavesItRunning) {
    test::TempDir dir;
    auto marker = dir / "late";
    auto p = script(dir, "slow.sh", "sleep 1; touch '" + marker.string() + "'");
    auto t0 = steady_clock::now();
    Start_Program(p, "", false, milliseconds(200));
    auto waited = steady_clock::now() - t0;
    EXPECT_GE(waited, milliseconds(200));
    EXPECT_LT(waited, milliseconds(900));
    EXPECT_FALSE(std::filesystem::exists(marker));
    for (int i = 0; i < 300 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the program was stopped instead of left running";
}

TEST(StartProgram, MissingFileReturnsAtOnce) {
    test::TempDir dir;
    auto t0 = steady_clock::now();
    Start_Program(dir / "Ethernet_Update.exe", "", false, milliseconds(5000));
    EXPECT_LT(steady_clock::now() - t0, milliseconds(500));
}

TEST(StartProgram, NoShellInterpretsTheParameters) {
    test::TempDir dir;
    auto marker = dir / "args";
    auto p = script(dir, "args.sh", "printf '%s|' \"$@\" > '" + marker.string() + "'");
    Start_Program(p, "a;touch x $(id)", false, milliseconds(5000));
    EXPECT_EQ(test::read_text(marker), "a;touch|x|$(id)|");
}

// Every other test passes a short limit; this one leaves it out, so it sees the limit the
// update dialog waits for the updater with. The clock moves ten seconds at each look, which
// shows 150 s within a fraction of a second of real time.
TEST(StartProgram, WaitsOneHundredFiftySecondsByDefault) {
    EXPECT_EQ(Start_Program_Limit, seconds(150));

    test::TempDir dir;
    auto pid_file = dir / "pid";
    auto p = script(dir, "flashing.sh", "echo $$ > '" + pid_file.string() + "'; exec sleep 60");
    const auto origin = steady_clock::now();
    auto next = origin;
    auto last = origin;
    struct Restore {
        LaunchClock previous;
        ~Restore() { set_launch_clock(std::move(previous)); }
    } restore{set_launch_clock([&] {
        last = next;
        next += seconds(10);
        return last;
    })};

    Start_Program(p, "", false);
    EXPECT_EQ(last - origin, seconds(150)) << "the wait ended at the first look at or past its limit";

    // It ended at the limit, not because the program had ended; the program is ours to stop.
    pid_t pid = 0;
    for (int i = 0; i < 300 && pid <= 0; ++i) {
        pid = static_cast<pid_t>(std::atoi(test::read_text(pid_file).c_str()));
        if (pid <= 0) std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(::kill(pid, 0), 0) << "the program was no longer running";
    ::kill(pid, SIGKILL);
}
