#pragma once
// Whole-process runs for the benchmarks that time programs: spawn, wait, wall time and peak
// memory of the child; and the median of a set of figures.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace varnisto::bench {

struct Sample {
    double ms = 0;
    double cpu_ms = 0;  // the child's user and system time
    long max_rss_kb = 0;
};

inline std::vector<char*> c_strings(std::vector<std::string>& v) {
    std::vector<char*> out;
    for (auto& s : v) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs `args` to its end with `extra_env` added to this program's environment; the wall time
// from spawn to exit and the child's peak memory. Its output goes to `out_file` and its errors
// to `err_file` (each /dev/null when not given). A child that fails (ends with another status
// than `expected`) ends this program.
inline Sample run(std::vector<std::string> args, const std::vector<std::string>& extra_env,
                  const char* err_file = nullptr, const char* out_file = nullptr, int expected = 0) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    auto argv = c_strings(args);
    auto envp = c_strings(env);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_file ? out_file : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&fa, 2, err_file ? err_file : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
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
    s.cpu_ms = (static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e6 +
                static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec)) /
               1e3;
    posix_spawn_file_actions_destroy(&fa);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != expected) {
        std::fprintf(stderr, "%s failed%s%s\n", args[0].c_str(), err_file ? ", see " : "",
                     err_file ? err_file : "");
        std::exit(1);
    }
    return s;
}

// Instructions of one whole run of `args`, counted by callgrind from the process's first
// instruction (0 when valgrind is missing); `log_dir` holds callgrind's log.
inline long long instructions(const std::vector<std::string>& args, const std::vector<std::string>& extra_env,
                              const std::filesystem::path& log_dir, int expected = 0) {
    std::vector<std::string> vg{"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
    if (!std::filesystem::exists(vg[0])) return 0;
    vg.insert(vg.end(), args.begin(), args.end());
    const std::filesystem::path log = log_dir / "callgrind.log";
    run(vg, extra_env, log.c_str(), nullptr, expected);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "Collected : ";
    const size_t at = text.find(key);
    return at == std::string::npos ? 0 : std::atoll(text.c_str() + at + key.size());
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace varnisto::bench
