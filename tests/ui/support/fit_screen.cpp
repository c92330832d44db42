#include "fit_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QtTest>
#include <map>

#include "fit_checks.h"
#include "tables/grid.h"
#include "ui/dali_dialog.h"
#include "ui/data_map_dialog.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/params_dialog.h"

namespace varnisto::test {

namespace {

// The sizes the windows are designed for (the parameters dialog with its three boxes open).
const std::map<QString, QSize>& designed_sizes() {
    static const std::map<QString, QSize> sizes{{QStringLiteral("FVarnistoreFirmWare"), QSize(694, 440)},
                                                {QStringLiteral("FAbout"), QSize(425, 148)},
                                                {QStringLiteral("FNew_Project"), QSize(331, 162)},
                                                {QStringLiteral("FSoftOptions"), QSize(509, 373)},
                                                {QStringLiteral("FDALI_Access"), QSize(1200, 496)},
                                                {QStringLiteral("FParGen"), QSize(312, 744)}};
    return sizes;
}

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

void show_and_settle(QWidget* w) {
    w->show();
    QApplication::processEvents();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

}  // namespace

void FitScreenTests::every_window_fits_and_keeps_its_size_where_it_can() {
    ShippedProgram p("English");
    for (QWidget* w : p.windows()) {
        show_and_settle(w);
        const QString name = w->objectName();
        const QSize frame = w->frameGeometry().size();
        QVERIFY2(frame.width() <= available().width() && frame.height() <= available().height(),
                 qPrintable(QStringLiteral("%1: %2x%3 on %4x%5")
                                .arg(name)
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(available().width())
                                .arg(available().height())));
        if (auto it = designed_sizes().find(name); it != designed_sizes().end()) {
            // Before a window is shown its frame is a guess: up to this much room may go unused.
            constexpr QSize slack(16 + 20, 48 + 20);
            const QSize designed = it->second;
            const QSize room = available().size() - (frame - w->size());
            for (bool across : {true, false}) {
                const int want = across ? designed.width() : designed.height();
                const int has = across ? w->width() : w->height();
                const int max = across ? room.width() : room.height();
                const QString where =
                    QStringLiteral("%1 %2 %3 of %4 designed, %5 room")
                        .arg(name, across ? QStringLiteral("width") : QStringLiteral("height"))
                        .arg(has)
                        .arg(want)
                        .arg(max);
                if (want + (across ? slack.width() : slack.height()) <= max &&
                    designed.expandedTo(room) == room) {
                    QVERIFY2(has == want, qPrintable(where));
                } else {
                    QVERIFY2(
                        has <= max && has >= std::min(want, max - (across ? slack.width() : slack.height())),
                        qPrintable(where));
                }
            }
        }
        w->hide();
    }
    QVERIFY(p.prompts.messages.empty());
}

void FitScreenTests::every_button_can_be_reached_and_pressed() {
    ShippedProgram p("English");
    for (QWidget* w : p.windows()) {
        if (w == p.window.get()) continue;
        show_and_settle(w);
        QList<QPushButton*> buttons = w->findChildren<QPushButton*>();
        buttons.removeIf([w](QPushButton* b) { return b->window() != w || !b->isVisibleTo(w); });
        QVERIFY(!buttons.isEmpty());
        auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("Fit_Scroll"));
        for (QPushButton* b : buttons) {
            if (scroll != nullptr && scroll->isAncestorOf(b)) scroll->ensureWidgetVisible(b, 0, 0);
            QApplication::processEvents();
            const QRect on_window(b->mapTo(w, QPoint(0, 0)), b->size());
            QVERIFY2(w->rect().contains(on_window), qPrintable(QStringLiteral("%1/%2 at %3,%4 outside %5x%6")
                                                                   .arg(w->objectName(), b->objectName())
                                                                   .arg(on_window.x())
                                                                   .arg(on_window.y())
                                                                   .arg(w->width())
                                                                   .arg(w->height())));
            if (scroll != nullptr && scroll->isAncestorOf(b)) {
                const QRect on_viewport(b->mapTo(scroll->viewport(), QPoint(0, 0)), b->size());
                QVERIFY2(scroll->viewport()->rect().contains(on_viewport), qPrintable(b->objectName()));
            }
        }
        // The dialog's Cancel, scrolled to, closes it.
        auto* cancel = w->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"));
        auto* dialog = qobject_cast<QDialog*>(w);
        if (cancel != nullptr && dialog != nullptr && cancel->isVisibleTo(w)) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            QTRY_VERIFY2(!w->isVisible(), qPrintable(w->objectName()));
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
        }
        w->hide();
    }
}

void FitScreenTests::long_lists_open_at_twenty_items() {
    ShippedProgram p("English");
    QDialog* dali = &p.window->FDALI_Access();
    show_and_settle(dali);
    auto* tabs = dali->findChild<QTabWidget*>();
    int longest = 0;
    for (int page = 0; page < tabs->count(); ++page) {
        tabs->setCurrentIndex(page);
        auto* view = tabs->widget(page)->findChild<GridView*>();
        const Grid& grid = *view->grid();
        for (int c = 1; c < grid.column_total(); ++c) {
            const CellEditor kind = grid.column(c).editor;
            if ((kind != CellEditor::List && kind != CellEditor::EditableList) || grid.column(c).hidden)
                continue;
            const QModelIndex i = view->grid_model()->index(0, c);
            view->setFocus();
            view->setCurrentIndex(i);
            view->edit(i);
            auto* combo = view->viewport()->findChild<GridListEditor*>();
            QVERIFY(combo != nullptr);
            longest = std::max(longest, combo->count());
            if (combo->count() > 20) {
                combo->showPopup();
                auto* list = qobject_cast<QListView*>(combo->view());
                QTRY_VERIFY(list->isVisible());
                const int rows = list->viewport()->height() / list->sizeHintForRow(0);
                QVERIFY2(rows <= 20, qPrintable(QStringLiteral("column %1 opens %2 rows of %3")
                                                    .arg(c)
                                                    .arg(rows)
                                                    .arg(combo->count())));
                QVERIFY(rows >= 15);
                combo->hidePopup();
            }
            QTest::keyClick(combo, Qt::Key_Escape);
            QTRY_VERIFY(view->viewport()->findChild<GridListEditor*>() == nullptr);
        }
    }
    QVERIFY2(longest > 200, "no long list found");  // the function list has 251 entries
    dali->hide();
}

// Collapsed, closed, opened again and expanded, the dialog grows back to its full height:
// it moves up as far as needed, and OK and Cancel can still be reached and pressed.
void FitScreenTests::parameters_dialog_stays_on_screen_as_its_boxes_open() {
    ShippedProgram p("English");
    TFParGen& d = p.window->FParGen();
    const char* const boxes[] = {"Modbus_Master", "DALI", "Modbus_TCP_Slave"};
    auto corner = [&d](const char* box, const char* which) {
        auto* b = d.findChild<QAbstractButton*>(
            QStringLiteral("Btn_%1_%2").arg(QLatin1String(box), QLatin1String(which)));
        if (b == nullptr) qFatal("no corner button of %s", box);
        return b;
    };
    show_and_settle(&d);
    for (const char* box : boxes) QTest::mouseClick(corner(box, "Collapse"), Qt::LeftButton);
    QVERIFY(!d.GB_Modbus_Master_Visible() && !d.GB_DALI_Visible() && !d.GB_Modbus_TCP_Slave_Visible());
    d.close();
    show_and_settle(&d);
    // Where a window manager places the small window it maps again: in the middle.
    QRect placed = d.frameGeometry();
    placed.moveCenter(available().center());
    d.move(placed.topLeft());
    QApplication::processEvents();
    const int collapsed_top = d.frameGeometry().top();
    QCOMPARE(collapsed_top, placed.top());
    for (const char* box : boxes) QTest::mouseClick(corner(box, "Expande"), Qt::LeftButton);
    QApplication::processEvents();
    const QRect frame = d.frameGeometry();
    QVERIFY2(available().contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                                         .arg(frame.x())
                                                         .arg(frame.y())
                                                         .arg(frame.width())
                                                         .arg(frame.height())
                                                         .arg(available().width())
                                                         .arg(available().height())));
    QVERIFY(frame.top() < collapsed_top);  // it did have to move
    auto* scroll = d.findChild<QScrollArea*>(QStringLiteral("Fit_Scroll"));
    for (const char* name : {"Btn_OK", "Btn_Cancel"}) {
        auto* b = d.findChild<QPushButton*>(QLatin1String(name));
        if (scroll != nullptr) scroll->ensureWidgetVisible(b, 0, 0);
        QApplication::processEvents();
        const QRect on_screen(b->mapToGlobal(QPoint(0, 0)), b->size());
        QVERIFY2(available().contains(on_screen), name);
    }
    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
    QTRY_VERIFY(!d.isVisible());
    QVERIFY(p.prompts.messages.empty());
}

// The data map, 1060 pixels wide where there is room, opens inside a smaller screen.
void FitScreenTests::data_map_fits() {
    // Its sixteen byte columns and the legend need about 810 pixels across.
    if (available().width() < 1000) QSKIP("screen narrower than the map's sixteen columns");
    ShippedProgram p("English");
    TFDataMap& map = p.window->FDataMap();
    map.Show_Data();
    show_and_settle(&map);
    const QRect frame = map.frameGeometry();
    QVERIFY2(frame.width() <= available().width() && frame.height() <= available().height(),
             qPrintable(QStringLiteral("%1x%2").arg(frame.width()).arg(frame.height())));
    map.hide();
    QVERIFY(p.prompts.messages.empty());
}

int run_fit_screen_tests(int argc, char** argv, const char* screen, const char* scale) {
    const QByteArray file = qgetenv("VARNISTO_FIXTURES") + "/../support/screens/" + screen;
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + file);
    qputenv("QT_SCALE_FACTOR", scale);
    QApplication app(argc, argv);
    FitScreenTests tests;
    return QTest::qExec(&tests, argc, argv);
}

}  // namespace varnisto::test
