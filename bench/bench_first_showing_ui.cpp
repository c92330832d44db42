// The first showing of the full DALI Access and Set Access dialogs, the one a user sees after
// start, against a later showing in the same process; and memory once every dialog has been
// shown and closed, against the one-label window. Each figure comes from a fresh process of
// the child program dialog_showings (the real main window in a program folder whose remembered
// configuration is filled to every table's limit, in Italian), which clicks the step button as
// a user would and times the click to the painted dialog. The children and the baseline run in
// turn, round after round, so that a change of machine load falls on all alike.
//
// --x11 also times the showings under X11: on the display DISPLAY names, else on an Xvfb of
// its own (a free display, ended with the benchmark). --instructions also counts, with
// callgrind, the instructions of each first and later showing (a few processes per dialog and
// platform; this machine's perf has no instruction counter).
//
//   bench_first_showing_ui [--rounds N] [--later N] [--x11] [--instructions]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "maximal_configuration.h"
#include "process_runs.h"
#include "test_files.h"

namespace fs = std::filesystem;
using namespace varnisto;
using bench::median;
using bench::run;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Showings {
    const char* name;
    const char* mode;
    std::vector<double> first;  // one per process
    std::vector<double> later;  // the median of the later showings of each process
    std::vector<double> ratio;  // first / later, per process
};

struct Range {
    double median, low, high;
};

Range range_of(const std::vector<double>& v) {
    return {median(v), *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end())};
}

// An Xvfb of the benchmark's own: it picks a free display itself (-displayfd) and is ended
// when the benchmark ends, also when a failing child ends it early (bench::run exits).
pid_t own_x_server = -1;

void end_own_x_server() {
    if (own_x_server <= 0) return;
    ::kill(own_x_server, SIGTERM);
    int status = 0;
    // 5 s to end, then it is killed.
    for (int i = 0; i < 50 && ::waitpid(own_x_server, &status, WNOHANG) == 0; ++i) ::usleep(100000);
    if (::waitpid(own_x_server, &status, WNOHANG) == 0) {
        ::kill(own_x_server, SIGKILL);
        ::waitpid(own_x_server, &status, 0);
    }
    own_x_server = -1;
}

// The display name of a new Xvfb, empty when none answered within 10 seconds.
std::string start_own_x_server(const fs::path& log) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> args{
        "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
    auto argv = bench::c_strings(args);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(fds[1]);
    if (spawned == 0) {
        own_x_server = pid;
        std::atexit(end_own_x_server);
    }
    std::string number;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (own_x_server > 0 && number.find('\n') == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buf[16];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0) break;
        number.append(buf, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        end_own_x_server();
        return {};
    }
    return ":" + number.substr(0, number.find('\n'));
}

// The instructions of each showing of one child run under callgrind, in millions, in the order
// shown (the child counts each showing alone and dumps it); empty when valgrind is missing.
std::vector<double> showing_instructions(const std::vector<std::string>& child_args,
                                         const std::vector<std::string>& env, const fs::path& tmp) {
    const char* valgrind = "/usr/bin/valgrind";
    if (!fs::exists(valgrind)) return {};
    const fs::path folder = tmp / "callgrind";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> args{valgrind, "--tool=callgrind", "--collect-atstart=no",
                                  "--callgrind-out-file=" + (folder / "cg.out").string()};
    args.insert(args.end(), child_args.begin(), child_args.end());
    run(args, env, (tmp / "callgrind.log").c_str(), (tmp / "callgrind.stdout").c_str());
    std::vector<double> counts;
    for (int i = 1;; ++i) {
        std::ifstream in(folder / ("cg.out." + std::to_string(i)));
        if (!in) break;
        double total = -1;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("totals: ", 0) == 0) total = std::stod(line.substr(8)) / 1e6;
        if (total < 0) break;
        counts.push_back(total);
    }
    return counts;
}

void print_showings(const std::vector<Showings>& dialogs, const char* unit) {
    std::printf("%-12s %22s %22s %24s\n", "dialog", (std::string("first ") + unit + " (range)").c_str(),
                (std::string("later ") + unit + " (range)").c_str(), "first / later (range)");
    for (const Showings& d : dialogs) {
        const Range f = range_of(d.first), l = range_of(d.later), q = range_of(d.ratio);
        std::printf("%-12s %7.1f (%5.1f - %5.1f) %7.1f (%5.1f - %5.1f) %8.2f (%4.2f - %4.2f)\n", d.name,
                    f.median, f.low, f.high, l.median, l.low, l.high, q.median, q.low, q.high);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    int later = 5;
    bool x11 = false;
    bool count = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--later") == 0 && i + 1 < argc)
            later = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--x11") == 0)
            x11 = true;
        else if (std::strcmp(argv[i], "--instructions") == 0)
            count = true;
    }
    // The children get their platform from here alone: the caller's own settings would come
    // first in their environment and win.
    const char* given_display = std::getenv("DISPLAY");
    std::string display = given_display ? given_display : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    // A technician's program folder: the full configuration remembered, the Italian texts.
    test::TempDir dir;
    test::write_maximal_configuration(dir / "PROJECTS" / "Plant");
    fs::create_directories(dir / "LANGUAGE");
    fs::create_directories(dir / "MASTER");
    Settings s;
    s.projectname = "Plant";
    s.language = "Italiano";
    write_settings(dir / "Varnisto.xml", s);
    fs::copy_file(VARNISTO_SHARE "/LANGUAGE/Italiano.lng", dir / "LANGUAGE" / "Italiano.lng");

    const std::vector<std::string> env{"QT_QPA_PLATFORM=offscreen"};
    if (x11 && display.empty()) display = start_own_x_server(dir / "xvfb.log");
    if (x11 && display.empty()) {
        std::fprintf(stderr, "no X server: Xvfb did not start, or gave no display within 10 s\n%s",
                     read_all(dir / "xvfb.log").c_str());
        return 1;
    }
    const std::vector<std::string> x11_env{"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display};
    const fs::path out = dir / "child.out";
    const fs::path err = dir / "child.err";
    auto child_args = [&](const char* mode) {
        return std::vector<std::string>{DIALOG_SHOWINGS, dir.path().string(), mode, std::to_string(later)};
    };
    auto child = [&](const char* mode, const std::vector<std::string>& with = {"QT_QPA_PLATFORM=offscreen"}) {
        bench::Sample sample = run(child_args(mode), with, err.c_str(), out.c_str());
        return std::make_pair(read_all(out), sample);
    };

    std::vector<Showings> dialogs{{"DALI Access", "dali", {}, {}, {}}, {"Set Access", "modbus", {}, {}, {}}};
    std::vector<Showings> x11_dialogs = dialogs;
    std::vector<double> label_peak, all_peak, all_now;
    child("all");  // warm the file cache
    for (int r = 0; r < rounds; ++r) {
        for (size_t k = 0; k < dialogs.size() * (x11 ? 2 : 1); ++k) {
            const bool on_x11 = k >= dialogs.size();
            Showings& d = on_x11 ? x11_dialogs[k - dialogs.size()] : dialogs[k];
            std::istringstream line(child(d.mode, on_x11 ? x11_env : env).first);
            std::string word;
            double first = 0;
            line >> word >> first >> word;
            std::vector<double> times;
            for (double t = 0; line >> t;) times.push_back(t);
            if (first <= 0 || times.empty()) {
                std::fprintf(stderr, "%s: no figures from the child\n", d.name);
                return 1;
            }
            d.first.push_back(first);
            d.later.push_back(median(times));
            d.ratio.push_back(first / median(times));
        }
        auto [text, sample] = child("all");
        std::istringstream line(text);
        std::string word;
        long now_kb = 0, hwm_kb = 0;
        line >> word >> now_kb >> word >> hwm_kb;
        all_now.push_back(static_cast<double>(now_kb) / 1024.0);
        // The kernel's two readings of the peak can differ by a page or so: the larger counts.
        all_peak.push_back(static_cast<double>(std::max(sample.max_rss_kb, hwm_kb)) / 1024.0);
        label_peak.push_back(static_cast<double>(run({BASELINE_LABEL}, env).max_rss_kb) / 1024.0);
    }

    std::printf("%d interleaved rounds, a fresh process each, offscreen; %d later showings per process\n",
                rounds, later);
    print_showings(dialogs, "ms");
    if (x11) {
        std::printf("under X11 (display %s), the same rounds\n", display.c_str());
        print_showings(x11_dialogs, "ms");
    }
    const Range peak = range_of(all_peak), now = range_of(all_now), label = range_of(label_peak);
    std::printf(
        "memory after every dialog was shown and closed: peak %.1f MB (%.1f - %.1f), now %.1f MB (%.1f - "
        "%.1f)\n",
        peak.median, peak.low, peak.high, now.median, now.low, now.high);
    std::printf("one-label window peak %.1f MB (%.1f - %.1f): peak %.2fx, now %.2fx\n", label.median,
                label.low, label.high, peak.median / label.median, now.median / label.median);

    if (count) {
        // Instruction counts hardly vary between runs: a few processes show their spread.
        constexpr int Counted_Processes = 3;
        std::vector<std::pair<const char*, const std::vector<std::string>*>> platforms{{"offscreen", &env}};
        if (x11) platforms.emplace_back("X11", &x11_env);
        for (const auto& [platform, with] : platforms) {
            std::vector<Showings> counted = dialogs;
            for (Showings& d : counted) {
                d.first.clear();
                d.later.clear();
                d.ratio.clear();
                for (int p = 0; p < Counted_Processes; ++p) {
                    const std::vector<double> c = showing_instructions(child_args(d.mode), *with, dir.path());
                    if (c.size() < 2) {
                        std::fprintf(stderr, "%s: no instruction counts (is valgrind installed?)\n", d.name);
                        return 1;
                    }
                    const std::vector<double> rest(c.begin() + 1, c.end());
                    d.first.push_back(c[0]);
                    d.later.push_back(median(rest));
                    d.ratio.push_back(c[0] / median(rest));
                }
            }
            std::printf("instructions (callgrind, %d processes, %s), millions\n", Counted_Processes,
                        platform);
            print_showings(counted, "M");
        }
    }
    return 0;
}
