/*
 * Drives the DALI access dialog through its widgets and checks what reaches the grids, the prompts
 * and the two XML files on disk. A fresh dialog, temporary folder and prompt recorder surround
 * each test; the builders at the top supply tables that are written to disk before the dialog is
 * shown, because showing it is what loads them. From there a test edits through the grid or
 * through mouse and keys, ends with OK or Cancel, and compares the recorded prompts and the files.
 * Grid rows count from 1 here while Qt model rows count from 0, a shift to watch in nearly all
 * index arithmetic.
 */
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>
#include <pugixml.hpp>

#include "app/settings.h"
#include "dali/dali_grids.h"
#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "leaving_dialog.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui_test_support.h"

using namespace varnisto;
using test::click_cell;
using test::click_row_number;

namespace {

// Returns a std::string because QCOMPARE wants the same type on both sides; that is also why
// expected values are wrapped in std::string(...) throughout.
std::string cell(const Grid& g, int row, int col) { return g.text(row, col); }

// A complete rule set: every function row chained, every access rule enabled and valid.
RuleTables full_rules() {
    RuleTables t;
    // Even indexes give a button event and odd ones a number, so two kinds of Value go through
    // saving and loading.
    for (int i = 0; i < Function_Rule_Count; ++i) {
        FunctionRule& f = t.functions[static_cast<size_t>(i)];
        // Condition and Value must be chosen together: the check refuses "Button Pressed" unless
        // the Condition is "When Equal to Value", so both follow this one flag.
        const bool button = i % 2 == 0;
        // The texts are in grid column order, without the row number column. The next function is
        // a 1-based row number: index 0 is row 1 and names row 2, index 248 names row 250, and
        // index 249, the last, gets 0 and ends the chain.
        f.texts = {std::string(Function_Names[static_cast<size_t>(i % 11)]),
                   button ? "When Equal to Value" : "When Greater to Value",
                   button ? "Button Pressed" : "12.5",
                   Channel_Names()[static_cast<size_t>(i % 81)],
                   std::to_string(i % 256),
                   std::to_string(i + 1 < Function_Rule_Count ? i + 2 : 0),
                   "Function " + std::to_string(i + 1)};
    }
    // Every third rule is a sensor, the others are devices; the type name must come from the list
    // that belongs to the first column.
    for (int i = 0; i < Access_Rule_Count; ++i) {
        AccessRule& a = t.access[static_cast<size_t>(i)];
        const bool sensor = i % 3 == 0;
        // Rows 5, 10, 15 and so on come out unchecked. The row copy test relies on row 5 being one
        // of them.
        a.Enable = i % 5 != 4;
        // The function text must match the "number - Mnemonic" form of the functions built above.
        // There are more access rules than functions, so the number wraps: index 249 names "250 -
        // Function 250" and index 250 names "1 - Function 1" again. The i * 5 column tops out at
        // 255 * 5 = 1275 on row 256.
        a.texts = {
            sensor ? "Sensor" : "Device",
            std::string(sensor ? SenType[static_cast<size_t>(i % 7)] : DevType[static_cast<size_t>(i % 10)]),
            std::to_string(i % 64),
            std::to_string(i % 32),
            std::to_string(i % 256),
            "1000",
            "5000",
            std::to_string(i % 250 + 1) + " - Function " + std::to_string(i % 250 + 1),
            std::to_string(i * 5),
            sensor ? "2" : "1",
            "Rule " + std::to_string(i + 1)};
    }
    return t;
}

DeviceTable varied_devices() {
    DeviceTable d;
    // The three fields repeat with periods 4, 2 and 3, so they vary independently over 12 devices
    // and a mixed-up column or row shows in a round trip. Index 1, grid row 2, is enabled with
    // Min_Max_Value off and the second recall name, which the typing test starts from.
    for (int n = 0; n < 64; ++n) {
        d[static_cast<size_t>(n)].Enabled = n % 4 != 3;
        d[static_cast<size_t>(n)].Min_Max_Value = n % 2 == 0;
        d[static_cast<size_t>(n)].Recall_Level = std::string(Recall_Level_Names[static_cast<size_t>(n % 3)]);
    }
    return d;
}

// Three function rules and three access rules in use that pass the check.
RuleTables small_rules() {
    // Takes the first three rows of each full table and leaves the rest empty, so that there is
    // room for an inserted row and an end to the rules in use.
    const RuleTables full = full_rules();
    RuleTables t;
    for (size_t i = 0; i < 3; ++i) {
        t.functions[i] = full.functions[i];
        // The full chain would have row 3 name row 4, which is empty here, so each kept row ends
        // its own chain.
        t.functions[i][Fun_Next_Function] =
            std::string("0");  // not a literal: a false -Wrestrict of g++ 12 at -O3
        t.access[i] = full.access[i];
        // With all references on function 1, nothing names function 2. Deleting row 2 then asks
        // the plain question, without the list of rules that would lose their function.
        t.access[i][Acc_Function] = "1 - Function 1";
    }
    return t;
}

}  // namespace

// Fixture for one dialog per test. QtTest runs init() before and cleanup() after each test
// function, and again for each data row, but on a single object, so whatever init() does not reset
// carries over to the next test. Methods ending in _data fill the table of rows for the test of
// the same name.
class TestDaliDialog : public QObject {
    Q_OBJECT

    test::TempDir* dir = nullptr;
    // Shared with the dialog through the context: a test may change a path or an option after the
    // dialog is built and the dialog sees the new value. It also holds the row clipboard.
    SharedState state;
    // Changing a text here does not alter captions already on screen; Set_Lang() has to run for
    // the dialog to take them up.
    StringTable texts;
    // Stands in for message boxes, so nothing blocks: it records errors, warnings and questions,
    // and replies from the queued answers or else with the default answer.
    test::ScriptedPrompts prompts;
    // Owned by the fixture and passed to the dialog's constructor, so it is deleted after the
    // dialog.
    AppContext* ctx = nullptr;
    TFDALI_Access* dlg = nullptr;

    // Finds a widget by its object name at any depth below the dialog. An unknown name gives null,
    // which the callers use unchecked, so renaming a widget crashes the test rather than failing a
    // comparison.
    QPushButton* button(const char* name) { return dlg->findChild<QPushButton*>(QLatin1String(name)); }
    GridView* view(const char* name) { return dlg->findChild<GridView*>(QLatin1String(name)); }
    QTabWidget* tabs() { return dlg->findChild<QTabWidget*>(QStringLiteral("PC_DALI")); }
    // Turns a grid position into a model index. Rows shift by one but columns do not, because
    // column 0 is the row number column in both: grid cell (5, 2) is model index (4, 2).
    QModelIndex idx(GridView* v, int row, int col) { return v->grid_model()->index(row - 1, col); }
    // Maps a page to the grid on it. Any value other than the first two pages gives the functions
    // grid.
    GridView* tab_view(int tab) {
        return view(tab == TFDALI_Access::Page_Select_Device ? "ACG_Device"
                    : tab == TFDALI_Access::Page_Set_Access  ? "ASG"
                                                             : "ACG");
    }
    // A real mouse click on the tab, unlike setCurrentIndex(), so focus moves as it does for a
    // user.
    void click_tab(int tab) { test::click_tab(tabs(), tab); }
    // Each key goes to the widget that has the focus when it is typed, as from a keyboard.
    void type_keys(const QString& keys) {
        // The focus is looked up again for each character since the first one may open a cell
        // editor that takes the focus; a widget fetched once would get the rest in the wrong
        // place. Characters must be in Latin-1, as others turn into 0.
        for (QChar ch : keys) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    // Sends one key to the focused widget if it lies inside the dialog, otherwise to the dialog
    // itself, so a key such as Return still arrives when nothing in the dialog has the focus.
    void press(Qt::Key key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr && dlg->isAncestorOf(target) ? target : static_cast<QWidget*>(dlg),
                        key);
    }
    // Waits until the window is really on screen, which mouse and focus tests need. A failing
    // QVERIFY leaves this helper but not the test that called it.
    void open() {
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
    }
    // Hides the dialog directly instead of through reject(), so neither OK nor Cancel is involved,
    // and then shows it again, which reloads the tables.
    void reshow() {
        dlg->hide();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
    }

private slots:
    // Builds the fixture in dependency order: the folder, then the state that points into it, then
    // the context, and last the dialog that uses all of them.
    void init() {
        dir = new test::TempDir;
        // Clears what an earlier test left behind, such as the row clipboard, a redirected file
        // path or the jump option.
        state = SharedState{};
        state.Conf_Path = dir->path();
        // Must follow the assignment of Conf_Path, so that the file paths lie in this test's own
        // folder.
        state.Set_Files();
        // Undoes captions or a whole language that an earlier test put in, even if that test
        // stopped half way.
        texts.Fill_Default_Texts();
        prompts.clear();
        // Questions a test does not script are answered Yes, so deletions go ahead and Cancel can
        // leave with changes pending.
        prompts.default_answer = true;
        ctx = new AppContext{state, texts, prompts};
        dlg = new TFDALI_Access(*ctx);
    }
    // Runs after a failed test as well. The dialog goes first because it was built on the context.
    void cleanup() {
        delete dlg;
        delete ctx;
        delete dir;
    }

    // Pins the fixed size, the default captions and one button position, so a layout or text
    // change has to be made here too.
    void windowAndTexts() {
        dlg->show();
        QCOMPARE(dlg->size(), QSize(1200, 496));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("DALI Access"));
        QCOMPARE(tabs()->tabText(0), QStringLiteral("Select Device"));
        QCOMPARE(tabs()->tabText(2), QStringLiteral("Functions"));
        QCOMPARE(button("Btn_OK")->toolTip(), QStringLiteral("Confirm and save the DeviceNet Slaves List"));
        QCOMPARE(button("Btn_Paste_Row")->geometry(), QRect(606, 6, 110, 28));
        // The help text belongs to the column header; the check after it makes sure that the cells
        // themselves carry no tooltip.
        QCOMPARE(view("ASG")->grid_model()->headerData(6, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Insert the DALI Commond, from 0 to 255"));
        QVERIFY(!view("ASG")
                     ->grid_model()
                     ->data(view("ASG")->grid_model()->index(0, 6), Qt::ToolTipRole)
                     .isValid());
        QVERIFY(view("ACG_Device")->isColumnHidden(Dev_Col_Dimming));

        // Text 2556 is the caption of the second tab. Replacing it shows that Set_Lang() refreshes
        // a dialog that is already open.
        texts.set(2556, "Accesso");
        dlg->Set_Lang();
        QCOMPARE(tabs()->tabText(1), QStringLiteral("Accesso"));
    }

    // With no files in the folder the dialog opens on empty tables without a message, and OK
    // creates both files.
    void okWithEmptyTablesWritesBothFiles() {
        dlg->show();
        QTest::mouseClick(button("Btn_OK"), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(!dlg->isVisible());
        QVERIFY(prompts.messages.empty());
        pugi::xml_document doc;
        QVERIFY(doc.load_file(state.DALI_Access_File.c_str()));
        int elements = 0;
        // Counts the direct children of the root. The expected 192 is 64 devices times 3 fields,
        // so a table with no device enabled is still written in full.
        for (pugi::xml_node c : doc.first_child().children()) {
            (void)c;
            ++elements;
        }
        QCOMPARE(elements, 192);
        // Compared character by character: empty sections are self-closed, there is no whitespace
        // between elements, and the version comment stands after the root element.
        QCOMPARE(test::read_text(state.DALI2_Access_File),
                 std::string("<DALI2_Access><DALI2_Functions_Rules/><DALI2_SetAccess_Rules/></"
                             "DALI2_Access><!--SW_VERSION = 1.101-->"));
    }

    // Round trip through file, grid and file again, with one edit in the device table and one in
    // the access rules.
    void savedTablesComeBackAfterReopening() {
        // Both files must be written before show(), which reads them.
        write_device_table(varied_devices(), state.DALI_Access_File);
        write_rule_tables(full_rules(), state.DALI2_Access_File);
        dlg->show();
        QCOMPARE(collect_device_grid(dlg->device_grid()), varied_devices());
        dlg->device_grid().set_text(2, Dev_Col_Enabled, "N");
        dlg->access_grid().set_text(3, Acc_Mnemonic, "changed");
        dlg->On_OK();
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(prompts.errors().empty());
        // Accepting hid the dialog, so this show() loads the files that OK has just written; the
        // edits seen below therefore come from disk.
        dlg->show();
        QCOMPARE(cell(dlg->device_grid(), 2, Dev_Col_Enabled), std::string("N"));
        QCOMPARE(cell(dlg->access_grid(), 3, Acc_Mnemonic), std::string("changed"));
        // The functions were not edited, so all of them must come back as they were, including the
        // chain of next functions.
        QCOMPARE(collect_function_grid(dlg->function_grid()), full_rules().functions);
    }

    // Cancel meets a pending change here and would stay open on a No; the default Yes lets it
    // leave. The next showing reads the tables afresh, finds no file and is back at "N".
    void cancelWritesNothingAndEditsAreLost() {
        dlg->show();
        dlg->device_grid().set_text(1, Dev_Col_Enabled, "Y");
        QTest::mouseClick(button("Btn_Cancel"), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
        QVERIFY(!std::filesystem::exists(state.DALI_Access_File));
        dlg->show();
        QCOMPARE(cell(dlg->device_grid(), 1, Dev_Col_Enabled), std::string("N"));
    }

    void failedCheckShowsTheMessageAndStaysOpen() {
        dlg->show();
        Grid& f = dlg->function_grid();
        // "Button Pressed" needs "When Equal to Value", so this single row is enough to fail the
        // check.
        f.set_text(1, Fun_Function, "Set Out");
        f.set_text(1, Fun_Condition, "No Condition");
        f.set_text(1, Fun_Value, "Button Pressed");
        dlg->On_OK();
        QCOMPARE(
            prompts.errors(),
            std::vector<std::string>{
                "Function - Error Row 1!! Condition for this Event / Value must be \"When Equal to Value\""});
        QVERIFY(dlg->isVisible());
        // The device table has no fault, yet its file is not written either: both tables are
        // checked before the first write.
        QVERIFY(!std::filesystem::exists(state.DALI_Access_File));
        QVERIFY(!std::filesystem::exists(state.DALI2_Access_File));
    }

    void failedSaveIsReportedAndStaysOpen() {
        // The folder "missing" does not exist, so writing the rules file fails. The path is
        // changed after the dialog was built, which works because the state is shared.
        state.DALI2_Access_File = dir->path() / "missing" / "DALI2_Access.xml";
        dlg->show();
        dlg->On_OK();
        QCOMPARE(prompts.errors().size(), size_t(1));
        QVERIFY(prompts.errors()[0].find("DALI2_Access.xml") != std::string::npos);
        QVERIFY(dlg->isVisible());
    }

    void brokenFileIsReportedAndTheDialogCloses() {
        // The element oops is never closed, so the XML does not parse.
        test::write_text(state.DALI_Access_File, "<DALI_Access><oops></DALI_Access>");
        dlg->show();
        QCOMPARE(prompts.errors().size(), size_t(1));
        QVERIFY(prompts.errors()[0].find("DALI_Access.xml") != std::string::npos);
        // Waits instead of testing at once, since the dialog may need the event loop to run before
        // it has closed.
        QTRY_VERIFY(!dlg->isVisible());
    }

    // Opened once with good files, then a file breaks: neither way of opening shows the dialog,
    // and its OK, still holding the earlier tables, writes nothing.
    void unreadableFileIsNeverOverwritten_data() {
        // Both ways of opening are covered because exec() starts its own event loop and show()
        // does not.
        QTest::addColumn<bool>("modal");
        QTest::newRow("exec") << true;
        QTest::newRow("show") << false;
    }
    void unreadableFileIsNeverOverwritten() {
        QFETCH(bool, modal);
        write_rule_tables(full_rules(), state.DALI2_Access_File);
        // This first showing fills the grids with good tables. Without it the later OK would have
        // nothing old to write over the broken file.
        dlg->show();
        QVERIFY(dlg->isVisible());
        dlg->reject();
        const std::string broken = "<DALI_Access><oops></DALI_Access>";
        test::write_text(state.DALI_Access_File, broken);
        // Taken after the first showing, so that the comparison at the end covers just the failed
        // opening and the OK after it.
        const std::string rules = test::read_text(state.DALI2_Access_File);
        QVERIFY(!test::ever_shown_when_opened(dlg, modal));
        QVERIFY(!dlg->isVisible());
        QCOMPARE(prompts.errors().size(), size_t(1));
        // Called on the hidden dialog directly, as no button can be clicked there. It must leave
        // both files alone and add no second error.
        dlg->On_OK();
        QCOMPARE(test::read_text(state.DALI_Access_File), broken);
        QCOMPARE(test::read_text(state.DALI2_Access_File), rules);
        QCOMPARE(prompts.errors().size(), size_t(1));
    }

    // The same event is entered in two ways, typed in row 1 and picked from the list in row 2, and
    // only the picked one may change the Condition.
    void choosingAnEventSetsTheConditionTypingDoesNot() {
        dlg->show();
        tabs()->setCurrentIndex(TFDALI_Access::Page_Functions);
        GridView* v = view("ACG");
        Grid& f = dlg->function_grid();
        const int col = Fun_Value;
        for (int r : {1, 2}) {
            f.set_text(r, Fun_Function, "Set Out");
            f.set_text(r, Fun_Condition, "No Condition");
        }
        // The texts were set on the grid behind the view's back, so the view has to be told.
        v->refresh();

        // Typed: the Condition stays.
        v->setFocus();
        v->setCurrentIndex(v->model()->index(0, col));
        v->edit(v->model()->index(0, col));
        // The open cell editor is a child of the viewport, which is how tests reach it.
        auto* combo = v->viewport()->findChild<GridListEditor*>();
        QVERIFY(combo != nullptr);
        // Selecting the old text makes the typed word replace it instead of being added to it.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("Vacant"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(cell(f, 1, col), std::string("Vacant"));
        QCOMPARE(cell(f, 1, Fun_Condition), std::string("No Condition"));
        // The editor must be gone before the next one opens, or the search below could find row
        // 1's editor again.
        QTRY_VERIFY(v->viewport()->findChild<GridListEditor*>() == nullptr);

        // Chosen from the list: the Condition follows the event.
        v->setCurrentIndex(v->model()->index(1, col));
        v->edit(v->model()->index(1, col));
        combo = v->viewport()->findChild<GridListEditor*>();
        QVERIFY(combo != nullptr);
        combo->showPopup();
        auto* popup = qobject_cast<QListView*>(combo->view());
        QVERIFY(popup != nullptr);
        QTRY_VERIFY(popup->isVisible());
        const int vacant = combo->findText(QStringLiteral("Vacant"));
        // The position in the list is part of what is tested: an event added or moved ahead of
        // "Vacant" breaks this line.
        QCOMPARE(vacant, 11);
        // The item may lie below the visible part of the list, and a mouse click needs it on
        // screen to have a valid position.
        popup->scrollTo(popup->model()->index(vacant, 0));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(vacant, 0)).center());
        QTRY_COMPARE(cell(f, 2, col), std::string("Vacant"));
        QCOMPARE(cell(f, 2, Fun_Condition), std::string("NAND Logic with Value"));

        // Row 1 was typed, so OK refuses it; row 2 passes.
        dlg->On_OK();
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{"Function - Error Row 1!! Condition for this Event / Value must be "
                                          "\"NAND Logic with Value\""});
    }

    // The device tab has the Select All and Clear All buttons, the rule tabs have the row buttons.
    // The current tab is kept by the dialog object, so it outlasts reject() and a new show().
    void buttonBarFollowsTheTabAndTheTabSurvives() {
        dlg->show();
        QCOMPARE(tabs()->currentIndex(), 0);
        QVERIFY(button("Btn_Select_All")->isVisible());
        QVERIFY(!button("Btn_Delete_Row")->isVisible());
        tabs()->setCurrentIndex(TFDALI_Access::Page_Set_Access);
        QVERIFY(!button("Btn_Clear_All")->isVisible());
        QVERIFY(button("Btn_Paste_Row")->isVisible());
        // Fixes the position of the row buttons while they are shown.
        QCOMPARE(button("Btn_Delete_Row")->x(), 252);
        dlg->reject();
        dlg->show();
        QCOMPARE(tabs()->currentIndex(), int(TFDALI_Access::Page_Set_Access));
        QVERIFY(button("Btn_Insert_Row")->isVisible());
        QVERIFY(!button("Btn_Select_All")->isVisible());
    }

    // Bulk changes on all 64 devices, by button for Enabled and by menu for the other two columns.
    void selectAllClearAllAndHeaderMenus() {
        dlg->show();
        Grid& d = dlg->device_grid();
        QTest::mouseClick(button("Btn_Select_All"), Qt::LeftButton);
        for (int r = 1; r <= 64; ++r) QCOMPARE(cell(d, r, Dev_Col_Enabled), std::string("Y"));
        QTest::mouseClick(button("Btn_Clear_All"), Qt::LeftButton);
        QCOMPARE(cell(d, 64, Dev_Col_Enabled), std::string("N"));

        // The menus are found by name and their actions triggered directly, without popping them
        // up. The order matters: action 0 sets "Y" and action 1 sets "N".
        auto* min_max = dlg->findChild<QMenu*>(QStringLiteral("PM_Min_Max"));
        QVERIFY(min_max != nullptr);
        QCOMPARE(min_max->actions().size(), 2);
        min_max->actions()[0]->trigger();
        QCOMPARE(cell(d, 33, Dev_Col_Min_Max), std::string("Y"));
        min_max->actions()[1]->trigger();
        QCOMPARE(cell(d, 33, Dev_Col_Min_Max), std::string("N"));

        auto* recall = dlg->findChild<QMenu*>(QStringLiteral("PM_Recall_Level"));
        QVERIFY(recall != nullptr);
        QCOMPARE(recall->actions()[1]->text(), QStringLiteral("Select All Recall Min-Max Level for Switch"));
        // In this menu the actions run None, Min-Max, Old Value, so index 2 must put the old value
        // text in all rows.
        recall->actions()[2]->trigger();
        for (int r = 1; r <= 64; ++r)
            QCOMPARE(cell(d, r, Dev_Col_Recall), std::string("Recall Old Value Level for Switch"));
        recall->actions()[0]->trigger();
        QCOMPARE(cell(d, 10, Dev_Col_Recall), std::string("None"));
    }

    // Delete, insert, copy and paste in one sequence, where each step builds on the rows that the
    // previous one left.
    void rowOperationsOnSetAccess() {
        write_rule_tables(full_rules(), state.DALI2_Access_File);
        dlg->show();
        tabs()->setCurrentIndex(TFDALI_Access::Page_Set_Access);
        GridView* v = view("ASG");
        Grid& a = dlg->access_grid();
        const int mn = Acc_Mnemonic;

        v->set_current_cell({2, 3});
        // Queues a single No: the question is asked, and row 2 must still be there afterwards.
        prompts.answers = {false};
        QTest::mouseClick(button("Btn_Delete_Row"), Qt::LeftButton);
        QCOMPARE(prompts.questions(), std::vector<std::string>{"Are you sure to delete the Row number 2"});
        QCOMPARE(cell(a, 2, mn), std::string("Rule 2"));
        prompts.answers = {true};
        QTest::mouseClick(button("Btn_Delete_Row"), Qt::LeftButton);
        // The rows below move up by one, so row 2 now holds Rule 3 and the last row, 256, is left
        // empty. An empty access row is checked, not unchecked, and the row number column does not
        // move with the rows.
        QCOMPARE(cell(a, 2, mn), std::string("Rule 3"));
        QCOMPARE(cell(a, 256, mn), std::string(""));
        QVERIFY(a.cell(256, Acc_Enable).checked);
        QCOMPARE(cell(a, 256, 0), std::string("256"));

        // The insertion pushes everything down by one again. Rows 1 to 5 are now empty, Rule 1,
        // Rule 3, Rule 4 and Rule 5.
        v->set_current_cell({1, 3});
        QTest::mouseClick(button("Btn_Insert_Row"), Qt::LeftButton);
        QCOMPARE(cell(a, 1, mn), std::string(""));
        QVERIFY(a.cell(1, Acc_Enable).checked);
        QCOMPARE(cell(a, 2, mn), std::string("Rule 1"));

        // Copy row 5 (Enable unchecked) into the empty row 1: no question needed.
        prompts.clear();
        // Deleting one row and inserting one cancel out from row 3 on, so row 5 is Rule 5 again,
        // one of the unchecked ones. Copying it proves that the check state travels with the
        // texts.
        v->set_current_cell({5, 2});
        QVERIFY(!a.cell(5, Acc_Enable).checked);
        QTest::mouseClick(button("Btn_Copy_Row"), Qt::LeftButton);
        QVERIFY(dlg->Do_Copy);
        v->set_current_cell({1, 2});
        QTest::mouseClick(button("Btn_Paste_Row"), Qt::LeftButton);
        QVERIFY(prompts.messages.empty());
        QCOMPARE(cell(a, 1, mn), cell(a, 5, mn));
        QVERIFY(!a.cell(1, Acc_Enable).checked);
        // Over a row in use the paste asks first; No changes nothing.
        v->set_current_cell({3, 2});
        const std::string before = cell(a, 3, mn);
        prompts.answers = {false};
        QTest::mouseClick(button("Btn_Paste_Row"), Qt::LeftButton);
        QCOMPARE(prompts.questions(),
                 std::vector<std::string>{"Row Already used. Do you want to overwrite the values?"});
        QCOMPARE(cell(a, 3, mn), before);

        // Showing again forgets the copy of this table.
        reshow();
        QVERIFY(!dlg->Do_Copy);
        prompts.clear();
        v->set_current_cell({1, 2});
        QTest::mouseClick(button("Btn_Paste_Row"), Qt::LeftButton);
        QCOMPARE(prompts.errors(), std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});
    }

    // Like the access rows, but functions are referred to by number, so deleting one also touches
    // the rules that name it.
    void rowOperationsOnFunctions() {
        write_rule_tables(full_rules(), state.DALI2_Access_File);
        dlg->show();
        tabs()->setCurrentIndex(TFDALI_Access::Page_Functions);
        GridView* v = view("ACG");
        Grid& f = dlg->function_grid();
        const int mn = Fun_Mnemonic;

        // A row copied on the other table does not count here.
        tabs()->setCurrentIndex(TFDALI_Access::Page_Set_Access);
        view("ASG")->set_current_cell({1, 2});
        QTest::mouseClick(button("Btn_Copy_Row"), Qt::LeftButton);
        tabs()->setCurrentIndex(TFDALI_Access::Page_Functions);
        v->set_current_cell({4, 1});
        QTest::mouseClick(button("Btn_Paste_Row"), Qt::LeftButton);
        QCOMPARE(prompts.errors(), std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});

        prompts.clear();
        // Row 250 is named twice in the full tables: by access row 250, whose index 249 gives 249
        // % 250 + 1 = 250, and by function 249, whose next function is 250.
        v->set_current_cell({250, 1});
        QTest::mouseClick(button("Btn_Delete_Row"), Qt::LeftButton);
        // Rule 250 and function 249 name it: the one question says so, and they lose it.
        QCOMPARE(
            prompts.questions(),
            std::vector<std::string>{
                "Are you sure to delete the Row number 250\n\n"
                "These rules lose the function they name (Function becomes \"0 - None\", Next Function 0):\n"
                "Set Access row 250 \"Rule 250\"\n"
                "Functions row 249 \"Function 249\" (Next Function 250)\n\n"
                "Do you want to go on and clear them?"});
        QCOMPARE(cell(f, 250, mn), std::string(""));
        QCOMPARE(cell(f, 249, mn), std::string("Function 249"));
        QCOMPARE(cell(f, 249, Fun_Next_Function), std::string("0"));
        QCOMPARE(cell(dlg->access_grid(), 250, Acc_Function), std::string("0 - None"));

        // Row 250 is empty after the deletion, so the insertion has room: Function 2 moves to row
        // 3 and Function 249 to row 250.
        v->set_current_cell({2, 1});
        QTest::mouseClick(button("Btn_Insert_Row"), Qt::LeftButton);
        QCOMPARE(cell(f, 2, Fun_Function), std::string(""));
        QCOMPARE(cell(f, 3, mn), std::string("Function 2"));
        QCOMPARE(cell(f, 250, mn), std::string("Function 249"));

        v->set_current_cell({1, 1});
        QTest::mouseClick(button("Btn_Copy_Row"), Qt::LeftButton);
        QVERIFY(dlg->Do_Copy_Fun);
        v->set_current_cell({2, 1});
        prompts.clear();
        QTest::mouseClick(button("Btn_Paste_Row"), Qt::LeftButton);
        QVERIFY(prompts.messages.empty());
        QCOMPARE(cell(f, 2, mn), std::string("Function 1"));

        // The copy of this table survives a new showing; pasting it on Set Access does not fit.
        reshow();
        QVERIFY(dlg->Do_Copy_Fun);
        QCOMPARE(tabs()->currentIndex(), int(TFDALI_Access::Page_Functions));
        // Row 7 is in use after the reload, so a Yes is queued for the overwrite question.
        v->set_current_cell({7, 1});
        prompts.answers = {true};
        QTest::mouseClick(button("Btn_Paste_Row"), Qt::LeftButton);
        QCOMPARE(cell(f, 7, mn), std::string("Function 1"));
        tabs()->setCurrentIndex(TFDALI_Access::Page_Set_Access);
        // There is one clipboard for both tables. This copy replaces the function row in it while
        // the functions table still counts as having a copy, so the paste reports a row of the
        // wrong kind, a different message from the one for no copy at all.
        view("ASG")->set_current_cell({3, 2});
        QTest::mouseClick(button("Btn_Copy_Row"), Qt::LeftButton);
        tabs()->setCurrentIndex(TFDALI_Access::Page_Functions);
        prompts.clear();
        QTest::mouseClick(button("Btn_Paste_Row"), Qt::LeftButton);
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{"Error in the Copy values!!! Copy a valid row before Paste it"});
    }

    // What is typed into a cell counts when a button is pressed while the cell is still being
    // edited: OK saves it, and a row operation works on it.
    void typedCellIsKeptByOkAndRowOperations_data() {
        // The column holds object names, so each row presses another button while the editor is
        // open.
        QTest::addColumn<QString>("press");
        QTest::newRow("OK") << QStringLiteral("Btn_OK");
        QTest::newRow("Copy Row") << QStringLiteral("Btn_Copy_Row");
        QTest::newRow("Insert Row") << QStringLiteral("Btn_Insert_Row");
    }
    void typedCellIsKeptByOkAndRowOperations() {
        QFETCH(QString, press);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        tabs()->setCurrentIndex(TFDALI_Access::Page_Functions);
        GridView* v = view("ACG");
        Grid& f = dlg->function_grid();
        // Row 1 needs a valid function, condition and value, or the OK case would be stopped by
        // the check before it saved anything.
        f.set_text(1, Fun_Function, "Set Out");
        f.set_text(1, Fun_Condition, "When Equal to Value");
        f.set_text(1, Fun_Value, "Button Pressed");
        v->refresh();

        const int mn = Fun_Mnemonic;
        const QPoint at = v->visualRect(v->grid_model()->index(0, mn)).center();
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(v->current_cell(), (CellPos{1, mn}));
        // A key typed on the current cell opens the editor and becomes its first character, so "H"
        // here and "all" in the editor make "Hall".
        QTest::keyClick(v, 'H');
        auto* edit = v->viewport()->findChild<QLineEdit*>();
        QVERIFY(edit != nullptr);
        QTest::keyClicks(edit, QStringLiteral("all"));
        QVERIFY(v->indexWidget(v->grid_model()->index(0, mn)) != nullptr);  // still editing

        // The press must not end the edit by taking the focus, as a flat button would not.
        QPushButton* b = dlg->findChild<QPushButton*>(press);
        b->setFocusPolicy(Qt::NoFocus);
        QTest::mouseClick(b, Qt::LeftButton);
        if (press == QStringLiteral("Btn_OK")) {
            QVERIFY(prompts.errors().empty());
            QCOMPARE(dlg->result(), int(QDialog::Accepted));
            // Read back from the file rather than the grid, since the text must have reached the
            // disk.
            RuleTables saved;
            read_rule_tables(state.DALI2_Access_File, saved);
            QCOMPARE(saved.functions[0][Fun_Mnemonic], std::string("Hall"));
        } else if (press == QStringLiteral("Btn_Copy_Row")) {
            QVERIFY(dlg->Do_Copy_Fun);
            // The clipboard has no entry for the row number column, so grid column mn sits at
            // index mn - 1.
            QCOMPARE(state.Row_Clipboard.texts.at(static_cast<size_t>(mn - 1)), std::string("Hall"));
        } else {
            // The typed text moved down with its row and did not land in the emptied one.
            QCOMPARE(cell(f, 2, mn), std::string("Hall"));
            QCOMPARE(cell(f, 1, mn), std::string(""));
        }
        // Whichever button was pressed, the editor must be closed. One left open over row 1 could
        // write its text there later.
        QVERIFY(v->indexWidget(v->grid_model()->index(0, mn)) == nullptr);
    }

    void surplusRowsAreToldOnceWhenOpening() {
        std::string xml = "<DALI2_Access><DALI2_Functions_Rules>";
        // The table holds 250 functions, so 252 rows leave the 2 that the warning has to name.
        for (int i = 0; i < 252; ++i)
            xml += "<row Function=\"Toggle\" Condition=\"No Condition\" Value=\"1\"/>";
        xml += "</DALI2_Functions_Rules><DALI2_SetAccess_Rules/></DALI2_Access>";
        test::write_text(state.DALI2_Access_File, xml);
        dlg->show();
        QTRY_COMPARE(prompts.warnings().size(), size_t(1));
        QVERIFY(prompts.warnings()[0].find(" 2 Function rows and 0 DALI Rule rows") != std::string::npos);
        QCOMPARE(cell(dlg->function_grid(), 250, Fun_Function), std::string("Toggle"));
        // Leaves time for a second warning to turn up before the count is checked again.
        QTest::qWait(20);
        QCOMPARE(prompts.warnings().size(), size_t(1));
    }

    // The list offered in the access table is built from the function Mnemonics when the tab
    // changes. Index 1 is function 1, so one entry stands ahead of it.
    void functionListFollowsMnemonicsOnTabChange() {
        dlg->show();
        dlg->function_grid().set_text(1, Fun_Mnemonic, "Hall");
        tabs()->setCurrentIndex(TFDALI_Access::Page_Set_Access);
        QCOMPARE(dlg->access_grid().list_items(1, Acc_Function)[1], std::string("1 - Hall"));
    }

    // The Function column is narrow: its open list widens to show every item whole.
    void functionListOpensAsWideAsItsLongestItem() {
        open();
        // Set before the tab click, because changing the tab is what brings the new name into the
        // list. Row 2 gives the item the prefix "2 - ".
        dlg->function_grid().set_text(2, Fun_Mnemonic, "stairs and landing switch on");
        click_tab(TFDALI_Access::Page_Set_Access);
        GridView* v = view("ASG");
        click_cell(v, 1, Acc_Function);
        QTest::keyClick(v, Qt::Key_F2);
        GridListEditor* combo = nullptr;
        // The assignment sits inside the macro so that the search is repeated until the editor
        // exists. F2 opens the editor, and Alt+Down below opens its list.
        QTRY_VERIFY((combo = v->viewport()->findChild<GridListEditor*>()) != nullptr);
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        auto* list = qobject_cast<QListView*>(combo->view());
        QVERIFY(list != nullptr);
        QTRY_VERIFY(list->isVisible());
        const QString longest = QStringLiteral("2 - stairs and landing switch on");
        const int item = combo->findText(longest);
        QVERIFY(item >= 0);
        const QRect shown = list->visualRect(list->model()->index(item, 0));
        // The items are drawn in the editor's type, the grid's.
        const int text_width = combo->fontMetrics().horizontalAdvance(longest);
        QVERIFY2(
            list->viewport()->width() >= text_width,
            qPrintable(
                QStringLiteral("list %1 wide, item text %2").arg(list->viewport()->width()).arg(text_width)));
        QVERIFY(shown.width() >= text_width);
        // Shows that the list really grew beyond its editor; a column wide enough for the text
        // would pass the checks above without any widening.
        QVERIFY(list->viewport()->width() > combo->width());
        // Within the screen.
        const QRect popup = list->window()->frameGeometry();
        // A wide list near the edge of the screen has to be moved or limited so that none of it is
        // cut off.
        QVERIFY(list->screen()->availableGeometry().contains(popup));
        combo->hidePopup();
        QTest::keyClick(combo, Qt::Key_Escape);
        // The editor is left with Escape and must be gone before the test ends, so nothing is
        // still open when the dialog is deleted.
        QTRY_VERIFY(v->viewport()->findChild<GridListEditor*>() == nullptr);
    }

    // With the option on, Return steps through the cells, and from the last one, row 250 column 7,
    // it wraps to row 1 column 1. With the option off it stays in the same column. The option is
    // switched while the dialog is open, so it has to be read at each key.
    void enterKeyAndHeaderDoubleClickFollowTheOptions() {
        dlg->show();
        tabs()->setCurrentIndex(TFDALI_Access::Page_Functions);
        GridView* v = view("ACG");
        v->setFocus();
        v->set_current_cell({250, 7});
        state.enable_jump_field_tables = true;
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(v->current_cell(), (CellPos{1, 1}));
        state.enable_jump_field_tables = false;
        v->set_current_cell({3, 2});
        QTest::keyClick(v, Qt::Key_Return);
        QCOMPARE(v->current_cell().col, 2);
    }

    // Uses its own folder, prompts and main window; the fixture's dialog takes no part. It covers
    // the button in the main window, the files in the project folder and a change of language
    // between two openings.
    void stepThreeOfTheMainWindowOpensTheDialog() {
        test::TempDir app;
        // The project folder, the settings and the language file must all exist before the window
        // is built, so that it starts with a configuration and the Italian title.
        std::filesystem::create_directories(app / "PROJECTS" / "Plant");
        Settings settings;
        settings.projectname = "Plant";
        settings.language = "Italiano";
        test::write_text(app / "Varnisto.xml", settings_xml(settings));
        test::write_text(app / "LANGUAGE" / "Italiano.lng", "STR 600 = Accesso DALI\n");
        test::ScriptedPrompts main_prompts;
        TFVarnistoreFirmWare window(app.path(), main_prompts);
        window.show();
        QVERIFY(window.state().has_configuration());
        bool seen = false;
        // The click below opens a modal dialog and does not return until that closes, so the code
        // that works on the dialog has to be queued first. The timer fires inside the dialog's own
        // event loop. If no such dialog is active, seen stays false and the test fails.
        QTimer::singleShot(0, &window, [&seen] {
            auto* d = qobject_cast<TFDALI_Access*>(QApplication::activeModalWidget());
            if (d == nullptr) return;
            seen = d->windowTitle() == QStringLiteral("Accesso DALI");
            // Closes the dialog with OK, which writes the files checked below and lets the blocked
            // click return.
            d->findChild<QPushButton*>(QStringLiteral("Btn_OK"))->click();
        });
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_DALI_Access")), Qt::LeftButton);
        QVERIFY(seen);
        QVERIFY(main_prompts.errors().empty());
        QVERIFY(std::filesystem::exists(app / "PROJECTS" / "Plant" / "DALI_Access.xml"));
        QVERIFY(std::filesystem::exists(app / "PROJECTS" / "Plant" / "DALI2_Access.xml"));

        // A language chosen while it is closed: the next opening speaks it.
        window.texts().set(600, "DALI Zugriff");
        window.Change_Language();
        QString title;
        QTimer::singleShot(0, &window, [&title] {
            if (auto* d = qobject_cast<TFDALI_Access*>(QApplication::activeModalWidget())) {
                title = d->windowTitle();
                // Nothing was edited, so this leaves without a question and ends the modal loop.
                d->reject();
            }
        });
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("Btn_DALI_Access")), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("DALI Zugriff"));
    }

    // Cancel, Escape and the close box drop nothing unasked (the cases of every table dialog,
    // leaving_dialog.h), writing nothing: here after a device, an access rule's check box
    // and a typed function Mnemonic.
    void droppingChangesAsksFirst_data() { test::add_leaving_ways(); }
    void droppingChangesAsksFirst() {
        QFETCH(QString, way);
        // Snapshot on disk of small, valid rules: whatever way the dialog is left, the file must
        // still read the same at the end.
        write_rule_tables(small_rules(), state.DALI2_Access_File);
        const std::string rules = test::read_text(state.DALI2_Access_File);
        // Unchanged, after a look at every tab (which rebuilds the Function list).
        open();
        for (int tab : {TFDALI_Access::Page_Set_Access, TFDALI_Access::Page_Functions,
                        TFDALI_Access::Page_Select_Device})
            click_tab(tab);
        test::expect_leaves_unasked(dlg, prompts, way);
        // A failed check inside a helper ends just the helper. Without this line the test would go
        // on with a dialog in an unknown state.
        if (QTest::currentTestFailed()) return;

        // A device checked with the mouse.
        open();
        click_tab(TFDALI_Access::Page_Select_Device);
        GridView* d = view("ACG_Device");
        click_cell(d, 5, Dev_Col_Enabled);
        QTRY_COMPARE(cell(dlg->device_grid(), 5, Dev_Col_Enabled), std::string("Y"));
        // The callback checks that the edit is still in the grid at the point where the helper
        // calls it.
        test::expect_leaving_asks(dlg, prompts, way, true, [&] {
            QCOMPARE(cell(dlg->device_grid(), 5, Dev_Col_Enabled), std::string("Y"));
        });
        if (QTest::currentTestFailed()) return;
        QVERIFY(!std::filesystem::exists(state.DALI_Access_File));
        QCOMPARE(test::read_text(state.DALI2_Access_File), rules);

        // An access rule unchecked with the mouse (a check state kept apart from the text),
        // and a typed function Mnemonic.
        prompts.clear();
        open();
        click_tab(TFDALI_Access::Page_Set_Access);
        // Rule 2 is index 1 and starts out checked, so one click unchecks it.
        click_cell(view("ASG"), 2, Acc_Enable);
        QTRY_VERIFY(!dlg->access_grid().cell(2, Acc_Enable).checked);
        test::expect_leaving_asks(dlg, prompts, way, false);
        if (QTest::currentTestFailed()) return;
        prompts.clear();
        open();
        click_tab(TFDALI_Access::Page_Functions);
        click_cell(view("ACG"), 3, Fun_Mnemonic);
        // The first key opens the editor and replaces the whole text, so "Function 3" becomes "z";
        // Return then commits it.
        type_keys(QStringLiteral("z"));
        press(Qt::Key_Return);
        QTRY_COMPARE(cell(dlg->function_grid(), 3, Fun_Mnemonic), std::string("z"));
        test::expect_leaving_asks(dlg, prompts, way, false);
        if (QTest::currentTestFailed()) return;
        QCOMPARE(test::read_text(state.DALI2_Access_File), rules);
        QVERIFY(!std::filesystem::exists(state.DALI_Access_File));
    }

    // Insert Row, then OK: the rules below the empty row would be lost, so OK refuses, names
    // the row, shows it on its tab and writes nothing; deleting the empty row mends it.
    void okRefusesAnEmptyRowAboveRulesInUse_data() {
        // One row for each table whose rules can be left with a gap.
        QTest::addColumn<int>("tab");
        QTest::newRow("Set Access") << int(TFDALI_Access::Page_Set_Access);
        QTest::newRow("Functions") << int(TFDALI_Access::Page_Functions);
    }
    void okRefusesAnEmptyRowAboveRulesInUse() {
        QFETCH(int, tab);
        write_rule_tables(small_rules(), state.DALI2_Access_File);
        const std::string rules = test::read_text(state.DALI2_Access_File);
        open();
        click_tab(tab);
        GridView* v = tab_view(tab);
        // A click on the row number selects the whole row, which makes row 2 the place of the
        // insertion. Rules 2 and 3 move to rows 3 and 4.
        click_row_number(v, 2);
        QCOMPARE(v->current_row(), 2);
        QTest::mouseClick(button("Btn_Insert_Row"), Qt::LeftButton);
        // Leaves the table's tab on purpose, so that OK has to bring it back on its own.
        click_tab(TFDALI_Access::Page_Select_Device);
        QTest::mouseClick(button("Btn_OK"), Qt::LeftButton);
        const std::string name = tab == TFDALI_Access::Page_Set_Access ? "Set Access" : "Functions";
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{name + " - Error Row 2!! The row is empty, so the rows below it "
                                                 "would be lost: fill it in or delete it"});
        QVERIFY(dlg->isVisible());
        QVERIFY(!std::filesystem::exists(state.DALI_Access_File));
        QCOMPARE(test::read_text(state.DALI2_Access_File), rules);
        QCOMPARE(tabs()->currentIndex(), tab);
        QCOMPARE(v->current_row(), 2);
        // The selection model counts from 0, so 1 means grid row 2.
        QVERIFY(v->selectionModel()->isRowSelected(1, QModelIndex()));

        prompts.clear();
        // No row is chosen first: OK has left row 2 current, and the button works on that. The
        // plain question shows that no rule names the empty row.
        QTest::mouseClick(button("Btn_Delete_Row"), Qt::LeftButton);
        QCOMPARE(prompts.questions(), std::vector<std::string>{"Are you sure to delete the Row number 2"});
        QTest::mouseClick(button("Btn_OK"), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        // Deletion undoes the insertion exactly, so the saved file equals the first one byte for
        // byte.
        QCOMPARE(test::read_text(state.DALI2_Access_File), rules);
    }

    // A failed check shows its row and column on the table's tab, scrolled into view.
    void failedCheckPointsAtTheFaultyCell_data() {
        // Each data row names the table, the faulty cell and the whole expected message. Rows 201
        // and 240 lie far down, so the grid has to scroll to show them.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("access Position, row 201")
            << int(TFDALI_Access::Page_Set_Access) << 201 << int(Acc_Position)
            << QStringLiteral("Set Access - Error Row 201!! Position Must be Between 0 and 1440");
        QTest::newRow("function Condition, row 240")
            << int(TFDALI_Access::Page_Functions) << 240 << int(Fun_Condition)
            << QStringLiteral("Functions - Error Row 240!! Condition cannot be empty");
    }
    void failedCheckPointsAtTheFaultyCell() {
        QFETCH(int, tab);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, message);
        // The full tables are used so that all rows above the faulty one are filled in and valid;
        // otherwise an earlier row would be reported.
        RuleTables t = full_rules();
        const size_t i = static_cast<size_t>(row - 1);
        // 1441 is one above the highest Position allowed. The other case clears the Condition
        // alone, so the row is not empty and gets the message for that column rather than the one
        // for an empty row.
        if (tab == TFDALI_Access::Page_Set_Access)
            t.access[i][Acc_Position] = std::string("1441");
        else
            t.functions[i][Fun_Condition].clear();
        write_rule_tables(t, state.DALI2_Access_File);
        const std::string rules = test::read_text(state.DALI2_Access_File);
        open();
        click_tab(TFDALI_Access::Page_Select_Device);
        QTest::mouseClick(button("Btn_OK"), Qt::LeftButton);
        QCOMPARE(prompts.errors(), std::vector<std::string>{message.toStdString()});
        QVERIFY(dlg->isVisible());
        QCOMPARE(test::read_text(state.DALI2_Access_File), rules);
        QCOMPARE(tabs()->currentIndex(), tab);
        GridView* v = tab_view(tab);
        QCOMPARE(v->current_cell(), (CellPos{row, column}));
        QVERIFY(v->selectionModel()->isSelected(idx(v, row, column)));
        // The whole cell must be inside the visible area, not just a part of it.
        QVERIFY(v->viewport()->rect().contains(v->visualRect(idx(v, row, column))));
    }

    // Keys typed right after a click on a filled cell of the current row all land, in every
    // kind of column of the three grids, and OK saves them.
    void keysTypedRightAfterAClickAreSaved() {
        write_device_table(varied_devices(), state.DALI_Access_File);
        write_rule_tables(full_rules(), state.DALI2_Access_File);
        open();
        // One step of the test. Rows count from 1, and keys equal to a single space mark a check
        // box column, which is handled differently below.
        struct Typing {
            int tab;
            int row;
            int column;
            int other;  // another cell of the row, clicked first
            const char* keys;
        };
        const int dev_other = Dev_Col_Device;
        const int acc_other = Acc_Mnemonic;
        const int fun_other = Fun_Mnemonic;
        // The cell itself is clicked first (a click on the current cell was what lost keys),
        // except a check box, which the first click would toggle.
        const Typing typing[] = {
            {TFDALI_Access::Page_Select_Device, 2, Dev_Col_Recall, Dev_Col_Recall, "N"},      // list
            {TFDALI_Access::Page_Select_Device, 2, Dev_Col_Min_Max, dev_other, " "},          // check box "N"
            {TFDALI_Access::Page_Set_Access, 1, Acc_ChannelNumber, Acc_ChannelNumber, "34"},  // text
            {TFDALI_Access::Page_Set_Access, 1, Acc_NumBytes, Acc_NumBytes, "1"},             // list
            {TFDALI_Access::Page_Set_Access, 1, Acc_Enable, acc_other, " "},                  // check state
            {TFDALI_Access::Page_Functions, 2, Fun_Value, Fun_Value, "25"},    // list taking text
            {TFDALI_Access::Page_Functions, 2, Fun_Function, fun_other, "T"},  // list, another cell first
            {TFDALI_Access::Page_Functions, 2, Fun_Val, Fun_Val, "50"},        // text
        };
        for (const Typing& t : typing) {
            // Entries are grouped by table, so a tab is clicked just when the table changes.
            if (tabs()->currentIndex() != t.tab) click_tab(t.tab);
            GridView* v = tab_view(t.tab);
            click_cell(v, t.row, t.other);
            // Waits past the double-click time, so that the next click counts as a second single
            // click and not as half of a double click.
            QTest::qWait(QApplication::doubleClickInterval() + 50);
            QCOMPARE(v->indexWidget(idx(v, t.row, t.other)), nullptr);  // the first click opened nothing
            const bool box = std::string(t.keys) == " ";
            // Reads the check state through the model, which serves both the device table's "Y" or
            // "N" column and the separate check state of an access rule.
            auto state_of = [&] {
                return v->grid_model()->data(idx(v, t.row, t.column), Qt::CheckStateRole);
            };
            const QVariant before = state_of();
            click_cell(v, t.row, t.column);
            // A click on a box toggles it, and so does the space bar typed at once after it.
            if (box) QTRY_VERIFY(state_of() != before);
            type_keys(QString::fromLatin1(t.keys));
            // Click and space toggle the box twice, so it ends where it started. That is why the
            // saved values are compared with the original tables further down.
            if (box) QTRY_COMPARE(state_of(), before);
            // Text and list cells need Return to commit; a check box has already changed.
            if (!box) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(v->indexWidget(idx(v, t.row, t.column)) == nullptr);
        }
        QTest::mouseClick(button("Btn_OK"), Qt::LeftButton);
        QCOMPARE(prompts.errors(), std::vector<std::string>{});
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        const DeviceTable devices = read_device_table(state.DALI_Access_File);
        // Index 1 is grid row 2. A single "N" was enough to pick "None" from the list, as "T"
        // picks "Toggle" below.
        QCOMPARE(devices[1].Recall_Level, std::string("None"));
        QCOMPARE(devices[1].Min_Max_Value, varied_devices()[1].Min_Max_Value);
        RuleTables saved;
        read_rule_tables(state.DALI2_Access_File, saved);
        QCOMPARE(saved.access[0][Acc_ChannelNumber], std::string("34"));
        QCOMPARE(saved.access[0][Acc_NumBytes], std::string("1"));
        QCOMPARE(saved.access[0].Enable, full_rules().access[0].Enable);
        // The old value was "12.5"; a lost first key would leave "5" here, and typing that did not
        // replace the old text would leave a longer one.
        QCOMPARE(saved.functions[1][Fun_Value], std::string("25"));
        QCOMPARE(saved.functions[1][Fun_Function], std::string("Toggle"));
        QCOMPARE(saved.functions[1][Fun_Val], std::string("50"));
    }

    // The dialog's own two messages, in English and in Italian, rendered to be looked at.
    void screenshotsOfTheNewMessages_data() {
        // An empty language means the built-in English texts. The other two columns are the
        // expected question and refusal, compared in full.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("English") << QString() << QStringLiteral("Do you want to exit without saving changes?")
                                 << QStringLiteral(
                                        "Functions - Error Row 2!! The row is empty, so the rows below it "
                                        "would be lost: fill it in or delete it");
        QTest::newRow("Italiano") << QStringLiteral("Italiano")
                                  << QStringLiteral("Vuoi uscire senza salvare le modifiche?")
                                  << QStringLiteral(
                                         "Funzioni - Errore Riga 2!! La riga è vuota, quindi le righe sotto "
                                         "di essa andrebbero perse: compilala o cancellala");
    }
    void screenshotsOfTheNewMessages() {
        QFETCH(QString, language);
        QFETCH(QString, question);
        QFETCH(QString, refusal);
        if (!language.isEmpty())
            QVERIFY(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                             "LANGUAGE" / (language.toStdString() + ".lng")));
        // The dialog was built in init() with the default texts, so it has to be told about the
        // loaded language.
        dlg->Set_Lang();
        write_rule_tables(small_rules(), state.DALI2_Access_File);
        open();
        click_tab(TFDALI_Access::Page_Functions);
        click_row_number(view("ACG"), 2);
        // Makes an empty row 2 above rules in use: OK then gives the refusal, and Cancel gives the
        // question because of the unsaved row.
        QTest::mouseClick(button("Btn_Insert_Row"), Qt::LeftButton);
        QTest::mouseClick(button("Btn_OK"), Qt::LeftButton);
        // Queued after OK so that it goes to Cancel's question. With No the dialog stays as it is.
        prompts.answers = {false};
        QTest::mouseClick(button("Btn_Cancel"), Qt::LeftButton);
        QCOMPARE(prompts.errors(), std::vector<std::string>{refusal.toStdString()});
        QCOMPARE(prompts.questions(), std::vector<std::string>{question.toStdString()});
        // The file names carry the language, so the pictures of one run do not replace those of
        // the other.
        const QString tag = language.isEmpty() ? QStringLiteral("english") : language.toLower();
        QVERIFY(QFile::exists(
            test::save_message_screenshot(refusal, false, QStringLiteral("dali_empty_row_") + tag)));
        QVERIFY(QFile::exists(
            test::save_message_screenshot(question, true, QStringLiteral("dali_discard_") + tag)));
        texts.Fill_Default_Texts();
    }

    void screenshotsOfTheThreeTabs() {
        // The tables are filled so that the pictures show the grids in use.
        write_device_table(varied_devices(), state.DALI_Access_File);
        write_rule_tables(full_rules(), state.DALI2_Access_File);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        const char* names[] = {"dali_select_device", "dali_set_access", "dali_functions"};
        // The index serves both as tab number and as position in the list of names, so the two
        // must stay in the same order.
        for (int i = 0; i < 3; ++i) {
            tabs()->setCurrentIndex(i);
            const QString path = test::save_screenshot(dlg, QLatin1String(names[i]));
            QVERIFY(QFile::exists(path));
        }
    }
};

// Supplies main() with an application object and runs the private slots. The moc include after it
// is needed because a Q_OBJECT class is defined in this .cpp and not in a header.
QTEST_MAIN(TestDaliDialog)
#include "test_dali_dialog.moc"
