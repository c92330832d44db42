// Child of bench_first_showing_ui: the real main window in a given program folder, whose
// step buttons it clicks as a user would. Prints one line of figures and ends.
//
//   dialog_showings <program folder> dali|modbus <later showings>
//       "first <ms> later <ms> <ms> ...": each time from the click to the dialog painted; the
//       first in this fresh process, the later ones reopening the same dialog.
//   dialog_showings <program folder> all
//       "rss_kb <now> hwm_kb <peak>": after every dialog and the data map were shown once and
//       closed, the main window painted again as when the user is back at it.
//   dialog_showings <program folder> steps
//       the same, first one line for the idle window and one a dialog after it closed:
//       "<button> rss_kb <n> anon_kb <n> heap_kb <n>" (the heap in use, from mallinfo2), to see
//       where the memory goes.
//
// Run under callgrind with --collect-atstart=no, each showing (click to painted dialog) is
// counted alone and dumped, in the order shown.
#include <unistd.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define CALLGRIND_DUMP_STATS_AT(name) (void)(name)
#endif

#include "scripted_prompts.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"

using namespace varnisto;

namespace {

// Notes that a dialog window received its painting (from its exposure or a repaint).
class DialogPainted : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && qobject_cast<QDialog*>(watched) != nullptr) painted = true;
        return false;
    }
};

// Clicks the window's button `name` and closes the modal dialog it opens once it is painted;
// returns the milliseconds from the click to the end of that painting (-1: none opened).
double show_and_close(QWidget& window, const char* name) {
    auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (button == nullptr) return -1;
    double ms = -1;
    bool counting = true;
    const auto stop_counting = [&] {
        if (!counting) return;
        CALLGRIND_TOGGLE_COLLECT;
        counting = false;
        CALLGRIND_DUMP_STATS_AT(name);
    };
    DialogPainted seen;
    QApplication::instance()->installEventFilter(&seen);
    CALLGRIND_TOGGLE_COLLECT;
    const auto start = std::chrono::steady_clock::now();
    // From a timer, as a click comes from outside the queue of posted events: a wait nested in
    // a posted call (what singleShot(0) makes) holds back the events posted before it, among
    // them the updates Qt posts the controls it shows, until after the exposure, and they then
    // paint the dialog again, which a user's click does not.
    QTimer at_dialog;
    at_dialog.setSingleShot(true);
    QObject::connect(&at_dialog, &QTimer::timeout, &window, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (d == nullptr) return;
        // As the baselines do: the pending events (the window's exposure), then the painting.
        // An X server exposes the window a little later: waited for, 10 s at most.
        QTimer limit;
        limit.setSingleShot(true);
        limit.start(10000);
        while (!(d->windowHandle() && d->windowHandle()->isExposed()) && limit.isActive())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QApplication::processEvents();
        // Painted once: where the exposure painted it already, a repaint would count it twice.
        if (!seen.painted) d->repaint();
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        stop_counting();
        d->reject();
    });
    at_dialog.start(0);
    button->click();
    stop_counting();
    QApplication::instance()->removeEventFilter(&seen);
    // A user's click is handled inside the main event loop, which then deletes what the click
    // let go of (deleteLater: a closed dialog that is made again at its next showing); clicked
    // from here, outside any loop, that is done explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

// The value of `key` (e.g. "VmRSS:") in /proc/self/status, in kB.
long status_kb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::strlen(key)));
    }
    return -1;
}

void print_step(const char* what) {
    long heap_kb = -1;
#if defined(__GLIBC__)
    heap_kb = static_cast<long>(mallinfo2().uordblks / 1024);
#endif
    std::printf("%-20s rss_kb %ld anon_kb %ld heap_kb %ld\n", what, status_kb("VmRSS:"),
                status_kb("RssAnon:"), heap_kb);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    alarm(600);  // a dialog that never shows (or closes) must not hold the benchmark forever
    QApplication app(argc, argv);
    test::ScriptedPrompts prompts;
    TFVarnistoreFirmWare window(path_from_q(QString::fromLocal8Bit(argv[1])), prompts);
    window.show();
    QApplication::processEvents();
    window.repaint();
    // A user's first click comes when the painted window is idle: after its idle work, which
    // is waited for (10 s at most) so that no showing is counted with it.
    QTimer idle_limit;
    idle_limit.setSingleShot(true);
    idle_limit.start(10000);
    while (!window.idle_work_is_done() && idle_limit.isActive())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    const std::string mode = argv[2];
    if (mode == "dali" || mode == "modbus") {
        const char* button = mode == "dali" ? "Btn_DALI_Access" : "Btn_ModM_SetAccess";
        const int later = argc > 3 ? std::atoi(argv[3]) : 5;
        std::printf("first %.3f later", show_and_close(window, button));
        for (int i = 0; i < later; ++i) std::printf(" %.3f", show_and_close(window, button));
        std::printf("\n");
    } else if (mode == "all" || mode == "steps") {
        if (mode == "steps") print_step("main window idle");
        for (const char* button :
             {"Btn_New", "Btn_Open", "Btn_Info", "Btn_Opz", "Btn_Prm_Gen", "Btn_DALI_Access",
              "Btn_ModM_SetAccess", "Btn_CreateBin", "Btn_Data_Map"}) {
            if (show_and_close(window, button) < 0) {
                std::fprintf(stderr, "%s opened no dialog\n", button);
                return 1;
            }
            if (mode == "steps") print_step(button);
        }
        // Qt holds the drawing buffer last painted until a window is painted again.
        QApplication::processEvents();
        window.repaint();
        if (mode == "steps") print_step("main window");
        std::printf("rss_kb %ld hwm_kb %ld\n", status_kb("VmRSS:"), status_kb("VmHWM:"));
    } else {
        return 2;
    }
    // A message would mean the configuration did not load as a user's does.
    for (const auto& m : prompts.messages) std::fprintf(stderr, "message: %s\n", m.text.c_str());
    return prompts.messages.empty() ? 0 : 1;
}
