// Showing the Set Access dialog with both tables full, and OK with its check and save.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "app/app_context.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/modbus_dialog.h"

using namespace varnisto;

namespace {

// Both tables filled to 512 rules that pass the check, with no read rules storing into the same bytes.
void fill(Grid& read, Grid& write) {
    for (int r = 1; r <= Modbus_Rule_Rows; ++r) {
        const std::string n = std::to_string(r);
        const char* rd[] = {"",   "Y", "1", "Holding Register", "100", "1", "1000", "3",
                            "10", "",  "N", "read rule"};
        const char* wr[] = {"",  "Y", "2", "Coil Status", "200", "8", "500",
                            "N", "N", "3", "20",          "0",   "Y", "write rule"};
        for (int c = 1; c < ReadColumnCount; ++c) read.set_text(r, c, rd[c]);
        for (int c = 1; c < WriteColumnCount; ++c) write.set_text(r, c, wr[c]);
        // One coil each, packed into the read area: OK has no overlap to ask about.
        read.set_text(r, RdType, "Coil Status");
        read.set_text(r, RdPosition, std::to_string((r - 1) / 8));
        read.set_text(r, RdBit, std::to_string((r - 1) % 8));
        read.set_text(r, RdMnemonic, std::string("read rule ").append(n));
        write.set_text(r, WrAddress, n);
    }
}

struct Setup {
    test::TempDir dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    AppContext ctx{state, texts, prompts};
    Setup() {
        state.ModbusM_SetAccess_File = dir / "ModbusM_SetAccess.xml";
        Grid read = make_read_table(texts);
        Grid write = make_write_table(texts);
        fill(read, write);
        Save_Modbus_Access(state.ModbusM_SetAccess_File,
                           ModbusTables{collect_read_grid(read), collect_write_grid(write)});
    }
};

// Shows the full dialog again and again; `release` gives back its rows when hidden, as the
// main window did when it kept the dialog.
void show_dialog_full(benchmark::State& st, bool release) {
    Setup s;
    TFSetAccess dlg(s.ctx);
    for (auto _ : st) {
        dlg.Show_Data();
        dlg.show();
        QApplication::processEvents();
        dlg.repaint();  // the full grid is drawn, not only scheduled
        st.PauseTiming();
        dlg.hide();
        if (release) dlg.release_contents();
        QApplication::processEvents();
        st.ResumeTiming();
    }
    if (!s.prompts.messages.empty()) st.SkipWithError("unexpected message");
}

void BM_ShowDialogFull(benchmark::State& st) { show_dialog_full(st, false); }

// As the main window shows it again: closed, the dialog gave back its rows, made again here.
void BM_ShowDialogFullAfterRelease(benchmark::State& st) { show_dialog_full(st, true); }

// As the main window shows it again now: closed, the dialog was deleted and a new one is made,
// taking what the user left in the last one.
void BM_ShowDialogFullMadeAgain(benchmark::State& st) {
    Setup s;
    RuleTableDialog::Kept kept = TFSetAccess(s.ctx).kept();
    for (auto _ : st) {
        auto dlg = std::make_unique<TFSetAccess>(s.ctx);
        dlg->take(kept);
        dlg->Show_Data();
        dlg->show();
        QApplication::processEvents();
        dlg->repaint();
        st.PauseTiming();
        dlg->hide();
        kept = dlg->kept();
        dlg.reset();
        QApplication::processEvents();
        st.ResumeTiming();
    }
    if (!s.prompts.messages.empty()) st.SkipWithError("unexpected message");
}

void BM_OkCheckAndSave(benchmark::State& st) {
    Setup s;
    TFSetAccess dlg(s.ctx);
    dlg.Show_Data();
    for (auto _ : st) {
        st.PauseTiming();
        dlg.show();
        QApplication::processEvents();
        st.ResumeTiming();
        dlg.Btn_OK_Click();
        QApplication::processEvents();
    }
    // 1024 requests are more than the line carries at their Poll Times: OK asks once (answered
    // Yes) and saves; an error or a warning would mean it did not.
    if (!s.prompts.errors().empty() || !s.prompts.warnings().empty() || dlg.result() != QDialog::Accepted)
        st.SkipWithError("OK did not save");
}

}  // namespace

BENCHMARK(BM_ShowDialogFull)->Unit(benchmark::kMillisecond)->Repetitions(10)->DisplayAggregatesOnly(true);
BENCHMARK(BM_ShowDialogFullAfterRelease)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_ShowDialogFullMadeAgain)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_OkCheckAndSave)->Unit(benchmark::kMillisecond)->Repetitions(10)->DisplayAggregatesOnly(true);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
