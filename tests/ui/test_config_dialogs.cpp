/*
 * Drives the two configuration dialogs, TFNew_Project and TFOpenConf, through their widgets and
 * then checks the shared state, the recorded prompts and the folders on disk. A test builds an
 * Env, adds project folders to it, constructs a dialog on env.ctx and finds the controls by object
 * name. With show() the clicks are sent straight from the test; with exec(), which blocks, a
 * zero-delay timer queued beforehand does the clicking inside the modal loop. The Env is declared
 * before the dialog so that it is destroyed after it.
 */
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/app_context.h"
#include "app_env.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using Env = test::AppEnv;

// A missing control ends the whole run through qFatal, which does not return, so callers may
// dereference the result unchecked.
template <class W>
W* child(QWidget& w, const char* name) {
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

// Reads the rows from top to bottom, so comparing the result checks the sorting as well as the
// content.
QStringList items_of(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

class TestConfigDialogs : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this slot with new_name_refusals by the _data suffix and runs that test once
    // for each row added here.
    void new_name_refusals_data();
    void new_name_refusals();
    void new_creates_and_activates();
    void new_enter_key_confirms_and_showing_empties_the_edit();
    void new_texts_and_size();
    void open_lists_sorted_folders_only();
    void open_preselects_active_ignoring_case();
    void open_preselects_first_without_active();
    void open_empty_list_returns_empty_name();
    void open_selection_sets_name_and_list_is_reread();
    void open_texts_and_resizing();
    void screenshots();
};

// A row gives the typed name and the number of the text expected as error: 107 for no name, 106
// for a folder that is already there, 105 for a name that is too long or is a path instead of a
// single folder name.
void TestConfigDialogs::new_name_refusals_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entry");
    QTest::newRow("empty") << QString() << 107;
    QTest::newRow("exists") << QStringLiteral("Site A") << 106;
    // 300 characters exceed the 255 that common file systems allow for one name.
    QTest::newRow("too long") << QString(300, QLatin1Char('n')) << 105;
    QTest::newRow("parent") << QStringLiteral("..") << 105;
    QTest::newRow("climbs out") << QStringLiteral("../escape") << 105;
    QTest::newRow("nested") << QStringLiteral("a/b") << 105;
    // Joining an absolute path with fs::path drops the left side on POSIX, so this name would
    // leave Projects_Path without any "..".
    QTest::newRow("absolute") << QStringLiteral("/tmp/escape") << 105;
}

// A refusal must leave everything as it was: the dialog stays open with the typed text, no
// configuration becomes active and nothing appears on disk.
void TestConfigDialogs::new_name_refusals() {
    QFETCH(QString, name);
    QFETCH(int, entry);
    Env env;
    env.add("Site A");
    TFNew_Project dlg(env.ctx);
    dlg.show();
    child<QLineEdit>(dlg, "E_New_Proj")->setText(name);
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    // Comparing the whole vector also proves that the click raised a single error.
    QCOMPARE(env.prompts.errors(), std::vector<std::string>{env.texts[entry]});
    QVERIFY(dlg.isVisible());
    QCOMPARE(child<QLineEdit>(dlg, "E_New_Proj")->text(), name);
    QVERIFY(!env.state.has_configuration());
    QCOMPARE(env.state.Conf_Name, std::string());
    // "Site A" was added above, so a count of 1 means the refused name created no folder. This
    // holds for the "exists" row too.
    int folders = 0;
    for (auto& e : fs::directory_iterator(env.state.Projects_Path)) {
        (void)e;
        ++folders;
    }
    QCOMPARE(folders, 1);
    // The names that climb out or are absolute would create folders outside Projects_Path, where
    // the count above cannot see them.
    QVERIFY(!fs::exists(env.dir / "escape"));
    QVERIFY(!fs::exists("/tmp/escape"));
}

void TestConfigDialogs::new_creates_and_activates() {
    Env env;
    TFNew_Project dlg(env.ctx);
    dlg.show();
    // The blanks around the name are part of the test: they are kept in Conf_Name and in the
    // folder name, not trimmed.
    child<QLineEdit>(dlg, "E_New_Proj")->setText(QStringLiteral(" Site A "));
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    QVERIFY(env.prompts.messages.empty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const fs::path folder = env.state.Projects_Path / " Site A ";
    QCOMPARE(env.state.Conf_Name, std::string(" Site A "));
    QCOMPARE(env.state.Conf_Path, folder);
    // The file paths are set at once, although the count below shows that the files themselves are
    // not created yet.
    QCOMPARE(env.state.ParGen_File, folder / "ParGen.xml");
    QCOMPARE(env.state.ModbusM_SetAccess_File, folder / "ModbusM_SetAccess.xml");
    QVERIFY(fs::is_directory(folder / "bin"));
    QVERIFY(fs::is_empty(folder / "bin"));
    // The single entry is the empty "bin" folder.
    int entries = 0;
    for (auto& e : fs::directory_iterator(folder)) {
        (void)e;
        ++entries;
    }
    QCOMPARE(entries, 1);
}

void TestConfigDialogs::new_enter_key_confirms_and_showing_empties_the_edit() {
    Env env;
    TFNew_Project dlg(env.ctx);
    // Must be queued before exec(), which does not return until the dialog closes; the timer fires
    // once the modal loop runs.
    QTimer::singleShot(0, &dlg, [&dlg] {
        QLineEdit* e = child<QLineEdit>(dlg, "E_New_Proj");
        QTest::keyClicks(e, QStringLiteral("Plant"));
        QTest::keyClick(e, Qt::Key_Return);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(env.state.Conf_Name, std::string("Plant"));

    // The start value tells an emptied edit apart from a lambda that did not run.
    QString shown_text = QStringLiteral("unset");
    QWidget* focused = nullptr;
    // Text and focus are read while the dialog is still open, because Cancel hides it and the
    // focus moves away. The same dialog object is run a second time, so "Plant" would still be in
    // the edit if showing did not empty it.
    QTimer::singleShot(0, &dlg, [&] {
        shown_text = child<QLineEdit>(dlg, "E_New_Proj")->text();
        focused = QApplication::focusWidget();
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
    QCOMPARE(shown_text, QString());
    QCOMPARE(focused, child<QLineEdit>(dlg, "E_New_Proj"));
    QCOMPARE(env.state.Conf_Name, std::string("Plant"));
}

void TestConfigDialogs::new_texts_and_size() {
    Env env;
    TFNew_Project dlg(env.ctx);
    dlg.show();
    QCOMPARE(dlg.size(), QSize(331, 162));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Create New Configuration"));
    QCOMPARE(child<QLabel>(dlg, "L_SW_Code")->text(), QStringLiteral("QC31590"));
    QCOMPARE(child<QLabel>(dlg, "L_SW_Desc")->text(), QStringLiteral("Create New Configuration"));
    QCOMPARE(child<QLabel>(dlg, "Label1")->text(), QStringLiteral("Name of the new Configuration"));
    QCOMPARE(child<QLineEdit>(dlg, "E_New_Proj")->toolTip(),
             QStringLiteral("Insert here the name of new configuration"));
    QCOMPARE(child<QPushButton>(dlg, "Btn_OK")->toolTip(),
             QStringLiteral("Confirm the Name of new Configuration"));
    QCOMPARE(child<QPushButton>(dlg, "Btn_Cancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(child<QPushButton>(dlg, "Btn_Cancel")->toolTip(),
             QStringLiteral("Cancel the New Configuration"));
    // The text is replaced after the dialog was built, so the label can show it only if Set_Lang()
    // reads the table again.
    env.texts.set(102, "Nome della nuova configurazione");
    dlg.Set_Lang();
    QCOMPARE(child<QLabel>(dlg, "Label1")->text(), QStringLiteral("Nome della nuova configurazione"));
    // Every control lies inside the client area.
    for (QWidget* w : dlg.findChildren<QWidget*>()) {
        // Skips hidden controls and nested ones: findChildren() is recursive, and a nested
        // widget's geometry is relative to its own parent, not to the dialog.
        if (!w->isVisible() || w->parentWidget() != &dlg) continue;
        QVERIFY2(QRect(QPoint(0, 0), dlg.size()).contains(w->geometry()), qPrintable(w->objectName()));
    }
}

// The order ignores case: a plain byte comparison would put "ALPHA2" before "Alpha", since 'L'
// sorts before 'l'. The plain file and the folder starting with a dot are left out of the list.
void TestConfigDialogs::open_lists_sorted_folders_only() {
    Env env;
    for (const char* n : {"zeta", "Alpha", "beta", "ALPHA2", ".hidden"}) env.add(n);
    test::write_text(env.state.Projects_Path / "notes.txt", "x");
    TFOpenConf dlg(env.ctx);
    dlg.show();
    QCOMPARE(items_of(child<QListWidget>(dlg, "ListBox1")),
             (QStringList{QStringLiteral("Alpha"), QStringLiteral("ALPHA2"), QStringLiteral("beta"),
                          QStringLiteral("zeta")}));
    QCOMPARE(dlg.SL().size(), size_t(4));
}

// The sorted list is Alpha, Site A, Zulu, so "SITE a" must match row 1. Name_Conf() returns the
// spelling of the folder, not the one held in the state.
void TestConfigDialogs::open_preselects_active_ignoring_case() {
    Env env;
    for (const char* n : {"Alpha", "Site A", "Zulu"}) env.add(n);
    env.state.Conf_Name = "SITE a";
    env.state.Conf_Path = env.state.Projects_Path / "SITE a";
    TFOpenConf dlg(env.ctx);
    dlg.show();
    QCOMPARE(child<QListWidget>(dlg, "ListBox1")->currentRow(), 1);
    QCOMPARE(dlg.Name_Conf(), std::string("Site A"));
    // OK without touching the list re-opens the preselected configuration.
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.Name_Conf(), std::string("Site A"));
}

void TestConfigDialogs::open_preselects_first_without_active() {
    Env env;
    // Added out of order, so row 0 being "A" shows that the first entry after sorting is meant.
    for (const char* n : {"b", "A", "c"}) env.add(n);
    env.state.Conf_Name = "remembered";  // a name alone does not make a configuration active
    TFOpenConf dlg(env.ctx);
    dlg.show();
    QCOMPARE(child<QListWidget>(dlg, "ListBox1")->currentRow(), 0);
    QCOMPARE(dlg.Name_Conf(), std::string("A"));

    // An active configuration whose folder has gone: the first entry again.
    env.state.Conf_Path = env.state.Projects_Path / "gone";
    // Closing first makes the next show() a new showing, which picks the row again.
    dlg.close();
    dlg.show();
    QCOMPARE(dlg.Name_Conf(), std::string("A"));
}

// The projects folder itself is removed, not just emptied. OK still accepts without a prompt, so
// an accepted result can come with an empty Name_Conf().
void TestConfigDialogs::open_empty_list_returns_empty_name() {
    Env env;
    fs::remove_all(env.state.Projects_Path);
    TFOpenConf dlg(env.ctx);
    QTimer::singleShot(0, &dlg,
                       [&dlg] { QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton); });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(dlg.Name_Conf(), std::string());
    QCOMPARE(child<QListWidget>(dlg, "ListBox1")->count(), 0);
    QVERIFY(env.prompts.messages.empty());
}

void TestConfigDialogs::open_selection_sets_name_and_list_is_reread() {
    Env env;
    for (const char* n : {"One", "Two"}) env.add(n);
    TFOpenConf dlg(env.ctx);
    dlg.show();
    QListWidget* list = child<QListWidget>(dlg, "ListBox1");
    list->setFocus();
    // Row 0 was preselected, so one step down reaches "Two".
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(dlg.Name_Conf(), std::string("Two"));
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QCOMPARE(dlg.Name_Conf(), std::string("One"));
    dlg.close();
    env.add("Added by hand");
    dlg.show();
    QCOMPARE(items_of(list),
             (QStringList{QStringLiteral("Added by hand"), QStringLiteral("One"), QStringLiteral("Two")}));
    // "One" was selected before closing; a new showing does not keep it but takes the first row of
    // the list it has just read.
    QCOMPARE(dlg.Name_Conf(), std::string("Added by hand"));
}

void TestConfigDialogs::open_texts_and_resizing() {
    Env env;
    env.add("One");
    TFOpenConf dlg(env.ctx);
    dlg.show();
    QCOMPARE(dlg.size(), QSize(377, 351));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Open Configuration"));
    QCOMPARE(child<QLabel>(dlg, "L_SW_Desc")->text(), QStringLiteral("Open an Existing Configuration"));
    QCOMPARE(child<QLabel>(dlg, "Label1")->text(), QStringLiteral("List of Avaliable Configurations"));
    QCOMPARE(child<QListWidget>(dlg, "ListBox1")->toolTip(),
             QStringLiteral("Select from this list the configuration to open"));
    QCOMPARE(child<QPushButton>(dlg, "Btn_OK")->toolTip(), QStringLiteral("Open the Selected Configuration"));
    QCOMPARE(child<QPushButton>(dlg, "Btn_Cancel")->toolTip(),
             QStringLiteral("Cancel open of Configuration"));

    QListWidget* list = child<QListWidget>(dlg, "ListBox1");
    QPushButton* cancel = child<QPushButton>(dlg, "Btn_Cancel");
    const QSize list_before = list->size();
    // Distance from the button's right edge to the dialog's right edge. mapTo() gives dialog
    // coordinates even if the button sits in a nested panel.
    const int right_gap = dlg.width() - cancel->mapTo(&dlg, QPoint(cancel->width(), 0)).x();
    dlg.resize(520, 480);
    QCoreApplication::processEvents();
    // The list takes the whole growth, 143 wide and 129 high, while the Cancel button keeps its
    // distance from the right edge.
    QCOMPARE(list->size(), list_before + QSize(520 - 377, 480 - 351));
    QCOMPARE(dlg.width() - cancel->mapTo(&dlg, QPoint(cancel->width(), 0)).x(), right_gap);

    QTimer::singleShot(0, &dlg,
                       [&dlg] { QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton); });
    QCOMPARE(dlg.exec(), int(QDialog::Rejected));
}

void TestConfigDialogs::screenshots() {
    Env env;
    for (const char* n : {"Site A", "Warehouse north", "office", "Building 7 - floor 2"}) env.add(n);
    env.state.Conf_Path = env.state.Projects_Path / "office";
    TFNew_Project nd(env.ctx);
    nd.show();
    child<QLineEdit>(nd, "E_New_Proj")->setText(QStringLiteral("Site B"));
    test::save_screenshot(&nd, QStringLiteral("new_configuration"));
    TFOpenConf od(env.ctx);
    od.show();
    test::save_screenshot(&od, QStringLiteral("open_configuration"));
    // Ignoring case, "office" sorts second after "Building 7 - floor 2", so this result comes from
    // Conf_Path and not from the fallback to the first row.
    QCOMPARE(od.Name_Conf(), std::string("office"));
}

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestConfigDialogs)
#include "test_config_dialogs.moc"
