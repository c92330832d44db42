// Enter presses the default button and Escape cancels, in the small dialogs, through real
// key events on the widget that has the focus; what the dialog then keeps or creates.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "app/app_context.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/about_dialog.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/options_dialog.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// A program folder of its own for one test, with the state, texts and prompts a dialog needs.
// `ctx` is built from the three members above it, and members are initialised in declaration
// order, so it has to stay below them. Tests declare Env before the dialog, so the dialog is
// destroyed first.
struct Env {
    test::TempDir dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    AppContext ctx{state, texts, prompts};
    Env() {
        // Comes first: the folders created next are read from the state after it has been given
        // its path.
        state.set_app_path(dir.path());
        fs::create_directories(state.Projects_Path);
        fs::create_directories(state.Language_Path);
        state.Set_Files();
        texts.Fill_Default_Texts();
    }
    // Makes the configuration folder and its `bin` in one call; a folder that already exists is no
    // error.
    void add(const std::string& name) { fs::create_directories(state.Projects_Path / name / "bin"); }
    // Sets only the name and path in the state. It neither creates nor looks for the folder, so
    // call add() first.
    void activate(const std::string& name) {
        state.Conf_Name = name;
        state.Conf_Path = state.Projects_Path / name;
    }
    // Reads the disk, not the state, so it shows what a dialog really created.
    std::vector<std::string> configurations() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(state.Projects_Path))
            out.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order; sorting lets the result be compared with a
        // literal list.
        std::sort(out.begin(), out.end());
        return out;
    }
};

template <class W>
W* child(QWidget& w, const char* name) {
    // Searches by object name through all levels below `w`. A missing child ends the run in
    // qFatal, so callers use the result without a null check.
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

// Shows `dlg` and waits until it has the keyboard.
bool show_active(QDialog& dlg) {
    // show() returns at once, unlike exec(), so the test can go on to send keys and read result()
    // afterwards.
    dlg.show();
    return QTest::qWaitForWindowActive(&dlg);
}

// A key as from the keyboard: to the widget with the focus.
void press(QDialog& dlg, Qt::Key key) {
    // The focus may be nowhere or in another window; then the dialog itself gets the key. A key
    // that the focused widget ignores travels up to the dialog, where QDialog turns Enter into a
    // press of the default button and Escape into a reject.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target != nullptr && (target == &dlg || dlg.isAncestorOf(target)) ? target : &dlg, key);
}

// The focus is looked up again for each character, so typing follows a key that moves it. Only
// Latin-1 characters can be sent, because of toLatin1().
void type_keys(QDialog& dlg, const QString& keys) {
    for (QChar ch : keys)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dlg, ch.toLatin1());
}

}  // namespace

class TestDialogKeys : public QObject {
    Q_OBJECT
private slots:
    void new_enter_creates_escape_cancels();
    void new_refuses_a_name_starting_with_a_dot_data();
    void new_refuses_a_name_starting_with_a_dot();
    void open_prefers_the_exact_name_and_enter_keeps_it_data();
    void open_prefers_the_exact_name_and_enter_keeps_it();
    void open_escape_cancels();
    void options_enter_presses_ok_escape_cancels();
    void about_enter_and_escape_close_it();
};

// One dialog object goes through both rounds. Had the cancelled text stayed in front of the
// cursor, the second round would create `PlantPlant` and the comparison with `Plant` would fail.
void TestDialogKeys::new_enter_creates_escape_cancels() {
    Env env;
    TFNew_Project dlg(env.ctx);
    QVERIFY(show_active(dlg));
    type_keys(dlg, QStringLiteral("Plant"));
    press(dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // Cancelling must leave no trace on disk and no active configuration in the state.
    QVERIFY(env.configurations().empty());
    QVERIFY(env.state.Conf_Name.empty());

    QVERIFY(show_active(dlg));
    type_keys(dlg, QStringLiteral("Plant"));
    press(dlg, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(env.configurations(), std::vector<std::string>{"Plant"});
    QCOMPARE(env.state.Conf_Name, std::string("Plant"));
}

// Open never lists such a folder, so the configuration would be lost to the program.
void TestDialogKeys::new_refuses_a_name_starting_with_a_dot_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("by_enter");
    QTest::newRow(".cfg, OK") << QStringLiteral(".cfg") << false;
    QTest::newRow(".cfg, Enter") << QStringLiteral(".cfg") << true;
    QTest::newRow(".hidden site, OK") << QStringLiteral(".hidden site") << false;
}
void TestDialogKeys::new_refuses_a_name_starting_with_a_dot() {
    QFETCH(QString, name);
    QFETCH(bool, by_enter);
    Env env;
    TFNew_Project dlg(env.ctx);
    QVERIFY(show_active(dlg));
    type_keys(dlg, name);
    // Makes sure the whole name arrived; otherwise the refusal below could be due to an empty or
    // shortened field.
    QCOMPARE(child<QLineEdit>(dlg, "E_New_Proj")->text(), name);
    if (by_enter)
        press(dlg, Qt::Key_Return);
    else
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    // Comparing the whole list also proves that the error came up exactly once.
    QCOMPARE(env.prompts.errors(), std::vector<std::string>{"Error! Name project is not valid"});
    // A refusal leaves the dialog open with the typed name, ready to be corrected.
    QVERIFY(dlg.isVisible());
    QVERIFY(env.configurations().empty());
    QVERIFY(env.state.Conf_Name.empty());
    QCOMPARE(child<QLineEdit>(dlg, "E_New_Proj")->text(), name);
}

// With `taken` active and `Taken` beside it, `taken` is preselected and kept by Enter or OK.
void TestDialogKeys::open_prefers_the_exact_name_and_enter_keeps_it_data() {
    QTest::addColumn<bool>("by_enter");
    QTest::newRow("Enter") << true;
    QTest::newRow("OK") << false;
}
void TestDialogKeys::open_prefers_the_exact_name_and_enter_keeps_it() {
    QFETCH(bool, by_enter);
    Env env;
    // `Taken` and `taken` are two folders only on a file system that tells case apart.
    for (const char* n : {"Alpha", "Taken", "taken", "Zulu"}) env.add(n);
    // Whichever of the two names the list puts first, a match that ignores case would pick the
    // wrong one either here or in the second half, where `Taken` is active.
    env.activate("taken");
    TFOpenConf dlg(env.ctx);
    QVERIFY(show_active(dlg));
    auto* list = child<QListWidget>(dlg, "ListBox1");
    QVERIFY(list->currentItem() != nullptr);
    QCOMPARE(list->currentItem()->text(), QStringLiteral("taken"));
    if (by_enter)
        press(dlg, Qt::Key_Return);
    else
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Name_Conf(), std::string("taken"));

    // `Taken` active: that one, not the other.
    env.activate("Taken");
    // The same dialog is shown again, so the preselection has to be made at each showing and not
    // just once in the constructor.
    QVERIFY(show_active(dlg));
    QCOMPARE(list->currentItem()->text(), QStringLiteral("Taken"));
    press(dlg, Qt::Key_Return);
    QCOMPARE(dlg.Name_Conf(), std::string("Taken"));
}

void TestDialogKeys::open_escape_cancels() {
    Env env;
    for (const char* n : {"Alpha", "Zulu"}) env.add(n);
    TFOpenConf dlg(env.ctx);
    QVERIFY(show_active(dlg));
    // Sent before Escape so that cancelling is tried after a key that moves through a list.
    press(dlg, Qt::Key_Down);
    press(dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

void TestDialogKeys::options_enter_presses_ok_escape_cancels() {
    Env env;
    TFSoftOptions dlg(env.ctx);
    // The option has to start off, or the checks below would not show who changed it.
    QVERIFY(!env.state.enable_jump_field_tables);
    // Escape drops the choice.
    QVERIFY(show_active(dlg));
    // Widgets on a tab page are visible only while that page is current, so the page is brought up
    // before its check box is clicked.
    dlg.findChild<QTabWidget*>(QStringLiteral("PC_Options"))->setCurrentIndex(2);
    auto* jump = child<QCheckBox>(dlg, "CB_Soft_Set_Jump_Table");
    QTest::mouseClick(jump, Qt::LeftButton);
    QVERIFY(jump->isChecked());
    press(dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!env.state.enable_jump_field_tables);
    // Enter, with the focus on the check box just clicked, keeps it.
    QVERIFY(show_active(dlg));
    // One click checks the box again only if showing the dialog reloaded the unchanged option. Had
    // the cancelled tick survived, this click would clear it and the next check would fail.
    QTest::mouseClick(jump, Qt::LeftButton);
    QVERIFY(jump->isChecked());
    press(dlg, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(env.state.enable_jump_field_tables);
}

void TestDialogKeys::about_enter_and_escape_close_it() {
    Env env;
    TFAbout dlg(env.ctx);
    int opened = 0;
    // Counts instead of opening a browser; the zero at the end proves that neither key set off a
    // link.
    dlg.open_url = [&](const QString&) { ++opened; };
    QVERIFY(show_active(dlg));
    press(dlg, Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(show_active(dlg));
    press(dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(opened, 0);
}

QTEST_MAIN(TestDialogKeys)
#include "test_dialog_keys.moc"
