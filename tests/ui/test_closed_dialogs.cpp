// A table dialog or the data map closed from the main window gives back the rows it read; the
// next opening reads them again. What the user did and where the user was must come back.
#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/settings.h"
#include "dali/dali_grids.h"
#include "dali/rule_tables.h"
#include "maximal_configuration.h"
#include "modbus/modbus_rules.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"
#include "ui/data_map_dialog.h"
#include "ui/find_bar.h"
#include "ui/grid/grid_view.h"
#include "ui/line_test_dialog.h"
#include "ui/main_window.h"
#include "ui/modbus_dialog.h"
#include "ui/params_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;

namespace {

struct Program {
    test::TempDir dir;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TFVarnistoreFirmWare> window;

    Program() {
        test::write_maximal_configuration(dir / "PROJECTS" / "Plant");
        Settings s;
        s.projectname = "Plant";
        write_settings(dir / "Varnisto.xml", s);
        window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
        window->open_url = [](const QUrl&) { return true; };
        window->show();
    }
    // Clicks the step button and runs `inside` on the dialog it opens; `inside` must end it.
    QDialog* step(const char* button, const std::function<void(QDialog*)>& inside) const {
        return test::click_and_handle_modal(window->findChild<QAbstractButton*>(QString::fromLatin1(button)),
                                            [&inside](QDialog* dlg) {
                                                // Typing goes to the dialog's focus, as on a desktop.
                                                dlg->activateWindow();
                                                if (!QTest::qWaitForWindowActive(dlg)) dlg->reject();
                                                if (dlg->isVisible()) inside(dlg);
                                            });
    }
};

template <class W>
W* child(QWidget* w, const char* name) {
    return w->findChild<W*>(QString::fromLatin1(name));
}

void click(QWidget* dlg, const char* button) {
    QTest::mouseClick(child<QPushButton>(dlg, button), Qt::LeftButton);
}

// Types `text` key by key where the focus is (the first key opens a cell's editor).
void type_keys(QWidget* fallback, const QString& text) {
    for (QChar ch : text) {
        QWidget* f = QApplication::focusWidget();
        QTest::keyClick(f != nullptr ? f : fallback, ch.toLatin1());
    }
}

// Types `text` into cell (row, col) of `view` and ends the edit with Enter.
void type_into(GridView* view, int row, int col, const QString& text) {
    test::click_cell(view, row, col);
    type_keys(view, text);
    QWidget* f = QApplication::focusWidget();
    QTest::keyClick(f != nullptr ? f : view, Qt::Key_Return);
}

// Widens column `col` by `by` pixels, dragging its edge in the header.
void widen_column(GridView* view, int col, int by) {
    QHeaderView* h = view->horizontalHeader();
    const int edge = h->sectionViewportPosition(col) + h->sectionSize(col) - 1;
    const int y = h->height() / 2;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(h->viewport(), QPoint(edge + by, y));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(edge + by, y));
}

}  // namespace

class TestClosedDialogs : public QObject {
    Q_OBJECT
private slots:
    // Cancel drops what was typed; the tab, the current cell, the selection, the scrolling and a
    // column's width come back. (OK keeping the rows: the Set Access case below.)
    void daliDialogReopensWhereTheUserWas() {
        Program p;
        int width = 0;
        std::string read;
        GridView::Place where;
        QDialog* d = p.step("Btn_DALI_Access", [&](QDialog* dlg) {
            auto* dali = qobject_cast<TFDALI_Access*>(dlg);
            test::click_tab(child<QTabWidget>(dlg, "PC_DALI"), TFDALI_Access::Page_Set_Access);
            GridView* v = child<GridView>(dlg, "ASG");
            QTRY_VERIFY(v->isVisible() && v->viewport()->height() > 0);
            read = dali->access_grid().text(3, Acc_Mnemonic);
            type_into(v, 3, Acc_Mnemonic, QStringLiteral("hall"));
            QTRY_COMPARE(QString::fromStdString(dali->access_grid().text(3, Acc_Mnemonic)),
                         QStringLiteral("hall"));
            widen_column(v, Acc_Mnemonic, 40);
            width = v->columnWidth(Acc_Mnemonic);
            // Further down, a block of rows selected by their numbers.
            test::click_row_number(v, 200);
            test::click_row_number(v, 202, Qt::ShiftModifier);
            where = v->place();
            click(dlg, "Btn_Cancel");  // the question to drop the change answered Yes
        });
        QVERIFY(d != nullptr && !d->isVisible());
        QCOMPARE(p.prompts.questions().size(), size_t(1));
        QVERIFY(where.down > 0);
        QCOMPARE(where.current.row, 202);

        std::string shown;
        int tab = -1;
        GridView::Place again;
        int width_again = 0;
        p.step("Btn_DALI_Access", [&](QDialog* dlg) {
            auto* dali = qobject_cast<TFDALI_Access*>(dlg);
            tab = child<QTabWidget>(dlg, "PC_DALI")->currentIndex();
            GridView* v = child<GridView>(dlg, "ASG");
            shown = dali->access_grid().text(3, Acc_Mnemonic);
            again = v->place();
            width_again = v->columnWidth(Acc_Mnemonic);
            click(dlg, "Btn_Cancel");
        });
        QCOMPARE(shown, read);
        QCOMPARE(tab, int(TFDALI_Access::Page_Set_Access));
        QCOMPARE(width_again, width);
        QCOMPARE(again.current, where.current);
        QCOMPARE(again.selected, where.selected);
        QCOMPARE(again.down, where.down);

        // The devices keep their names, in the language chosen while the dialog was closed.
        p.window->texts().set(610, "Lampada 1");
        p.window->Change_Language();
        std::string device;
        p.step("Btn_DALI_Access", [&](QDialog* dlg) {
            device = qobject_cast<TFDALI_Access*>(dlg)->device_grid().text(1, Dev_Col_Device);
            click(dlg, "Btn_Cancel");
        });
        QCOMPARE(device, std::string("Lampada 1"));
        QVERIFY(p.prompts.errors().empty());
    }

    // A page left for another and not opened at the next showing still comes back as the user
    // left it two showings before: its grid is made only when its page is shown.
    void pageNotOpenedInBetweenKeepsWhereTheUserWas() {
        Program p;
        int width = 0;
        GridView::Place where;
        p.step("Btn_DALI_Access", [&](QDialog* dlg) {
            test::click_tab(child<QTabWidget>(dlg, "PC_DALI"), TFDALI_Access::Page_Set_Access);
            GridView* v = child<GridView>(dlg, "ASG");
            QTRY_VERIFY(v->isVisible() && v->viewport()->height() > 0);
            widen_column(v, Acc_Mnemonic, 40);
            width = v->columnWidth(Acc_Mnemonic);
            test::click_row_number(v, 200);
            test::click_row_number(v, 202, Qt::ShiftModifier);
            where = v->place();
            // Back on the devices' page before closing: the next showing opens there.
            test::click_tab(child<QTabWidget>(dlg, "PC_DALI"), TFDALI_Access::Page_Select_Device);
            click(dlg, "Btn_Cancel");
        });
        QVERIFY(where.down > 0);
        QVERIFY(width > 0);
        int tab = -1;
        p.step("Btn_DALI_Access", [&](QDialog* dlg) {
            tab = child<QTabWidget>(dlg, "PC_DALI")->currentIndex();
            click(dlg, "Btn_Cancel");
        });
        QCOMPARE(tab, int(TFDALI_Access::Page_Select_Device));
        int width_again = 0;
        GridView::Place again;
        p.step("Btn_DALI_Access", [&](QDialog* dlg) {
            test::click_tab(child<QTabWidget>(dlg, "PC_DALI"), TFDALI_Access::Page_Set_Access);
            GridView* v = child<GridView>(dlg, "ASG");
            QTRY_VERIFY(v->isVisible() && v->viewport()->height() > 0);
            QTRY_COMPARE(v->verticalScrollBar()->value(), where.down);
            again = v->place();
            width_again = v->columnWidth(Acc_Mnemonic);
            click(dlg, "Btn_Cancel");
        });
        QCOMPARE(width_again, width);
        QCOMPARE(again.current, where.current);
        QCOMPARE(again.selected, where.selected);
        QCOMPARE(again.down, where.down);
        QVERIFY(p.prompts.errors().empty());
    }

    // Closed with the find bar and a cell editor open, Set Access opens again with neither, the
    // rows read from the file, the find text kept; Undo has nothing of the last showing.
    void setAccessClosedWhileEditingAndFindingOpensClean() {
        Program p;
        QDialog* d = p.step("Btn_ModM_SetAccess", [&](QDialog* dlg) {
            GridView* v = child<GridView>(dlg, "ACG_Read");
            QTest::keyClick(v, Qt::Key_F, Qt::ControlModifier);
            type_keys(v, QStringLiteral("rule"));
            test::click_cell(v, 5, RdMnemonic);
            type_keys(v, QStringLiteral("half typed"));
            QVERIFY(v->indexWidget(v->model()->index(4, RdMnemonic)) != nullptr);
            dlg->close();  // the close box; the question to drop the change answered Yes
        });
        QVERIFY(d != nullptr && !d->isVisible());

        std::string mnemonic;
        bool editing = true, finding = true, can_undo = true;
        QString find_text;
        int rows = 0;
        p.step("Btn_ModM_SetAccess", [&](QDialog* dlg) {
            auto* access = qobject_cast<TFSetAccess*>(dlg);
            GridView* v = access->read_view();
            rows = v->model()->rowCount();
            mnemonic = access->read_table().text(5, RdMnemonic);
            editing = v->indexWidget(v->model()->index(4, RdMnemonic)) != nullptr;
            finding = access->find_bar()->isVisible();
            find_text = child<QLineEdit>(dlg, "E_Find")->text();
            QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
            can_undo = access->read_table().text(5, RdMnemonic) != mnemonic;
            // An edit and OK: saved, shown at the next opening.
            type_into(v, 5, RdMnemonic, QStringLiteral("meter 5"));
            click(dlg, "Btn_OK");
        });
        QCOMPARE(rows, 512);
        QVERIFY(mnemonic != "half typed");
        QVERIFY(!editing);
        QVERIFY(!finding);
        QCOMPARE(find_text, QStringLiteral("rule"));
        QVERIFY(!can_undo);

        p.step("Btn_ModM_SetAccess", [&](QDialog* dlg) {
            mnemonic = qobject_cast<TFSetAccess*>(dlg)->read_table().text(5, RdMnemonic);
            click(dlg, "Btn_Cancel");
        });
        QCOMPARE(mnemonic, std::string("meter 5"));
        QVERIFY(p.prompts.errors().empty());
    }

    // A showing refused for a file that cannot be read keeps where the user was for the next.
    void refusedShowingKeepsThePlace() {
        Program p;
        GridView::Place where;
        p.step("Btn_DALI_Access", [&](QDialog* dlg) {
            test::click_tab(child<QTabWidget>(dlg, "PC_DALI"), TFDALI_Access::Page_Set_Access);
            GridView* v = child<GridView>(dlg, "ASG");
            QTRY_VERIFY(v->isVisible() && v->viewport()->height() > 0);
            test::click_row_number(v, 200);
            where = v->place();
            click(dlg, "Btn_Cancel");
        });
        QVERIFY(where.down > 0);
        const auto file = p.dir / "PROJECTS" / "Plant" / "DALI2_Access.xml";
        const std::string saved = test::read_text(file);
        test::write_text(file, "<not xml");
        QCOMPARE(p.step("Btn_DALI_Access", [](QDialog* dlg) { dlg->reject(); }),
                 static_cast<QDialog*>(nullptr));
        QCOMPARE(p.prompts.errors().size(), size_t(1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::write_text(file, saved);
        GridView::Place again;
        p.step("Btn_DALI_Access", [&](QDialog* dlg) {
            again = child<GridView>(dlg, "ASG")->place();
            click(dlg, "Btn_Cancel");
        });
        QCOMPARE(again.down, where.down);
        QCOMPARE(again.current, where.current);
    }

    // Every dialog of the window but the update one is deleted, widgets and all, once the click
    // that closed it is handled; the next click opens a new one.
    void closedDialogsAreDeletedAndOpenAgain_data() {
        QTest::addColumn<QString>("button");
        for (const char* b : {"Btn_New", "Btn_Open", "Btn_Info", "Btn_Opz", "Btn_Prm_Gen", "Btn_DALI_Access",
                              "Btn_ModM_SetAccess", "Btn_Data_Map"})
            QTest::newRow(b) << QString::fromLatin1(b);
    }
    void closedDialogsAreDeletedAndOpenAgain() {
        QFETCH(QString, button);
        Program p;
        const QByteArray name = button.toLatin1();
        QPointer<QDialog> first = p.step(name.constData(), [](QDialog* dlg) { dlg->reject(); });
        QVERIFY(first != nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first == nullptr);
        bool shown = false;
        QPointer<QDialog> again = p.step(name.constData(), [&shown](QDialog* dlg) {
            shown = dlg->isVisible();
            dlg->reject();
        });
        QVERIFY(again != nullptr);
        QVERIFY(shown);
        QVERIFY(p.prompts.errors().empty());
    }

    // Once its line test was opened, Set Access is kept whole when closed: the test's window, its
    // run and its results stay for the next opening.
    void setAccessKeepsItsLineTest() {
        Program p;
        QPointer<QDialog> first = p.step("Btn_ModM_SetAccess", [](QDialog* dlg) {
            click(dlg, "Btn_Line_Test");
            if (QWidget* test = qobject_cast<TFSetAccess*>(dlg)->line_test()) test->close();
            dlg->reject();
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first != nullptr);
        QVERIFY(qobject_cast<TFSetAccess*>(first.data())->line_test() != nullptr);
        QDialog* again = p.step("Btn_ModM_SetAccess", [](QDialog* dlg) { dlg->reject(); });
        QCOMPARE(again, first.data());
        QVERIFY(p.prompts.errors().empty());
    }

    // Made again, the parameters dialog shows the boxes the user closed still closed.
    void parametersDialogIsMadeAgainWithItsBoxesAsLeft() {
        Program p;
        QPointer<QDialog> first = p.step("Btn_Prm_Gen", [](QDialog* dlg) {
            QTest::mouseClick(child<QAbstractButton>(dlg, "Btn_DALI_Collapse"), Qt::LeftButton);
            click(dlg, "Btn_Cancel");
        });
        QVERIFY(first != nullptr);
        QVERIFY(!qobject_cast<TFParGen*>(first.data())->GB_DALI_Visible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first == nullptr);

        bool dali_open = true, master_open = false;
        QDialog* again = p.step("Btn_Prm_Gen", [&](QDialog* dlg) {
            auto* d = qobject_cast<TFParGen*>(dlg);
            dali_open = d->GB_DALI_Visible();
            master_open = d->GB_Modbus_Master_Visible();
            click(dlg, "Btn_Cancel");
        });
        QVERIFY(again != nullptr);
        QVERIFY(!dali_open);
        QVERIFY(master_open);
        QVERIFY(p.prompts.errors().empty());
    }

    // The data map shows its bytes again at each opening, also after a change of language.
    void dataMapShowsItsBytesAtEveryOpening() {
        Program p;
        auto look = [&p](int& read_rows, QString& first) {
            p.step("Btn_Data_Map", [&](QDialog* dlg) {
                auto* map = qobject_cast<TFDataMap*>(dlg);
                read_rows = map->grid(0)->rowCount();
                first = map->grid(0)->item(0, 0) ? map->grid(0)->item(0, 0)->text() : QString();
                click(dlg, "Btn_Close");
            });
        };
        int rows = 0, rows_again = -1;
        QString first, first_again;
        look(rows, first);
        QVERIFY(rows > 0);
        QVERIFY(!first.isEmpty());
        look(rows_again, first_again);
        QCOMPARE(rows_again, rows);
        QCOMPARE(first_again, first);
        p.window->Change_Language();
        look(rows_again, first_again);
        QCOMPARE(rows_again, rows);
        QCOMPARE(first_again, first);
        QVERIFY(p.prompts.errors().empty());
    }
};

QTEST_MAIN(TestClosedDialogs)
#include "test_closed_dialogs.moc"
