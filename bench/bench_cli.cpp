// varnisto-cli as whole program runs, each beside a baseline that is a program of its own:
// `--version` beside a C++ hello world, and build, export, diff and check of the maximal
// configuration beside a program that only parses its four project files with pugixml. The
// programs are run in turn, round after round, so that a change of machine load falls on all
// alike. Prints, per program, the median wall and CPU (user + system) time with their ranges
// and the CPU time against its baseline; with --instructions also the instructions of one run
// counted by callgrind from the process's first instruction (the dynamic loader included).
//
//   bench_cli [--rounds N] [--instructions] [--cli PATH]   (PATH: another varnisto-cli to run)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "maximal_configuration.h"
#include "process_runs.h"
#include "test_files.h"

namespace fs = std::filesystem;
using namespace varnisto;
using bench::median;
using bench::run;
using bench::Sample;

namespace {

struct Program {
    Program(std::string n, std::vector<std::string> a, int base, int status = 0)
        : name(std::move(n)), args(std::move(a)), baseline(base), expected(status) {}
    std::string name;
    std::vector<std::string> args;
    int baseline;  // index of the program it is set against (itself for a baseline)
    int expected;  // its exit status
    std::vector<Sample> samples;
    long long instructions = 0;
};

double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    bool count = false;
    std::string cli = VARNISTO_CLI;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--instructions") == 0)
            count = true;
        else if (std::strcmp(argv[i], "--cli") == 0 && i + 1 < argc)
            cli = fs::absolute(argv[++i]).string();
    }
    test::TempDir dir;
    const fs::path a = dir / "Plant", b = dir / "Copy";
    test::write_maximal_configuration(a);
    test::write_maximal_configuration(b);
    std::vector<std::string> parse{BASELINE_PARSE};
    for (const char* f : {"ParGen.xml", "DALI_Access.xml", "DALI2_Access.xml", "ModbusM_SetAccess.xml"})
        parse.push_back((a / f).string());

    std::vector<Program> programs{
        {"hello world (baseline)", {BASELINE_HELLO}, 0},
        {"varnisto-cli --version", {cli, "--version"}, 0},
        {"parse only (baseline)", parse, 2},
        {"build", {cli, "build", a.string()}, 2},
        {"export modbus-read", {cli, "export", a.string(), "modbus-read", (dir / "read.csv").string()}, 2},
        {"diff", {cli, "diff", a.string(), b.string()}, 2},
        // The maximal configuration breaks a DALI rule on purpose: check ends with status 1.
        {"check", {cli, "check", a.string()}, 2, 1},
    };
    const fs::path err = dir / "err.txt";
    for (Program& p : programs) run(p.args, {}, err.c_str(), nullptr, p.expected);  // warm the file cache
    for (int r = 0; r < rounds; ++r)
        for (Program& p : programs) p.samples.push_back(run(p.args, {}, err.c_str(), nullptr, p.expected));
    if (count)
        for (Program& p : programs) p.instructions = bench::instructions(p.args, {}, dir.path(), p.expected);

    std::printf("%d interleaved rounds; each row against its baseline\n", rounds);
    std::printf("%-24s %9s %17s %8s %17s %7s", "program", "median ms", "range ms", "CPU ms", "CPU range ms",
                "x CPU");
    if (count) std::printf(" %13s %7s", "instructions", "x");
    std::printf("\n");
    std::vector<double> cpu_medians;
    for (const Program& p : programs) {
        std::vector<double> ms, cpu;
        for (const Sample& s : p.samples) {
            ms.push_back(s.ms);
            cpu.push_back(s.cpu_ms);
        }
        cpu_medians.push_back(median(cpu));
        const Program& base = programs[static_cast<size_t>(p.baseline)];
        std::printf("%-24s %9.2f %7.2f - %7.2f %8.2f %7.2f - %7.2f %7.2f", p.name.c_str(), median(ms),
                    *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                    cpu_medians.back(), *std::min_element(cpu.begin(), cpu.end()),
                    *std::max_element(cpu.begin(), cpu.end()),
                    ratio(cpu_medians.back(), cpu_medians[static_cast<size_t>(p.baseline)]));
        if (count)
            std::printf(" %13lld %7.2f", p.instructions,
                        ratio(static_cast<double>(p.instructions), static_cast<double>(base.instructions)));
        std::printf("\n");
    }
    return 0;
}
