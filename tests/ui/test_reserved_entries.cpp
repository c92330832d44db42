// A family language file that fills every entry reserved for other converter models' editors
// changes none of the texts this program shows.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/configurations.h"
#include "maximal_configuration.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/about_dialog.h"
#include "ui/boot_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/data_map_dialog.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/modbus_dialog.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/options_dialog.h"
#include "ui/params_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

const QString Marker = QStringLiteral("RESERVED-ENTRY");

// LANGUAGE/Family.lng filling 31-38, 905-999, 1000-1199, 1300-1699, 1900-2499, 2600-2699,
// and the settings that choose it.
void write_family_language(const fs::path& program) {
    std::string file;
    for (const auto& [first, last] :
         {std::pair{31, 38}, {905, 999}, {1000, 1199}, {1300, 1699}, {1900, 2499}, {2600, 2699}})
        for (int i = first; i <= last; ++i)
            file += "STR " + std::to_string(i) + " = " + Marker.toStdString() + "\n";
    test::write_text(program / "LANGUAGE" / "Family.lng", file);
    test::write_text(
        program / "Varnisto.xml",
        "<?xml version=\"1.0\"?>\n<Conf_Settings><lastlang><language>Family</language></lastlang>"
        "</Conf_Settings>\n");
}

// Every text a window shows: captions, tool tips, titles, names, list items, tabs, headers,
// cells, and its actions (menus included).
QStringList shown_texts(QWidget* root) {
    QStringList out;
    auto add = [&](const QString& s) {
        if (!s.isEmpty()) out << s;
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        add(w->windowTitle());
        add(w->toolTip());
        add(w->statusTip());
        add(w->whatsThis());
        add(w->accessibleName());
        add(w->accessibleDescription());
        if (auto* l = qobject_cast<QLabel*>(w)) add(l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w)) add(b->text());
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            add(e->text());
            add(e->placeholderText());
        }
        if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) add(c->itemText(i));
        if (auto* g = qobject_cast<QGroupBox*>(w)) add(g->title());
        if (auto* t = qobject_cast<QTextEdit*>(w)) add(t->toPlainText());
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i) {
                add(t->tabText(i));
                add(t->tabToolTip(i));
            }
        if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
                for (int c = 0; c < m->columnCount(); ++c)
                    add(m->headerData(c, Qt::Horizontal, role).toString());
                for (int r = 0; r < m->rowCount(); ++r) {
                    add(m->headerData(r, Qt::Vertical, role).toString());
                    for (int c = 0; c < m->columnCount(); ++c) add(m->index(r, c).data(role).toString());
                }
            }
        }
    }
    for (QAction* a : root->findChildren<QAction*>()) {
        add(a->text());
        add(a->toolTip());
    }
    return out;
}

QStringList marked(const QStringList& texts) { return texts.filter(Marker); }

// The texts of a grid's context menu, read while it is open.
QStringList context_menu_texts(GridView* v) {
    QStringList seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) return;
        poll.stop();
        for (QAction* a : menu->actions()) seen << a->text();
        menu->close();
    });
    poll.start();
    const QPoint at = v->visualRect(v->model()->index(1, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
    QApplication::sendEvent(v->viewport(), &event);
    if (!QTest::qWaitFor([&] { return !poll.isActive(); }, 3000)) return {};
    return seen;
}

}  // namespace

class TestReservedEntries : public QObject {
    Q_OBJECT
private slots:
    void noWindowShowsAReservedEntry() {
        test::TempDir dir;
        write_family_language(dir.path());
        test::write_maximal_configuration(dir / "PROJECTS" / "Site");
        test::ScriptedPrompts prompts;
        TFVarnistoreFirmWare window(dir.path(), prompts);
        QCOMPARE(window.state().Language_Name, std::string("Family"));
        Activate_Configuration(window.state(), "Site");
        window.Set_Files();
        window.Set_Lang();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(marked(shown_texts(&window)), QStringList());

        std::vector<std::pair<const char*, QWidget*>> dialogs = {{"FNew_Project", &window.FNew_Project()},
                                                                 {"FOpenConf", &window.FOpenConf()},
                                                                 {"FAbout", &window.FAbout()},
                                                                 {"FSoftOptions", &window.FSoftOptions()},
                                                                 {"FParGen", &window.FParGen()},
                                                                 {"FDALI_Access", &window.FDALI_Access()},
                                                                 {"FSetAccess", &window.FSetAccess()},
                                                                 {"FBoot", &window.FBoot()},
                                                                 {"FDataMap", &window.FDataMap()}};
        QVERIFY(window.FDALI_Access().Show_Data());
        QVERIFY(window.FSetAccess().Show_Data());
        window.FDataMap().Show_Data();
        for (const auto& [name, d] : dialogs) {
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d));
            // Every page, as the user turns them: a table's grid is made when its tab is first
            // shown. Back on the first after.
            for (auto* pages : d->findChildren<QTabWidget*>()) {
                for (int i = pages->count() - 1; i >= 0; --i) pages->setCurrentIndex(i);
            }
            QStringList texts = shown_texts(d);
            if (auto* rules = qobject_cast<RuleTableDialog*>(d)) {
                // The find bar with a match and without one, and the spreadsheet menu, on the
                // grid on screen.
                GridView* grid = rules->findChild<QTabWidget*>()->currentWidget()->findChild<GridView*>();
                grid->setFocus();
                QTest::keyClick(d, Qt::Key_F, Qt::ControlModifier);
                auto* field = d->findChild<QLineEdit*>(QStringLiteral("E_Find"));
                QVERIFY(field && field->isVisible());
                QTest::keyClicks(field, QStringLiteral("1"));
                texts << shown_texts(d);
                QTest::keyClicks(field, QStringLiteral("no such text anywhere"));
                texts << shown_texts(d);
                QTest::keyClick(field, Qt::Key_Escape);
                const QStringList menu = context_menu_texts(grid);
                QVERIFY2(menu.size() >= 4, name);
                texts << menu;
            }
            QVERIFY2(texts.size() > 3, name);
            QVERIFY2(marked(texts).isEmpty(), qPrintable(QString::fromLatin1(name) + QStringLiteral(": ") +
                                                         marked(texts).join(QStringLiteral(" | "))));
            d->hide();
        }

        // The report written by the main window.
        const fs::path report = dir / "report.html";
        window.choose_report_file = [&](const QString&) { return QString::fromStdString(report.string()); };
        window.open_url = [](const QUrl&) { return true; };
        window.findChild<QPushButton*>(QStringLiteral("Btn_Report"))->click();
        QTRY_VERIFY(fs::exists(report));
        const QString html = QString::fromStdString(test::read_text(report));
        QVERIFY(html.contains(QStringLiteral("Data Map")));
        QVERIFY(!html.contains(Marker));

        for (const auto& m : prompts.messages)
            QVERIFY2(!QString::fromStdString(m.text).contains(Marker), m.text.c_str());
    }

    // The warning at start about a program folder that cannot be written.
    void theStartUpWarningIsNotAReservedEntry() {
        test::TempDir dir;
        write_family_language(dir.path());
        test::write_text(dir / "PROJECTS", "a file where the folder belongs");
        test::ScriptedPrompts prompts;
        TFVarnistoreFirmWare window(dir.path(), prompts);
        QCOMPARE(prompts.warnings().size(), std::size_t(1));
        const QString text = QString::fromStdString(prompts.warnings()[0]);
        QVERIFY2(!text.contains(Marker), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("cannot write")));
    }
};

QTEST_MAIN(TestReservedEntries)
#include "test_reserved_entries.moc"
