#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "params/par_gen.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/dali_dialog.h"
#include "ui/main_window.h"
#include "ui/new_project_dialog.h"
#include "ui/open_conf_dialog.h"
#include "ui/params_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

struct Program {
    test::TempDir dir;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TFVarnistoreFirmWare> window;

    void start() {
        window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
        window->open_url = [](const QUrl&) { return true; };
        window->show();
    }
    QString line(const char* name) const {
        return window->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }
    // Clicks a step button and runs `inside` on the modal dialog it opens; `inside` must end it.
    QDialog* step(const char* button, const std::function<void(QDialog*)>& inside) const {
        return test::click_and_handle_modal(window->findChild<QPushButton*>(QString::fromLatin1(button)),
                                            inside);
    }
};

template <class W>
W* child(QWidget* w, const char* name) {
    return w->findChild<W*>(QString::fromLatin1(name));
}

}  // namespace

class TestMainWindowSteps : public QObject {
    Q_OBJECT
private slots:
    void new_configuration_then_communication_then_restart();
    void open_activates_the_chosen_name();
    void open_with_empty_list_leaves_none_active();
    void cancel_of_step_one_changes_nothing();
    void language_change_reaches_the_dialogs();
    void dali_dialog_keeps_its_tab_and_copy_between_showings();
};

// The road of the technician: create "Site A", set the IP address, restart, find it again.
void TestMainWindowSteps::new_configuration_then_communication_then_restart() {
    Program p;
    p.start();
    QDialog* d = p.step("Btn_New", [](QDialog* dlg) {
        child<QLineEdit>(dlg, "E_New_Proj")->setText(QStringLiteral("Site A"));
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    });
    QVERIFY(qobject_cast<TFNew_Project*>(d));
    QVERIFY(p.prompts.messages.empty());
    QCOMPARE(p.window->state().Conf_Path, p.dir / "PROJECTS" / "Site A");
    QVERIFY(fs::is_directory(p.dir / "PROJECTS" / "Site A" / "bin"));
    QCOMPARE(p.line("L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
    QCOMPARE(p.line("L_Name_Conf_L2"), QStringLiteral("Site A"));
    QCOMPARE(p.window->windowTitle(),
             QStringLiteral("Orvalo - Configurator QC31590 - DALI / Modbus Master - Site A"));

    d = p.step("Btn_Prm_Gen", [](QDialog* dlg) {
        QCOMPARE(child<QLineEdit>(dlg, "E_IP1")->text(), QStringLiteral("192"));
        child<QLineEdit>(dlg, "E_IP4")->setText(QStringLiteral("77"));
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    });
    QVERIFY(qobject_cast<TFParGen*>(d));
    QVERIFY(p.prompts.errors().empty());
    const fs::path pargen = p.dir / "PROJECTS" / "Site A" / "ParGen.xml";
    QCOMPARE(Load_ParGen(pargen).MTCPs_IP[3], std::string("77"));

    // Restart: the configuration comes back, and so do the values.
    QVERIFY(p.window->close());
    p.window.reset();
    p.start();
    QCOMPARE(p.line("L_Name_Conf_L2"), QStringLiteral("Site A"));
    QString shown;
    p.step("Btn_Prm_Gen", [&shown](QDialog* dlg) {
        shown = child<QLineEdit>(dlg, "E_IP4")->text();
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton);
    });
    QCOMPARE(shown, QStringLiteral("77"));
    QVERIFY(p.prompts.questions().empty());
}

void TestMainWindowSteps::open_activates_the_chosen_name() {
    Program p;
    for (const char* n : {"Alpha", "beta", "Gamma"}) fs::create_directories(p.dir / "PROJECTS" / n);
    p.start();
    QDialog* d = p.step("Btn_Open", [](QDialog* dlg) {
        QListWidget* list = child<QListWidget>(dlg, "ListBox1");
        list->setCurrentRow(1);
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    });
    QVERIFY(qobject_cast<TFOpenConf*>(d));
    QCOMPARE(p.window->state().Conf_Name, std::string("beta"));
    QCOMPARE(p.window->state().Conf_Path, p.dir / "PROJECTS" / "beta");
    QCOMPARE(p.window->state().ParGen_File, p.dir / "PROJECTS" / "beta" / "ParGen.xml");
    QCOMPARE(p.line("L_Name_Conf_L2"), QStringLiteral("beta"));
    QCOMPARE(p.window->windowTitle(),
             QStringLiteral("Orvalo - Configurator QC31590 - DALI / Modbus Master - beta"));

    // Opening again preselects the active configuration; OK keeps it.
    int row = -2;
    p.step("Btn_Open", [&row](QDialog* dlg) {
        row = child<QListWidget>(dlg, "ListBox1")->currentRow();
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    });
    QCOMPARE(row, 1);
    QCOMPARE(p.window->state().Conf_Name, std::string("beta"));
}

void TestMainWindowSteps::open_with_empty_list_leaves_none_active() {
    Program p;
    fs::create_directories(p.dir / "PROJECTS" / "Old");
    p.start();
    p.step("Btn_Open",
           [](QDialog* dlg) { QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton); });
    QVERIFY(p.window->state().has_configuration());
    fs::remove_all(p.dir / "PROJECTS" / "Old");
    p.step("Btn_Open",
           [](QDialog* dlg) { QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton); });
    QVERIFY(!p.window->state().has_configuration());
    QCOMPARE(p.window->state().Conf_Name, std::string());
    QCOMPARE(p.line("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
    QCOMPARE(p.line("L_Name_Conf_L2"), QStringLiteral("Use Step1 to open or create new configuration"));
    QCOMPARE(p.window->windowTitle(),
             QStringLiteral("Orvalo - Configurator QC31590 - DALI / Modbus Master "));
}

void TestMainWindowSteps::cancel_of_step_one_changes_nothing() {
    Program p;
    fs::create_directories(p.dir / "PROJECTS" / "Keep");
    p.start();
    p.step("Btn_Open",
           [](QDialog* dlg) { QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton); });
    QCOMPARE(p.window->state().Conf_Name, std::string("Keep"));
    p.step("Btn_New", [](QDialog* dlg) {
        child<QLineEdit>(dlg, "E_New_Proj")->setText(QStringLiteral("Other"));
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton);
    });
    p.step("Btn_Open",
           [](QDialog* dlg) { QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton); });
    QCOMPARE(p.window->state().Conf_Name, std::string("Keep"));
    QVERIFY(!fs::exists(p.dir / "PROJECTS" / "Other"));
}

void TestMainWindowSteps::language_change_reaches_the_dialogs() {
    Program p;
    p.start();
    // One dialog shown before the change, the others first opened after it: each shows the
    // texts of the table as the change left it.
    QString title;
    p.step("Btn_Open", [&title](QDialog* dlg) {
        title = dlg->windowTitle();
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton);
    });
    QCOMPARE(title, QStringLiteral("Open Configuration"));

    p.window->texts().set(100, "Nuova configurazione");
    p.window->texts().set(200, "Apri configurazione");
    p.window->texts().set(463, " DALI IT ");
    p.window->Change_Language();

    QDialog* d = p.step("Btn_Open", [&title](QDialog* dlg) {
        title = dlg->windowTitle();
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton);
    });
    QVERIFY(qobject_cast<TFOpenConf*>(d));
    QCOMPARE(title, QStringLiteral("Apri configurazione"));
    d = p.step("Btn_New", [&title](QDialog* dlg) {
        title = dlg->windowTitle();
        child<QLineEdit>(dlg, "E_New_Proj")->setText(QStringLiteral("Site B"));
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    });
    QVERIFY(qobject_cast<TFNew_Project*>(d));
    QCOMPARE(title, QStringLiteral("Nuova configurazione"));
    QVERIFY(p.window->state().has_configuration());
    d = p.step("Btn_Prm_Gen", [&title](QDialog* dlg) {
        title = child<QGroupBox>(dlg, "GB_DALI")->title();
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton);
    });
    QVERIFY(qobject_cast<TFParGen*>(d));
    QCOMPARE(title, QStringLiteral(" DALI IT "));
}

// Made when first opened and given back its window when closed, the dialog still keeps what
// it keeps between showings: the tab last used and the copied function row.
void TestMainWindowSteps::dali_dialog_keeps_its_tab_and_copy_between_showings() {
    Program p;
    p.start();
    p.step("Btn_New", [](QDialog* dlg) {
        child<QLineEdit>(dlg, "E_New_Proj")->setText(QStringLiteral("Site C"));
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    });
    QVERIFY(p.window->state().has_configuration());
    int first_tab = -1;
    QDialog* d = p.step("Btn_DALI_Access", [&first_tab](QDialog* dlg) {
        auto* tabs = child<QTabWidget>(dlg, "PC_DALI");
        first_tab = tabs->currentIndex();
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(TFDALI_Access::Page_Functions).center());
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_Copy_Row"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton);
    });
    auto* dali = qobject_cast<TFDALI_Access*>(d);
    QVERIFY(dali);
    QCOMPARE(first_tab, int(TFDALI_Access::Page_Select_Device));
    QVERIFY(dali->Do_Copy_Fun);

    int tab = -1;
    bool copied = false;
    QDialog* again = p.step("Btn_DALI_Access", [&](QDialog* dlg) {
        tab = child<QTabWidget>(dlg, "PC_DALI")->currentIndex();
        copied = qobject_cast<TFDALI_Access*>(dlg)->Do_Copy_Fun;
        QVERIFY(dlg->isVisible());
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_Cancel"), Qt::LeftButton);
    });
    QVERIFY(again != nullptr);
    QCOMPARE(tab, int(TFDALI_Access::Page_Functions));
    QVERIFY(copied);
    QVERIFY(p.prompts.messages.empty());
}

QTEST_MAIN(TestMainWindowSteps)
#include "test_main_window_steps.moc"
