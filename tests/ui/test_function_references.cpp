// The access rules and functions name function rows by number: in the DALI dialog those
// numbers follow every row operation of the function table, one question names the rules that
// would lose their function, undo and redo take both tables back and forth, and OK tells of a
// Function whose Mnemonic changed. Driven by real input on the dialog.
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/app_context.h"
#include "dali/dali_grids.h"
#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"
#include "ui/file_chooser.h"
#include "ui/grid/grid_view.h"
#include "ui_test_support.h"

using namespace varnisto;
using test::click_cell;
using test::click_row_number;
namespace fs = std::filesystem;

namespace {

using Texts = std::vector<std::string>;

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

FunctionRule function(const char* name, const char* next, const char* mnemonic) {
    FunctionRule f;
    f.texts = {name, "When Equal to Value", "Button Pressed", "DALI Channel 1", "10", next, mnemonic};
    return f;
}

// Two functions ("Light on" leads to "Light off") and three rules naming them.
RuleTables rules(const char* first_named = "1 - Light on") {
    RuleTables t;
    t.functions[0] = function("Set Out", "2", "Light on");
    t.functions[1] = function("Set Out", "0", "Light off");
    const std::string named[] = {first_named, "2 - Light off", "1 - Light on"};
    for (size_t i = 0; i < 3; ++i)
        t.access[i].texts = {"Device",
                             "Led Lamp",
                             "1",
                             "0",
                             "0",
                             "100",
                             "1000",
                             named[i],
                             "0",
                             "1",
                             "Rule " + std::to_string(i + 1)};
    return t;
}

const char* const Toggle_Row = "Toggle\tNo Condition\t1\tDALI Channel 2\t0\t0\tToggle\n";

}  // namespace

class TestFunctionReferences : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempDir> dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    ScriptedChooser chooser;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TFDALI_Access> dlg;

    GridView* functions_view() { return dlg->findChild<GridView*>(QStringLiteral("ACG")); }
    QPushButton* button(const char* name) { return dlg->findChild<QPushButton*>(QLatin1String(name)); }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(
            target != nullptr && dlg->isAncestorOf(target) ? target : static_cast<QWidget*>(dlg.get()), k,
            mods);
    }
    void open(const RuleTables& t) {
        write_device_table(default_device_table(), state.DALI_Access_File);
        write_rule_tables(t, state.DALI2_Access_File);
        dlg = std::make_unique<TFDALI_Access>(*ctx);
        dlg->set_file_chooser(&chooser);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
        test::click_tab(dlg->findChild<QTabWidget*>(QStringLiteral("PC_DALI")),
                        TFDALI_Access::Page_Functions);
    }
    // Function of access rules 1..3, Next Function and Mnemonic of function rows 1..3.
    Texts named() const {
        Texts out;
        for (int r = 1; r <= 3; ++r) out.push_back(dlg->access_grid().text(r, Acc_Function));
        return out;
    }
    Texts column(int c) const {
        Texts out;
        for (int r = 1; r <= 3; ++r) out.push_back(dlg->function_grid().text(r, c));
        return out;
    }
    RuleTables saved() const {
        RuleTables t;
        read_rule_tables(state.DALI2_Access_File, t);
        return t;
    }

private slots:
    void init() {
        dir = std::make_unique<test::TempDir>();
        state = SharedState{};
        state.Conf_Path = dir->path();
        state.Set_Files();
        texts.Fill_Default_Texts();
        prompts.clear();
        prompts.default_answer = true;
        chooser = ScriptedChooser{};
        ctx = std::make_unique<AppContext>(AppContext{state, texts, prompts});
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() {
        dlg.reset();
        ctx.reset();
        dir.reset();
    }

    // A row inserted above function 1 and filled as Toggle: the rules still run "Light on"
    // and "Light off", in the dialog and in the saved file; nothing to warn about.
    void insertAboveFunctionOneKeepsEveryRuleOnItsFunction() {
        open(rules());
        click_cell(functions_view(), 1, Fun_Mnemonic);
        QTest::mouseClick(button("Btn_Insert_Row"), Qt::LeftButton);
        QGuiApplication::clipboard()->setText(QString::fromLatin1(Toggle_Row));
        click_cell(functions_view(), 1, Fun_Function);
        key(Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(column(Fun_Mnemonic), (Texts{"Toggle", "Light on", "Light off"}));
        QCOMPARE(named(), (Texts{"2 - Light on", "3 - Light off", "2 - Light on"}));
        QCOMPARE(column(Fun_Next_Function), (Texts{"0", "3", "0"}));
        QVERIFY(prompts.messages.empty());
        QTest::mouseClick(button("Btn_OK"), Qt::LeftButton);
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QVERIFY(prompts.messages.empty());
        const RuleTables t = saved();
        QCOMPARE(t.access[0][Acc_Function], std::string("2 - Light on"));
        QCOMPARE(t.access[1][Acc_Function], std::string("3 - Light off"));
        QCOMPARE(t.functions[1][Fun_Next_Function], std::string("3"));
    }

    // Delete of a named function asks once, naming the rules: No keeps everything, Yes deletes
    // and clears them; undo brings both tables back, redo takes them forth again.
    void deleteAsksOnceNamingTheRules_data() {
        QTest::addColumn<bool>("by_key");
        QTest::newRow("Delete key on the row") << true;
        QTest::newRow("Delete Row button") << false;
    }
    void deleteAsksOnceNamingTheRules() {
        QFETCH(bool, by_key);
        open(rules());
        const Texts named_before = named(), next_before = column(Fun_Next_Function);
        auto del = [&] {
            if (by_key) {
                click_row_number(functions_view(), 2);
                key(Qt::Key_Delete);
            } else {
                click_cell(functions_view(), 2, Fun_Val);
                QTest::mouseClick(button("Btn_Delete_Row"), Qt::LeftButton);
            }
        };
        const std::string question =
            "Are you sure to delete the Row number 2\n\n"
            "These rules lose the function they name (Function becomes \"0 - None\", Next Function 0):\n"
            "Set Access row 2 \"Rule 2\"\n"
            "Functions row 1 \"Light on\" (Next Function 2)\n\n"
            "Do you want to go on and clear them?";
        prompts.answers = {false};
        del();
        QCOMPARE(prompts.questions(), Texts{question});
        QCOMPARE(column(Fun_Mnemonic), (Texts{"Light on", "Light off", ""}));
        QCOMPARE(named(), named_before);
        QCOMPARE(dlg->undo_stack().count(), 0);

        prompts.clear();
        del();
        QCOMPARE(prompts.questions(), Texts{question});
        QCOMPARE(column(Fun_Mnemonic), (Texts{"Light on", "", ""}));
        QCOMPARE(named(), (Texts{"1 - Light on", "0 - None", "1 - Light on"}));
        QCOMPARE(column(Fun_Next_Function), (Texts{"0", "", ""}));
        QCOMPARE(dlg->undo_stack().count(), 1);

        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(named(), named_before);
        QCOMPARE(column(Fun_Next_Function), next_before);
        QCOMPARE(column(Fun_Mnemonic), (Texts{"Light on", "Light off", ""}));
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(named(), (Texts{"1 - Light on", "0 - None", "1 - Light on"}));
        QCOMPARE(column(Fun_Next_Function), (Texts{"0", "", ""}));
    }

    // Delete of a block by key: one question for the rows and the rules; every rule naming
    // them loses its function, in one step.
    void blockDeleteAsksOnceAndClearsTheRules() {
        open(rules());
        click_row_number(functions_view(), 1);
        click_row_number(functions_view(), 2, Qt::ShiftModifier);
        key(Qt::Key_Delete);
        QCOMPARE(
            prompts.questions(),
            Texts{"Are you sure to delete the 2 rows from row number 1\n\n"
                  "These rules lose the function they name (Function becomes \"0 - None\", Next Function "
                  "0):\n"
                  "Set Access row 1 \"Rule 1\"\nSet Access row 2 \"Rule 2\"\nSet Access row 3 \"Rule 3\"\n\n"
                  "Do you want to go on and clear them?"});
        QCOMPARE(named(), (Texts{"0 - None", "0 - None", "0 - None"}));
        QCOMPARE(column(Fun_Mnemonic), (Texts{"", "", ""}));
        QCOMPARE(dlg->undo_stack().count(), 1);
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(named(), (Texts{"1 - Light on", "2 - Light off", "1 - Light on"}));
    }

    // Insert of a block by key, undone and redone: the rules follow, then come back.
    void blockInsertFollowsAndUndoes() {
        open(rules());
        click_row_number(functions_view(), 1);
        click_row_number(functions_view(), 2, Qt::ShiftModifier);
        key(Qt::Key_Insert);
        QVERIFY(prompts.messages.empty());
        QCOMPARE(named(), (Texts{"3 - Light on", "4 - Light off", "3 - Light on"}));
        QCOMPARE(dlg->function_grid().text(3, Fun_Next_Function), std::string("4"));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(named(), (Texts{"1 - Light on", "2 - Light off", "1 - Light on"}));
        QCOMPARE(column(Fun_Next_Function), (Texts{"2", "0", ""}));
        key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(named(), (Texts{"3 - Light on", "4 - Light off", "3 - Light on"}));
    }

    // A paste over a named function: the question of the row in use and the rules it would
    // leave without their function is one; No changes nothing, Yes pastes and clears them.
    void pasteOverANamedFunctionAsksOnce_data() {
        QTest::addColumn<bool>("spreadsheet");
        QTest::newRow("row clipboard, Paste Row button") << false;
        QTest::newRow("spreadsheet rows, Ctrl+V") << true;
    }
    void pasteOverANamedFunctionAsksOnce() {
        QFETCH(bool, spreadsheet);
        open(rules());
        auto paste = [&] {
            click_cell(functions_view(), 1, Fun_Val);
            if (spreadsheet)
                key(Qt::Key_V, Qt::ControlModifier);
            else
                QTest::mouseClick(button("Btn_Paste_Row"), Qt::LeftButton);
        };
        if (spreadsheet) {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(Toggle_Row));
        } else {
            click_cell(functions_view(), 2, Fun_Val);
            QTest::mouseClick(button("Btn_Copy_Row"), Qt::LeftButton);
        }
        const std::string question =
            "Row Already used. Do you want to overwrite the values?\n\n"
            "These rules lose the function they name (Function becomes \"0 - None\", Next Function 0):\n"
            "Set Access row 1 \"Rule 1\"\n"
            "Set Access row 3 \"Rule 3\"\n\n"
            "Do you want to go on and clear them?";
        prompts.clear();
        prompts.answers = {false};
        paste();
        QCOMPARE(prompts.questions(), Texts{question});
        QCOMPARE(column(Fun_Mnemonic), (Texts{"Light on", "Light off", ""}));
        QCOMPARE(named(), (Texts{"1 - Light on", "2 - Light off", "1 - Light on"}));
        QCOMPARE(dlg->undo_stack().count(), 0);

        prompts.clear();
        paste();
        QCOMPARE(prompts.questions(), Texts{question});
        QCOMPARE(dlg->function_grid().text(1, Fun_Mnemonic),
                 std::string(spreadsheet ? "Toggle" : "Light off"));
        QCOMPARE(named(), (Texts{"0 - None", "2 - Light off", "0 - None"}));
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(named(), (Texts{"1 - Light on", "2 - Light off", "1 - Light on"}));
        QCOMPARE(dlg->function_grid().text(1, Fun_Mnemonic), std::string("Light on"));
        key(Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(named(), (Texts{"0 - None", "2 - Light off", "0 - None"}));
    }

    // An import of fewer functions than the rules name is refused, naming the first such rule.
    void importPastTheNamedFunctionsIsRefused() {
        open(rules());
        test::write_text(dir->path() / "f.csv",
                         "Function,Condition,Value,Channel,Val,Next_Function,Mnemonic\r\n"
                         "Set Out,When Equal to Value,Button Pressed,DALI Channel 1,10,0,Light on\r\n");
        chooser.answer = dir->path() / "f.csv";
        click_cell(functions_view(), 1, Fun_Val);
        key(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(
            prompts.errors(),
            Texts{"Set Access row 2: Function \"2 - Light off\" points past the last function in use, 1"});
        QCOMPARE(column(Fun_Mnemonic), (Texts{"Light on", "Light off", ""}));
        QCOMPARE(dlg->undo_stack().count(), 0);
    }

    // OK tells of a Function whose Mnemonic is not its row's any more, and still saves.
    void okWarnsOfARenamedFunctionAndSaves() {
        open(rules("1 - Old name"));
        QTest::mouseClick(button("Btn_OK"), Qt::LeftButton);
        QCOMPARE(prompts.warnings(), Texts{"Set Access row 1: Function \"1 - Old name\" points at function "
                                           "1, which is now \"Light on\""});
        QCOMPARE(dlg->result(), int(QDialog::Accepted));
        QCOMPARE(saved().access[0][Acc_Function], std::string("1 - Old name"));
    }
};

QTEST_MAIN(TestFunctionReferences)
#include "test_function_references.moc"
