#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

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
