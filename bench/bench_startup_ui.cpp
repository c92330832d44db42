// Start-up of the configurator to its painted main window, as whole program runs beside two
// baselines that are programs of their own (an empty window, a one-label window; Qt Widgets
// only). The three programs are run in turn, round after round, so that a change of machine
// load falls on all three alike. Prints, per program, the median wall time with its range and
// the peak memory; with --instructions also the instructions counted by callgrind (this
// machine's perf has no instruction counter).
//
//   bench_startup_ui [--rounds N] [--instructions]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "test_files.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace varnisto;

namespace {

struct Sample {
    double ms = 0;
    long max_rss_kb = 0;
};

std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs `args` to its end; the wall time from spawn to exit and the child's peak memory.
Sample run(std::vector<std::string> args, const std::vector<std::string>& extra_env, const char* err_file = nullptr) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    auto argv = c_strings(args);
    auto envp = c_strings(env);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, err_file ? err_file : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    Sample s;
    if (::posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0].c_str());
        std::exit(1);
    }
    int status = 0;
    rusage use{};
    ::wait4(pid, &status, 0, &use);
    s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    s.max_rss_kb = use.ru_maxrss;
    posix_spawn_file_actions_destroy(&fa);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0].c_str());
        std::exit(1);
    }
    return s;
}

// Instructions of one run, counted by callgrind (0 when valgrind is missing).
long long instructions(const std::vector<std::string>& args, const std::vector<std::string>& env, const fs::path& tmp) {
    std::vector<std::string> vg{"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
    if (!fs::exists(vg[0])) return 0;
    vg.insert(vg.end(), args.begin(), args.end());
    const fs::path log = tmp / "callgrind.log";
    run(vg, env, log.c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string t = text.str();
    if (!std::regex_search(t, m, std::regex("Collected : ([0-9]+)"))) return 0;
    return std::stoll(m[1]);
}

struct Program {
    const char* name;
    std::vector<std::string> args;
    std::vector<Sample> samples;
    long long instructions = 0;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    bool count = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--instructions") == 0) count = true;
    }
    // A program folder as a technician's: a remembered configuration and the Italian texts.
    test::TempDir dir;
    fs::create_directories(dir / "PROJECTS" / "Plant" / "bin");
    fs::create_directories(dir / "LANGUAGE");
    Settings s;
    s.projectname = "Plant";
    s.language = "Italiano";
    write_settings(dir / "Varnisto.xml", s);
    fs::copy_file(VARNISTO_SHARE "/LANGUAGE/Italiano.lng", dir / "LANGUAGE" / "Italiano.lng");
    // The program keeps its files beside itself: a copy of it in the folder.
    fs::copy_file(VARNISTO_PROGRAM, dir / "varnisto");
    fs::permissions(dir / "varnisto", fs::perms::owner_all);

    const std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen", "VARNISTO_QUIT_WHEN_PAINTED=1"};
    std::vector<Program> programs{{"empty window (baseline)", {BASELINE_EMPTY}, {}},
                                  {"one-label window (baseline)", {BASELINE_LABEL}, {}},
                                  {"varnisto", {(dir / "varnisto").string()}, {}}};
    for (Program& p : programs) run(p.args, env);  // warm the file cache
    for (int r = 0; r < rounds; ++r) {
        for (Program& p : programs) p.samples.push_back(run(p.args, env));
    }
    if (count) {
        for (Program& p : programs) p.instructions = instructions(p.args, env, dir.path());
    }

    const Program& label = programs[1];
    std::vector<double> label_ms;
    for (const Sample& x : label.samples) label_ms.push_back(x.ms);
    const double label_median = median(label_ms);
    long label_rss = 0;
    for (const Sample& x : label.samples) label_rss = std::max(label_rss, x.max_rss_kb);
    std::printf("%d interleaved rounds, offscreen\n", rounds);
    std::printf("%-28s %9s %17s %8s %10s %8s", "program", "median ms", "range ms", "x label", "peak MB", "x label");
    if (count) std::printf(" %14s %8s", "instructions", "x label");
    std::printf("\n");
    for (const Program& p : programs) {
        std::vector<double> ms;
        long rss = 0;
        for (const Sample& x : p.samples) {
            ms.push_back(x.ms);
            rss = std::max(rss, x.max_rss_kb);
        }
        const double med = median(ms);
        std::printf("%-28s %9.1f %7.1f - %7.1f %8.2f %10.1f %8.2f", p.name, med, *std::min_element(ms.begin(), ms.end()),
                    *std::max_element(ms.begin(), ms.end()), med / label_median, rss / 1024.0,
                    static_cast<double>(rss) / static_cast<double>(label_rss));
        if (count)
            std::printf(" %14lld %8.2f", p.instructions,
                        label.instructions ? static_cast<double>(p.instructions) / static_cast<double>(label.instructions) : 0.0);
        std::printf("\n");
    }
    return 0;
}
