// What a screen reader finds in every window: each control that takes the focus has a name,
// its own within its window, in the chosen language, also after a language change; lists are
// named by their label, not by their current item; a table's cell is read with its column
// and row.
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include "all_windows.h"
#include "lang/string_table.h"
#include "ui/about_dialog.h"
#include "ui/boot_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/modbus_dialog.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/options_dialog.h"
#include "ui/params_dialog.h"
#include "ui/qt_text.h"

using namespace varnisto;

namespace {

enum class Language { English, Italian, ItalianAfterChange };

struct Named {
    QString name;
    QString object;
    QAccessible::Role role;
};

// The controls under `iface` that a user can give the focus to, by widget.
void collect(QAccessibleInterface* iface, QHash<QWidget*, Named>& out, int depth = 0) {
    if (iface == nullptr || depth > 40) return;
    auto* w = qobject_cast<QWidget*>(iface->object());
    if (w != nullptr && !w->isVisible()) return;
    const QAccessible::State state = iface->state();
    // A widget that hands its focus on (a tab control to its tab list) is read as the other.
    if (w != nullptr && state.focusable && !state.invisible && w->focusProxy() == nullptr) {
        const QString object =
            w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        out.insert(w, {iface->text(QAccessible::Name), object, iface->role()});
    }
    // Cells and list items are read as parts of their control, not as controls.
    const QAccessible::Role role = iface->role();
    if (role == QAccessible::Table || role == QAccessible::List || role == QAccessible::ComboBox) return;
    for (int i = 0; i < iface->childCount(); ++i) collect(iface->child(i), out, depth + 1);
}

// Every page of every tab control, each shown once.
QHash<QWidget*, Named> controls_of(QWidget* window) {
    QHash<QWidget*, Named> all;
    collect(QAccessible::queryAccessibleInterface(window), all);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            collect(QAccessible::queryAccessibleInterface(window), all);
        }
        tabs->setCurrentIndex(shown);
    }
    return all;
}

// The faults: a control without a name, two controls of one window with the same name.
QStringList faults_of(const QString& window, const QHash<QWidget*, Named>& controls) {
    QStringList faults;
    QHash<QString, QString> owner;
    for (const Named& c : controls) {
        if (c.name.trimmed().isEmpty()) {
            faults << window + QStringLiteral(": ") + c.object + QStringLiteral(" has no name");
            continue;
        }
        // Qt names a tab list after its current tab, which is also the name of that page's
        // table: the roles tell them apart.
        if (c.role == QAccessible::PageTabList) continue;
        const QString key = c.name.trimmed();
        if (owner.contains(key))
            faults << window + QStringLiteral(": ") + c.object + QStringLiteral(" and ") + owner[key] +
                          QStringLiteral(" are both named \"") + key + QLatin1Char('"');
        else
            owner.insert(key, c.object);
    }
    return faults;
}

QString name_of(QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); }

template <class W = QWidget>
W* in(QWidget* window, const char* name) {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    if (w == nullptr) qFatal("no %s", name);
    return w;
}

QString entry(const StringTable& t, int i) { return to_q(t[i]); }
QString entry_n(const StringTable& t, int i, int n) { return to_q(format_entry(t[i], {n})); }

// The screen reader's name of cell (grid row, column) of `view`.
QString cell_name(GridView* view, int row, int column) {
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    QAccessibleInterface* cell = table->tableInterface()->cellAt(row - 1, column);
    return cell != nullptr ? cell->text(QAccessible::Name) : QString();
}

void languages() {
    QTest::addColumn<Language>("language");
    QTest::newRow("English") << Language::English;
    QTest::newRow("Italiano") << Language::Italian;
    QTest::newRow("Italiano after a language change") << Language::ItalianAfterChange;
}

}  // namespace

class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    void every_dialog_names_its_controls_data() { languages(); }
    void every_dialog_names_its_controls();
    void main_window_names_its_controls_data() { languages(); }
    void main_window_names_its_controls();
    void the_walk_finds_a_missing_or_shared_name();
};

void TestAccessibleNames::every_dialog_names_its_controls() {
    QFETCH(Language, language);
    test::AllWindows all(language == Language::Italian);
    if (language == Language::ItalianAfterChange) all.change_to_italian();
    const StringTable& t = all.env.texts;
    if (language != Language::English) QCOMPARE(entry(t, 400), QStringLiteral("Imposta Comunicazione"));

    QStringList faults;
    for (const auto& [name, dialog] : all.dialogs()) {
        dialog->show();
        QVERIFY2(QTest::qWaitForWindowExposed(dialog), qPrintable(name));
        const QHash<QWidget*, Named> controls = controls_of(dialog);
        QVERIFY2(controls.size() >= 2, qPrintable(name));
        faults << faults_of(name, controls);

        if (dialog == all.params.get()) {
            // A list is named by its label and tells its item as its value.
            auto* serial = in<QComboBox>(dialog, "CB_Serial_Modbus_Master");
            QAccessibleInterface* list = QAccessible::queryAccessibleInterface(serial);
            QCOMPARE(list->text(QAccessible::Name), entry(t, 1280));
            QCOMPARE(list->text(QAccessible::Value), serial->currentText());
            QCOMPARE(name_of(in(dialog, "CB_StopBits_Modbus_Master")), entry(t, 1283));
            QCOMPARE(name_of(in(dialog, "E_IP1")), entry_n(t, 411, 1));
            QCOMPARE(name_of(in(dialog, "E_SM4")), entry_n(t, 412, 4));
            QCOMPARE(name_of(in(dialog, "E_GAT2")), entry_n(t, 413, 2));
            QCOMPARE(name_of(in(dialog, "E_CD_Modbus_Master")), entry(t, 1285));
            QCOMPARE(name_of(in(dialog, "Btn_DALI_Collapse")),
                     entry(t, 409) + QLatin1Char(' ') + entry(t, 463).trimmed());
            QCOMPARE(name_of(in(dialog, "Btn_DALI_Expande")),
                     entry(t, 410) + QLatin1Char(' ') + entry(t, 463).trimmed());
            // The label stands for its field: the relation a screen reader follows.
            QCOMPARE(in<QLabel>(dialog, "L_Modbus_Master_Baud")->buddy(),
                     in(dialog, "CB_Baud_Modbus_Master"));
        } else if (dialog == all.new_project.get()) {
            QCOMPARE(name_of(in(dialog, "E_New_Proj")), entry(t, 102));
        } else if (dialog == all.open_conf.get()) {
            QCOMPARE(name_of(in(dialog, "ListBox1")), entry(t, 202));
        } else if (dialog == all.boot.get()) {
            QCOMPARE(name_of(in(dialog, "E_IP3")), entry_n(t, 825, 3));
            QCOMPARE(name_of(in(dialog, "CB_Update_Options")), entry(t, 814));
        } else if (dialog == all.options.get()) {
            auto* tabs = in<QTabWidget>(dialog, "PC_Options");
            tabs->setCurrentIndex(0);
            QStringList languages_shown;
            for (const char* n : {"L_L1", "L_L2"}) languages_shown << name_of(in(dialog, n));
            QCOMPARE(languages_shown, (QStringList{QStringLiteral("English"), QStringLiteral("Italiano")}));
        } else if (dialog == all.dali.get()) {
            auto* asg = in<GridView>(dialog, "ASG");
            QCOMPARE(name_of(asg), entry(t, 2556));
            QCOMPARE(name_of(in(dialog, "ACG_Device")), entry(t, 2555));
            QCOMPARE(name_of(in(dialog, "ACG")), entry(t, 2557));
            asg->grid()->set_text(3, 4, "12");
            asg->refresh();
            // Column title, row, text; a check box is read by its state, the row by its label
            // where the table has no row numbers.
            QCOMPARE(cell_name(asg, 3, 4),
                     entry(t, 2504) + QStringLiteral(", ") + entry_n(t, 772, 3) + QStringLiteral(": 12"));
            QCOMPARE(cell_name(in<GridView>(dialog, "ACG_Device"), 3, 1),
                     entry(t, 759) + QStringLiteral(", ") + entry(t, 612));
        } else if (dialog == all.set_access.get()) {
            auto* read = in<GridView>(dialog, "ACG_Read");
            QCOMPARE(name_of(read), entry(t, 1708));
            QCOMPARE(name_of(in(dialog, "ACG_Write")), entry(t, 1709));
            QCOMPARE(cell_name(read, 512, 2), read->grid()->column(2).title.empty()
                                                  ? QString()
                                                  : to_q(read->grid()->column(2).title) +
                                                        QStringLiteral(", ") + entry_n(t, 1763, 512));
        }
        dialog->hide();
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestAccessibleNames::main_window_names_its_controls() {
    QFETCH(Language, language);
    test::MainWindowEnv p(language == Language::Italian);
    TFVarnistoreFirmWare& w = *p.window;
    if (language == Language::ItalianAfterChange) {
        QVERIFY(w.texts().Load_Language_File(test::shipped_italian()));
        w.Change_Language();
    }
    const StringTable& t = w.texts();
    if (language != Language::English) QCOMPARE(entry(t, 12), QStringLiteral("Informazioni"));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QHash<QWidget*, Named> controls = controls_of(&w);
    const QStringList faults = faults_of(QStringLiteral("FVarnistoreFirmWare"), controls);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The icon buttons: named, with their hint as description.
    QCOMPARE(name_of(in(&w, "Btn_Info")), entry(t, 12));
    QCOMPARE(name_of(in(&w, "Btn_Opz")), entry(t, 13));
    QCOMPARE(name_of(in(&w, "Btn_Close")), entry(t, 14));
    QCOMPARE(name_of(in(&w, "Btn_New")), entry(t, 15));
    // The maker's site is a control of its own.
    QVERIFY(controls.contains(in(&w, "L_Web")));
    QVERIFY(controls.size() >= 10);
}

void TestAccessibleNames::the_walk_finds_a_missing_or_shared_name() {
    // The walk itself: a field without a label and two fields of one name are found.
    QWidget window;
    auto* a = new QLineEdit(&window);
    a->setObjectName(QStringLiteral("E_A"));
    auto* b = new QLineEdit(&window);
    b->setObjectName(QStringLiteral("E_B"));
    auto* c = new QLineEdit(&window);
    c->setObjectName(QStringLiteral("E_C"));
    b->setAccessibleName(QStringLiteral("Port"));
    c->setAccessibleName(QStringLiteral("Port"));
    auto* hidden = new QLineEdit(&window);
    hidden->hide();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = faults_of(QStringLiteral("W"), controls_of(&window));
    QCOMPARE(faults.size(), 2);
    QVERIFY(faults.filter(QStringLiteral("E_A has no name")).size() == 1);
    QVERIFY(faults.filter(QStringLiteral("are both named \"Port\"")).size() == 1);
}

QTEST_MAIN(TestAccessibleNames)
#include "test_accessible_names.moc"
