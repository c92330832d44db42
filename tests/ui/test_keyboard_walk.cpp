// Every window with the keyboard alone, through real key events on the widget that has the
// focus: Tab from the first control reaches every control, OK and every other button among
// them, and comes back round; Shift+Tab walks the same way back. A table is left with Ctrl+Tab
// or with Tab past its last cell, its pages turn with Ctrl+PageDown / Ctrl+PageUp, the
// collapse buttons and the languages act on Space and Enter.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "all_windows.h"
#include "ui/boot_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/modbus_dialog.h"
#include "ui/options_dialog.h"
#include "ui/params_dialog.h"
#include "ui/qt_text.h"

using namespace varnisto;

namespace {

QWidget* focus() { return QApplication::focusWidget(); }

QString name_of(const QWidget* w) {
    if (w == nullptr) return QStringLiteral("(none)");
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QStringList names_of(const QList<QWidget*>& ws) {
    QStringList out;
    for (const QWidget* w : ws) out << name_of(w);
    return out;
}

// One step of the focus as a user takes it: Tab (Shift+Tab), in a table Ctrl+Tab.
void step(bool forward) {
    QWidget* f = focus();
    const bool table = qobject_cast<GridView*>(f) != nullptr;
    Qt::KeyboardModifiers mods = table ? Qt::ControlModifier : Qt::NoModifier;
    if (forward) {
        QTest::keyClick(f, Qt::Key_Tab, mods);
    } else {
        QTest::keyClick(f, Qt::Key_Backtab, mods | Qt::ShiftModifier);
    }
}

// The controls the focus visits from the current one until it is back there (the start
// first); stops after `limit` steps, so a trap shows as a walk that never closes.
QList<QWidget*> walk(bool forward, bool& closed, int limit = 120) {
    QList<QWidget*> seen{focus()};
    closed = false;
    for (int i = 0; i < limit; ++i) {
        step(forward);
        if (focus() == seen.front()) {
            closed = true;
            break;
        }
        seen << focus();
    }
    return seen;
}

// What Tab must reach: every shown, enabled control that takes the focus by Tab.
QList<QWidget*> reachable(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible() || !w->isEnabled() || w->focusProxy() != nullptr)
            continue;
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        out << w;
    }
    return out;
}

bool show_active(QWidget* w) {
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// Walks the current page forward and back; returns the walk.
QList<QWidget*> check_page(QWidget* window, const QString& where, const QStringList& buttons) {
    QList<QWidget*> forward_walk;
    [&] {
        QWidget* start = focus();
        QVERIFY2(start != nullptr && start->window() == window,
                 qPrintable(where + QStringLiteral(": no focus")));
        bool closed = false;
        forward_walk = walk(true, closed);
        QVERIFY2(closed, qPrintable(where + QStringLiteral(": Tab never comes back: ") +
                                    names_of(forward_walk).join(u' ')));
        for (QWidget* w : reachable(window))
            QVERIFY2(forward_walk.contains(w),
                     qPrintable(where + QStringLiteral(": Tab never reaches ") + name_of(w) +
                                QStringLiteral(" in ") + names_of(forward_walk).join(u' ')));
        const QStringList seen = names_of(forward_walk);
        for (const QString& b : buttons)
            QVERIFY2(seen.contains(b), qPrintable(where + QStringLiteral(": Tab never reaches ") + b));
        QCOMPARE(focus(), start);
        QList<QWidget*> back = walk(false, closed);
        QVERIFY2(closed, qPrintable(where + QStringLiteral(": Shift+Tab never comes back")));
        QList<QWidget*> expected{forward_walk.front()};
        for (qsizetype i = forward_walk.size() - 1; i > 0; --i) expected << forward_walk[i];
        QCOMPARE(names_of(back), names_of(expected));
    }();
    return forward_walk;
}

// Walks every page of the window's tab control (if any), turning the pages from its tab list
// with the arrow key; `buttons` are looked for on the first page, `always` on every page.
void check_window(QWidget* window, const QString& where, const QStringList& buttons,
                  const QStringList& always) {
    QTabWidget* tabs = window->findChild<QTabWidget*>();
    const int pages = tabs != nullptr ? tabs->count() : 1;
    for (int page = 0; page < pages; ++page) {
        const QString here = where + (tabs ? QStringLiteral(" page %1").arg(page) : QString());
        const QList<QWidget*> seen = check_page(window, here, page == 0 ? buttons + always : always);
        if (QTest::currentTestFailed() || tabs == nullptr || page + 1 == pages) return;
        // To the tab list and on to the next page.
        QVERIFY2(seen.contains(tabs->tabBar()),
                 qPrintable(here + QStringLiteral(": Tab never reaches the pages")));
        for (int i = 0; i < 100 && focus() != tabs->tabBar(); ++i) step(true);
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
        QCOMPARE(tabs->currentIndex(), page + 1);
    }
}

// Keys typed one by one into whichever widget has the focus at that moment.
void type_keys(const QString& keys) {
    for (QChar c : keys) QTest::keyClicks(focus(), QString(c));
}

template <class W = QWidget>
W* in(QWidget* window, const char* name) {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no %s", name);
    return w;
}

}  // namespace

class TestKeyboardWalk : public QObject {
    Q_OBJECT
private slots:
    void every_dialog_data();
    void every_dialog();
    void main_window_data();
    void main_window();
    void table_is_left_by_tab_past_its_ends_and_by_ctrl_tab();
    void ctrl_tab_leaves_a_cell_being_edited_and_keeps_it();
    void ctrl_page_down_and_up_turn_the_pages();
    void rule_dialogs_open_in_their_table();
    void collapse_buttons_by_keyboard();
    void languages_by_keyboard();
};

void TestKeyboardWalk::every_dialog_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("italian");
    for (bool italian : {false, true})
        for (const char* d : {"FNew_Project", "FOpenConf", "FAbout", "FSoftOptions", "FParGen",
                              "FDALI_Access", "FBoot", "FSetAccess"})
            QTest::newRow((QByteArray(d) + (italian ? " Italiano" : " English")).constData())
                << QString::fromLatin1(d) << italian;
}

void TestKeyboardWalk::every_dialog() {
    QFETCH(QString, dialog);
    QFETCH(bool, italian);
    test::AllWindows all(italian);
    // Enough languages for two pages, so that Next and Previous show.
    for (int i = 0; i < 7; ++i) all.env.add_language("Lingua" + std::to_string(i), "");
    QWidget* window = nullptr;
    for (const auto& [name, d] : all.dialogs())
        if (name == dialog) window = d;
    QVERIFY(window != nullptr);
    QVERIFY(show_active(window));
    QStringList always{QStringLiteral("Btn_OK"), QStringLiteral("Btn_Cancel")};
    if (dialog == QStringLiteral("FAbout")) always = {QStringLiteral("Btn_OK"), QStringLiteral("L_Web")};
    if (dialog == QStringLiteral("FBoot"))
        always = {QStringLiteral("Btn_Update"), QStringLiteral("Btn_Cancel")};
    if (dialog == QStringLiteral("FSetAccess"))
        always << QStringLiteral("Btn_Delete_Row") << QStringLiteral("Btn_Insert_Row")
               << QStringLiteral("Btn_Copy_Row") << QStringLiteral("Btn_Paste_Row");
    QStringList buttons;
    if (dialog == QStringLiteral("FSoftOptions")) buttons << QStringLiteral("Btn_Next");
    if (dialog == QStringLiteral("FParGen"))
        buttons << QStringLiteral("Btn_Modbus_Master_Collapse") << QStringLiteral("Btn_DALI_Collapse")
                << QStringLiteral("Btn_Modbus_TCP_Slave_Collapse");
    if (dialog == QStringLiteral("FDALI_Access"))
        buttons << QStringLiteral("Btn_Select_All") << QStringLiteral("Btn_Clear_All");
    check_window(window, dialog, buttons, always);
    if (QTest::currentTestFailed()) return;
    // The rule tables' own buttons, on their pages.
    if (auto* rules = qobject_cast<TFDALI_Access*>(window)) {
        in<QTabWidget>(rules, "PC_DALI")->setCurrentIndex(TFDALI_Access::Page_Set_Access);
        in(rules, "ASG")->setFocus();
        check_page(window, dialog + QStringLiteral(" Set Access"),
                   {QStringLiteral("Btn_OK"), QStringLiteral("Btn_Cancel"), QStringLiteral("Btn_Delete_Row"),
                    QStringLiteral("Btn_Insert_Row"), QStringLiteral("Btn_Copy_Row"),
                    QStringLiteral("Btn_Paste_Row")});
    }
}

void TestKeyboardWalk::main_window_data() {
    QTest::addColumn<bool>("italian");
    QTest::newRow("English") << false;
    QTest::newRow("Italiano") << true;
}

void TestKeyboardWalk::main_window() {
    QFETCH(bool, italian);
    test::MainWindowEnv p(italian);
    QWidget* w = p.window.get();
    QVERIFY(show_active(w));
    in(w, "Btn_Info")->setFocus(Qt::TabFocusReason);
    const QList<QWidget*> seen = check_page(w, QStringLiteral("FVarnistoreFirmWare"), {});
    QCOMPARE(
        names_of(seen),
        (QStringList{QStringLiteral("Btn_Info"), QStringLiteral("Btn_Opz"), QStringLiteral("Btn_Close"),
                     QStringLiteral("Btn_New"), QStringLiteral("Btn_Open"), QStringLiteral("Btn_Prm_Gen"),
                     QStringLiteral("Btn_DALI_Access"), QStringLiteral("Btn_ModM_SetAccess"),
                     QStringLiteral("Btn_CreateBin"), QStringLiteral("Btn_Report"),
                     QStringLiteral("Btn_Data_Map"), QStringLiteral("L_Web")}));
    // Enter on the maker's site follows the link.
    QList<QUrl> opened;
    p.window->open_url = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    in(w, "L_Web")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(focus(), Qt::Key_Return);
    QCOMPARE(opened.size(), 1);
    // The focus shows on the link, and goes with it.
    QWidget* web = in(w, "L_Web");
    const QImage focused = web->grab().toImage();
    in(w, "Btn_Info")->setFocus(Qt::TabFocusReason);
    const QImage unfocused = web->grab().toImage();
    QVERIFY(unfocused != focused);
    web->setFocus(Qt::TabFocusReason);
    QCOMPARE(web->grab().toImage(), focused);
}

void TestKeyboardWalk::table_is_left_by_tab_past_its_ends_and_by_ctrl_tab() {
    test::AllWindows all(false);
    TFDALI_Access* d = all.dali.get();
    QVERIFY(show_active(d));
    in<QTabWidget>(d, "PC_DALI")->setCurrentIndex(TFDALI_Access::Page_Set_Access);
    auto* asg = in<GridView>(d, "ASG");
    QWidget* tab_list = in<QTabWidget>(d, "PC_DALI")->tabBar();
    asg->setFocus();
    const int last_row = asg->grid()->data_rows();
    int last_col = asg->grid()->column_total() - 1;
    while (asg->isColumnHidden(last_col)) --last_col;
    struct Case {
        CellPos from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QWidget* lands;  // the control the focus moves to; the table when it stays
        CellPos then;    // the current cell when it stays
    };
    const std::vector<Case> cases{
        {{5, 3}, Qt::Key_Tab, Qt::NoModifier, asg, {5, 4}},
        {{5, last_col}, Qt::Key_Tab, Qt::NoModifier, asg, {6, 1}},
        {{last_row, last_col}, Qt::Key_Tab, Qt::NoModifier, in(d, "Btn_OK"), {}},
        {{1, 1}, Qt::Key_Backtab, Qt::ShiftModifier, tab_list, {}},
        {{1, 2}, Qt::Key_Backtab, Qt::ShiftModifier, asg, {1, 1}},
        {{5, 3}, Qt::Key_Tab, Qt::ControlModifier, in(d, "Btn_OK"), {}},
        {{5, 3}, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, tab_list, {}},
    };
    for (const Case& c : cases) {
        asg->setFocus();
        asg->set_current_cell(c.from);
        QTest::keyClick(focus(), c.key, c.mods);
        const QString where = QStringLiteral("key %1 from %2,%3").arg(c.key).arg(c.from.row).arg(c.from.col);
        QVERIFY2(focus() == c.lands, qPrintable(where + QStringLiteral(": focus on ") + name_of(focus())));
        if (c.lands == asg) QVERIFY2(asg->current_cell() == c.then, qPrintable(where));
    }
    // Tab in the editor of the last cell ends the edit, keeps the text and leaves.
    asg->setFocus();
    asg->set_current_cell({last_row, last_col});
    type_keys(QStringLiteral("Last"));
    QVERIFY(qobject_cast<QLineEdit*>(focus()) != nullptr);
    QTest::keyClick(focus(), Qt::Key_Tab);
    QCOMPARE(name_of(focus()), QStringLiteral("Btn_OK"));
    QCOMPARE(asg->grid()->text(last_row, last_col), std::string("Last"));
}

void TestKeyboardWalk::ctrl_tab_leaves_a_cell_being_edited_and_keeps_it() {
    test::AllWindows all(false);
    TFSetAccess* d = all.set_access.get();
    QVERIFY(show_active(d));
    GridView* read = d->read_view();
    read->setFocus();
    read->set_current_cell({4, 2});
    type_keys(QStringLiteral("17"));
    QVERIFY(focus() != read && read->isAncestorOf(focus()));
    QTest::keyClick(focus(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(name_of(focus()), QStringLiteral("Btn_OK"));
    QCOMPARE(read->grid()->text(4, 2), std::string("17"));
    // And back into the table, where Shift+Ctrl+Tab leaves the other way.
    read->setFocus();
    type_keys(QStringLiteral("5"));
    QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(focus(), in<QTabWidget>(d, "PC_Access")->tabBar());
    QCOMPARE(read->grid()->text(4, 2), std::string("5"));
}

void TestKeyboardWalk::ctrl_page_down_and_up_turn_the_pages() {
    test::AllWindows all(false);
    TFDALI_Access* d = all.dali.get();
    QVERIFY(show_active(d));
    auto* tabs = in<QTabWidget>(d, "PC_DALI");
    tabs->setCurrentIndex(0);
    in(d, "ACG_Device")->setFocus();
    const char* views[] = {"ACG_Device", "ASG", "ACG"};
    // Round the pages and back, from the table that has the focus each time.
    for (int expected : {1, 2, 0}) {
        QTest::keyClick(focus(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), expected);
        QCOMPARE(name_of(focus()), QString::fromLatin1(views[expected]));
    }
    for (int expected : {2, 1}) {
        QTest::keyClick(focus(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), expected);
    }
    // From a cell being edited the text is kept; from a button too.
    auto* asg = in<GridView>(d, "ASG");
    asg->set_current_cell({2, 4});
    type_keys(QStringLiteral("33"));
    QTest::keyClick(focus(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 2);
    QCOMPARE(asg->grid()->text(2, 4), std::string("33"));
    in(d, "Btn_OK")->setFocus();
    QTest::keyClick(focus(), Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 1);
    // Plain PageDown still pages the table.
    asg->setFocus();
    asg->set_current_cell({1, 1});
    QTest::keyClick(focus(), Qt::Key_PageDown);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(asg->current_row() > 1);

    TFSetAccess* s = all.set_access.get();
    d->hide();
    QVERIFY(show_active(s));
    s->read_view()->setFocus();
    QTest::keyClick(focus(), Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(in<QTabWidget>(s, "PC_Access")->currentIndex(), 1);
    QCOMPARE(focus(), s->write_view());
}

void TestKeyboardWalk::rule_dialogs_open_in_their_table() {
    test::AllWindows all(false);
    // Set Access opens on its first page; DALI Access on the page last used.
    QVERIFY(show_active(all.set_access.get()));
    QCOMPARE(focus(), all.set_access->read_view());
    all.set_access->hide();
    in<QTabWidget>(all.dali.get(), "PC_DALI")->setCurrentIndex(TFDALI_Access::Page_Functions);
    QVERIFY(show_active(all.dali.get()));
    QCOMPARE(name_of(focus()), QStringLiteral("ACG"));
    // Typing goes into the table at once.
    type_keys(QStringLiteral("x"));
    QVERIFY(in(all.dali.get(), "ACG")->isAncestorOf(focus()));
}

void TestKeyboardWalk::collapse_buttons_by_keyboard() {
    test::AllWindows all(false);
    TFParGen* d = all.params.get();
    QVERIFY(show_active(d));
    QWidget* collapse = in(d, "Btn_DALI_Collapse");
    QWidget* expand = in(d, "Btn_DALI_Expande");
    in(d, "CB_DALI_En_DALI2")->setFocus();
    QTest::keyClick(focus(), Qt::Key_Tab);
    QCOMPARE(focus(), collapse);
    // The focus shows on the button.
    const QImage focused = collapse->grab().toImage();
    in(d, "CB_Modbus_Master_Map_DALI")->setFocus();
    QVERIFY(collapse->grab().toImage() != focused);
    collapse->setFocus(Qt::TabFocusReason);

    QTest::keyClick(focus(), Qt::Key_Space);
    QVERIFY(!d->GB_DALI_Visible());
    QCOMPARE(focus(), expand);
    // The rows of the collapsed box are out of Tab's way.
    QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(name_of(focus()), QStringLiteral("Btn_Modbus_Master_Collapse"));
    QTest::keyClick(focus(), Qt::Key_Tab);
    QCOMPARE(focus(), expand);
    QTest::keyClick(focus(), Qt::Key_Return);
    QTRY_VERIFY(d->GB_DALI_Visible());
    QCOMPARE(focus(), collapse);
    QVERIFY(in(d, "E_DALI_TimeOut")->isVisible());
    QVERIFY(!in(d, "CB_DALI_Disable_Scan")->isVisible());
    QCOMPARE(d->size(), QSize(312, 744));
    // Neither key counts as a change.
    QVERIFY(!d->Is_Change());
}

void TestKeyboardWalk::languages_by_keyboard() {
    test::AllWindows all(false);
    TFSoftOptions* d = all.options.get();
    QVERIFY(show_active(d));
    QLabel* italiano = nullptr;
    for (const char* n : {"L_L1", "L_L2"})
        if (in<QLabel>(d, n)->text() == QStringLiteral("Italiano")) italiano = in<QLabel>(d, n);
    QVERIFY(italiano != nullptr);
    // Tab reaches the language; Enter chooses it (with the question) and does not press OK.
    for (int i = 0; i < 20 && focus() != italiano; ++i) QTest::keyClick(focus(), Qt::Key_Tab);
    QCOMPARE(focus(), italiano);
    all.env.prompts.answers = {false};
    QTest::keyClick(focus(), Qt::Key_Return);
    QCOMPARE(all.env.prompts.questions().size(), size_t{1});
    QCOMPARE(d->Language_In_Use, std::string("English"));
    QVERIFY(d->isVisible());
    all.env.prompts.answers = {true};
    QTest::keyClick(focus(), Qt::Key_Space);
    QCOMPARE(d->Language_In_Use, std::string("Italiano"));
    QCOMPARE(to_q(all.env.texts[400]), QStringLiteral("Imposta Comunicazione"));
    QVERIFY(d->isVisible());
    // The focus shows on the name.
    const QImage focused = italiano->grab().toImage();
    in(d, "Btn_OK")->setFocus();
    QVERIFY(italiano->grab().toImage() != focused);
}

QTEST_MAIN(TestKeyboardWalk)
#include "test_keyboard_walk.moc"
