// varnisto-cli unpack killed at any moment: the folder is then missing (or still the empty
// one it was) or the whole configuration, never part of one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>

#include "app/configurations.h"
#include "run_program.h"
#include "test_files.h"
#include "util/staged_folder.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace varnisto;
namespace fs = std::filesystem;

#ifdef _WIN32

TEST(CliUnpack, KilledAtAnyMomentLeavesNoHalfConfiguration) {
    GTEST_SKIP() << "kills varnisto-cli with SIGKILL at random moments; Wine has no such signal";
}

#else

namespace {

const char* const Project_Files[] = {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml",
                                     "ModbusM_SetAccess.xml"};

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

void replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = test::read_text(file);
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error(from + " is not in " + file.string());
    text.replace(at, from.size(), to);
    test::write_text(file, text);
}

// Starts varnisto-cli with `args`, its outputs thrown away.
pid_t start_cli(const std::vector<std::string>& args) {
    const std::string program = test::cli_program(VARNISTO_CLI_PATH).string();
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) ::_exit(127);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

}  // namespace

TEST(CliUnpack, KilledAtAnyMomentLeavesNoHalfConfiguration) {
    test::TempDir dir;
    // The golden folder without what check warns about, so that a whole unpack passes check.
    const fs::path source = dir / "Source";
    fs::copy(test::fixtures_dir() / "image_full", source, fs::copy_options::recursive);
    replace(source / "DALI2_Access.xml", " Event=\"Short Press\"", "");
    replace(source / "DALI2_Access.xml", "Value=\"abc\"", "Value=\"3\"");
    replace(source / "DALI_Access.xml",
            "<DALI_ID_DEVICE_63_DIMMING_MODE>Start Break</DALI_ID_DEVICE_63_DIMMING_MODE>", "");
    // A Cyclic Delay the line can keep the Poll Times with.
    replace(source / "ParGen.xml", "<ModbusM_CYCLIC>250</ModbusM_CYCLIC>",
            "<ModbusM_CYCLIC>0</ModbusM_CYCLIC>");
    ASSERT_EQ(test::run_cli({"build", source.string()}).code, 0);
    const fs::path image = source / "bin" / "bank.bin";

    // What a whole unpack writes, and how long it takes from start to exit.
    const fs::path whole = dir / "Whole";
    const auto started = std::chrono::steady_clock::now();
    const test::ProgramRun first = test::run_cli({"unpack", image.string(), whole.string()});
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(first.code, 0) << first.err;
    const test::ProgramRun checked = test::run_cli({"check", whole.string()});
    ASSERT_EQ(checked.code, 0) << checked.out << checked.err;
    std::map<std::string, std::string> expected;
    for (const char* f : Project_Files) expected[f] = test::read_text(whole / f);
    std::set<std::string> whole_names(std::begin(Project_Files), std::end(Project_Files));
    whole_names.insert("bin");
    ASSERT_EQ(names(whole), whole_names);

    // Kills from the start to a little past the usual end.
    const long long span_us = std::max<long long>(
        2000, std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 3 / 2);
    std::mt19937 rng(4021);
    const fs::path projects = dir / "Projects";
    fs::create_directories(projects);
    const fs::path target = projects / "Conf";
    int none = 0, complete = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (int run = 0; run < 200 && std::chrono::steady_clock::now() < give_up; ++run) {
        // Every other run into a new configuration's empty folder, as the Open dialog makes it.
        const bool made_empty = run % 2 == 1;
        if (made_empty) fs::create_directories(target / "bin");
        const pid_t pid = start_cli({"unpack", image.string(), target.string()});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % static_cast<unsigned>(span_us)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        std::error_code ec;
        const bool there = fs::exists(target, ec);
        const std::set<std::string> now = there ? names(target) : std::set<std::string>{};
        const bool empty =
            now.empty() || (now == std::set<std::string>{"bin"} && fs::is_empty(target / "bin"));
        if (!there || empty) {
            EXPECT_TRUE(there || !made_empty) << "run " << run << ": the empty folder is gone";
            ++none;
        } else {
            ASSERT_EQ(now, whole_names) << "run " << run << ": part of a configuration";
            EXPECT_TRUE(fs::is_empty(target / "bin")) << "run " << run;
            for (const char* f : Project_Files)
                EXPECT_EQ(test::read_text(target / f), expected[f]) << "run " << run << ": " << f;
            const test::ProgramRun c = test::run_cli({"check", target.string()});
            EXPECT_EQ(c.code, 0) << "run " << run << ": " << c.out << c.err;
            ++complete;
        }
        // Only a configuration, or nothing, is ever listed.
        const std::vector<std::string> listed = Load_Existing_Configuration(projects);
        EXPECT_TRUE(listed.empty() || listed == std::vector<std::string>{"Conf"}) << "run " << run;
        fs::remove_all(target);
    }
    std::cout << "killed runs: " << none << " left no configuration, " << complete << " a whole one\n";

    // The next unpack removes what the killed ones left beside the folder.
    ASSERT_EQ(test::run_cli({"unpack", image.string(), target.string()}).code, 0);
    for (const std::string& n : names(projects)) EXPECT_FALSE(is_staged_folder_name(n)) << n << " was left";
    EXPECT_EQ(names(projects), std::set<std::string>{"Conf"});
}

#endif
