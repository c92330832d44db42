// Start-up to the shown main window, measured as whole program runs (process start, Qt set-up,
// folders, settings, language file, every dialog created, first paint), beside a program that
// shows an empty Qt Widgets window the same way. Each run is this program started again in a
// child mode that quits as soon as its window is painted.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/main_window.h"

extern char** environ;

using namespace varnisto;

namespace {

std::string self_path() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
}

bool run_child(const std::vector<std::string>& args) {
    std::vector<std::string> all{self_path()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, all[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_EmptyWindowProgram(benchmark::State& st) {
    for (auto _ : st) {
        if (!run_child({"--child-empty"})) st.SkipWithError("child failed");
    }
}

// The same with one line of text, which loads the system's font database: a cost every window
// that shows text pays, and the empty window does not.
void BM_OneLabelWindowProgram(benchmark::State& st) {
    for (auto _ : st) {
        if (!run_child({"--child-label"})) st.SkipWithError("child failed");
    }
}

// A program folder as a technician's: a remembered configuration and a language file.
void BM_ConfiguratorProgram(benchmark::State& st) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "PROJECTS" / "Plant" / "bin");
    Settings s;
    s.projectname = "Plant";
    s.language = "Italiano";
    write_settings(dir / "Varnisto.xml", s);
    std::string lng;
    for (int i = 0; i < 900; ++i) lng += "STR " + std::to_string(i) + " = testo " + std::to_string(i) + "\r\n";
    test::write_text(dir / "LANGUAGE" / "Italiano.lng", lng);
    for (auto _ : st) {
        if (!run_child({"--child-main", dir.path().string()})) st.SkipWithError("child failed");
    }
}

int child(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool label = std::strcmp(argv[1], "--child-label") == 0;
    if (label || std::strcmp(argv[1], "--child-empty") == 0) {
        QWidget w;
        w.resize(694, 440);
        if (label) (new QLabel(QStringLiteral("Begin"), &w))->adjustSize();
        w.show();
        QApplication::processEvents();
        w.repaint();
        return 0;
    }
    test::ScriptedPrompts prompts;
    TFVarnistoreFirmWare w(argv[2], prompts);
    w.show();
    QApplication::processEvents();
    w.repaint();
    return prompts.messages.empty() ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_EmptyWindowProgram)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_OneLabelWindowProgram)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_ConfiguratorProgram)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && std::strncmp(argv[1], "--child-", 8) == 0) return child(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
