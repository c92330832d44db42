// Editing large tables in the two table dialogs: undo and redo of every kind of change, the
// find bar, and the row operations on a block of rows with their shortcuts. Everything is
// driven by real input events on the widget that has the focus.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <set>

#include "app/app_context.h"
#include "dali/dali_grids.h"
#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"
#include "ui/file_chooser.h"
#include "ui/find_bar.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/modbus_dialog.h"
#include "ui/qt_text.h"
#include "ui_test_support.h"

using namespace varnisto;
using test::click_cell;
using test::click_row_number;
namespace fs = std::filesystem;

namespace {

class ScriptedChooser : public FileChooser {
public:
    std::optional<fs::path> answer;
    std::optional<fs::path> save_file(QWidget*, const QString&, const fs::path&, const QString&) override {
        return answer;
    }
    std::optional<fs::path> open_file(QWidget*, const QString&, const fs::path&, const QString&) override {
        return answer;
    }
};

// `rows` read rules that pass the check; row n has Slave ID n % 200 + 1 and Mnemonic "rule n".
ModbusTables modbus_rules(int rows) {
    ModbusTables t;
    for (int r = 0; r < rows; ++r) {
        ReadRule& rd = t.read[static_cast<size_t>(r)];
        rd.texts = {"",
                    "Y",
                    std::to_string(r % 200 + 1),
                    "Holding Register",
                    std::to_string(r),
                    "1",
                    "1000",
                    "3",
                    std::to_string(r % 60 * 2),
                    "",
                    "N",
                    "rule " + std::to_string(r + 1)};
    }
    WriteRule& wr = t.write[0];
    wr.texts = {"", "Y", "9", "Coil Status", "0", "8", "0", "Y", "N", "1", "0", "0", "N", "lamp"};
    return t;
}

// Three function rules, three access rules, devices of every kind.
void write_dali_files(const SharedState& state) {
    DeviceTable d;
    for (int n = 0; n < DALI_Device_Count; ++n) {
        d[static_cast<size_t>(n)].Enabled = n % 4 != 3;
        d[static_cast<size_t>(n)].Min_Max_Value = n % 2 == 0;
        d[static_cast<size_t>(n)].Recall_Level = std::string(Recall_Level_Names[static_cast<size_t>(n % 3)]);
    }
    write_device_table(d, state.DALI_Access_File);
    RuleTables t;
    for (size_t i = 0; i < 3; ++i) {
        t.functions[i].texts = {std::string(Function_Names[i + 1]),
                                "When Greater to Value",
                                "12.5",
                                Channel_Names()[i],
                                "10",
                                "0",
                                "Function " + std::to_string(i + 1)};
        t.access[i].Enable = i != 1;
        t.access[i].texts = {"Device",
                             std::string(DevType[i]),
                             std::to_string(i),
                             "0",
                             "5",
                             "1000",
                             "5000",
                             "1 - Function 1",
                             std::to_string(i * 5),
                             "1",
                             "Rule " + std::to_string(i + 1)};
    }
    write_rule_tables(t, state.DALI2_Access_File);
}

// What a grid shows, for telling two states of the tables apart.
std::vector<std::string> shown(const Grid& g) {
    std::vector<std::string> out;
    for (int r = 1; r <= g.data_rows(); ++r)
        for (int c = 1; c < g.column_total(); ++c) {
            const GridCell& k = g.cell(r, c);
            out.push_back(k.has_check ? (k.checked ? "[x]" : "[ ]") : k.text);
        }
    return out;
}

// What the model gives a view, row by row: each cell's text or check state.
std::vector<QStringList> model_rows(const GridModel* m) {
    std::vector<QStringList> rows;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            const QVariant check = m->data(i, Qt::CheckStateRole);
            cells << (check.isValid() ? QString::number(check.toInt())
                                      : m->data(i, Qt::DisplayRole).toString());
        }
        rows.push_back(cells);
    }
    return rows;
}

// Every cell of a grid as a user can tell it apart: text, check box and its state, whether it
// can be edited, its colour; row after row from row 1, column 0 included.
std::vector<std::string> every_cell(const Grid& g) {
    std::vector<std::string> out;
    for (int r = 1; r <= g.data_rows(); ++r)
        for (int c = 0; c < g.column_total(); ++c) {
            const GridCell& k = g.cell(r, c);
            std::string one = k.text;
            one += k.has_check ? (k.checked ? "|[x]" : "|[ ]") : "|";
            one += k.read_only ? "|ro|" : "|rw|";
            if (k.background) one += std::to_string(*k.background);
            out.push_back(std::move(one));
        }
    return out;
}

// The rows (0-based) a spy on a model's dataChanged saw announced: those a view repaints.
std::set<int> announced_rows(const QSignalSpy& spy) {
    std::set<int> rows;
    for (const QList<QVariant>& args : spy)
        for (int r = args.at(0).value<QModelIndex>().row(); r <= args.at(1).value<QModelIndex>().row(); ++r)
            rows.insert(r);
    return rows;
}

}  // namespace

class TestTableEditing : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    ScriptedChooser chooser;
    std::unique_ptr<AppContext> ctx;

    QModelIndex idx(GridView* v, int row, int col) { return v->grid_model()->index(row - 1, col); }
    // A key on the widget that has the focus, as from a keyboard.
    void key(QDialog* d, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr && d->isAncestorOf(target) ? target : static_cast<QWidget*>(d), k,
                        mods);
    }
    // Each key goes to the widget that has the focus when it is typed (the first one opens the
    // cell's editor).
    void type(const QString& keys) {
        for (QChar ch : keys) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }
    void show(QDialog* d) {
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
    }
    void click_tab(QDialog* d, const char* tabs_name, int i) {
        test::click_tab(d->findChild<QTabWidget*>(QLatin1String(tabs_name)), i);
    }
    QPushButton* button(QDialog* d, const char* name) {
        return d->findChild<QPushButton*>(QLatin1String(name));
    }
    // Picks `item` from the list of a list cell: the list pops up and the item is clicked.
    void choose(GridView* v, int row, int col, const QString& item) {
        v->setFocus();
        click_cell(v, row, col);
        v->edit(idx(v, row, col));
        auto* combo = v->viewport()->findChild<GridListEditor*>();
        QVERIFY(combo != nullptr);
        combo->showPopup();
        auto* popup = qobject_cast<QListView*>(combo->view());
        QVERIFY(popup != nullptr);
        QTRY_VERIFY(popup->isVisible());
        const int i = combo->findText(item);
        QVERIFY(i >= 0);
        popup->scrollTo(popup->model()->index(i, 0));
        QTest::mouseClick(popup->viewport(), Qt::LeftButton, {},
                          popup->visualRect(popup->model()->index(i, 0)).center());
        QTRY_VERIFY(v->viewport()->findChild<GridListEditor*>() == nullptr);
        // The offscreen platform gives the activation back to no window when a popup closes;
        // a desktop gives it back to the dialog, with the focus in the grid.
        v->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v->window()));
        v->setFocus();
    }
    // Right-clicks the title of `col` and clicks `item` in the menu that pops up.
    void header_menu(GridView* v, int col, const QString& item) {
        QHeaderView* h = v->horizontalHeader();
        const QPoint at(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::RightButton, {}, at);
        QContextMenuEvent menu_event(QContextMenuEvent::Mouse, at, h->viewport()->mapToGlobal(at));
        QApplication::sendEvent(h->viewport(), &menu_event);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
        for (QAction* a : menu->actions())
            if (a->text() == item)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }

    std::unique_ptr<TFSetAccess> modbus(int rows) {
        Save_Modbus_Access(state.ModbusM_SetAccess_File, modbus_rules(rows));
        auto d = std::make_unique<TFSetAccess>(*ctx);
        d->set_file_chooser(&chooser);
        return d;
    }
    std::unique_ptr<TFDALI_Access> dali() {
        write_dali_files(state);
        auto d = std::make_unique<TFDALI_Access>(*ctx);
        d->set_file_chooser(&chooser);
        return d;
    }

private slots:
    void init() {
        dir = std::make_unique<test::TempDir>();
        state = SharedState{};
        state.Conf_Path = dir->path();
        state.Set_Files();
        texts.Fill_Default_Texts();
        prompts.clear();
        chooser = ScriptedChooser{};
        ctx = std::make_unique<AppContext>(AppContext{state, texts, prompts});
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() {
        ctx.reset();
        dir.reset();
    }

    // Each kind of change is one step: undone, the tables are as read and OK writes the saved
    // bytes again; redone (Ctrl+Y or Ctrl+Shift+Z), they are as the change left them.
    void undoAndRedoEachKindOfChange_data() {
        QTest::addColumn<QString>("kind");
        for (const char* k :
             {"typed cell", "check box", "list choice", "delete row", "insert rows by key",
              "paste of several rows", "import", "spreadsheet paste", "header menu", "select all",
              "event choice with its condition", "check box kept apart", "delete rows by key"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void undoAndRedoEachKindOfChange() {
        QFETCH(QString, kind);
        const bool on_dali = kind == QLatin1String("header menu") || kind == QLatin1String("select all") ||
                             kind.startsWith(QLatin1String("event")) ||
                             kind.startsWith(QLatin1String("check box kept")) ||
                             kind == QLatin1String("delete rows by key");
        std::unique_ptr<RuleTableDialog> owner;
        std::vector<const Grid*> grids;
        std::vector<fs::path> files;
        TFSetAccess* mb = nullptr;
        TFDALI_Access* da = nullptr;
        if (on_dali) {
            auto d = dali();
            da = d.get();
            grids = {&da->device_grid(), &da->access_grid(), &da->function_grid()};
            files = {state.DALI_Access_File, state.DALI2_Access_File};
            owner = std::move(d);
        } else {
            auto d = modbus(6);
            mb = d.get();
            grids = {&mb->read_table(), &mb->write_table()};
            files = {state.ModbusM_SetAccess_File};
            owner = std::move(d);
        }
        RuleTableDialog* dlg = owner.get();
        auto bytes = [&] {
            std::string all;
            for (const auto& f : files) all += test::read_text(f) + "\n--\n";
            return all;
        };
        auto tables = [&] {
            std::vector<std::vector<std::string>> all;
            for (const Grid* g : grids) all.push_back(shown(*g));
            return all;
        };
        // The files as the program writes them.
        show(dlg);
        QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        const std::string saved = bytes();

        show(dlg);
        const auto before = tables();
        test::write_text(dir->path() / "in.csv",
                         "Slave_ID,Type,Address,NPoint,PollTime,MaxError,Position\r\n"
                         "77,Input Register,5,1,100,0,0\r\n");
        chooser.answer = dir->path() / "in.csv";
        if (kind == QLatin1String("typed cell")) {
            click_cell(mb->read_view(), 3, RdMnemonic);
            type(QStringLiteral("pump"));
            key(dlg, Qt::Key_Return);
            QTRY_COMPARE(mb->read_table().text(3, RdMnemonic), std::string("pump"));
        } else if (kind == QLatin1String("check box")) {
            click_cell(mb->read_view(), 2, RdSwap);
        } else if (kind == QLatin1String("list choice")) {
            choose(mb->read_view(), 2, RdType, QStringLiteral("Input Register"));
        } else if (kind == QLatin1String("delete row")) {
            click_cell(mb->read_view(), 2, RdAddress);
            QTest::mouseClick(button(dlg, "Btn_Delete_Row"), Qt::LeftButton);
        } else if (kind == QLatin1String("insert rows by key")) {
            click_row_number(mb->read_view(), 2);
            click_row_number(mb->read_view(), 3, Qt::ShiftModifier);
            key(dlg, Qt::Key_Insert);
            QCOMPARE(mb->read_table().text(5, RdMnemonic), std::string("rule 3"));
        } else if (kind == QLatin1String("paste of several rows")) {
            click_row_number(mb->read_view(), 1);
            key(dlg, Qt::Key_Down, Qt::ShiftModifier);
            key(dlg, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(dlg->undo_stack().count(), 0);  // a copy changes no table
            click_cell(mb->read_view(), 5, RdSlaveID);
            key(dlg, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(mb->read_table().text(6, RdMnemonic), std::string("rule 2"));
        } else if (kind == QLatin1String("import")) {
            click_cell(mb->read_view(), 1, RdSlaveID);
            key(dlg, Qt::Key_I, Qt::ControlModifier);
            QCOMPARE(mb->read_table().text(1, RdSlaveID), std::string("77"));
        } else if (kind == QLatin1String("spreadsheet paste")) {
            QGuiApplication::clipboard()->setText(
                QStringLiteral("Y\t20\tInput Status\t7\t16\t10\t0\t100\t3\tN\tfrom the sheet\n"));
            click_cell(mb->read_view(), 7, RdSlaveID);
            key(dlg, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(mb->read_table().text(7, RdMnemonic), std::string("from the sheet"));
        } else if (kind == QLatin1String("header menu")) {
            header_menu(da->findChild<GridView*>(QStringLiteral("ACG_Device")), Dev_Col_Recall,
                        QStringLiteral("Select All Recall Old Value Level for Switch"));
            QCOMPARE(da->device_grid().text(1, Dev_Col_Recall),
                     std::string("Recall Old Value Level for Switch"));
        } else if (kind == QLatin1String("select all")) {
            QTest::mouseClick(button(dlg, "Btn_Select_All"), Qt::LeftButton);
        } else if (kind.startsWith(QLatin1String("event"))) {
            click_tab(dlg, "PC_DALI", TFDALI_Access::Page_Functions);
            choose(da->findChild<GridView*>(QStringLiteral("ACG")), 2, Fun_Value, QStringLiteral("Vacant"));
            QCOMPARE(da->function_grid().text(2, Fun_Condition), std::string("NAND Logic with Value"));
        } else if (kind.startsWith(QLatin1String("check box kept"))) {
            click_tab(dlg, "PC_DALI", TFDALI_Access::Page_Set_Access);
            click_cell(da->findChild<GridView*>(QStringLiteral("ASG")), 2, Acc_Enable);
            QVERIFY(da->access_grid().cell(2, Acc_Enable).checked);
        } else if (kind == QLatin1String("delete rows by key")) {
            click_tab(dlg, "PC_DALI", TFDALI_Access::Page_Set_Access);
            click_row_number(da->findChild<GridView*>(QStringLiteral("ASG")), 1);
            key(dlg, Qt::Key_Down, Qt::ShiftModifier);
            key(dlg, Qt::Key_Delete);
            QCOMPARE(prompts.questions(),
                     std::vector<std::string>{"Are you sure to delete the 2 rows from row number 1"});
            QCOMPARE(da->access_grid().text(1, Acc_Mnemonic), std::string("Rule 3"));
        }
        const auto after = tables();
        QVERIFY(after != before);
        QCOMPARE(dlg->undo_stack().count(), 1);

        key(dlg, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(tables() == before);
        key(dlg, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(tables() == after);
        key(dlg, Qt::Key_Z, Qt::ControlModifier);
        key(dlg, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
        QVERIFY(tables() == after);
        key(dlg, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(tables() == before);
        // Back as read: Cancel has nothing to ask; OK writes the saved bytes.
        QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(bytes(), saved);
        // OK forgot the steps.
        QCOMPARE(dlg->undo_stack().count(), 0);
    }

    // Row operations, undone one by one with Ctrl+Z and redone with Ctrl+Y and Ctrl+Shift+Z:
    // each undo gives back every cell of every table as it was before that step (what names
    // the rows included), each redo as it was after; the step's first changed cell is then
    // the current one, on its tab.
    void undoAndRedoOfRowOperationsGiveBackEveryCell_data() {
        QTest::addColumn<bool>("on_dali");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("steps");
        // What "sheet" pastes as a spreadsheet's row; for the functions: Toggle, Next Function 3.
        QTest::addColumn<QString>("sheet");
        auto steps = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(';')); };
        const QString none;
        QTest::newRow("delete at the start") << false << 0 << steps("delete 1-1") << none;
        QTest::newRow("delete in the middle") << false << 0 << steps("delete 200-202") << none;
        QTest::newRow("delete at the end") << false << 0 << steps("delete 512-512;delete 509-511") << none;
        QTest::newRow("rows not adjacent cleared, then a delete between them")
            << false << 0 << steps("clear 2,5;delete 3-3") << none;
        QTest::newRow("insert then delete")
            << false << 0 << steps("insert 1-2;delete 300-300;insert 511-512") << none;
        QTest::newRow("undo past a paste")
            << false << 0 << steps("copy 1-2;paste 10;delete 5-5;delete 1-1") << none;
        QTest::newRow("write table, hidden columns travel")
            << false << 1 << steps("insert 1-1;delete 2-2;delete 1-1") << none;
        QTest::newRow("functions named by number follow, then lose their function")
            << true << int(TFDALI_Access::Page_Functions)
            << steps("sheet 4;insert 1-1;delete 2-2;delete 1-1;insert 2-3")
            << QStringLiteral("Toggle\tNo Condition\t1\tDALI Channel 2\t0\t3\tToggle\n");
        QTest::newRow("check boxes kept apart, freed rows read-only")
            << true << int(TFDALI_Access::Page_Set_Access) << steps("delete 1-2;insert 1-1;clear 2,4")
            << none;
    }
    void undoAndRedoOfRowOperationsGiveBackEveryCell() {
        QFETCH(bool, on_dali);
        QFETCH(int, tab);
        QFETCH(QStringList, steps);
        QFETCH(QString, sheet);
        std::unique_ptr<RuleTableDialog> owner;
        std::vector<std::pair<GridView*, const Grid*>> tables;  // in tab order
        const char* tabs_name = nullptr;
        if (on_dali) {
            auto d = dali();
            tables = {{d->findChild<GridView*>(QStringLiteral("ACG_Device")), &d->device_grid()},
                      {d->findChild<GridView*>(QStringLiteral("ASG")), &d->access_grid()},
                      {d->findChild<GridView*>(QStringLiteral("ACG")), &d->function_grid()}};
            tabs_name = "PC_DALI";
            owner = std::move(d);
        } else {
            auto d = modbus(Modbus_Rule_Rows);
            tables = {{d->read_view(), &d->read_table()}, {d->write_view(), &d->write_table()}};
            tabs_name = "PC_Access";
            owner = std::move(d);
        }
        RuleTableDialog* dlg = owner.get();
        auto* tabs = dlg->findChild<QTabWidget*>(QLatin1String(tabs_name));
        auto state_now = [&] {
            std::vector<std::vector<std::string>> all;
            for (const auto& t : tables) all.push_back(every_cell(*t.second));
            return all;
        };
        show(dlg);
        if (tab != 0) click_tab(dlg, tabs_name, tab);
        GridView* v = tables[static_cast<size_t>(tab)].first;
        const int last_col = v->grid()->visible_data_columns().back();
        auto rows_of = [](const QString& arg, QChar sep) {
            const QStringList ends = arg.split(sep);
            return std::pair{ends.front().toInt(), ends.back().toInt()};
        };
        std::vector<std::vector<std::vector<std::string>>> states{state_now()};
        for (const QString& step : steps) {
            const QString op = step.section(QLatin1Char(' '), 0, 0), arg = step.section(QLatin1Char(' '), 1);
            if (op == QLatin1String("delete") || op == QLatin1String("insert") ||
                op == QLatin1String("copy")) {
                const auto [first, last] = rows_of(arg, QLatin1Char('-'));
                click_row_number(v, first);
                if (last != first) click_row_number(v, last, Qt::ShiftModifier);
                if (op == QLatin1String("copy"))
                    key(dlg, Qt::Key_C, Qt::ControlModifier);
                else
                    key(dlg, op == QLatin1String("delete") ? Qt::Key_Delete : Qt::Key_Insert);
            } else if (op == QLatin1String("clear")) {
                const auto [first, second] = rows_of(arg, QLatin1Char(','));
                click_row_number(v, first);
                click_row_number(v, second, Qt::ControlModifier);
                QCOMPARE(v->selectionModel()->selectedRows().size(), 2);
                key(dlg, Qt::Key_Delete);
            } else if (op == QLatin1String("paste") || op == QLatin1String("sheet")) {
                if (op == QLatin1String("sheet")) QGuiApplication::clipboard()->setText(sheet);
                click_cell(v, arg.toInt(), last_col);
                key(dlg, Qt::Key_V, Qt::ControlModifier);
            } else {
                QFAIL(qPrintable(step));
            }
            if (op == QLatin1String("copy")) continue;
            QVERIFY2(state_now() != states.back(), qPrintable(step));
            states.push_back(state_now());
        }
        const int count = static_cast<int>(states.size()) - 1;
        QCOMPARE(dlg->undo_stack().count(), count);

        // The first cell that differs between two states, shown as the program shows it: on its
        // tab, in the column that was current when it is a hidden one or the row numbers.
        auto check_shown = [&](const auto& a, const auto& b, const std::vector<CellPos>& current_before) {
            for (size_t t = 0; t < a.size(); ++t) {
                const Grid& g = *tables[t].second;
                for (size_t k = 0; k < a[t].size(); ++k) {
                    if (a[t][k] == b[t][k]) continue;
                    const int row = static_cast<int>(k) / g.column_total() + 1;
                    int col = static_cast<int>(k) % g.column_total();
                    if (col == 0 || g.column(col).hidden) col = std::max(current_before[t].col, 1);
                    QCOMPARE(tabs->currentIndex(), static_cast<int>(t));
                    QCOMPARE(tables[t].first->current_cell(), (CellPos{row, col}));
                    return;
                }
            }
            QFAIL("the states do not differ");
        };
        auto currents = [&] {
            std::vector<CellPos> out;
            for (const auto& t : tables) out.push_back(t.first->current_cell());
            return out;
        };
        for (int k = count; k >= 1; --k) {
            const std::vector<CellPos> before = currents();
            key(dlg, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY2(state_now() == states[static_cast<size_t>(k - 1)],
                     qPrintable(QStringLiteral("undo %1").arg(k)));
            check_shown(states[static_cast<size_t>(k - 1)], states[static_cast<size_t>(k)], before);
            if (QTest::currentTestFailed()) return;
        }
        key(dlg, Qt::Key_Z, Qt::ControlModifier);  // nothing more to undo
        QVERIFY(state_now() == states.front());
        for (int k = 1; k <= count; ++k) {
            const std::vector<CellPos> before = currents();
            if (k % 2 == 1)
                key(dlg, Qt::Key_Y, Qt::ControlModifier);
            else
                key(dlg, Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
            QVERIFY2(state_now() == states[static_cast<size_t>(k)],
                     qPrintable(QStringLiteral("redo %1").arg(k)));
            check_shown(states[static_cast<size_t>(k - 1)], states[static_cast<size_t>(k)], before);
            if (QTest::currentTestFailed()) return;
        }
        // Back and forth once more from the end: the steps are whole after being applied.
        key(dlg, Qt::Key_Z, Qt::ControlModifier);
        key(dlg, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(count < 2 || state_now() == states[static_cast<size_t>(count - 2)]);
        key(dlg, Qt::Key_Y, Qt::ControlModifier);
        key(dlg, Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(state_now() == states.back());
    }

    // Several edits are as many steps, undone last first; Cancel forgets them.
    void stepsComeBackInOrderAndCancelForgetsThem() {
        auto dlg = modbus(3);
        show(dlg.get());
        GridView* v = dlg->read_view();
        for (const QString& t : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            click_cell(v, 1, RdMnemonic);
            type(t);
            key(dlg.get(), Qt::Key_Return);
            QTRY_COMPARE(dlg->read_table().text(1, RdMnemonic), from_q(t));
        }
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("c"));
        key(dlg.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("b"));
        // The undone cell is the current one.
        QCOMPARE(v->current_cell(), (CellPos{1, RdMnemonic}));
        key(dlg.get(), Qt::Key_Z, Qt::ControlModifier);
        key(dlg.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("rule 1"));
        key(dlg.get(), Qt::Key_Z, Qt::ControlModifier);  // nothing more to undo
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("rule 1"));
        key(dlg.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("a"));
        // A new change drops what could be redone.
        click_cell(v, 2, RdMnemonic);
        type(QStringLiteral("x"));
        key(dlg.get(), Qt::Key_Return);
        QTRY_COMPARE(dlg->read_table().text(2, RdMnemonic), std::string("x"));
        key(dlg.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("a"));
        QCOMPARE(dlg->undo_stack().count(), 2);

        prompts.answers = {true};
        QTest::mouseClick(button(dlg.get(), "Btn_Cancel"), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
        QCOMPARE(dlg->undo_stack().count(), 0);
        show(dlg.get());
        key(dlg.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(dlg->read_table().text(1, RdMnemonic), std::string("rule 1"));
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("rule 2"));
    }

    // The Condition a list choice brings belongs to that choice's step, never to an older one.
    void conditionFromAChoiceIsUndoneWithTheChoiceOnly() {
        auto dlg = dali();
        show(dlg.get());
        click_tab(dlg.get(), "PC_DALI", TFDALI_Access::Page_Functions);
        GridView* fun = dlg->findChild<GridView*>(QStringLiteral("ACG"));
        const Grid& f = dlg->function_grid();
        const int value = Fun_Value, condition = Fun_Condition, mnemonic = Fun_Mnemonic;
        // Typed, the event leaves the Condition as it is.
        click_cell(fun, 2, value);
        type(QStringLiteral("Vacant"));
        key(dlg.get(), Qt::Key_Return);
        QTRY_COMPARE(f.text(2, value), std::string("Vacant"));
        click_cell(fun, 1, mnemonic);
        type(QStringLiteral("x"));
        key(dlg.get(), Qt::Key_Return);
        QTRY_COMPARE(f.text(1, mnemonic), std::string("x"));
        // Chosen from the list, the same event changes only the Condition: a step of its own.
        choose(fun, 2, value, QStringLiteral("Vacant"));
        QCOMPARE(f.text(2, condition), std::string("NAND Logic with Value"));
        QCOMPARE(dlg->undo_stack().count(), 3);
        key(dlg.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.text(2, condition), std::string("When Greater to Value"));
        QCOMPARE(f.text(1, mnemonic), std::string("x"));
        key(dlg.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.text(1, mnemonic), std::string("Function 1"));
        QCOMPARE(f.text(2, value), std::string("Vacant"));
    }

    void findsAMnemonicAmong512Rows() {
        ModbusTables rules = modbus_rules(Modbus_Rule_Rows);
        rules.read[486][RdMnemonic] = "Pump house";
        rules.read[486][RdAddress] = "65535";
        Save_Modbus_Access(state.ModbusM_SetAccess_File, rules);
        TFSetAccess dlg(*ctx);
        show(&dlg);
        GridView* v = dlg.read_view();
        click_cell(v, 1, RdSlaveID);
        key(&dlg, Qt::Key_F, Qt::ControlModifier);
        FindBar* bar = dlg.find_bar();
        QVERIFY(bar->isVisible());
        auto* field = bar->findChild<QLineEdit*>(QStringLiteral("E_Find"));
        QCOMPARE(QApplication::focusWidget(), field);
        auto* count = bar->findChild<QLabel*>(QStringLiteral("L_Find_Count"));

        type(QStringLiteral("PUMP"));
        QCOMPARE(v->current_cell(), (CellPos{487, RdMnemonic}));
        QCOMPARE(count->text(), QStringLiteral("1 of 1"));
        QVERIFY(v->viewport()->rect().contains(v->visualRect(idx(v, 487, RdMnemonic))));

        // Any column: the Address, here.
        field->selectAll();
        type(QStringLiteral("65535"));
        QCOMPARE(v->current_cell(), (CellPos{487, RdAddress}));

        // "rule 1", "rule 10" to "rule 19", "rule 100" to "rule 199": 111 rows.
        click_cell(v, 1, RdSlaveID);
        key(&dlg, Qt::Key_F, Qt::ControlModifier);
        type(QStringLiteral("rule 1"));
        QCOMPARE(count->text(), QStringLiteral("1 of 111"));
        QCOMPARE(v->current_cell(), (CellPos{1, RdMnemonic}));
        key(&dlg, Qt::Key_Return);
        QCOMPARE(v->current_cell(), (CellPos{10, RdMnemonic}));
        QCOMPARE(count->text(), QStringLiteral("2 of 111"));
        key(&dlg, Qt::Key_Return, Qt::ShiftModifier);
        key(&dlg, Qt::Key_Return, Qt::ShiftModifier);  // round to the last
        QCOMPARE(v->current_cell(), (CellPos{199, RdMnemonic}));
        QCOMPARE(count->text(), QStringLiteral("111 of 111"));
        key(&dlg, Qt::Key_Enter);
        QCOMPARE(v->current_cell(), (CellPos{1, RdMnemonic}));
        // The tables were not touched, OK was not pressed.
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.undo_stack().count(), 0);

        field->selectAll();
        type(QStringLiteral("no such text"));
        QCOMPARE(count->text(), QStringLiteral("No match"));

        // Escape closes the bar and only the bar; the next one is the dialog's.
        key(&dlg, Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(v));
        QVERIFY(prompts.messages.empty());
        key(&dlg, Qt::Key_Escape);
        QVERIFY(!dlg.isVisible());
    }

    void findOnTheOtherTabsAndEscapeWithTheFocusInTheGrid() {
        auto dlg = dali();
        show(dlg.get());
        click_tab(dlg.get(), "PC_DALI", TFDALI_Access::Page_Functions);
        key(dlg.get(), Qt::Key_F, Qt::ControlModifier);
        type(QStringLiteral("function 3"));
        GridView* fun = dlg->findChild<GridView*>(QStringLiteral("ACG"));
        QCOMPARE(fun->current_cell(), (CellPos{3, Fun_Mnemonic}));
        // On another tab the bar searches that tab's table.
        click_tab(dlg.get(), "PC_DALI", TFDALI_Access::Page_Select_Device);
        QVERIFY(dlg->find_bar()->isVisible());
        auto* field = dlg->find_bar()->findChild<QLineEdit*>(QStringLiteral("E_Find"));
        field->setFocus();
        field->selectAll();
        type(QStringLiteral("device 63"));
        GridView* dev = dlg->findChild<GridView*>(QStringLiteral("ACG_Device"));
        QCOMPARE(dev->current_cell(), (CellPos{64, 0}));
        // Escape from the grid closes the open bar too, and only it.
        dev->setFocus();
        key(dlg.get(), Qt::Key_Escape);
        QVERIFY(!dlg->find_bar()->isVisible());
        QVERIFY(dlg->isVisible());
    }

    void deleteCopyAndPasteARangeOfRows() {
        auto dlg = modbus(8);
        show(dlg.get());
        GridView* v = dlg->read_view();

        // Shift+click on the row numbers: rows 2 to 4; Delete asks once.
        click_row_number(v, 2);
        click_row_number(v, 4, Qt::ShiftModifier);
        prompts.answers = {false};
        key(dlg.get(), Qt::Key_Delete);
        QCOMPARE(prompts.questions(),
                 std::vector<std::string>{"Are you sure to delete the 3 rows from row number 2"});
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("rule 2"));
        QCOMPARE(dlg->undo_stack().count(), 0);
        prompts.clear();
        QTest::mouseClick(button(dlg.get(), "Btn_Delete_Row"), Qt::LeftButton);
        QCOMPARE(prompts.questions().size(), size_t(1));
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("rule 5"));
        QCOMPARE(dlg->read_table().text(5, RdMnemonic), std::string("rule 8"));
        QCOMPARE(dlg->read_table().text(6, RdSlaveID), std::string(""));
        QCOMPARE(dlg->undo_stack().count(), 1);

        // Shift+Down from a row number: rows 1 to 3, and back up to 1 to 2.
        prompts.clear();
        click_row_number(v, 1);
        key(dlg.get(), Qt::Key_Down, Qt::ShiftModifier);
        key(dlg.get(), Qt::Key_Down, Qt::ShiftModifier);
        key(dlg.get(), Qt::Key_Down, Qt::ShiftModifier);
        key(dlg.get(), Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(v->selectionModel()->selectedRows().size(), 3);
        key(dlg.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(state.Row_Clipboard.row_count(), 3);
        QVERIFY(
            QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Y\t1\tHolding Register\t0\t")));
        // Into rows 6 to 8, all empty: no question.
        click_cell(v, 6, RdAddress);
        key(dlg.get(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(prompts.messages.empty());
        QCOMPARE(dlg->read_table().text(6, RdMnemonic), std::string("rule 1"));
        QCOMPARE(dlg->read_table().text(8, RdMnemonic), std::string("rule 6"));
        // Over rows 4 to 6, in use: one question for the three.
        click_row_number(v, 4);
        QTest::mouseClick(button(dlg.get(), "Btn_Paste_Row"), Qt::LeftButton);
        QCOMPARE(prompts.questions(),
                 std::vector<std::string>{"Row Already used. Do you want to overwrite the values?"});
        QCOMPARE(dlg->read_table().text(5, RdMnemonic), std::string("rule 5"));
        // Past the last row: refused.
        prompts.clear();
        click_cell(v, 511, RdAddress);
        key(dlg.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(prompts.errors(),
                 std::vector<std::string>{"Error!!! The copied rows go past the last row of the table"});
        QCOMPARE(dlg->read_table().text(511, RdSlaveID), std::string(""));

        // The write table has another shape and no copy of its own: its flag refuses the rows.
        prompts.clear();
        click_tab(dlg.get(), "PC_Access", 1);
        click_cell(dlg->write_view(), 3, WrSlaveID);
        key(dlg.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(prompts.errors(), std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});
        QCOMPARE(dlg->write_table().text(3, WrSlaveID), std::string(""));

        // Each paste and the delete are one step each.
        QCOMPARE(dlg->undo_stack().count(), 3);
    }

    // Undo and redo of a step over several rows announce every row they change, so the view
    // repaints each of them and none keeps showing its cells of before.
    void undoAndRedoShowEveryRowOfTheStep_data() {
        QTest::addColumn<bool>("paste");
        QTest::newRow("paste of three rows") << true;
        QTest::newRow("delete of three rows") << false;
    }
    void undoAndRedoShowEveryRowOfTheStep() {
        QFETCH(bool, paste);
        auto dlg = modbus(8);
        show(dlg.get());
        GridView* v = dlg->read_view();
        const std::vector<QStringList> before = model_rows(v->grid_model());
        if (paste) {
            click_row_number(v, 1);
            click_row_number(v, 3, Qt::ShiftModifier);
            key(dlg.get(), Qt::Key_C, Qt::ControlModifier);
            click_cell(v, 5, RdAddress);
            key(dlg.get(), Qt::Key_V, Qt::ControlModifier);  // over rows in use: Yes
            QCOMPARE(dlg->read_table().text(7, RdMnemonic), std::string("rule 3"));
        } else {
            click_row_number(v, 2);
            click_row_number(v, 4, Qt::ShiftModifier);
            key(dlg.get(), Qt::Key_Delete);
            QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("rule 5"));
        }
        QCOMPARE(dlg->undo_stack().count(), 1);
        const std::vector<QStringList> after = model_rows(v->grid_model());

        QSignalSpy changed(v->grid_model(), &QAbstractItemModel::dataChanged);
        for (const bool undo : {true, false}) {
            const std::vector<QStringList>& from = undo ? after : before;
            const std::vector<QStringList>& to = undo ? before : after;
            changed.clear();
            key(dlg.get(), undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
            QVERIFY(model_rows(v->grid_model()) == to);
            const std::set<int> shown_again = announced_rows(changed);
            int rows_changed = 0;
            for (int r = 0; r < static_cast<int>(to.size()); ++r) {
                if (from[static_cast<size_t>(r)] == to[static_cast<size_t>(r)]) continue;
                ++rows_changed;
                QVERIFY2(shown_again.count(r) == 1,
                         qPrintable(QStringLiteral("row %1 is not shown again").arg(r + 1)));
            }
            QVERIFY(rows_changed >= 3);
        }
    }

    void daliRangesKeepTheTablesApart() {
        auto dlg = dali();
        show(dlg.get());
        click_tab(dlg.get(), "PC_DALI", TFDALI_Access::Page_Set_Access);
        GridView* acc = dlg->findChild<GridView*>(QStringLiteral("ASG"));
        click_row_number(acc, 1);
        click_row_number(acc, 3, Qt::ShiftModifier);
        QTest::mouseClick(button(dlg.get(), "Btn_Copy_Row"), Qt::LeftButton);
        QCOMPARE(state.Row_Clipboard.row_count(), 3);
        QVERIFY(dlg->Do_Copy);
        // Check states travel with each row.
        click_cell(acc, 10, Acc_Mnemonic);
        key(dlg.get(), Qt::Key_V, Qt::ControlModifier);
        QVERIFY(prompts.messages.empty());
        QVERIFY(dlg->access_grid().cell(10, Acc_Enable).checked);
        QVERIFY(!dlg->access_grid().cell(11, Acc_Enable).checked);
        QCOMPARE(dlg->access_grid().text(12, Acc_Mnemonic), std::string("Rule 3"));
        // The Functions table has no copy of its own.
        click_tab(dlg.get(), "PC_DALI", TFDALI_Access::Page_Functions);
        GridView* fun = dlg->findChild<GridView*>(QStringLiteral("ACG"));
        click_cell(fun, 5, 1);
        key(dlg.get(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(prompts.errors(), std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});
        QCOMPARE(dlg->function_grid().text(5, 1), std::string(""));
    }

    // Delete and Insert act on rows selected whole only: with a cell selected no row goes or
    // comes; Delete clears that cell alone.
    void rowKeysNeedWholeRows() {
        auto dlg = modbus(4);
        show(dlg.get());
        const std::string address_3 = dlg->read_table().text(3, RdAddress);
        click_cell(dlg->read_view(), 2, RdAddress);
        key(dlg.get(), Qt::Key_Delete);
        key(dlg.get(), Qt::Key_Insert);
        QVERIFY(prompts.messages.empty());
        QCOMPARE(dlg->read_table().text(2, RdMnemonic), std::string("rule 2"));
        QCOMPARE(dlg->read_table().text(2, RdAddress), std::string(""));
        QCOMPARE(dlg->read_table().text(3, RdAddress), address_3);
        QCOMPARE(dlg->undo_stack().count(), 1);
    }

    // The buttons stay where they were and name their shortcuts; pictures of the find bar and
    // a tool tip in English and in Italian (looked at by hand).
    void tooltipsAndFindBarInEnglishAndItalian() {
        for (const bool italian : {false, true}) {
            if (italian)
                QVERIFY(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                                 "LANGUAGE" / "Italiano.lng"));
            auto dlg = modbus(512);
            show(dlg.get());
            QCOMPARE(button(dlg.get(), "Btn_Delete_Row")->geometry(), QRect(252, 6, 110, 28));
            QCOMPARE(button(dlg.get(), "Btn_Paste_Row")->geometry(), QRect(606, 6, 110, 28));
            const QString del = QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText);
            QCOMPARE(
                button(dlg.get(), "Btn_Delete_Row")->toolTip(),
                button(dlg.get(), "Btn_Delete_Row")->text() + QStringLiteral(" (") + del + QLatin1Char(')'));
            QVERIFY(button(dlg.get(), "Btn_Paste_Row")->toolTip().endsWith(QStringLiteral("(Ctrl+V)")));
            click_cell(dlg->read_view(), 1, RdSlaveID);
            key(dlg.get(), Qt::Key_F, Qt::ControlModifier);
            type(QStringLiteral("rule 5"));
            auto* count = dlg->find_bar()->findChild<QLabel*>(QStringLiteral("L_Find_Count"));
            QCOMPARE(count->text(), italian ? QStringLiteral("1 di 24") : QStringLiteral("1 of 24"));
            const QString suffix = italian ? QStringLiteral("_italian") : QString();
            test::save_screenshot(dlg.get(), QStringLiteral("find_bar") + suffix);
            QWidget* b = button(dlg.get(), "Btn_Copy_Row");
            QToolTip::showText(b->mapToGlobal(QPoint(10, 10)), b->toolTip(), b);
            QWidget* tip = nullptr;
            QTRY_VERIFY((tip = [] {
                            for (QWidget* w : QApplication::topLevelWidgets())
                                if (w->inherits("QTipLabel") && w->isVisible()) return w;
                            return static_cast<QWidget*>(nullptr);
                        }()) != nullptr);
            test::save_screenshot(tip, QStringLiteral("row_button_tip") + suffix);
            QToolTip::hideText();
            QVERIFY(!dlg->find_bar()->findChild<QLabel*>(QStringLiteral("L_Find"))->text().isEmpty());
            QCOMPARE(dlg->find_bar()->findChild<QLabel*>(QStringLiteral("L_Find"))->text(),
                     italian ? QStringLiteral("Trova") : QStringLiteral("Find"));
            prompts.default_answer = true;
            dlg->reject();
        }
        texts.Fill_Default_Texts();
    }
};

QTEST_MAIN(TestTableEditing)
#include "test_table_editing.moc"
