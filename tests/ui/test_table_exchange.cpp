// Spreadsheet exchange in the two table dialogs: Export and Import from the grid's context
// menu and shortcuts, rows through the system clipboard, all driven by real input events.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "app/app_context.h"
#include "dali/dali_grids.h"
#include "dali/rule_tables.h"
#include "exchange/table_exchange.h"
#include "modbus/modbus_file.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"
#include "ui/file_chooser.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/modbus_dialog.h"
#include "ui/qt_text.h"
#include "ui_test_support.h"

using namespace varnisto;
using test::click_cell;
using test::click_row_number;
using test::click_tab;
namespace fs = std::filesystem;

namespace {

// Answers the file questions at once with the file a test put there.
class ScriptedChooser : public FileChooser {
public:
    // The file a test picks for the next question. Left empty it stands for a cancelled file
    // dialog; it stays set after use, so two imports in a row get the same file until the test
    // changes it.
    std::optional<fs::path> answer;
    // Titles and offered paths grow in step, one entry per question, so a test can check both how
    // often the dialog asked and what it proposed.
    QStringList titles;
    std::vector<fs::path> offered;

    // Takes the suggested path down but returns the scripted one unchecked, so the folder of the
    // answer has to exist before the export writes to it.
    std::optional<fs::path> save_file(QWidget*, const QString& title, const fs::path& suggested,
                                      const QString&) override {
        titles << title;
        offered.push_back(suggested);
        return answer;
    }
    // Records a folder where save_file() records a full file name; both go into the same list, in
    // the order of the calls.
    std::optional<fs::path> open_file(QWidget*, const QString& title, const fs::path& folder,
                                      const QString&) override {
        titles << title;
        offered.push_back(folder);
        return answer;
    }
};

// Three read rules and two write rules, the write rules with their hidden fields set.
const char* modbus_file =
    "<EtherNetIP_to_Modbus><Modbus_Read>"
    "<row Enable=\"Y\" Slave_ID=\"1\" Type=\"Holding Register\" Address=\"10\" NPoint=\"1\" PollTime=\"100\" "
    "MaxError=\"0\" Position=\"0\" Bit=\"\" Swap=\"N\" Mnemonic=\"first\"/>"
    "<row Enable=\"Y\" Slave_ID=\"2\" Type=\"Holding Register\" Address=\"11\" NPoint=\"1\" PollTime=\"100\" "
    "MaxError=\"0\" Position=\"2\" Bit=\"\" Swap=\"N\" Mnemonic=\"second\"/>"
    "<row Enable=\"N\" Slave_ID=\"3\" Type=\"Coil Status\" Address=\"12\" NPoint=\"1\" PollTime=\"100\" "
    "MaxError=\"0\" Position=\"4\" Bit=\"0\" Swap=\"N\" Mnemonic=\"third, &quot;quoted&quot;\"/>"
    "</Modbus_Read><Modbus_Write>"
    "<row Enable=\"Y\" Slave_ID=\"5\" Type=\"Coil Status\" Address=\"0\" NPoint=\"8\" PollTime=\"0\" "
    "OnChange=\"Y\" "
    "OnCMD=\"N\" MaxError=\"1\" Position=\"0\" Bit=\"0\" Swap=\"N\" Mnemonic=\"=lamp\"/>"
    "<row Enable=\"Y\" Slave_ID=\"6\" Type=\"Holding Register\" Address=\"1\" NPoint=\"2\" PollTime=\"0\" "
    "OnChange=\"N\" OnCMD=\"Y\" MaxError=\"1\" Position=\"2\" Bit=\"\" Swap=\"Y\" Mnemonic=\"pump\"/>"
    "</Modbus_Write></EtherNetIP_to_Modbus><!--SW_VERSION = 1.101-->";

}  // namespace

// QtTest runs each private slot as a test on one single object, with init() before and cleanup()
// after it, so the members carry over unless init() resets them. The helpers stand under plain
// private because as slots they would be run as tests. A typical test writes its files, opens a
// dialog, drives it by mouse and keys, then checks the table, the recorded prompts and the files
// on disk.
class TestTableExchange : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::TempDir> dir;
    // The dialogs work on this very object through the AppContext, which lets a test read
    // Row_Clipboard here after a copy made in the dialog.
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    // The dialogs get the address of this member. init() assigns a fresh value to it instead of
    // replacing the object, so the address stays the same for the whole run.
    ScriptedChooser chooser;
    std::unique_ptr<AppContext> ctx;

    // Rows count from 1 as on screen, while the model counts from 0: row 2 is model row 1. The
    // column is passed on unchanged. The result is in viewport coordinates.
    QRect cell_rect(GridView* v, int row, int col) {
        const QModelIndex i = v->grid_model()->index(row - 1, col);
        // Scroll first: the rectangle is worked out for the current scroll position, and a click
        // at the centre of a cell out of view would miss the viewport.
        v->scrollTo(i);
        return v->visualRect(i);
    }
    // Sends the key with Ctrl held down, so Qt::Key_E means Ctrl+E. Plain keys such as Delete have
    // to go through QTest::keyClick directly.
    void key(GridView* v, Qt::Key k) {
        // The offscreen platform may leave no window active once a context menu has closed,
        // and shortcuts reach only the active window: make it active again, as a click would.
        if (QApplication::activeWindow() != v->window()) {
            v->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(v->window()));
        }
        if (!v->hasFocus()) v->setFocus();
        QTest::keyClick(v, k, Qt::ControlModifier);
    }
    // Waits until the window is on screen and then until it is active, since mouse clicks need the
    // first and shortcuts the second. It also serves to open a dialog again after Cancel closed
    // it.
    void show(QDialog* d) {
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
    }

    // Right-clicks a cell and picks the action `name` from the menu that opens; a picture of
    // the menu and its dialog is taken when `shot` is given. False when no menu opened.
    bool pick_from_menu(GridView* v, int row, int col, const char* name, const QString& shot = {}) {
        bool seen = false;
        // The menu is handled from a timer, because the call that opens it may not return until
        // the menu has closed. The timer is local, so its callback, which holds references to the
        // locals here, cannot fire after the function returns.
        QTimer poll;
        int tries = 0;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                // About two seconds, 200 ticks of 10 ms, which ends before the 3000 ms wait below;
                // the function then returns false through `seen`.
                if (++tries > 200) poll.stop();
                return;
            }
            // Stopped before the click, because the action may run an event loop of its own and a
            // further tick would then look for a menu again. The stopped timer is also what the
            // wait at the end looks for.
            poll.stop();
            seen = true;
            // The pictures have to be taken now: the click below closes the menu.
            if (!shot.isEmpty()) {
                test::save_screenshot(menu, shot + QStringLiteral("_menu"));
                test::save_screenshot(v->window(), shot);
            }
            // The action is found by its object name among the children of the grid view. A name
            // that no action has closes the menu unused, and the function still returns true,
            // since a menu did open; menuInEnglishAndItalian() passes "none" for that.
            QAction* a = v->findChild<QAction*>(QString::fromLatin1(name));
            if (a == nullptr) {
                menu->close();
                return;
            }
            // actionGeometry() is relative to the menu, so the click goes to the menu widget
            // itself and takes the same path as a user's choice.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        });
        // Must run before the right click is sent: if opening the menu blocks, nothing after that
        // call could start the timer.
        poll.start(10);
        // The right click, then the context-menu event the window system sends with it.
        const QPoint at = cell_rect(v, row, col).center();
        QTest::mouseClick(v->viewport(), Qt::RightButton, {}, at);
        // The event carries the point twice, relative to the viewport and on the screen.
        QContextMenuEvent menu_event(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
        QApplication::sendEvent(v->viewport(), &menu_event);
        // Returns at once when the menu was already dealt with while the event was being sent;
        // otherwise this wait runs the event loop that lets the timer tick.
        if (!QTest::qWaitFor([&] { return !poll.isActive(); }, 3000)) return false;
        return seen;
    }

    // Sets the path before the dialog is built, and leaves writing the file to the test:
    // menuInEnglishAndItalian() opens the dialog with no file there. The caller owns the dialog,
    // and as a local of the test it is gone before cleanup() drops the context it was built with.
    std::unique_ptr<TFSetAccess> modbus() {
        state.ModbusM_SetAccess_File = dir->path() / "ModbusM_SetAccess.xml";
        auto d = std::make_unique<TFSetAccess>(*ctx);
        d->set_file_chooser(&chooser);
        return d;
    }

private slots:
    void init() {
        dir = std::make_unique<test::TempDir>();
        // A new state also empties the row clipboard that an earlier test may have filled. The
        // paths have to be set after this line, or the assignment would wipe them.
        state = SharedState{};
        state.Conf_Path = dir->path();
        state.DALI_Access_File = dir->path() / "DALI_Access.xml";
        state.DALI2_Access_File = dir->path() / "DALI2_Access.xml";
        // The tests compare whole English messages, so the default texts have to be back even when
        // the Italian test stopped halfway.
        texts.Fill_Default_Texts();
        prompts.clear();
        chooser = ScriptedChooser{};
        ctx = std::make_unique<AppContext>(AppContext{state, texts, prompts});
        // The system clipboard outlives a test, and rows left there by one test could be pasted by
        // the next.
        QGuiApplication::clipboard()->clear();
    }
    // QtTest calls this after a failed test too. The context goes first, while the folder its
    // paths point to still exists.
    void cleanup() {
        ctx.reset();
        dir.reset();
    }

    // The write tab is in front when Ctrl+E is pressed, so the write rules have to come out, not
    // the read rules of the first tab.
    void exportByShortcutWritesTheTableOnScreenWithHiddenFields() {
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", modbus_file);
        auto dlg = modbus();
        show(dlg.get());
        auto* tabs = dlg->findChild<QTabWidget*>(QStringLiteral("PC_Access"));
        click_tab(tabs, 1);
        click_cell(dlg->write_view(), 1, WrSlaveID);
        // Another folder and another name than the dialog suggests, so the check on the file
        // proves that the answer was used and not the suggestion.
        chooser.answer = dir->path() / "out" / "write.csv";
        fs::create_directories(dir->path() / "out");
        key(dlg->write_view(), Qt::Key_E);
        QCOMPARE(chooser.titles, QStringList{QStringLiteral("Export the Table to a CSV File")});
        QCOMPARE(chooser.offered.at(0), dir->path() / "modbus-write.csv");
        // Compared byte for byte: the UTF-8 mark at the start, CRLF line ends, a Row column
        // counted from 1, and nothing between the commas for the empty Bit of row 2. The Mnemonic
        // "=lamp" gets an apostrophe in front, which keeps a spreadsheet from reading it as a
        // formula.
        QCOMPARE(test::read_text(dir->path() / "out" / "write.csv"),
                 std::string("\xEF\xBB\xBF"
                             "Row,Enable,Slave_ID,Type,Address,NPoint,PollTime,OnChange,OnCMD,MaxError,"
                             "Position,Bit,Swap,Mnemonic\r\n"
                             "1,Y,5,Coil Status,0,8,0,Y,N,1,0,0,N,'=lamp\r\n"
                             "2,Y,6,Holding Register,1,2,0,N,Y,1,2,,Y,pump\r\n"));
        QVERIFY(prompts.messages.empty());
    }

    // The file differs from an export on purpose: semicolons, another column order, no Row and no
    // Enable column. So the import has to find the separator and to match the columns by their
    // header names.
    void importFromContextMenuReplacesRowsAfterQuestionAndOkSavesIt() {
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", modbus_file);
        test::write_text(dir->path() / "in.csv",
                         "Mnemonic;Slave_ID;Type;Address;NPoint;PollTime;MaxError;Position\r\n"
                         "ten;10;Input Register;0;1;50;0;0\r\n"
                         "\"eleven; \"\"odd\"\"\";11;Input Register;1;1;50;0;2\r\n");
        chooser.answer = dir->path() / "in.csv";
        auto dlg = modbus();
        show(dlg.get());
        GridView* v = dlg->read_view();

        // No: the table stays as it was.
        prompts.answers = {false};
        // The menu is opened on row 2, but the import replaces the whole table and starts at row
        // 1, as the checks below show.
        QVERIFY(pick_from_menu(v, 2, RdType, "Act_Import_CSV"));
        QCOMPARE(prompts.questions(),
                 std::vector<std::string>{
                     "The import replaces the 3 rows in use of this table. Do you want to continue?"});
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("first"));

        prompts.clear();
        // clear() dropped the scripted "no". With no answer left the prompts say yes, so this time
        // the import goes through.
        QVERIFY(pick_from_menu(v, 2, RdType, "Act_Import_CSV"));
        QCOMPARE(prompts.questions().size(), size_t(1));
        QCOMPARE(dlg->read_table().text(1, RdSlaveID), std::string("10"));
        // In the file this cell is quoted because it holds the separator, and its inner quotes are
        // doubled: "eleven; ""odd""" is read as eleven; "odd".
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("eleven; \"odd\""));
        // The file has no Enable column; imported rows are then enabled.
        QCOMPARE(dlg->read_table().text(2, RdEnable), std::string("Y"));
        // The old table had three rules and the file has two, so row 3 must be empty rather than
        // keep the third rule.
        QCOMPARE(dlg->read_table().text(3, RdSlaveID), std::string(""));
        QCOMPARE(v->grid_model()->index(1, RdMnemonic).data().toString(), QStringLiteral("eleven; \"odd\""));
        // Only OK writes the file.
        QCOMPARE(test::read_text(dir->path() / "ModbusM_SetAccess.xml"), std::string(modbus_file));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        ModbusTables saved;
        Load_Modbus_Access(dir->path() / "ModbusM_SetAccess.xml", saved);
        // The loaded tables count from 0, unlike text(), which counts from 1: saved.read[1] is the
        // rule shown in row 2.
        QCOMPARE(rows_in_use(saved.read), 2);
        QCOMPARE(saved.read[1][RdMnemonic], std::string("eleven; \"odd\""));
        // The write rules were not touched, and OK must still write them back whole, OnCMD
        // included.
        QCOMPARE(saved.write[1][WrOnCMD], std::string("Y"));
    }

    // One dialog goes through a refused import, a good one, Cancel and a second opening, so each
    // step also shows that the one before left nothing behind.
    void refusedImportChangesNothingAndCancelDropsAnImport() {
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", modbus_file);
        test::write_text(dir->path() / "bad.csv",
                         "Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position\r\n"
                         "1,Holding Register,0,1,100,0,127\r\n");
        // Two columns are enough for an import; the row needs neither Type nor Address.
        test::write_text(dir->path() / "good.csv", "Slave_ID,Enable\r\n9,N\r\n");
        auto dlg = modbus();
        show(dlg.get());
        GridView* v = dlg->read_view();
        click_cell(v, 1, RdSlaveID);
        chooser.answer = dir->path() / "bad.csv";
        key(v, Qt::Key_I);
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{
                     "Error!!! File line 2 (table row 1), column Position: Error row 1!! [Modbus Read] "
                     "Too many bytes to save starting from the Position indicate"});
        // The file is checked before the user is asked, so a refused import does not first ask
        // whether to replace the rows.
        QVERIFY(prompts.questions().empty());
        QCOMPARE(dlg->read_table().text(3, RdMnemonic), std::string("third, \"quoted\""));

        chooser.answer = dir->path() / "good.csv";
        key(v, Qt::Key_I);
        // Shows that the import did reach the table; without this the checks after Cancel would
        // pass even if nothing had been imported.
        QCOMPARE(dlg->read_table().text(1, RdSlaveID), std::string("9"));
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        QCOMPARE(test::read_text(dir->path() / "ModbusM_SetAccess.xml"), std::string(modbus_file));
        // The same dialog object is shown again and reads the file anew: Slave_ID is back to 1
        // from the imported 9.
        show(dlg.get());
        QCOMPARE(dlg->read_table().text(1, RdSlaveID), std::string("1"));
    }

    void pasteTabSeparatedRowsFromTheCurrentRow() {
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", modbus_file);
        auto dlg = modbus();
        show(dlg.get());
        GridView* v = dlg->read_view();
        // As a spreadsheet copies two rows of eleven cells.
        QGuiApplication::clipboard()->setText(
            QStringLiteral("Y\t20\tInput Status\t7\t16\t10\t0\t100\t3\tN\tfrom the sheet\n"
                           "N\t21\tCoil Status\t8\t1\t10\t0\t101\t0\tY\t\"two\nlines\"\n"));
        // The current cell is in the last column on purpose: whole rows go in from the first
        // column, and only the current row counts. Row 3 is in use, which brings the question; row
        // 4 is empty.
        click_cell(v, 3, RdMnemonic);
        key(v, Qt::Key_V);
        QCOMPARE(prompts.questions(),
                 std::vector<std::string>{"Row Already used. Do you want to overwrite the values?"});
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("second"));
        QCOMPARE(dlg->read_table().text(3, RdSlaveID), std::string("20"));
        QCOMPARE(dlg->read_table().text(3, RdMnemonic), std::string("from the sheet"));
        // The line break sits inside quotes, so it belongs to the cell. Split at every line break,
        // the text would give three rows instead of two.
        QCOMPARE(dlg->read_table().text(4, RdMnemonic), std::string("two\nlines"));
        QCOMPARE(dlg->read_table().text(4, RdSwap), std::string("Y"));

        // Cells that do not fit the table: refused, nothing changes.
        prompts.clear();
        // Three cells are neither a whole row of eleven nor a single column, the two shapes a
        // paste accepts here.
        QGuiApplication::clipboard()->setText(QStringLiteral("a\tb\tc\n"));
        click_cell(v, 6, RdSlaveID);
        key(v, Qt::Key_V);
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{
                     "Error!!! The rows do not fit the table: each row must have 11 cells, in this "
                     "order: Enable, Slave_ID, Type, Address, NPoint, PollTime, MaxError, Position, "
                     "Bit, Swap, Mnemonic"});
        // Row 6 was empty before, so a partial paste would show here.
        QCOMPARE(dlg->read_table().text(6, RdSlaveID), std::string(""));
    }

    // As a spreadsheet: one row into several selected fills each, a single column goes into the
    // selected cells of the current column; each paste one step of undo.
    void pasteFillsTheSelection() {
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", modbus_file);
        auto dlg = modbus();
        show(dlg.get());
        GridView* v = dlg->read_view();
        QGuiApplication::clipboard()->setText(QStringLiteral("same\n"));
        click_cell(v, 2, RdMnemonic);
        // The selection covers rows 2 to 4 of one column. Rows 2 and 3 are in use and row 4 is
        // empty, yet the question comes once for the whole paste.
        click_cell(v, 4, RdMnemonic, Qt::ShiftModifier);
        key(v, Qt::Key_V);
        QCOMPARE(prompts.questions(),
                 std::vector<std::string>{"Row Already used. Do you want to overwrite the values?"});
        for (int r : {2, 3, 4}) QCOMPARE(dlg->read_table().text(r, RdMnemonic), std::string("same"));
        // Only the column of the selection is filled; the rest of the rule and the rows above and
        // below stay.
        QCOMPARE(dlg->read_table().text(2, RdSlaveID), std::string("2"));
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("first"));
        QCOMPARE(dlg->read_table().text(5, RdMnemonic), std::string(""));
        // One Ctrl+Z has to take back all three cells.
        key(v, Qt::Key_Z);
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("second"));
        QCOMPARE(dlg->read_table().text(4, RdMnemonic), std::string(""));

        // A column of two cells: from the current row down, in its column.
        prompts.clear();
        // Two values with a single cell selected: the paste runs on past the selection, 7 into row
        // 1 and 8 into row 2.
        QGuiApplication::clipboard()->setText(QStringLiteral("7\r\n8\r\n"));
        click_cell(v, 1, RdAddress);
        key(v, Qt::Key_V);
        QCOMPARE(dlg->read_table().text(1, RdAddress), std::string("7"));
        QCOMPARE(dlg->read_table().text(2, RdAddress), std::string("8"));
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("second"));

        // One whole row into two selected rows: both get it, after one question.
        prompts.clear();
        QGuiApplication::clipboard()->setText(
            QStringLiteral("Y\t20\tInput Status\t7\t16\t10\t0\t100\t3\tN\tfrom the sheet\n"));
        // Row 3 is in use and row 4 is empty, so the undo below has to bring back one rule and to
        // empty the other row.
        click_row_number(v, 3);
        click_row_number(v, 4, Qt::ShiftModifier);
        key(v, Qt::Key_V);
        QCOMPARE(prompts.questions(),
                 std::vector<std::string>{"Row Already used. Do you want to overwrite the values?"});
        QCOMPARE(dlg->read_table().text(3, RdMnemonic), std::string("from the sheet"));
        QCOMPARE(dlg->read_table().text(4, RdMnemonic), std::string("from the sheet"));
        QCOMPARE(dlg->read_table().text(5, RdMnemonic), std::string(""));
        key(v, Qt::Key_Z);
        QCOMPARE(dlg->read_table().text(3, RdMnemonic), std::string("third, \"quoted\""));
        QCOMPARE(dlg->read_table().text(4, RdMnemonic), std::string(""));

        // The program's own copy of one row does the same.
        prompts.clear();
        click_row_number(v, 1);
        // This copy also fills the program's own row clipboard, while the text above was put on
        // the system clipboard from outside. Both ways must fill the selection alike.
        key(v, Qt::Key_C);
        click_row_number(v, 5);
        click_row_number(v, 6, Qt::ShiftModifier);
        key(v, Qt::Key_V);
        QVERIFY(prompts.errors().empty());
        QCOMPARE(dlg->read_table().text(5, RdMnemonic), std::string("first"));
        QCOMPARE(dlg->read_table().text(6, RdMnemonic), std::string("first"));
        // The row is repeated as often as rows are selected and no further.
        QCOMPARE(dlg->read_table().text(7, RdMnemonic), std::string(""));
        key(v, Qt::Key_Z);
        QCOMPARE(dlg->read_table().text(5, RdMnemonic), std::string(""));
        QCOMPARE(dlg->read_table().text(6, RdMnemonic), std::string(""));
    }

    // Delete on cells clears them, on whole rows deletes the rows; Ctrl+D fills the selection
    // down from its first row; each one step of undo, and OK saves what they did.
    void deleteClearsCellsAndCtrlDFillsDown() {
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", modbus_file);
        auto dlg = modbus();
        show(dlg.get());
        GridView* v = dlg->read_view();
        click_cell(v, 1, RdMnemonic);
        click_cell(v, 2, RdMnemonic, Qt::ShiftModifier);
        // Sent without key(), which would add Ctrl.
        QTest::keyClick(v, Qt::Key_Delete);
        // Clearing cells asks nothing, unlike deleting whole rows further down; one undo brings
        // the cells back.
        QVERIFY(prompts.messages.empty());
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string(""));
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string(""));
        QCOMPARE(dlg->read_table().text(2, RdSlaveID), std::string("2"));
        QCOMPARE(dlg->read_table().text(3, RdMnemonic), std::string("third, \"quoted\""));
        key(v, Qt::Key_Z);
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("first"));
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("second"));

        click_cell(v, 1, RdSlaveID);
        // The selection is a block of rows 1 to 3 and the columns Slave_ID, Type and Address.
        // Ctrl+D copies 1, Holding Register and 10 from row 1 into the two rows below; the
        // Mnemonic lies outside the block and stays.
        click_cell(v, 3, RdAddress, Qt::ShiftModifier);
        key(v, Qt::Key_D);
        for (int r : {2, 3}) {
            QCOMPARE(dlg->read_table().text(r, RdSlaveID), std::string("1"));
            QCOMPARE(dlg->read_table().text(r, RdType), std::string("Holding Register"));
            QCOMPARE(dlg->read_table().text(r, RdAddress), std::string("10"));
        }
        QCOMPARE(dlg->read_table().text(3, RdMnemonic), std::string("third, \"quoted\""));
        key(v, Qt::Key_Z);
        QCOMPARE(dlg->read_table().text(2, RdSlaveID), std::string("2"));
        QCOMPARE(dlg->read_table().text(3, RdAddress), std::string("12"));
        // Redo puts the filled values back, and the checks from here to the saved file count on
        // them.
        key(v, Qt::Key_Y);

        // Whole rows selected: Delete still deletes them, after its question.
        click_row_number(v, 1);
        QTest::keyClick(v, Qt::Key_Delete);
        QCOMPARE(prompts.questions().size(), std::size_t{1});
        // The rows below move up: the rule "second" is now row 1, and the former third rule is row
        // 2 with the Address 10 it got from the fill.
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("second"));
        QCOMPARE(dlg->read_table().text(2, RdAddress), std::string("10"));

        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        const std::string saved = test::read_text(dir->path() / "ModbusM_SetAccess.xml");
        // Looked for in the file as text: the filled values are there, the deleted rule "first" is
        // gone, and Slave_ID 3 is gone because the fill had overwritten it with 1.
        QVERIFY(saved.find("Slave_ID=\"1\" Type=\"Holding Register\" Address=\"10\"") != std::string::npos);
        QVERIFY(saved.find("Mnemonic=\"first\"") == std::string::npos);
        QVERIFY(saved.find("Slave_ID=\"3\"") == std::string::npos);
    }

    // A cell the check will refuse shows it while typing, and after the edit, with the message
    // OK then gives.
    void refusedCellShowsWhileTyping() {
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", modbus_file);
        auto dlg = modbus();
        show(dlg.get());
        GridView* v = dlg->read_view();
        click_cell(v, 1, RdSlaveID);
        QTest::keyClick(v, Qt::Key_9);  // opens the editor with the key
        // The editor is a line edit that exists as a child of the view once a cell is being
        // edited. The first 9 is already in it, so two more digits make 999.
        auto* line = v->findChild<QLineEdit*>();
        QVERIFY(line != nullptr && line->isVisible());
        QTest::keyClicks(line, QStringLiteral("99"));
        QCOMPARE(line->text(), QStringLiteral("999"));
        // Kept to compare with the tooltip of the cell and with the error that OK gives: all three
        // must be the same text.
        const QString why = line->toolTip();
        QVERIFY(!why.isEmpty());
        QCOMPARE(line->palette().color(QPalette::Text), QColor(Qt::red));
        // Back to an accepted text: no longer red.
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("7"));
        QVERIFY(line->toolTip().isEmpty());
        QVERIFY(line->palette().color(QPalette::Text) != QColor(Qt::red));
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("999"));
        // Return has to reach the open editor; with the focus elsewhere the edit would not be
        // committed.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(line));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The refused value is stored all the same. The check marks the cell and holds back OK,
        // but it does not throw away what was typed.
        QTRY_COMPARE(dlg->read_table().text(1, RdSlaveID), std::string("999"));
        const QModelIndex cell = v->grid_model()->index(0, RdSlaveID);
        // The tables are checked once after a burst of changes, on the next pass of the loop.
        QTRY_COMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(cell.data(Qt::ToolTipRole).toString(), why);
        // Only the refused cell is marked; the rule below has no tooltip at all, which the model
        // reports as an invalid value.
        QVERIFY(!v->grid_model()->index(1, RdSlaveID).data(Qt::ToolTipRole).isValid());
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        // Exactly one error in the whole test: typing and leaving the cell only mark it, and OK is
        // the first to report. The dialog stays open, since the undo below still works in it.
        QCOMPARE(prompts.errors(), std::vector<std::string>{from_q(why)});
        // Undone: the cell is plain again.
        key(v, Qt::Key_Z);
        QCOMPARE(dlg->read_table().text(1, RdSlaveID), std::string("1"));
        // Undo changes the table at once, but the mark goes only after the delayed check, hence
        // the wait.
        QTRY_VERIFY(!cell.data(Qt::ToolTipRole).isValid());
        QVERIFY(cell.data(Qt::ForegroundRole).value<QColor>() != QColor(Qt::red));
    }

    // A table whose tab was not opened yet: opened, it shows the cell the check refuses, read
    // with the file, in red with its message and its first cell current; an edit there is
    // checked again and is a step of undo, as on the tab the dialog opened on.
    void tabOpenedLaterShowsItsRefusalAndRecordsItsEdits() {
        std::string file = modbus_file;
        // Turns the second write rule into a refused one. 12 is the length of the text
        // Slave_ID="6"; if that text is no longer in modbus_file, find() returns npos and
        // replace() throws.
        file.replace(file.find("Slave_ID=\"6\""), 12, "Slave_ID=\"999\"");
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", file);
        auto dlg = modbus();
        show(dlg.get());
        click_tab(dlg->findChild<QTabWidget*>(QStringLiteral("PC_Access")), 1);
        GridView* w = dlg->write_view();
        // Counted from 1, so this is the first rule. The refused cell is in row 2, model row 1
        // below: opening the tab does not move the current cell to it.
        QVERIFY(w->current_cell() == (CellPos{1, 1}));
        const QModelIndex bad = w->grid_model()->index(1, WrSlaveID);
        // Read without waiting: the mark has to be there as soon as the tab is open, before any
        // edit.
        QCOMPARE(bad.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        const QString why = bad.data(Qt::ToolTipRole).toString();
        QVERIFY(!why.isEmpty());
        click_cell(w, 2, WrSlaveID);
        QTest::keyClick(w, Qt::Key_7);
        // The 7 has opened an editor, which now has the focus, so Return goes there and not to the
        // grid.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(dlg->write_table().text(2, WrSlaveID), std::string("7"));
        QTRY_VERIFY(!bad.data(Qt::ToolTipRole).isValid());
        key(w, Qt::Key_Z);
        // Undo brings the refused 999 back, and the next check must give the same message again.
        QCOMPARE(dlg->write_table().text(2, WrSlaveID), std::string("999"));
        QTRY_COMPARE(bad.data(Qt::ToolTipRole).toString(), why);
    }

    void copySelectedRowsAsTabSeparatedText() {
        test::write_text(dir->path() / "ModbusM_SetAccess.xml", modbus_file);
        auto dlg = modbus();
        show(dlg.get());
        GridView* v = dlg->read_view();
        click_row_number(v, 1);
        click_row_number(v, 3, Qt::ShiftModifier);
        key(v, Qt::Key_C);
        // The two tabs after Position are the empty Bit cell. The third Mnemonic holds quotes, so
        // it is quoted and its quotes are doubled, while a comma alone would need nothing in
        // tab-separated text.
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Y\t1\tHolding Register\t10\t1\t100\t0\t0\t\tN\tfirst\r\n"
                                "Y\t2\tHolding Register\t11\t1\t100\t0\t2\t\tN\tsecond\r\n"
                                "N\t3\tCoil Status\t12\t1\t100\t0\t4\t0\tN\t\"third, \"\"quoted\"\"\"\r\n"));
        // The same Ctrl+C filled the program's own row clipboard, as Copy Row does.
        QCOMPARE(state.Row_Clipboard.row_count(), 3);
        // Tells that the copied rows are read rules; the clipboard itself is shared by the dialogs
        // through the state.
        QVERIFY(dlg->Do_Copy_In_Read);
        QCOMPARE(to_q(state.Row_Clipboard.system_text), QGuiApplication::clipboard()->text());
        // And the text pastes back, here over the empty row 5.
        click_cell(v, 5, RdSlaveID);
        key(v, Qt::Key_V);
        // Rows 5 to 7 are empty, so there is nothing to ask. The third copied row lands in row 7.
        QVERIFY(prompts.messages.empty());
        QCOMPARE(dlg->read_table().text(7, RdMnemonic), std::string("third, \"quoted\""));
    }

    // Goes through three grids of one dialog in turn. The steps build on each other: the imported
    // function rule gives the list entry "1 - Pump", which the pasted access rule then uses.
    void daliTablesExchangeToo() {
        TFDALI_Access dlg(*ctx);
        dlg.set_file_chooser(&chooser);
        QVERIFY(dlg.Show_Data());
        show(&dlg);
        auto* tabs = dlg.findChild<QTabWidget*>(QStringLiteral("PC_DALI"));

        // Function rules from a file, then the access rules' Function list follows them.
        click_tab(tabs, TFDALI_Access::Page_Functions);
        GridView* fun = dlg.findChild<GridView*>(QStringLiteral("ACG"));
        // With semicolons between the cells the comma in 12,5 is part of the value and must come
        // through unchanged.
        test::write_text(dir->path() / "fun.csv",
                         "Function;Condition;Value;Mnemonic\r\n"
                         "Set Out;When Greater to Value;12,5;Pump\r\n");
        chooser.answer = dir->path() / "fun.csv";
        QVERIFY(pick_from_menu(fun, 1, 1, "Act_Import_CSV"));
        // The function table was empty, so the import replaces nothing and asks nothing.
        QVERIFY(prompts.messages.empty());
        QCOMPARE(dlg.function_grid().text(1, Fun_Value), std::string("12,5"));
        click_tab(tabs, TFDALI_Access::Page_Set_Access);
        // The entry is made of the row number and the Mnemonic of the function rule, so it changes
        // with both.
        QCOMPARE(dlg.access_grid().list_items(1, Acc_Function).at(1), std::string("1 - Pump"));
        // A Mnemonic cleared by Delete: the list follows, and one undo brings both back.
        click_tab(tabs, TFDALI_Access::Page_Functions);
        // The context menu may have left no window active, and the plain Delete below does not go
        // through key(), which would see to that.
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        click_cell(fun, 1, Fun_Mnemonic);
        QTest::keyClick(fun, Qt::Key_Delete);
        QCOMPARE(dlg.function_grid().text(1, Fun_Mnemonic), std::string(""));
        QCOMPARE(dlg.function_grid().text(1, Fun_Value), std::string("12,5"));
        click_tab(tabs, TFDALI_Access::Page_Set_Access);
        QVERIFY(dlg.access_grid().list_items(1, Acc_Function).at(1) != "1 - Pump");
        // Sent to the dialog while the access rules are in front: the undo has to reach the
        // function table on the other page.
        QTest::keyClick(&dlg, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dlg.function_grid().text(1, Fun_Mnemonic), std::string("Pump"));
        // Brings the access page to the front again, whichever page the undo left there.
        click_tab(tabs, TFDALI_Access::Page_Set_Access);
        QCOMPARE(dlg.access_grid().list_items(1, Acc_Function).at(1), std::string("1 - Pump"));

        // Access rules pasted: the Enable check boxes follow the Y / N cells.
        GridView* acc = dlg.findChild<GridView*>(QStringLiteral("ASG"));
        // Twelve cells to a row, in words as the grid shows them. The Function cell has to match a
        // list entry, which is why the undo above had to bring Pump back first.
        QGuiApplication::clipboard()->setText(
            QStringLiteral("N\tSensor\tPush Button\t1\t0\t0\t100\t100\t1 - Pump\t0\t1\tbutton\n"
                           "Y\tDevice\tDimmer\t2\t0\t0\t100\t100\t0 - None\t2\t\tdimmer\n"));
        // A text cell: a click on a list cell may open its list, which would take the keys.
        click_cell(acc, 2, Acc_Mnemonic);
        QTRY_COMPARE(acc->current_cell().row, 2);
        key(acc, Qt::Key_V);
        QVERIFY(prompts.messages.empty());
        QCOMPARE(dlg.access_grid().cell(2, Acc_Enable).checked, false);
        QCOMPARE(dlg.access_grid().cell(3, Acc_Enable).checked, true);
        QCOMPARE(dlg.access_grid().text(3, Acc_Mnemonic), std::string("dimmer"));

        // The device table exports its 64 devices in the file's words.
        click_tab(tabs, TFDALI_Access::Page_Select_Device);
        GridView* dev = dlg.findChild<GridView*>(QStringLiteral("ACG_Device"));
        // Gives the device grid the current cell, so that Ctrl+E exports this table.
        click_cell(dev, 3, Dev_Col_Recall);
        chooser.answer = dir->path() / "devices.csv";
        key(dev, Qt::Key_E);
        const std::string csv = test::read_text(dir->path() / "devices.csv");
        // The literal has to be split after \xBF: the A and the d's of Address are hex digits and
        // would be read as part of the escape.
        QVERIFY(
            csv.starts_with("\xEF\xBB\xBF"
                            "Address,DALI_ID_DEVICE,DALI_ID_DEVICE_MIN_MAN_VALUE,DALI_ID_DEVICE_RECALL_LEVEL,"
                            "DALI_ID_DEVICE_DIMMING_MODE\r\n0,0,0,None,Normal\r\n"));
        // One header line and 64 devices, each with its line end.
        QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), 65L);

        // Sorted in a spreadsheet, last address first: each device comes back to its address.
        std::string sorted = "Address;DALI_ID_DEVICE;DALI_ID_DEVICE_RECALL_LEVEL\r\n";
        // Addresses 60 to 63 are enabled with 1, the others get 0, and only address 2 has another
        // recall level: its line reads 2;0;Recall Old Value Level for Switch. Two of the exported
        // columns are left out.
        for (int n = 63; n >= 0; --n)
            sorted += std::to_string(n) + (n >= 60 ? ";1;" : ";0;") +
                      (n == 2 ? "Recall Old Value Level for Switch" : "None") + "\r\n";
        test::write_text(dir->path() / "sorted.csv", sorted);
        chooser.answer = dir->path() / "sorted.csv";
        prompts.answers = {true};
        key(dev, Qt::Key_I);
        QVERIFY(prompts.errors().empty());
        // Address n belongs in row n + 1, whatever its place in the file, and the file's 1 and 0
        // show as Y and N. So address 2, third from the end of the file, is found in row 3.
        for (int n = 0; n < 64; ++n)
            QCOMPARE(dlg.device_grid().text(n + 1, Dev_Col_Enabled), std::string(n >= 60 ? "Y" : "N"));
        QCOMPARE(dlg.device_grid().text(3, Dev_Col_Recall), std::string("Recall Old Value Level for Switch"));
    }

    // Pictures of the menu in English and in Italian (looked at by hand, not compared).
    void menuInEnglishAndItalian() {
        // English first, since the language file replaces the texts for what follows. Both dialogs
        // are built anew in each pass, after the language is set.
        for (const bool italian : {false, true}) {
            if (italian)
                QVERIFY(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                                 "LANGUAGE" / "Italiano.lng"));
            TFDALI_Access dali(*ctx);
            QVERIFY(dali.Show_Data());
            show(&dali);
            auto* tabs = dali.findChild<QTabWidget*>(QStringLiteral("PC_DALI"));
            click_tab(tabs, TFDALI_Access::Page_Set_Access);
            const QString suffix = italian ? QStringLiteral("_italian") : QString();
            QVERIFY(pick_from_menu(dali.findChild<GridView*>(QStringLiteral("ASG")), 2, 3, "none",
                                   QStringLiteral("exchange_dali") + suffix));
            auto dlg = modbus();
            show(dlg.get());
            QVERIFY(pick_from_menu(dlg->read_view(), 2, RdType, "none",
                                   QStringLiteral("exchange_modbus") + suffix));
            // The same object name finds the action in both languages; only its text is
            // translated.
            QAction* a = dlg->read_view()->findChild<QAction*>(QStringLiteral("Act_Import_CSV"));
            QCOMPARE(a->text(), italian ? QStringLiteral("Importa da un file CSV...")
                                        : QStringLiteral("Import from CSV File..."));
            // No button moved.
            QCOMPARE(dlg->findChild<QPushButton*>(QStringLiteral("Btn_Paste_Row"))->geometry(),
                     QRect(606, 6, 110, 28));
        }
        // A failed check above leaves the function before this line; init() then restores the
        // texts for the next test.
        texts.Fill_Default_Texts();
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include below has to stay,
// because the Q_OBJECT class is defined in a .cpp file and its generated code must be compiled
// along with it.
QTEST_MAIN(TestTableExchange)
#include "test_table_exchange.moc"
