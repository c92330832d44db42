/*
 * Runs Start_Program against small shell scripts and checks how long the call waits, what the
 * program receives and what the returned LaunchResult says. The scripts are written into a
 * temporary folder and leave a marker or pid file there, which the test reads back after the call.
 * Where the program outlives the limit, the test must first wait for that file, and then let the
 * program finish or kill it by its pid. The default limit is tested by swapping the launch clock,
 * which is shared state and has to be put back.
 */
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
// Writes an executable file with a /bin/sh line on top, so that the system can start it directly
// as a program. The tests put paths into the body between single quotes, which keeps blanks in the
// folder name from splitting them.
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
    // The bound lies well under the 5000 ms limit, so passing shows that the wait ended with the
    // program and not with the limit.
    EXPECT_LT(steady_clock::now() - t0, milliseconds(3000));
    EXPECT_EQ(test::read_text(marker), "hello\n");  // it ran to its end before we returned
}

TEST(StartProgram, StopsWaitingAtTheLimitAndLeavesItRunning) {
    test::TempDir dir;
    auto marker = dir / "late";
    // The marker appears after one second. The 200 ms limit passes long before that, and the 900
    // ms bound below fails if the call waits for the script's end instead.
    auto p = script(dir, "slow.sh", "sleep 1; touch '" + marker.string() + "'");
    auto t0 = steady_clock::now();
    Start_Program(p, "", false, milliseconds(200));
    auto waited = steady_clock::now() - t0;
    EXPECT_GE(waited, milliseconds(200));
    EXPECT_LT(waited, milliseconds(900));
    EXPECT_FALSE(std::filesystem::exists(marker));
    // Polls for up to 300 × 10 ms, about 3 s, which also keeps the temporary folder in place until
    // the script has touched its marker.
    for (int i = 0; i < 300 && !std::filesystem::exists(marker); ++i)
        std::this_thread::sleep_for(milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the program was stopped instead of left running";
}

TEST(StartProgram, MissingFileReturnsAtOnce) {
    test::TempDir dir;
    auto t0 = steady_clock::now();
    Start_Program(dir / "Ethernet_Update.exe", "", false, milliseconds(5000));
    // A tenth of the limit: with no program to wait for, the call must not use up its waiting
    // time.
    EXPECT_LT(steady_clock::now() - t0, milliseconds(500));
}

TEST(StartProgram, NoShellInterpretsTheParameters) {
    test::TempDir dir;
    auto marker = dir / "args";
    // printf repeats its format for each argument, so the file shows where one word ends and the
    // next begins.
    auto p = script(dir, "args.sh", "printf '%s|' \"$@\" > '" + marker.string() + "'");
    // Split at blanks this is three words: "a;touch", "x" and "$(id)". A shell would have run
    // touch as a second command and replaced $(id) by its output.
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
    // exec puts sleep in the shell's own process, so the pid written by echo $$ is still the right
    // one to signal later.
    auto p = script(dir, "flashing.sh", "echo $$ > '" + pid_file.string() + "'; exec sleep 60");
    const auto origin = steady_clock::now();
    auto next = origin;
    auto last = origin;
    // Holds the clock that set_launch_clock handed back and reinstalls it on leaving the test,
    // also when an ASSERT returns early. The lambda refers to last and next, so it must be
    // uninstalled before they go; restore is declared after them and is therefore destroyed first.
    struct Restore {
        LaunchClock previous;
        ~Restore() { set_launch_clock(std::move(previous)); }
    } restore{set_launch_clock([&] {
        last = next;
        next += seconds(10);
        return last;
    })};

    Start_Program(p, "", false);
    // The looks read 0, 10, 20 and so on up to 150 s after origin, so the sixteenth look ends the
    // wait. One look more or less would be off by 10 s.
    EXPECT_EQ(last - origin, seconds(150)) << "the wait ended at the first look at or past its limit";

    // It ended at the limit, not because the program had ended; the program is ours to stop.
    pid_t pid = 0;
    // The faked wait takes almost no real time, so the script may not have written its pid yet.
    // atoi gives 0 for text without a number, and the loop then tries again.
    for (int i = 0; i < 300 && pid <= 0; ++i) {
        pid = static_cast<pid_t>(std::atoi(test::read_text(pid_file).c_str()));
        if (pid <= 0) std::this_thread::sleep_for(milliseconds(10));
    }
    // This has to stop the test on failure, because kill with a pid of 0 or below signals a whole
    // group of processes.
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and just reports whether the process exists.
    EXPECT_EQ(::kill(pid, 0), 0) << "the program was no longer running";
    ::kill(pid, SIGKILL);
}

// What a run tells its caller, for each way it can go.
TEST(StartProgram, SaysHowTheRunWent) {
    using Outcome = LaunchResult::Outcome;
    // exit_status and signal go together. A normal end gives the exit code and signal 0, an end by
    // a signal gives -1 and its number, and a run that never began gives 0 for both. A 0 therefore
    // means success just when outcome is Ended.
    struct Case {
        const char* name;
        const char* body;  // nullptr: no file at all
        unsigned mode;
        Outcome outcome;
        int exit_status;
        int signal;
    };
    const Case cases[] = {
        {"ok", "exit 0", 0755, Outcome::Ended, 0, 0},
        {"failed", "exit 3", 0755, Outcome::Ended, 3, 0},
        {"killed", "kill -TERM $$", 0755, Outcome::Ended, -1, SIGTERM},
        {"missing", nullptr, 0755, Outcome::Missing, 0, 0},
        {"not_executable", "exit 0", 0644, Outcome::NotExecutable, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        auto p = dir / "Ethernet_Update.exe";
        if (c.body) {
            test::write_text(p, std::string("#!/bin/sh\n") + c.body + "\n");
            ::chmod(p.c_str(), c.mode);
        }
        LaunchResult r = Start_Program(p, "", false, milliseconds(5000));
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.exit_status, c.exit_status);
        EXPECT_EQ(r.signal, c.signal);
        // Checked in both directions: a program that ended has no reason text, and one that was
        // missing or not executable must have some.
        EXPECT_EQ(r.reason.empty(), c.outcome == Outcome::Ended);
    }
}

TEST(StartProgram, SaysWhenItCannotStartAFileThatIsThere) {
    test::TempDir dir;
    // A script whose interpreter is missing, and a file that is no program at all.
    auto no_interpreter = dir / "a";
    test::write_text(no_interpreter, "#!/no/such/shell\nexit 0\n");
    ::chmod(no_interpreter.c_str(), 0755);
    auto garbage = dir / "b";
    // The literal is cut after \x7f because the E of ELF is a hex digit and would be read as part
    // of the escape.
    test::write_text(garbage, std::string("\x7f"
                                          "ELF\x01\x02 not a program",
                                          20));
    ::chmod(garbage.c_str(), 0755);
    for (const auto& p : {no_interpreter, garbage}) {
        SCOPED_TRACE(p.string());
        LaunchResult r = Start_Program(p, "", false, milliseconds(5000));
        // Both files exist and have their execute bit, so neither Missing nor NotExecutable fits;
        // the failure shows up when the system tries to run them.
        EXPECT_EQ(r.outcome, LaunchResult::Outcome::NotStarted);
        EXPECT_FALSE(r.reason.empty());
    }
}

TEST(StartProgram, SaysWhenTheLimitPassedWithTheProgramRunning) {
    test::TempDir dir;
    auto pid_file = dir / "pid";
    auto p = script(dir, "slow.sh", "echo $$ > '" + pid_file.string() + "'; exec sleep 30");
    LaunchResult r = Start_Program(p, "", false, milliseconds(200));
    EXPECT_EQ(r.outcome, LaunchResult::Outcome::StillRunning);
    pid_t pid = 0;
    // The limit may pass before the script has written its pid, so the file is polled. The program
    // would otherwise sleep on for 30 s after the test.
    for (int i = 0; i < 300 && pid <= 0; ++i) {
        pid = static_cast<pid_t>(std::atoi(test::read_text(pid_file).c_str()));
        if (pid <= 0) std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_GT(pid, 0);
    ::kill(pid, SIGKILL);
}
