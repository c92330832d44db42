// Repeat for slaves in Set Access and in the DALI access rules, from the grid's context menu,
// through its dialog, with real input events.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/app_context.h"
#include "dali/rule_tables.h"
#include "modbus/modbus_rules.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/modbus_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;
using test::click_row_number;
using test::click_tab;

namespace {

std::string read_row(int slave, const char* type, int npoint, int position, const std::string& mnemonic) {
    return "<row Enable=\"Y\" Slave_ID=\"" + std::to_string(slave) + "\" Type=\"" + type +
           "\" Address=\"10\" NPoint=\"" + std::to_string(npoint) +
           "\" PollTime=\"1000\" MaxError=\"0\" Position=\"" + std::to_string(position) +
           "\" Bit=\"0\" Swap=\"N\" Mnemonic=\"" + mnemonic + "\"/>";
}

// One meter (two registers at byte 0, ten coils at byte 4), then `fillers` other rules.
std::string meter_file(int fillers = 0) {
    std::string s = "<EtherNetIP_to_Modbus><Modbus_Read>" + read_row(1, "Holding Register", 2, 0, "meter") +
                    read_row(1, "Coil Status", 10, 4, "meter");
    for (int i = 0; i < fillers; ++i) s += read_row(100, "Input Register", 1, 120, "filler");
    return s + "</Modbus_Read><Modbus_Write></Modbus_Write></EtherNetIP_to_Modbus><!--SW_VERSION = 1.101-->";
}

// Replaces a spin box's value as the user types it.
void type_value(QSpinBox* box, int value) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QString::number(value));
}

}  // namespace

class TestRepeatRows : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    std::unique_ptr<AppContext> ctx;

    void show(QDialog* d) {
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
    }

    // Right-clicks row `row`, picks Repeat for slaves and runs `inside` on its dialog, which
    // `inside` must end. False when the menu or the dialog did not open.
    bool repeat_from_menu(GridView* v, int row, const std::function<void(QDialog*)>& inside) {
        bool picked = false;
        bool handled = false;
        // Two timers: the dialog opens inside the menu's click, while the first one's call runs.
        QTimer poll;
        QTimer dialog_poll;
        int ticks = 0;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                if (++ticks > 300) poll.stop();
                return;
            }
            poll.stop();
            picked = true;
            QAction* a = v->findChild<QAction*>(QStringLiteral("Act_Repeat_Rows"));
            if (a == nullptr || !menu->actions().contains(a)) {
                menu->close();
                return;
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        });
        int dialog_ticks = 0;
        connect(&dialog_poll, &QTimer::timeout, this, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (d != nullptr && d->objectName() == QStringLiteral("FRepeat")) {
                dialog_poll.stop();
                handled = true;
                inside(d);
                // A fault in `inside` must not leave the dialog open.
                if (d->isVisible()) d->reject();
            } else if (++dialog_ticks > 600) {
                dialog_poll.stop();
            }
        });
        dialog_poll.start(10);
        poll.start(10);
        const QModelIndex i = v->grid_model()->index(row - 1, 2);
        v->scrollTo(i);
        const QPoint at = v->visualRect(i).center();
        QContextMenuEvent menu_event(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
        QApplication::sendEvent(v->viewport(), &menu_event);
        if (!QTest::qWaitFor([&] { return !poll.isActive() && (!picked || !dialog_poll.isActive()); }, 8000))
            return false;
        return handled;
    }

    std::unique_ptr<TFSetAccess> modbus(const std::string& file) {
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", file);
        auto d = std::make_unique<TFSetAccess>(*ctx);
        return d;
    }

    // Selects the two meter rows by their numbers.
    static void select_meter(GridView* v) {
        click_row_number(v, 1);
        click_row_number(v, 2, Qt::ShiftModifier);
    }

private slots:
    void init() {
        dir = std::make_unique<test::TempDir>();
        state = SharedState{};
        state.Conf_Path = dir->path();
        state.ModbusM_SetAccess_File = dir->path() / "ModbusM_SetAccess.xml";
        state.DALI_Access_File = dir->path() / "DALI_Access.xml";
        state.DALI2_Access_File = dir->path() / "DALI2_Access.xml";
        texts.Fill_Default_Texts();
        prompts.clear();
        ctx = std::make_unique<AppContext>(AppContext{state, texts, prompts});
    }
    void cleanup() {
        ctx.reset();
        dir.reset();
    }

    void copiesGoBelowWithNumberedMnemonicsAndUndoAsOneStep() {
        auto dlg = modbus(meter_file());
        show(dlg.get());
        auto* v = dlg->findChild<GridView*>(QStringLiteral("ACG_Read"));
        select_meter(v);
        const int steps = dlg->undo_stack().count();
        int copies = 0, slave_step = 0, position_step = 0;
        QString step_label;
        QVERIFY(repeat_from_menu(v, 1, [&](QDialog* d) {
            auto* c = d->findChild<QSpinBox*>(QStringLiteral("SE_Copies"));
            auto* s = d->findChild<QSpinBox*>(QStringLiteral("SE_Slave_Step"));
            auto* p = d->findChild<QSpinBox*>(QStringLiteral("SE_Position_Step"));
            copies = c->value();
            slave_step = s->value();
            position_step = p->value();
            step_label = d->findChild<QLabel*>(QStringLiteral("L_Slave_Step"))->text();
            type_value(c, 2);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        }));
        QCOMPARE(copies, 1);
        QCOMPARE(slave_step, 1);
        // Four register bytes and two bytes of coils.
        QCOMPARE(position_step, 6);
        QCOMPARE(step_label, QStringLiteral("Slave ID step"));
        QVERIFY(prompts.messages.empty());
        const Grid& g = dlg->read_table();
        const char* expected[][3] = {
            {"2", "6", "meter 2"}, {"2", "10", "meter 2"}, {"3", "12", "meter 3"}, {"3", "16", "meter 3"}};
        for (int r = 3; r <= 6; ++r) {
            QCOMPARE(g.text(r, RdSlaveID), std::string(expected[r - 3][0]));
            QCOMPARE(g.text(r, RdPosition), std::string(expected[r - 3][1]));
            QCOMPARE(g.text(r, RdMnemonic), std::string(expected[r - 3][2]));
            QCOMPARE(g.text(r, RdType), g.text(r % 2 ? 1 : 2, RdType));
        }
        QCOMPARE(g.text(7, RdSlaveID), std::string());
        QCOMPARE(dlg->undo_stack().count(), steps + 1);

        // One Ctrl+Z takes every copy away.
        // The offscreen platform may leave no window active once the menu and dialog closed,
        // and shortcuts reach only the active window: make it active again, as a click would.
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        v->setFocus();
        QTest::keyClick(v, Qt::Key_Z, Qt::ControlModifier);
        for (int r = 3; r <= 6; ++r) QCOMPARE(g.text(r, RdSlaveID), std::string());
        QCOMPARE(g.text(2, RdMnemonic), std::string("meter"));
        dlg->undo_stack().clear();
        dlg->reject();
    }

    void copiesPastTheAreaAreRefusedWithTheNumbers() {
        auto dlg = modbus(meter_file());
        show(dlg.get());
        auto* v = dlg->findChild<GridView*>(QStringLiteral("ACG_Read"));
        select_meter(v);
        const int steps = dlg->undo_stack().count();
        bool still_open = false;
        QVERIFY(repeat_from_menu(v, 1, [&](QDialog* d) {
            type_value(d->findChild<QSpinBox*>(QStringLiteral("SE_Copies")), 21);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
            still_open = d->isVisible();
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        }));
        QVERIFY(still_open);
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{
                     "Error! The copies would reach byte 131: the data area ends at byte 127"});
        QCOMPARE(dlg->read_table().text(3, RdSlaveID), std::string());
        QCOMPARE(dlg->undo_stack().count(), steps);
        dlg->reject();
    }

    void copiesPastTheTableAreRefusedWithTheNumbers() {
        // 2 + 505 rules: 5 rows are left.
        auto dlg = modbus(meter_file(505));
        show(dlg.get());
        auto* v = dlg->findChild<GridView*>(QStringLiteral("ACG_Read"));
        select_meter(v);
        QVERIFY(repeat_from_menu(v, 1, [&](QDialog* d) {
            type_value(d->findChild<QSpinBox*>(QStringLiteral("SE_Copies")), 3);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        }));
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{"Error! 3 copies need 6 empty rows: the table has 5"});
        QCOMPARE(dlg->read_table().text(508, RdSlaveID), std::string());
        dlg->reject();
    }

    void daliAccessRulesStepTheChannelNumber() {
        test::write_text(
            dir->path() / "DALI2_Access.xml",
            "<DALI2_Access><DALI2_SetAccess_Rules>"
            "<row Enable=\"Y\" DeviceSensor=\"Sensor\" Type=\"Push Button\" ChannelNumber=\"3\" "
            "Instance=\"0\" Command=\"0\" TimeSend=\"100\" TimeOut=\"100\" Function=\"0 - None\" "
            "Position=\"10\" NumBytes=\"2\" Mnemonic=\"button\"/>"
            "</DALI2_SetAccess_Rules></DALI2_Access>");
        TFDALI_Access dlg(*ctx);
        QVERIFY(dlg.Show_Data());
        show(&dlg);
        click_tab(dlg.findChild<QTabWidget*>(QStringLiteral("PC_DALI")), TFDALI_Access::Page_Set_Access);
        auto* v = dlg.findChild<GridView*>(QStringLiteral("ASG"));
        QCOMPARE(dlg.access_grid().text(1, Acc_Mnemonic), std::string("button"));
        click_row_number(v, 1);
        int position_step = 0;
        QString step_label;
        QVERIFY(repeat_from_menu(v, 1, [&](QDialog* d) {
            position_step = d->findChild<QSpinBox*>(QStringLiteral("SE_Position_Step"))->value();
            step_label = d->findChild<QLabel*>(QStringLiteral("L_Slave_Step"))->text();
            type_value(d->findChild<QSpinBox*>(QStringLiteral("SE_Copies")), 2);
            QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        }));
        QCOMPARE(position_step, 2);
        QCOMPARE(step_label, QStringLiteral("Channel Number step"));
        QVERIFY(prompts.messages.empty());
        const Grid& g = dlg.access_grid();
        QCOMPARE(g.text(2, Acc_ChannelNumber), std::string("4"));
        QCOMPARE(g.text(2, Acc_Position), std::string("12"));
        QCOMPARE(g.text(3, Acc_ChannelNumber), std::string("5"));
        QCOMPARE(g.text(3, Acc_Position), std::string("14"));
        QCOMPARE(g.text(3, Acc_Mnemonic), std::string("button 3"));
        QCOMPARE(g.cell(3, Acc_Enable).checked, true);
        dlg.undo_stack().clear();
        dlg.reject();
    }
};

QTEST_MAIN(TestRepeatRows)
#include "test_repeat_rows.moc"
