// Undo of 500 steps and a find over a full table in the Set Access dialog (512 read rules).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <QApplication>
#include <QLineEdit>

#include "app/app_context.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/find_bar.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/modbus_dialog.h"

using namespace varnisto;

namespace {

struct Setup {
    test::TempDir dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    AppContext ctx{state, texts, prompts};
    Setup() {
        state.ModbusM_SetAccess_File = dir / "ModbusM_SetAccess.xml";
        ModbusTables t;
        for (int r = 0; r < Modbus_Rule_Rows; ++r)
            t.read[static_cast<size_t>(r)].texts = {"",
                                                    "Y",
                                                    std::to_string(r % 200 + 1),
                                                    "Holding Register",
                                                    std::to_string(r),
                                                    "1",
                                                    "1000",
                                                    "3",
                                                    "10",
                                                    "",
                                                    "N",
                                                    "read rule " + std::to_string(r + 1)};
        Save_Modbus_Access(state.ModbusM_SetAccess_File, t);
    }
};

// Heap in use in MB as malloc counts it: what the steps hold, without the freed memory that
// resident pages still count.
double heap_mb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

// 500 cell edits as the delegate makes them, then all 500 undone as Ctrl+Z does.
void BM_Undo500CellEdits(benchmark::State& st) {
    Setup s;
    TFSetAccess dlg(s.ctx);
    dlg.show();
    QApplication::processEvents();
    GridModel* m = dlg.read_view()->grid_model();
    for (auto _ : st) {
        st.PauseTiming();
        for (int i = 0; i < 500; ++i)
            m->setData(m->index(i, RdMnemonic), QStringLiteral("edit %1").arg(i), Qt::EditRole);
        QApplication::processEvents();
        st.ResumeTiming();
        for (int i = 0; i < 500; ++i) dlg.undo();
        QApplication::processEvents();
    }
    if (dlg.undo_stack().index() != 0 || dlg.read_table().text(1, RdMnemonic) != "read rule 1")
        st.SkipWithError("not undone");
}

// 500 Delete Row at row 1 of the full table (each moves every row), then all undone.
void BM_Undo500RowDeletes(benchmark::State& st) {
    Setup s;
    TFSetAccess dlg(s.ctx);
    dlg.show();
    QApplication::processEvents();
    double held = 0;
    for (auto _ : st) {
        st.PauseTiming();
        dlg.read_view()->set_current_cell({1, RdSlaveID});
        QApplication::processEvents();
        const double before = heap_mb();
        for (int i = 0; i < 500; ++i) dlg.Btn_Delete_Row_Click();
        QApplication::processEvents();
        held = heap_mb() - before;
        st.ResumeTiming();
        for (int i = 0; i < 500; ++i) dlg.undo();
        QApplication::processEvents();
    }
    st.counters["held_heap_MB"] = held;
    if (dlg.undo_stack().index() != 0 || dlg.read_table().text(512, RdMnemonic) != "read rule 512")
        st.SkipWithError("not undone");
}

// Enter in the find bar over the 512 rules: the whole table is searched each time.
void find(benchmark::State& st, const char* needle) {
    Setup s;
    TFSetAccess dlg(s.ctx);
    dlg.show();
    QApplication::processEvents();
    dlg.read_view()->set_current_cell({1, RdSlaveID});
    dlg.open_find();
    dlg.find_bar()->findChild<QLineEdit*>(QStringLiteral("E_Find"))->setText(QString::fromLatin1(needle));
    for (auto _ : st) {
        dlg.find_bar()->step(true);
        QApplication::processEvents();
    }
    st.counters["matches"] = static_cast<double>(dlg.find_bar()->matches().size());
}

void BM_FindOneMnemonic(benchmark::State& st) { find(st, "Read Rule 511"); }
void BM_FindManyCells(benchmark::State& st) { find(st, "1"); }
void BM_FindNothing(benchmark::State& st) { find(st, "no such text"); }

}  // namespace

BENCHMARK(BM_Undo500CellEdits)->Unit(benchmark::kMillisecond)->Repetitions(10)->DisplayAggregatesOnly(true);
BENCHMARK(BM_Undo500RowDeletes)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_FindOneMnemonic)->Unit(benchmark::kMillisecond)->Repetitions(10)->DisplayAggregatesOnly(true);
BENCHMARK(BM_FindManyCells)->Unit(benchmark::kMillisecond)->Repetitions(10)->DisplayAggregatesOnly(true);
BENCHMARK(BM_FindNothing)->Unit(benchmark::kMillisecond)->Repetitions(10)->DisplayAggregatesOnly(true);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
