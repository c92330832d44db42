// The first showing of the full DALI Access and Set Access dialogs, the one a user sees after
// start, against a later showing in the same process; and memory once every dialog has been
// shown and closed, against the one-label window. Each figure comes from a fresh process of
// the child program dialog_showings (the real main window in a program folder whose remembered
// configuration is filled to every table's limit, in Italian), which clicks the step button as
// a user would and times the click to the painted dialog. The children and the baseline run in
// turn, round after round, so that a change of machine load falls on all alike.
//
//   bench_first_showing_ui [--rounds N] [--later N]
#include <algorithm>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    int later = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--later") == 0 && i + 1 < argc)
            later = std::max(1, std::atoi(argv[++i]));
    }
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
    const fs::path out = dir / "child.out";
    const fs::path err = dir / "child.err";
    auto child = [&](const char* mode) {
        std::vector<std::string> args{DIALOG_SHOWINGS, dir.path().string(), mode, std::to_string(later)};
        bench::Sample sample = run(args, env, err.c_str(), out.c_str());
        return std::make_pair(read_all(out), sample);
    };

    std::vector<Showings> dialogs{{"DALI Access", "dali", {}, {}, {}}, {"Set Access", "modbus", {}, {}, {}}};
    std::vector<double> label_peak, all_peak, all_now;
    child("all");  // warm the file cache
    for (int r = 0; r < rounds; ++r) {
        for (Showings& d : dialogs) {
            std::istringstream line(child(d.mode).first);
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
    std::printf("%-12s %22s %22s %24s\n", "dialog", "first ms (range)", "later ms (range)",
                "first / later (range)");
    for (const Showings& d : dialogs) {
        const Range f = range_of(d.first), l = range_of(d.later), q = range_of(d.ratio);
        std::printf("%-12s %7.1f (%5.1f - %5.1f) %7.1f (%5.1f - %5.1f) %8.2f (%4.2f - %4.2f)\n", d.name,
                    f.median, f.low, f.high, l.median, l.low, l.high, q.median, q.low, q.high);
    }
    const Range peak = range_of(all_peak), now = range_of(all_now), label = range_of(label_peak);
    std::printf(
        "memory after every dialog was shown and closed: peak %.1f MB (%.1f - %.1f), now %.1f MB (%.1f - "
        "%.1f)\n",
        peak.median, peak.low, peak.high, now.median, now.low, now.high);
    std::printf("one-label window peak %.1f MB (%.1f - %.1f): peak %.2fx, now %.2fx\n", label.median,
                label.low, label.high, peak.median / label.median, now.median / label.median);
    return 0;
}
