// Start_Program on Windows: CreateProcessW, no shell, the parameters split at blanks and quoted
// so that the program reads back exactly the words it was given.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "app/launch.h"
#include "test_files.h"
#include "util/path_text.h"

using namespace varnisto;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

// A copy of the stand-in program at `name` in `dir`, told where to write and how long to wait.
fs::path child(const test::TempDir& dir, const fs::path& name, const fs::path& out, int sleep_ms = 0) {
    const fs::path p = dir.path() / name;
    // The name may contain a folder, as in "Hall B Café/Ethernet Update.exe", and copy_file does
    // not create one.
    fs::create_directories(p.parent_path());
    // copy_file throws if the target exists, so a name can be used once per temporary folder.
    fs::copy_file(utf8_path(VARNISTO_LAUNCH_CHILD), p);
    ::SetEnvironmentVariableW(L"VARNISTO_CHILD_OUT", out.c_str());
    ::SetEnvironmentVariableW(L"VARNISTO_CHILD_SLEEP_MS", std::to_wstring(sleep_ms).c_str());
    // The two variables are set in the test process itself and reach the program through its
    // environment. child() must therefore run before Start_Program, and its values stay in force
    // until something sets them again.
    return p;
}

}  // namespace

TEST(StartProgramWindows, WaitsForAProgramThatEndsAtOnce) {
    test::TempDir dir;
    const fs::path out = dir / "ran";
    const fs::path p = child(dir, "quick.exe", out);
    const auto t0 = steady_clock::now();
    Start_Program(p, "hello", false, milliseconds(20000));
    // Half the 20 s limit, so a pass means that the call noticed the program's end.
    EXPECT_LT(steady_clock::now() - t0, milliseconds(10000));
    EXPECT_EQ(test::read_text(out), "hello|");  // it ran to its end before we returned
}

TEST(StartProgramWindows, StopsWaitingAtTheLimitAndLeavesItRunning) {
    test::TempDir dir;
    const fs::path out = dir / "late";
    // The program holds back its output for 3000 ms. A wait between 300 and 2500 ms thus ended at
    // the limit, with the program still asleep.
    const fs::path p = child(dir, "slow.exe", out, 3000);
    const auto t0 = steady_clock::now();
    Start_Program(p, "", false, milliseconds(300));
    const auto waited = steady_clock::now() - t0;
    EXPECT_GE(waited, milliseconds(300));
    EXPECT_LT(waited, milliseconds(2500));
    EXPECT_FALSE(fs::exists(out));
    // Polls for 10 s or more, well past the 3 s delay, so a slow machine does not look like a
    // stopped program.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(fs::exists(out)) << "the program was stopped instead of left running";
    // Let it finish writing before the folder goes.
    std::this_thread::sleep_for(milliseconds(200));
}

TEST(StartProgramWindows, MissingFileReturnsAtOnce) {
    test::TempDir dir;
    const auto t0 = steady_clock::now();
    Start_Program(dir / "Ethernet_Update.exe", "", false, milliseconds(5000));
    // Far below the 5000 ms limit, so a missing file must be noticed without waiting.
    EXPECT_LT(steady_clock::now() - t0, milliseconds(500));
}

// A batch file would run through cmd.exe, which reads the parameters as commands.
TEST(StartProgramWindows, BatchFileIsNotRun) {
    test::TempDir dir;
    const fs::path marker = dir / "ran";
    // One suffix is in small letters and one in capitals, so a check that compares letter case
    // exactly would let the second file through.
    for (const char* name : {"Ethernet_Update.bat", "Ethernet_Update.CMD"}) {
        const fs::path script = dir / name;
        test::write_text(script, "@echo off\r\necho ran > \"" + marker.string() + "\"\r\n");
        // cmd.exe would take the & as the start of a second command. The script itself would
        // create the marker, so its absence shows that the file was not run at all.
        Start_Program(script, "& echo more", false, milliseconds(5000));
        EXPECT_FALSE(fs::exists(marker)) << name;
    }
}

TEST(StartProgramWindows, FolderWithBlanksAndAccentsHoldsTheProgram) {
    test::TempDir dir;
    const fs::path out = dir / "ran";
    // Unquoted, this path would break at its first blank on the command line. The output "x|"
    // shows that no piece of the path arrived as an argument.
    const fs::path p = child(dir, utf8_path("Hall B Café/Ethernet Update.exe"), out);
    Start_Program(p, "x", false, milliseconds(20000));
    EXPECT_EQ(test::read_text(out), "x|");
}

// One row of the quoting table. The closing "|" after each word makes an empty argument visible,
// and no arguments at all give an empty text.
struct ParameterCase {
    const char* parameter;
    const char* received;  // the arguments the program reads, each followed by "|"
};

class StartProgramParameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(StartProgramParameters, ReachTheProgramAsTheWordsGiven) {
    test::TempDir dir;
    const fs::path out = dir / "args";
    const fs::path p = child(dir, "args.exe", out);
    // A full round trip: Start_Program builds one command line, the program splits it again, and
    // the words it wrote must equal those expected.
    Start_Program(p, GetParam().parameter, false, milliseconds(20000));
    EXPECT_EQ(test::read_text(out), GetParam().received);
}

// Runs of blanks and tabs count as one separator and give no empty words at either end. Quotes in
// the parameter do not group: say "quoted words" arrives as three words with the quotes kept.
// Backslashes before a quote or at the end of a word are the hard cases, because Windows programs
// read a backslash before a quote as an escape. Signs such as %, ^, | and > arrive unchanged since
// no shell sees them.
INSTANTIATE_TEST_SUITE_P(
    Quoting, StartProgramParameters,
    ::testing::Values(ParameterCase{"a;touch x $(id)", "a;touch|x|$(id)|"},
                      ParameterCase{"  two   blanks\tand\ttabs ", "two|blanks|and|tabs|"},
                      ParameterCase{"say \"quoted words\"", "say|\"quoted|words\"|"},
                      ParameterCase{"back\\slash\\ end\\\\ q\\\"uote", "back\\slash\\|end\\\\|q\\\"uote|"},
                      ParameterCase{"%PATH% ^& |pipe >file", "%PATH%|^&||pipe|>file|"},
                      ParameterCase{"Café ☃", "Café|☃|"}, ParameterCase{"", ""}));

// What a run tells its caller, for each way it can go on Windows.
TEST(StartProgramWindows, SaysHowTheRunWent) {
    using Outcome = LaunchResult::Outcome;
    // Says what lies at the path before the start: a working program, the same program without its
    // output variable, nothing, a file that is no program, or a batch file.
    enum class Make { Child, ChildWithoutOut, Nothing, Garbage, Batch };
    // There is no signal column as in the POSIX table; the loop expects signal 0 for each row.
    struct Case {
        const char* name;
        const char* file;
        Make make;
        Outcome outcome;
        int exit_status;
    };
    const Case cases[] = {
        {"ok", "ok.exe", Make::Child, Outcome::Ended, 0},
        {"failed", "failed.exe", Make::ChildWithoutOut, Outcome::Ended,
         2},  // the child's code for "no output file"
        {"missing", "Ethernet_Update.exe", Make::Nothing, Outcome::Missing, 0},
        {"missing_folder", "none/Ethernet_Update.exe", Make::Nothing, Outcome::Missing, 0},
        {"not_a_program", "garbage.exe", Make::Garbage, Outcome::NotExecutable, 0},
        {"batch_file", "Ethernet_Update.bat", Make::Batch, Outcome::NotExecutable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path out = dir / "ran";
        fs::path p = dir / c.file;
        switch (c.make) {
            case Make::Child:
                p = child(dir, c.file, out);
                break;
            case Make::ChildWithoutOut:
                // child() sets the output variable, so it can be removed only after this call.
                // Passing nullptr deletes it, and the program then ends with code 2.
                p = child(dir, c.file, out);
                ::SetEnvironmentVariableW(L"VARNISTO_CHILD_OUT", nullptr);
                break;
            case Make::Nothing:
                break;
            case Make::Garbage:
                // The text starts with MZ like a real Windows program, so looking at the first two
                // bytes is not enough to tell them apart. The result is NotExecutable here, while
                // the garbage file in the POSIX tests gives NotStarted.
                test::write_text(p, std::string("MZ not a program at all", 23));
                break;
            case Make::Batch:
                test::write_text(p, "@echo off\r\nexit /b 0\r\n");
                break;
        }
        const LaunchResult r = Start_Program(p, "", false, milliseconds(20000));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.exit_status, c.exit_status);
        EXPECT_EQ(r.signal, 0);
        // A reason is required for the rows that did not start, and must be absent for those that
        // ended, even with exit code 2.
        EXPECT_EQ(r.reason.empty(), c.outcome == Outcome::Ended) << r.reason;
    }
}

TEST(StartProgramWindows, SaysWhenTheLimitPassedWithTheProgramRunning) {
    test::TempDir dir;
    const fs::path out = dir / "late";
    // The program sleeps 1000 ms against a limit of 100 ms, which leaves it running when the call
    // returns.
    const fs::path p = child(dir, "slow.exe", out, 1000);
    const LaunchResult r = Start_Program(p, "", false, milliseconds(100));
    EXPECT_EQ(r.outcome, LaunchResult::Outcome::StillRunning);
    // Reaching the limit is not a failure to start and brings no reason. An empty reason therefore
    // does not prove that the program ended; the outcome has to be read.
    EXPECT_TRUE(r.reason.empty());
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(fs::exists(out));
    std::this_thread::sleep_for(milliseconds(200));  // let it finish writing before the folder goes
}

// The default limit, seen through a clock that moves ten seconds at each look.
TEST(StartProgramWindows, WaitsOneHundredFiftySecondsByDefault) {
    EXPECT_EQ(Start_Program_Limit, seconds(150));
    test::TempDir dir;
    const fs::path out = dir / "late";
    // The 3000 ms are real time, while the 150 s limit runs on the faked clock. The looks must
    // together take less than 3 s, or the program ends first.
    const fs::path p = child(dir, "flashing.exe", out, 3000);
    const auto origin = steady_clock::now();
    auto next = origin;
    auto last = origin;
    // Puts the earlier clock back when the test ends. It stands after next and last, which the
    // lambda uses, so it is destroyed before them.
    struct Restore {
        LaunchClock previous;
        ~Restore() { set_launch_clock(std::move(previous)); }
    } restore{set_launch_clock([&] {
        last = next;
        next += seconds(10);
        return last;
    })};
    const LaunchResult r = Start_Program(p, "", false);
    EXPECT_EQ(r.outcome, LaunchResult::Outcome::StillRunning);
    // Looks at 0, 10 and so on to 150 s: the sixteenth is the first to reach the limit.
    EXPECT_EQ(last - origin, seconds(150)) << "the wait ended at the first look at or past its limit";
    EXPECT_FALSE(fs::exists(out)) << "the program had already ended";
    // Waits for the real program to write its file, since it still uses the temporary folder after
    // Start_Program has returned.
    for (int i = 0; i < 1000 && !fs::exists(out); ++i) std::this_thread::sleep_for(milliseconds(10));
    std::this_thread::sleep_for(milliseconds(200));  // let it finish writing before the folder goes
}
