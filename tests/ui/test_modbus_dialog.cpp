#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/app_context.h"
#include "app/configurations.h"
#include "image/image_builder.h"
#include "leaving_dialog.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "modbus_rows.h"
#include "params/par_gen.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/modbus_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;
using test::click_cell;
using test::click_row_number;

namespace {

std::string num(int i) { return std::to_string(i); }

// The only messages are OK's questions about requests the line cannot carry at their Poll
// Times (these tables ask more of the default line than it can do), each answered yes.
bool only_line_timing_questions(const test::ScriptedPrompts& prompts) {
    for (const auto& m : prompts.messages)
        if (m.kind != test::ScriptedPrompts::Kind::Question ||
            m.text.find("[Line timing]") == std::string::npos)
            return false;
    return true;
}

// A file of 512 read and 512 write rules that pass the data check, every attribute set,
// the hidden write fields varied. The enabled read rules are bit requests packed one after
// the other, so that no two store into the same bits of the 128-byte read area.
std::string full_file() {
    std::string s = "<EtherNetIP_to_Modbus><Modbus_Read>";
    int next_bit = 0;
    for (int i = 1; i <= 512; ++i) {
        const bool enabled = i % 5 != 0;
        const bool coil = i % 3 == 0;
        const int npoint = enabled ? 1 + i % 2 : 1 + i % 4;
        const int position = enabled ? next_bit / 8 : i % 100;
        const int bit = enabled ? next_bit % 8 : i % 8;
        if (enabled) next_bit += npoint;
        s.append("<row Enable=\"")
            .append(enabled ? "Y" : "N")
            .append("\" Slave_ID=\"")
            .append(num(1 + i % 247))
            .append("\" Type=\"")
            .append(coil      ? "Coil Status"
                    : enabled ? "Input Status"
                              : "Input Register")
            .append("\" Address=\"")
            .append(num(i * 100))
            .append("\" NPoint=\"")
            .append(num(npoint))
            .append("\" PollTime=\"")
            .append(num(100 + i))
            .append("\" MaxError=\"")
            .append(num(i % 10))
            .append("\" Position=\"")
            .append(num(position))
            .append("\" Bit=\"")
            .append(coil || enabled ? num(bit) : "")
            .append("\" Swap=\"")
            .append(i % 2 ? "Y" : "N")
            .append("\" Mnemonic=\"read rule ")
            .append(num(i))
            .append("\"/>");
    }
    s.append("</Modbus_Read><Modbus_Write>");
    for (int i = 1; i <= 512; ++i) {
        const bool coil = i % 2 == 0;
        s.append("<row Enable=\"")
            .append(i % 7 == 0 ? "N" : "Y")
            .append("\" Slave_ID=\"")
            .append(num(1 + i % 200))
            .append("\" Type=\"")
            .append(coil ? "Coil Status" : "Holding Register")
            .append("\" Address=\"")
            .append(num(65535 - i))
            .append("\" NPoint=\"")
            .append(num(1 + i % 8))
            .append("\" PollTime=\"")
            .append(num(i % 3 == 0 ? 0 : 500))
            .append("\" OnChange=\"")
            .append(i % 3 == 0 ? "Y" : "N")
            .append("\" OnCMD=\"")
            .append(i % 4 == 0 ? "Y" : "")
            .append("\" MaxError=\"")
            .append(num(i))
            .append("\" Position=\"")
            .append(num(i * 2))
            .append("\" Bit=\"")
            .append(coil ? num(i % 8) : "")
            .append("\" Swap=\"")
            .append(i % 3 ? "N" : "Y")
            .append("\" Mnemonic=\"")
            .append(i % 11 ? "write" : "")
            .append("\"/>");
    }
    s.append("</Modbus_Write></EtherNetIP_to_Modbus><!--SW_VERSION = 1.101-->");
    return s;
}

// Three rules in use in each table, every one passing the data check, Swap "N".
ModbusTables three_rules() {
    ModbusTables t;
    for (int i = 0; i < 3; ++i) {
        const std::string slave = num(i + 1);
        const std::string position = num(i * 4);
        const auto row = test::modbus_row({{"slave", slave.c_str()}, {"position", position.c_str()}});
        t.read[static_cast<size_t>(i)] = test::as_read_rule(row);
        t.write[static_cast<size_t>(i)] = test::as_write_rule(row);
        t.read[static_cast<size_t>(i)][RdSwap] = std::string("N");
        t.write[static_cast<size_t>(i)][WrSwap] = std::string("N");
        t.read[static_cast<size_t>(i)][RdMnemonic] = "rule " + slave;
        t.write[static_cast<size_t>(i)][WrMnemonic] = "rule " + slave;
    }
    return t;
}

}  // namespace

class TestModbusDialog : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TFSetAccess> dlg;

    std::filesystem::path file() const { return state.ModbusM_SetAccess_File; }
    QPushButton* button(const char* name) { return dlg->findChild<QPushButton*>(QString::fromLatin1(name)); }
    QTabWidget* tabs() { return dlg->findChild<QTabWidget*>(QStringLiteral("PC_Access")); }
    void click(const char* name) {
        QPushButton* b = button(name);
        QVERIFY(b != nullptr);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    QModelIndex idx(GridView* v, int row, int col) { return v->grid_model()->index(row - 1, col); }
    void open() {
        QVERIFY(dlg->Show_Data());
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    }
    GridView* tab_view(int tab) { return tab == 0 ? dlg->read_view() : dlg->write_view(); }
    // Clicks a tab's caption, as the user switches tables.
    void click_tab(int tab) { test::click_tab(tabs(), tab); }
    // The keys go where the user's keys would: the focused widget of the dialog.
    void press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr && dlg->isAncestorOf(target) ? target : dlg.get(), key);
    }
    // Each key goes to the widget that has the focus when it is typed, as from a keyboard.
    void type_keys(const QString& keys) {
        for (QChar ch : keys) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    void put_read(int row, const char* slave, const char* mnemonic) {
        Grid& g = dlg->read_table();
        g.set_text(row, RdSlaveID, slave);
        g.set_text(row, RdType, "Holding Register");
        g.set_text(row, RdAddress, "1");
        g.set_text(row, RdNPoint, "1");
        g.set_text(row, RdPollTime, "100");
        g.set_text(row, RdMaxError, "0");
        g.set_text(row, RdPosition, "0");
        g.set_text(row, RdMnemonic, mnemonic);
    }

private slots:
    void init() {
        dir = std::make_unique<test::TempDir>();
        state = SharedState{};
        state.ModbusM_SetAccess_File = dir->path() / "ModbusM_SetAccess.xml";
        prompts.clear();
        prompts.default_answer = true;
        ctx = std::make_unique<AppContext>(AppContext{state, texts, prompts});
        dlg = std::make_unique<TFSetAccess>(*ctx);
    }
    void cleanup() {
        dlg.reset();
        ctx.reset();
        dir.reset();
    }

    void windowLayoutAndTexts() {
        open();
        QCOMPARE(dlg->size(), QSize(956, 337));
        QVERIFY(dlg->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Set Modbus Access"));
        QCOMPARE(dlg->findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(), QStringLiteral("QC31590"));
        QCOMPARE(dlg->findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->text(),
                 QStringLiteral("Set Modbus Access"));
        QCOMPARE(tabs()->tabText(0), QStringLiteral("Modbus Read"));
        QCOMPARE(tabs()->tabText(1), QStringLiteral("Modbus Write"));
        const char* names[] = {"Btn_OK",         "Btn_Cancel",   "Btn_Delete_Row",
                               "Btn_Insert_Row", "Btn_Copy_Row", "Btn_Paste_Row"};
        const char* captions[] = {"OK", "Cancel", "Delete Row", "Insert Row", "Copy Row", "Paste Row"};
        for (int i = 0; i < 6; ++i) {
            QPushButton* b = button(names[i]);
            QVERIFY(b != nullptr);
            QCOMPARE(b->text(), QString::fromLatin1(captions[i]));
            QCOMPARE(b->geometry(), QRect(16 + 118 * i, 6, 110, 28));
        }
        // The write table as its tab shows it (its grid is made when the tab is first opened).
        click_tab(1);
        GridView* w = dlg->write_view();
        QVERIFY(w->isColumnHidden(WrOnChange));
        QVERIFY(w->isColumnHidden(WrOnCMD));
        QCOMPARE(w->columnWidth(WrMnemonic), 237);
        QCOMPARE(w->grid_model()->headerData(WrBit, Qt::Horizontal).toString(), QStringLiteral("Start Bit"));
        QCOMPARE(dlg->read_view()->columnWidth(RdType), 115);
        QCOMPARE(dlg->read_view()->grid_model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));

        // A new language reaches every caption and header.
        texts.set(1704, "Riga via");
        texts.set(1719, "Bit iniziale");
        dlg->Set_Lang();
        QCOMPARE(button("Btn_Delete_Row")->text(), QStringLiteral("Riga via"));
        QCOMPARE(dlg->read_view()->grid_model()->headerData(RdBit, Qt::Horizontal).toString(),
                 QStringLiteral("Bit iniziale"));
        texts.Fill_Default_Texts();
    }

    void roundTripOfFullFile() {
        const std::string original = full_file();
        test::write_text(file(), original);
        open();
        QVERIFY(prompts.messages.empty());
        QCOMPARE(dlg->write_table().text(4, WrOnCMD), std::string("Y"));
        QCOMPARE(dlg->read_table().text(512, RdMnemonic), std::string("read rule 512"));
        click("Btn_OK");
        QVERIFY2(only_line_timing_questions(prompts),
                 prompts.messages.empty() ? "" : prompts.messages[0].text.c_str());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(test::read_text(file()), original);
    }

    void okOnEmptyTablesWritesEmptySections() {
        open();
        click("Btn_OK");
        QCOMPARE(test::read_text(file()), std::string("<EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write/></"
                                                      "EtherNetIP_to_Modbus><!--SW_VERSION = 1.101-->"));
    }

    void failedCheckKeepsDialogOpenAndWritesNothing() {
        open();
        put_read(1, "1", "");
        dlg->write_table().set_text(1, WrSlaveID, "300");
        click("Btn_OK");
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{"Error row 1!! [Modbus Write] Slave ID must be between 1 and 247"});
        QVERIFY(dlg->isVisible());
        QVERIFY(!std::filesystem::exists(file()));
    }

    void failedSaveIsReportedAndDialogStaysOpen() {
        test::write_text(file(),
                         "<EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write/></EtherNetIP_to_Modbus>");
        open();
        put_read(1, "1", "kept");
        state.ModbusM_SetAccess_File = dir->path() / "missing_folder" / "ModbusM_SetAccess.xml";
        click("Btn_OK");
        QCOMPARE(prompts.errors().size(), size_t(1));
        QVERIFY(dlg->isVisible());
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("kept"));
        // The cause removed, OK saves.
        state.ModbusM_SetAccess_File = dir->path() / "ModbusM_SetAccess.xml";
        click("Btn_OK");
        QVERIFY(!dlg->isVisible());
        QVERIFY(test::read_text(file()).find("Mnemonic=\"kept\"") != std::string::npos);
    }

    void brokenFileIsReportedAndDialogDoesNotOpen() {
        test::write_text(file(), "<EtherNetIP_to_Modbus><Modbus_Read>");
        QCOMPARE(dlg->exec(), int(QDialog::Rejected));
        QCOMPARE(prompts.errors().size(), size_t(1));
        QVERIFY(prompts.errors()[0].find("ModbusM_SetAccess.xml") != std::string::npos);
        QCOMPARE(test::read_text(file()), std::string("<EtherNetIP_to_Modbus><Modbus_Read>"));
    }

    // Opened once with a good file, then the file breaks: neither way of opening shows the
    // dialog, and its OK, still holding the earlier tables, writes nothing.
    void unreadableFileIsNeverOverwritten_data() {
        QTest::addColumn<bool>("modal");
        QTest::newRow("exec") << true;
        QTest::newRow("show") << false;
    }
    void unreadableFileIsNeverOverwritten() {
        QFETCH(bool, modal);
        test::write_text(file(), full_file());
        open();
        click("Btn_Cancel");
        const std::string broken = "<EtherNetIP_to_Modbus><Modbus_Read>";
        test::write_text(file(), broken);
        QVERIFY(!test::ever_shown_when_opened(dlg.get(), modal));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(prompts.errors().size(), size_t(1));
        dlg->Btn_OK_Click();
        QCOMPARE(test::read_text(file()), broken);
        QCOMPARE(prompts.errors().size(), size_t(1));
    }

    void longSectionIsToldOnceWhenOpening() {
        std::string s = "<EtherNetIP_to_Modbus><Modbus_Read/><Modbus_Write>";
        for (int i = 0; i < 514; ++i) s += "<row Slave_ID=\"1\"/>";
        s += "</Modbus_Write></EtherNetIP_to_Modbus>";
        test::write_text(file(), s);
        open();
        QCOMPARE(prompts.warnings().size(), size_t(1));
        QCOMPARE(prompts.warnings()[0], texts[1756] + "Modbus Write");
        QCOMPARE(dlg->write_table().text(512, WrSlaveID), std::string("1"));
    }

    void showingRefillsAndResets() {
        open();
        tabs()->setCurrentIndex(1);
        dlg->write_table().set_text(1, WrSlaveID, "9");
        dlg->Do_Copy_In_Write = true;
        click("Btn_Cancel");
        QVERIFY(!std::filesystem::exists(file()));
        open();
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(dlg->write_table().text(1, WrSlaveID), std::string());
        QCOMPARE(dlg->write_table().text(1, WrEnable), std::string("Y"));
        QVERIFY(!dlg->Do_Copy_In_Write);
    }

    // 9600 8E1 with a Cyclic Delay of 100 ms and five reads of ten registers every 200 ms.
    void five_reads_on_a_slow_line() {
        state.ParGen_File = dir->path() / "ParGen.xml";
        ParGen line;
        line.ModbusM_BAUDRATE = 3;
        line.ModbusM_PARITY = 2;
        Save_ParGen(line, state.ParGen_File);
        ModbusTables t;
        for (int i = 0; i < 5; ++i) {
            const std::string position = std::to_string(20 * i);  // each into bytes of its own
            t.read[static_cast<size_t>(i)] =
                test::as_read_rule(test::modbus_row({{"slave", i % 2 ? "1" : "2"},
                                                     {"npoint", "10"},
                                                     {"poll", "200"},
                                                     {"position", position.c_str()}}));
        }
        Save_Modbus_Access(file(), t);
    }

    void statusLineFollowsTheRows() {
        five_reads_on_a_slow_line();
        open();
        QLabel* status = dlg->timing_line();
        QVERIFY(status != nullptr && status->isVisible());
        QCOMPARE(status->text(),
                 QStringLiteral("Read pass 0.83 s at 9600 8E1, line load 414.6 %; 5 requests slower "
                                "than their Poll Time"));
        // Row 1 polled every 9 s keeps its time; the others still share the line.
        GridView* v = dlg->read_view();
        v->setFocus();
        v->set_current_cell({1, RdPollTime});
        QTest::keyClick(v, '9');
        auto* edit = v->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit != nullptr);
        QTest::keyClicks(edit, QStringLiteral("000"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(status->text(),
                     QStringLiteral("Read pass 0.83 s at 9600 8E1, line load 333.5 %; 4 requests "
                                    "slower than their Poll Time"));
        // A row deleted: one read fewer in the pass.
        click_row_number(v, 2);
        click("Btn_Delete_Row");
        QTRY_COMPARE(status->text(),
                     QStringLiteral("Read pass 0.66 s at 9600 8E1, line load 250.6 %; 3 requests "
                                    "slower than their Poll Time"));
        // In the chosen language.
        QVERIFY(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                         "LANGUAGE" / "Italiano.lng"));
        dlg->Set_Lang();
        QTRY_COMPARE(status->text(),
                     QStringLiteral("Ciclo di lettura 0.66 s a 9600 8E1, carico della linea 250.6 %; 3 "
                                    "richieste più lente del loro tempo di polling"));
        texts.Fill_Default_Texts();
    }

    void okAsksAboutRequestsTheLineCannotCarry() {
        five_reads_on_a_slow_line();
        const std::string before = test::read_text(file());
        open();
        prompts.answers = {false};
        click("Btn_OK");
        const std::vector<std::string> asked = prompts.questions();
        QCOMPARE(asked.size(), size_t(1));
        QVERIFY2(asked[0].starts_with(
                     "Warning! [Line timing] [Modbus Read] Row 1: the Poll Time of 200 ms cannot be "
                     "kept on this line, it gets about 829.2 ms\n"),
                 asked[0].c_str());
        QVERIFY(asked[0].find(
                    "\nWarning! [Line timing] The Modbus line is loaded 414.6 %: it cannot keep the Poll "
                    "Times\n") != std::string::npos);
        QVERIFY(asked[0].ends_with("\n\nSave anyway?"));
        QVERIFY(dlg->isVisible());
        QCOMPARE(test::read_text(file()), before);
        // Yes saves.
        click("Btn_OK");
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
    }

    void editingThroughTheView() {
        open();
        GridView* v = dlg->read_view();
        // Typing a Slave ID.
        v->setFocus();
        v->set_current_cell({1, RdSlaveID});
        QTest::keyClick(v, '4');
        auto* edit = v->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit != nullptr);
        QTest::keyClicks(edit, QStringLiteral("2"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(dlg->read_table().text(1, RdSlaveID), std::string("42"));
        // Unchecking Enable, checking Swap.
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(idx(v, 1, RdEnable)).center());
        QTRY_COMPARE(dlg->read_table().text(1, RdEnable), std::string("N"));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(idx(v, 1, RdSwap)).center());
        QTRY_COMPARE(dlg->read_table().text(1, RdSwap), std::string("Y"));
        // Choosing a Type and a Position from their lists.
        v->set_current_cell({1, RdType});
        v->edit(idx(v, 1, RdType));
        auto* combo = v->viewport()->findChild<GridListEditor*>();
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->count(), 4);
        combo->showPopup();
        auto* popup = qobject_cast<QListView*>(combo->view());
        QTRY_VERIFY(popup->isVisible());
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(2, 0)).center());
        QTRY_COMPARE(dlg->read_table().text(1, RdType), std::string("Holding Register"));
        QTRY_VERIFY(v->viewport()->findChild<GridListEditor*>() == nullptr);
        v->set_current_cell({1, RdPosition});
        v->edit(idx(v, 1, RdPosition));
        combo = v->viewport()->findChild<GridListEditor*>();
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->count(), 128);
        QCOMPARE(combo->itemText(127), QStringLiteral("127"));
        QTest::keyClick(combo, Qt::Key_Escape);
        // The write table's Position list reaches the end of the write data area.
        GridView* w = dlg->write_view();
        tabs()->setCurrentIndex(1);
        w->set_current_cell({3, WrPosition});
        w->edit(idx(w, 3, WrPosition));
        combo = w->viewport()->findChild<GridListEditor*>();
        QVERIFY(combo != nullptr);
        QCOMPARE(combo->count(), 1540);
        QTest::keyClick(combo, Qt::Key_Escape);
    }

    void rowButtons() {
        open();
        put_read(1, "1", "a");
        put_read(2, "2", "b");
        put_read(3, "3", "c");
        dlg->read_table().set_text(2, RdEnable, "N");
        GridView* v = dlg->read_view();
        v->refresh();

        // Delete row 1 after the question, with No first.
        v->set_current_cell({1, RdMnemonic});
        prompts.answers = {false};
        click("Btn_Delete_Row");
        QCOMPARE(prompts.questions(), std::vector<std::string>{"Are you sure to delete the Row number 1"});
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("a"));
        click("Btn_Delete_Row");
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("b"));
        QCOMPARE(dlg->read_table().text(1, RdEnable), std::string("N"));
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("c"));
        QCOMPARE(dlg->read_table().text(3, RdSlaveID), std::string());
        QCOMPARE(dlg->read_table().text(512, RdEnable), std::string());
        QCOMPARE(v->grid_model()->data(idx(v, 1, RdMnemonic)).toString(), QStringLiteral("b"));

        // Insert at row 2: "c" moves to 3, row 2 is empty with Enable unset.
        v->set_current_cell({2, RdSlaveID});
        click("Btn_Insert_Row");
        QCOMPARE(dlg->read_table().text(3, RdMnemonic), std::string("c"));
        QCOMPARE(dlg->read_table().text(2, RdSlaveID), std::string());
        QCOMPARE(dlg->read_table().text(2, RdEnable), std::string());
        QCOMPARE(dlg->read_table().text(2, 0), std::string("2"));

        // Paste before any copy in this dialog showing: 902, even with a full clipboard.
        state.Row_Clipboard.texts.assign(11, "x");
        prompts.clear();
        click("Btn_Paste_Row");
        QCOMPARE(prompts.errors(), std::vector<std::string>{texts[902]});

        // Copy row 1 ("b"), paste into empty row 2: no question.
        v->set_current_cell({1, RdType});
        click("Btn_Copy_Row");
        QVERIFY(dlg->Do_Copy_In_Read);
        QVERIFY(!dlg->Do_Copy_In_Write);
        QCOMPARE(state.Row_Clipboard.texts.size(), size_t(11));
        v->set_current_cell({2, RdType});
        prompts.clear();
        click("Btn_Paste_Row");
        QVERIFY(prompts.messages.empty());
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("b"));
        QCOMPARE(dlg->read_table().text(2, RdEnable), std::string("N"));
        // Pasting over row 3 ("c") asks first.
        v->set_current_cell({3, RdType});
        prompts.answers = {false};
        click("Btn_Paste_Row");
        QCOMPARE(prompts.questions(), std::vector<std::string>{texts[900]});
        QCOMPARE(dlg->read_table().text(3, RdMnemonic), std::string("c"));

        // The write tab has its own copied flag.
        tabs()->setCurrentIndex(1);
        dlg->write_view()->set_current_cell({1, WrSlaveID});
        prompts.clear();
        click("Btn_Paste_Row");
        QCOMPARE(prompts.errors(), std::vector<std::string>{texts[902]});
        // Copy on the write tab carries the hidden fields and clears the read flag.
        dlg->write_table().set_text(1, WrSlaveID, "5");
        dlg->write_table().set_text(1, WrOnChange, "Y");
        dlg->write_table().set_text(1, WrOnCMD, "N");
        click("Btn_Copy_Row");
        QVERIFY(!dlg->Do_Copy_In_Read);
        QCOMPARE(state.Row_Clipboard.texts.size(), size_t(13));
        dlg->write_view()->set_current_cell({4, WrSlaveID});
        click("Btn_Paste_Row");
        QCOMPARE(dlg->write_table().text(4, WrOnChange), std::string("Y"));
        QCOMPARE(dlg->write_table().text(4, WrOnCMD), std::string("N"));
        tabs()->setCurrentIndex(0);
        prompts.clear();
        click("Btn_Paste_Row");
        QCOMPARE(prompts.errors(), std::vector<std::string>{texts[902]});
    }

    void savedRulesBecomeImageRecords() {
        open();
        Grid& rd = dlg->read_table();
        Grid& wr = dlg->write_table();
        auto row = [](Grid& g, int r, std::initializer_list<std::pair<int, const char*>> cells) {
            for (auto [c, t] : cells) g.set_text(r, c, t);
        };
        row(rd, 1,
            {{RdSlaveID, "3"},
             {RdType, "Coil Status"},
             {RdAddress, "10"},
             {RdNPoint, "10"},
             {RdPollTime, "100"},
             {RdMaxError, "2"},
             {RdPosition, "5"},
             {RdBit, "3"},
             {RdSwap, "N"}});
        row(rd, 2, {{RdEnable, "N"}, {RdSlaveID, "300"}});  // disabled: neither checked nor taken
        row(rd, 3,
            {{RdSlaveID, "4"},
             {RdType, "Input Register"},
             {RdAddress, "20"},
             {RdNPoint, "3"},
             {RdPollTime, "50"},
             {RdMaxError, "0"},
             {RdPosition, "7"}});
        row(wr, 1,
            {{WrSlaveID, "5"},
             {WrType, "Holding Register"},
             {WrAddress, "30"},
             {WrNPoint, "2"},
             {WrPollTime, "0"},
             {WrMaxError, "1"},
             {WrPosition, "100"}});
        row(wr, 2,
            {{WrSlaveID, "6"},
             {WrType, "Coil Status"},
             {WrAddress, "40"},
             {WrNPoint, "1"},
             {WrPollTime, "9"},
             {WrMaxError, "1"},
             {WrPosition, "1539"},
             {WrBit, "7"},
             {WrSwap, "Y"}});
        click("Btn_OK");
        QVERIFY(only_line_timing_questions(prompts));
        QVERIFY(!dlg->isVisible());

        std::array<image::ModbusRequest, image::Request_Records> requests{};
        image::ParameterBlock params;
        std::vector<std::string> warnings;
        image::Load_Requests(file(), requests, params, warnings);
        QCOMPARE(params.Request_Count, 4u);
        QCOMPARE(int(requests[0].Modbus_Function), 1);
        QCOMPARE(int(requests[0].Byte_Count), 2);
        QCOMPARE(int(requests[0].Bit), 3);
        QCOMPARE(int(requests[0].Position), 5);
        QCOMPARE(int(requests[1].Modbus_Function), 4);
        QCOMPARE(int(requests[1].Slave_ID), 4);
        QCOMPARE(int(requests[1].Byte_Count), 6);
        QCOMPARE(int(requests[2].Modbus_Function), 16);
        QCOMPARE(int(requests[2].Request_Flags), 0);
        QCOMPARE(int(requests[3].Modbus_Function), 5);
        QCOMPARE(int(requests[3].Position), 1539);
        QCOMPARE(int(requests[3].Request_Flags), 0x04);
        QCOMPARE(int(requests[4].Modbus_Function), 0);
    }

    void stepFourOfTheMainWindowOpensIt() {
        test::TempDir app;
        test::ScriptedPrompts window_prompts;
        TFVarnistoreFirmWare window(app.path(), window_prompts);
        window.show();
        std::filesystem::create_directories(window.state().Projects_Path / "Plant" / "bin");
        Activate_Configuration(window.state(), "Plant");
        test::write_text(
            window.state().ModbusM_SetAccess_File,
            "<EtherNetIP_to_Modbus><Modbus_Read><row Slave_ID=\"17\"/></Modbus_Read></EtherNetIP_to_Modbus>");
        TFSetAccess* seen = nullptr;
        std::string slave;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<TFSetAccess*>(QApplication::activeModalWidget());
            if (seen != nullptr) {
                slave = seen->read_table().text(1, RdSlaveID);
                seen->reject();
            }
        });
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_ModM_SetAccess")),
                          Qt::LeftButton);
        QVERIFY(seen != nullptr);
        QCOMPARE(slave, std::string("17"));
        QVERIFY(window_prompts.messages.empty());

        // A language chosen while it is closed: the next opening speaks it.
        window.texts().set(1700, "Accesso Modbus");
        window.Change_Language();
        QString title;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<TFSetAccess*>(QApplication::activeModalWidget())) {
                title = d->windowTitle();
                d->reject();
            }
        });
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_ModM_SetAccess")),
                          Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Accesso Modbus"));
    }

    // Cancel, Escape and the close box drop nothing unasked (the cases of every table dialog,
    // leaving_dialog.h), writing nothing: here after an edit and a row operation; an edit
    // typed back to what was read is none.
    void droppingChangesAsksFirst_data() { test::add_leaving_ways(); }
    void droppingChangesAsksFirst() {
        QFETCH(QString, way);
        Save_Modbus_Access(file(), three_rules());
        const std::string saved = test::read_text(file());
        open();
        dlg->read_view()->setFocus();
        test::expect_leaves_unasked(dlg.get(), prompts, way);
        if (QTest::currentTestFailed()) return;

        open();
        click_tab(1);
        GridView* w = dlg->write_view();
        click_cell(w, 2, WrMnemonic);
        type_keys(QStringLiteral("x"));
        press(Qt::Key_Return);
        QTRY_COMPARE(dlg->write_table().text(2, WrMnemonic), std::string("x"));
        test::expect_leaving_asks(dlg.get(), prompts, way, true, [&] {
            QCOMPARE(dlg->write_table().text(2, WrMnemonic), std::string("x"));
        });
        if (QTest::currentTestFailed()) return;
        QCOMPARE(test::read_text(file()), saved);
        open();
        QCOMPARE(dlg->write_table().text(2, WrMnemonic), std::string("rule 2"));

        // A row operation is a change too.
        prompts.clear();
        click_row_number(dlg->read_view(), 2);
        click("Btn_Insert_Row");
        test::expect_leaving_asks(dlg.get(), prompts, way, false);
        if (QTest::currentTestFailed()) return;
        // An edit typed back to what was read is none.
        open();
        prompts.clear();
        click_cell(dlg->read_view(), 3, RdMnemonic);
        type_keys(QStringLiteral("y"));
        press(Qt::Key_Return);
        QTRY_COMPARE(dlg->read_table().text(3, RdMnemonic), std::string("y"));
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        click_cell(dlg->read_view(), 3, RdSlaveID);
        click_cell(dlg->read_view(), 3, RdMnemonic);
        type_keys(QStringLiteral("rule 3"));
        press(Qt::Key_Return);
        QTRY_COMPARE(dlg->read_table().text(3, RdMnemonic), std::string("rule 3"));
        test::expect_leaves_unasked(dlg.get(), prompts, way);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(test::read_text(file()), saved);
    }

    // Insert Row, then OK: the rules below the empty row would be lost, so OK refuses, names
    // the row, shows it on its tab and writes nothing; deleting the empty row mends it.
    void okRefusesAnEmptyRowAboveRulesInUse_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("Modbus Read") << 0;
        QTest::newRow("Modbus Write") << 1;
    }
    void okRefusesAnEmptyRowAboveRulesInUse() {
        QFETCH(int, tab);
        Save_Modbus_Access(file(), three_rules());
        const std::string saved = test::read_text(file());
        open();
        click_tab(tab);
        GridView* v = tab_view(tab);
        click_row_number(v, 2);
        QCOMPARE(v->current_row(), 2);
        click("Btn_Insert_Row");
        QCOMPARE(dlg->read_table().text(2, RdSlaveID).empty(), tab == 0);
        // The user looks elsewhere before pressing OK.
        click_tab(1 - tab);
        click_cell(tab_view(1 - tab), 1, RdMnemonic);
        click_tab(tab);
        click_cell(v, 4, RdMnemonic);
        click("Btn_OK");
        const std::string name = tab == 0 ? "Modbus Read" : "Modbus Write";
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{name + " - Error Row 2!! The row is empty, so the rows below it "
                                                 "would be lost: fill it in or delete it"});
        QVERIFY(dlg->isVisible());
        QCOMPARE(test::read_text(file()), saved);
        QCOMPARE(tabs()->currentIndex(), tab);
        QCOMPARE(v->current_row(), 2);
        QVERIFY(v->selectionModel()->isRowSelected(1, QModelIndex()));

        prompts.clear();
        click("Btn_Delete_Row");
        QCOMPARE(prompts.questions(), std::vector<std::string>{"Are you sure to delete the Row number 2"});
        click("Btn_OK");
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(test::read_text(file()), saved);
    }

    // A failed check shows its row and column on the table's tab, scrolled into view.
    void failedCheckPointsAtTheFaultyCell_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("read NPoint, row 451")
            << 0 << 451 << int(RdNPoint)
            << QStringLiteral("Error row 451!! [Modbus Read] NPoint must be between 1 and 125");
        QTest::newRow("write Position, row 300")
            << 1 << 300 << int(WrPosition)
            << QStringLiteral("Error row 300!! [Modbus Write] Position must be between 0 and 1539");
        QTest::newRow("write last byte, row 512: its Position")
            << 1 << 512 << int(WrPosition)
            << QStringLiteral(
                   "Error row 512!! [Modbus Write] Too many bytes to read starting from the Position "
                   "indicate");
    }
    void failedCheckPointsAtTheFaultyCell() {
        QFETCH(int, tab);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, message);
        test::write_text(file(), full_file());
        ModbusTables t;
        Load_Modbus_Access(file(), t);
        const size_t i = static_cast<size_t>(row - 1);
        if (tab == 0)
            t.read[i][RdEnable] = std::string("Y"), t.read[i][RdType] = std::string("Input Register"),
            t.read[i][RdNPoint] = std::string("126");
        if (tab == 1 && row == 300) t.write[i][WrPosition] = std::string("1600");
        if (tab == 1 && row == 512)
            t.write[i][WrEnable] = std::string("Y"), t.write[i][WrType] = std::string("Holding Register"),
            t.write[i][WrPosition] = std::string("1539"), t.write[i][WrNPoint] = std::string("1");
        Save_Modbus_Access(file(), t);
        const std::string saved = test::read_text(file());
        open();
        click_tab(1 - tab);
        click("Btn_OK");
        QCOMPARE(prompts.errors(), std::vector<std::string>{message.toStdString()});
        QCOMPARE(test::read_text(file()), saved);
        QVERIFY(dlg->isVisible());
        QCOMPARE(tabs()->currentIndex(), tab);
        GridView* v = tab_view(tab);
        QCOMPARE(v->current_cell(), (CellPos{row, column}));
        QVERIFY(v->selectionModel()->isSelected(idx(v, row, column)));
        QVERIFY(v->viewport()->rect().contains(v->visualRect(idx(v, row, column))));
    }

    // Keys typed right after a click on a filled cell of the current row all land, in every
    // kind of column, and OK saves them.
    void keysTypedRightAfterAClickAreSaved() {
        Save_Modbus_Access(file(), three_rules());
        open();
        struct Typing {
            int tab;
            int column;
            const char* keys;
        };
        // Swap starts "N": the click checks it, the space bar unchecks it again.
        const Typing typing[] = {{0, RdSlaveID, "34"},  {0, RdPosition, "25"}, {1, WrSlaveID, "12"},
                                 {1, WrPosition, "10"}, {1, WrNPoint, "50"},   {1, WrSwap, " "}};
        for (const Typing& t : typing) {
            if (tabs()->currentIndex() != t.tab) click_tab(t.tab);
            GridView* v = tab_view(t.tab);
            // The cell current from a click some time ago (a click on the current cell was what
            // lost keys); a check box would toggle, so another cell of the row for it.
            const int first = t.column == WrSwap ? int(WrMnemonic) : t.column;
            click_cell(v, 1, first);
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QCOMPARE(v->indexWidget(idx(v, 1, first)), nullptr);  // the first click opened nothing
            click_cell(v, 1, t.column);
            if (t.column == WrSwap) QTRY_COMPARE(dlg->write_table().text(1, WrSwap), std::string("Y"));
            type_keys(QString::fromLatin1(t.keys));
            if (t.column != WrSwap) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(
                v->viewport()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) == nullptr ||
                !v->viewport()->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)->isVisible());
        }
        click("Btn_OK");
        QVERIFY(prompts.errors().empty());
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        ModbusTables saved;
        Load_Modbus_Access(file(), saved);
        QCOMPARE(saved.read[0][RdSlaveID], std::string("34"));
        QCOMPARE(saved.read[0][RdPosition], std::string("25"));
        QCOMPARE(saved.write[0][WrSlaveID], std::string("12"));
        QCOMPARE(saved.write[0][WrPosition], std::string("10"));
        QCOMPARE(saved.write[0][WrNPoint], std::string("50"));
        QCOMPARE(saved.write[0][WrSwap], std::string("N"));
        QVERIFY(test::read_text(file()).find("Position=\"10\"") != std::string::npos);
    }

    // Enter in a grid keeps the grid's own meaning: it never presses OK.
    void enterInAGridDoesNotPressOk() {
        open();
        click_cell(dlg->read_view(), 1, RdMnemonic);
        press(Qt::Key_Return);
        QVERIFY(dlg->isVisible());
        QVERIFY(!std::filesystem::exists(file()));
    }

    // The dialog's own two messages, in English and in Italian, rendered to be looked at.
    void screenshotsOfTheNewMessages_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("English") << QString() << QStringLiteral("Do you want to exit without saving changes?")
                                 << QStringLiteral(
                                        "Modbus Write - Error Row 2!! The row is empty, so the rows below it "
                                        "would be lost: fill it in or delete it");
        QTest::newRow("Italiano") << QStringLiteral("Italiano")
                                  << QStringLiteral("Vuoi uscire senza salvare le modifiche?")
                                  << QStringLiteral(
                                         "Scrittura Modbus - Errore Riga 2!! La riga è vuota, quindi le "
                                         "righe sotto di essa andrebbero perse: compilala o cancellala");
    }
    void screenshotsOfTheNewMessages() {
        QFETCH(QString, language);
        QFETCH(QString, question);
        QFETCH(QString, refusal);
        texts.Fill_Default_Texts();
        if (!language.isEmpty())
            QVERIFY(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                             "LANGUAGE" / (language.toStdString() + ".lng")));
        dlg->Set_Lang();
        Save_Modbus_Access(file(), three_rules());
        open();
        click_tab(1);
        click_row_number(dlg->write_view(), 2);
        click("Btn_Insert_Row");
        click("Btn_OK");
        prompts.answers = {false};
        click("Btn_Cancel");
        QCOMPARE(prompts.errors(), std::vector<std::string>{refusal.toStdString()});
        QCOMPARE(prompts.questions(), std::vector<std::string>{question.toStdString()});
        const QString tag = language.isEmpty() ? QStringLiteral("english") : language.toLower();
        QVERIFY(QFile::exists(
            test::save_message_screenshot(refusal, false, QStringLiteral("modbus_empty_row_") + tag)));
        QVERIFY(QFile::exists(
            test::save_message_screenshot(question, true, QStringLiteral("modbus_discard_") + tag)));
        texts.Fill_Default_Texts();
    }

    void screenshotsOfBothTabs() {
        test::write_text(file(), full_file());
        open();
        dlg->read_view()->set_current_cell({2, RdSlaveID});
        test::save_screenshot(dlg.get(), QStringLiteral("modbus_read_tab"));
        tabs()->setCurrentIndex(1);
        dlg->write_view()->set_current_cell({2, WrSlaveID});
        QString path = test::save_screenshot(dlg.get(), QStringLiteral("modbus_write_tab"));
        QVERIFY(QFile::exists(path));
    }
};

QTEST_MAIN(TestModbusDialog)
#include "test_modbus_dialog.moc"
