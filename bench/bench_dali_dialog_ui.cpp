// Showing the DALI access dialog with both rule tables full, and OK (check + both saves).
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTabWidget>
#include <memory>

#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"

using namespace varnisto;

namespace {

RuleTables full_rules() {
    RuleTables t;
    for (int i = 0; i < Function_Rule_Count; ++i) {
        FunctionRule& f = t.functions[static_cast<size_t>(i)];
        f.texts = {"Set Out",
                   "When Equal to Value",
                   "Button Pressed",
                   "DALI Group 4",
                   "128",
                   std::to_string(i + 1 < Function_Rule_Count ? i + 2 : 0),
                   "Function " + std::to_string(i + 1)};
    }
    for (int i = 0; i < Access_Rule_Count; ++i) {
        AccessRule& a = t.access[static_cast<size_t>(i)];
        a.texts = {"Sensor",
                   "Push Button",
                   std::to_string(i % 64),
                   "3",
                   "140",
                   "1000",
                   "5000",
                   "12 - Function 12",
                   std::to_string(i * 5),
                   "2",
                   "Rule " + std::to_string(i + 1)};
    }
    return t;
}

struct Fixture {
    test::TempDir dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    AppContext ctx{state, texts, prompts};
    TFDALI_Access dialog{ctx};

    Fixture() {
        state.Conf_Path = dir.path();
        state.Set_Files();
        DeviceTable devices;
        for (DaliDevice& d : devices) d.Enabled = true;
        write_device_table(devices, state.DALI_Access_File);
        write_rule_tables(full_rules(), state.DALI2_Access_File);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Shows the dialog on its rule tab again and again; `release` gives back its rows when hidden,
// as the main window did when it kept the dialog.
void show_filled(benchmark::State& st, bool release) {
    Fixture& f = fixture();
    f.dialog.findChild<QTabWidget*>(QStringLiteral("PC_DALI"))
        ->setCurrentIndex(TFDALI_Access::Page_Set_Access);
    for (auto _ : st) {
        f.dialog.show();
        QCoreApplication::processEvents();
        st.PauseTiming();
        f.dialog.hide();
        if (release) f.dialog.release_contents();
        QCoreApplication::processEvents();
        st.ResumeTiming();
    }
}

void BM_ShowFilled(benchmark::State& st) { show_filled(st, false); }
BENCHMARK(BM_ShowFilled)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

// As the main window shows it again: closed, the dialog gave back its rows, made again here.
void BM_ShowFilledAfterRelease(benchmark::State& st) { show_filled(st, true); }
BENCHMARK(BM_ShowFilledAfterRelease)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);

// As the main window shows it again now: closed, the dialog was deleted and a new one is made,
// taking what the user left in the last one (here the rule tab).
void BM_ShowMadeAgain(benchmark::State& st) {
    Fixture& f = fixture();
    f.dialog.findChild<QTabWidget*>(QStringLiteral("PC_DALI"))
        ->setCurrentIndex(TFDALI_Access::Page_Set_Access);
    RuleTableDialog::Kept kept = f.dialog.kept();
    for (auto _ : st) {
        auto d = std::make_unique<TFDALI_Access>(f.ctx);
        d->take(kept);
        d->show();
        QCoreApplication::processEvents();
        st.PauseTiming();
        d->hide();
        kept = d->kept();
        d.reset();
        QCoreApplication::processEvents();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_ShowMadeAgain)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

void BM_OK(benchmark::State& st) {
    Fixture& f = fixture();
    for (auto _ : st) {
        st.PauseTiming();
        f.dialog.show();
        QCoreApplication::processEvents();
        st.ResumeTiming();
        f.dialog.On_OK();
        if (f.dialog.isVisible() || !f.prompts.messages.empty()) st.SkipWithError("OK did not pass");
    }
}
BENCHMARK(BM_OK)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
