// Start-up of the configurator to its painted main window, as whole program runs beside two
// baselines that are programs of their own (an empty window, a one-label window; Qt Widgets
// only). The three programs are run in turn, round after round, so that a change of machine
// load falls on all three alike. Prints, per program, the median wall time with its range and
// the peak memory; with --instructions also the instructions counted by callgrind (this
// machine's perf has no instruction counter).
//
//   bench_startup_ui [--rounds N] [--instructions]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/settings.h"
#include "process_runs.h"
#include "test_files.h"

namespace fs = std::filesystem;
using namespace varnisto;
using bench::median;
using bench::run;
using bench::Sample;

namespace {

struct Program {
    const char* name;
    std::vector<std::string> args;
    std::vector<Sample> samples;
    long long instructions = 0;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    bool count = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--instructions") == 0)
            count = true;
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
        for (Program& p : programs) p.instructions = bench::instructions(p.args, env, dir.path());
    }

    const Program& label = programs[1];
    std::vector<double> label_ms;
    for (const Sample& x : label.samples) label_ms.push_back(x.ms);
    const double label_median = median(label_ms);
    long label_rss = 0;
    for (const Sample& x : label.samples) label_rss = std::max(label_rss, x.max_rss_kb);
    std::printf("%d interleaved rounds, offscreen\n", rounds);
    std::printf("%-28s %9s %17s %8s %10s %8s", "program", "median ms", "range ms", "x label", "peak MB",
                "x label");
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
        std::printf("%-28s %9.1f %7.1f - %7.1f %8.2f %10.1f %8.2f", p.name, med,
                    *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                    med / label_median, rss / 1024.0,
                    static_cast<double>(rss) / static_cast<double>(label_rss));
        if (count)
            std::printf(" %14lld %8.2f", p.instructions,
                        label.instructions
                            ? static_cast<double>(p.instructions) / static_cast<double>(label.instructions)
                            : 0.0);
        std::printf("\n");
    }
    return 0;
}
