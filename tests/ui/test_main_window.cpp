#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "app/settings.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/main_window.h"
#include "ui/qt_text.h"
#include "ui_test_support.h"

using namespace varnisto;

namespace {

const char* const first_start_settings =
    "<Conf_Settings><lastproj><projectname/></lastproj><lastipadd><ipaddress>192.168.2.205</ipaddress>"
    "</lastipadd><lastlang><language>English</language></lastlang><lastinternet><enable_internet>0"
    "</enable_internet><enable_update>0</enable_update><enable_jump_field_tables>0</enable_jump_field_tables>"
    "<Double_Click_Auto_Size>0</Double_Click_Auto_Size></lastinternet></Conf_Settings>";

std::string settings_with(const std::string& project, const std::string& language, bool internet = false,
                          bool update = false) {
    Settings s;
    s.projectname = project;
    s.language = language;
    s.enable_internet = internet;
    s.enable_update = update;
    return settings_xml(s);
}

// One program folder with its main window, started as the program starts it.
struct Program {
    test::TempDir dir;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TFVarnistoreFirmWare> window;
    std::vector<QUrl> opened;

    void start() {
        window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
        window->open_url = [this](const QUrl& u) {
            opened.push_back(u);
            return true;
        };
        window->show();
    }
    template <class T = QWidget>
    T* child(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* name) const { return child<QLabel>(name)->text(); }
    // Clicks a button; a modal dialog that it opens is closed again at once (and counted),
    // so that a click never blocks the test.
    int click(const char* name) const {
        int dialogs = 0;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++dialogs;
                d->reject();
            }
        });
        closer.start();
        QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton);
        return dialogs;
    }
    bool refused() const {
        for (const std::string& e : prompts.errors()) {
            if (e == "Error! Project not Valid") return true;
        }
        return false;
    }
    std::string settings_file() const { return test::read_text(dir / "Varnisto.xml"); }
};

QWidget* open_dialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<QDialog*>(w)) return w;
    }
    return QApplication::activeModalWidget();
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void first_start_in_an_empty_folder() {
        Program p;
        p.start();
        for (const char* folder : {"MASTER", "PROJECTS", "LANGUAGE"}) {
            QVERIFY2(std::filesystem::is_directory(p.dir / folder), folder);
        }
        QCOMPARE(p.window->windowTitle(),
                 QStringLiteral("Orvalo - Configurator QC31590 - DALI / Modbus Master "));
        QCOMPARE(p.text("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(p.text("L_Name_Conf_L2"), QStringLiteral("Use Step1 to open or create new configuration"));
        QCOMPARE(p.window->state().Language_Name, std::string("English"));
        QVERIFY(!p.window->Timer_Update->isActive());
        QVERIFY(!p.child("LL_Update")->isVisible());
        QVERIFY(!p.window->state().has_configuration());
        QCOMPARE(p.window->state().ParGen_File, std::filesystem::path("/ParGen.xml"));
        QVERIFY(!std::filesystem::exists(p.dir / "Varnisto.xml"));  // written at close only

        QVERIFY(p.window->close());
        QCOMPARE(p.settings_file(), std::string(first_start_settings));
        QVERIFY(p.prompts.messages.empty());
    }

    void controls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");  // width 0: sized to its text
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        auto row = [](const char* name, QRect g, const char* text, const char* hint) {
            QTest::newRow(name) << QString::fromLatin1(name) << g << QString::fromUtf8(text)
                                << QString::fromUtf8(hint);
        };
        row("L_SW_Code", QRect(16, 8, 0, 0), "QC31590", "");
        row("L_SW_Desc", QRect(16, 42, 0, 0), "DALI / Modbus Master - Converter", "");
        row("L_Begin", QRect(16, 84, 0, 0), "Begin", "");
        row("L_Name_Conf", QRect(87, 75, 0, 0), "None Configuration Opened ", "");
        row("L_Name_Conf_L2", QRect(87, 88, 0, 0), "Use Step1 to open or create new configuration", "");
        row("Shape2", QRect(80, 70, 348, 36), "", "");
        row("Shape1", QRect(10, 339, 674, 1), "", "");
        row("L_Step_1", QRect(16, 128, 0, 0), "Step 1", "");
        row("L_Step_2", QRect(16, 172, 0, 0), "Step 2", "");
        row("L_Step_3", QRect(16, 216, 0, 0), "Step 3", "");
        row("L_Step_4", QRect(16, 260, 0, 0), "Step 4", "");
        row("L_Step_5", QRect(16, 304, 0, 0), "Step 5", "");
        row("Btn_Info", QRect(516, 8, 50, 50), "", "Information");
        row("Btn_Opz", QRect(574, 8, 50, 50), "", "Options");
        row("Btn_Close", QRect(632, 8, 50, 50), "", "Close Configurator");
        row("Btn_New", QRect(80, 112, 170, 36), "New Configuration",
            "Create a new configuration for the device");
        row("Btn_Open", QRect(258, 112, 170, 36), "Open Configuration", "Open an exists configuration");
        row("Btn_Prm_Gen", QRect(80, 156, 170, 36), "Set Communication",
            "Set the main parameters of Protocols");
        row("Btn_DALI_Access", QRect(80, 200, 170, 36), "DALI Access",
            "Select the DALI Device Present in the Network");
        row("Btn_ModM_SetAccess", QRect(80, 244, 170, 36), "Set Access",
            "Set the Rules for the Modbus TCP Master");
        row("Btn_CreateBin", QRect(80, 288, 170, 36), "Update Device UDP",
            "Update the actual Firmware and/or Configuration in the device");
    }

    void controls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        Program p;
        p.start();
        QCOMPARE(p.window->size(), QSize(694, 440));
        QCOMPARE(p.window->minimumSize(), p.window->maximumSize());
        auto* w = p.window->findChild<QWidget*>(name);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->pos(), geometry.topLeft());
        if (geometry.width() > 0) {
            QCOMPARE(w->size(), geometry.size());
        } else {
            // Sized to its text: nothing is cut off, and it stays inside the window.
            auto* l = qobject_cast<QLabel*>(w);
            QVERIFY(l->width() >= l->fontMetrics().horizontalAdvance(l->text()));
            QVERIFY(w->geometry().right() < 694);
        }
        if (auto* l = qobject_cast<QLabel*>(w)) QCOMPARE(l->text(), text);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            QCOMPARE(b->text(), text);
            if (qobject_cast<QToolButton*>(w)) QVERIFY(!b->icon().isNull());
        }
        QCOMPARE(w->toolTip(), hint);
    }

    void maker_web_label_opens_the_home_page() {
        Program p;
        p.start();
        auto* web = p.child<QLabel>("L_Web");
        const QString address = to_q(p.window->state().Maker_Web_Address);
        QVERIFY(!address.isEmpty());
        QVERIFY(web->text().contains(QLatin1Char('>') + address + QLatin1Char('<')));
        QVERIFY(web->isVisible());
        QVERIFY(web->geometry().right() < 694);
        QCOMPARE(web->y(), 304);
        emit web->linkActivated(QStringLiteral("%1/HOME/default.asp?frompg=QC31590").arg(address));
        QCOMPARE(p.opened.size(), size_t(1));
        QCOMPARE(p.opened[0].toString(), address + QStringLiteral("/HOME/default.asp?frompg=QC31590"));
        QVERIFY(web->text().contains(QStringLiteral("href=\"") + address +
                                     QStringLiteral("/HOME/default.asp?frompg=QC31590\"")));
    }

    void language_file_is_applied_at_start() {
        Program p;
        test::write_text(
            p.dir / "LANGUAGE/Italiano.lng",
            "Italiano\r\nSTR 0000 = Inizio\r\nSTR 0009 = \xC2\xB6Nessuna configurazione aperta \xC2\xB6\r\n"
            "STR 0015 = Nuova configurazione\r\nSTR 0022 = Crea una nuova configurazione\r\n"
            "STR 0014 = Chiudi /#/ the close button\r\n");
        test::write_text(p.dir / "Varnisto.xml", settings_with("", "Italiano"));
        p.start();
        QCOMPARE(p.text("L_Begin"), QStringLiteral("Inizio"));
        QCOMPARE(p.text("L_Name_Conf"), QStringLiteral("Nessuna configurazione aperta "));
        QCOMPARE(p.text("L_Name_Conf_L2"), QStringLiteral("Use Step1 to open or create new configuration"));
        QCOMPARE(p.child<QPushButton>("Btn_New")->text(), QStringLiteral("Nuova configurazione"));
        QCOMPARE(p.child("Btn_New")->toolTip(), QStringLiteral("Crea una nuova configurazione"));
        QCOMPARE(p.child("Btn_Close")->toolTip(), QStringLiteral("Chiudi"));
        QCOMPARE(p.child<QPushButton>("Btn_Open")->text(), QStringLiteral("Open Configuration"));
        test::save_screenshot(p.window.get(), QStringLiteral("main_window_italiano"));
        QVERIFY(p.window->close());
        QVERIFY(p.settings_file().find("<language>Italiano</language>") != std::string::npos);
    }

    void missing_or_unsafe_language_starts_in_english_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("missing file") << QStringLiteral("Deutsch");
        QTest::newRow("outside the folder") << QStringLiteral("../Evil");
        QTest::newRow("absolute") << QStringLiteral("/tmp/Evil");
    }

    void missing_or_unsafe_language_starts_in_english() {
        QFETCH(QString, language);
        Program p;
        test::write_text(p.dir / "Evil.lng", "STR 0000 = evil\n");
        test::write_text(p.dir / "Varnisto.xml", settings_with("", from_q(language)));
        p.start();
        QCOMPARE(p.text("L_Begin"), QStringLiteral("Begin"));
        QVERIFY(p.window->close());
        QVERIFY(p.settings_file().find("<language>English</language>") != std::string::npos);
    }

    // A settings or language file in the way starts as if it were missing, and says so once,
    // naming it; nothing waits on it.
    void file_in_the_way_is_named_once_at_start() {
        Program p;
        std::filesystem::create_directories(p.dir / "Varnisto.xml");
        p.start();
        QCOMPARE(p.prompts.warnings().size(), size_t(1));
        QVERIFY(p.prompts.warnings()[0].find((p.dir / "Varnisto.xml").string()) != std::string::npos);
        QVERIFY(p.prompts.warnings()[0].find("it is a folder, not a regular file") != std::string::npos);
        QCOMPARE(p.text("L_Begin"), QStringLiteral("Begin"));

        Program q;
        test::write_text(q.dir / "Varnisto.xml", settings_with("", "Deutsch"));
        std::filesystem::create_directories(q.dir / "LANGUAGE" / "Deutsch.lng");
        q.start();
        QCOMPARE(q.prompts.warnings().size(), size_t(1));
        QVERIFY(q.prompts.warnings()[0].find("Deutsch.lng") != std::string::npos);
        QCOMPARE(q.text("L_Begin"), QStringLiteral("Begin"));  // English, as for a missing file
    }

    void restores_the_last_configuration() {
        Program p;
        std::filesystem::create_directories(p.dir / "PROJECTS/Plant A");
        test::write_text(p.dir / "Varnisto.xml", settings_with("Plant A", "English"));
        p.start();
        QVERIFY(p.window->state().has_configuration());
        QCOMPARE(p.window->state().Conf_Path, p.dir / "PROJECTS/Plant A");
        QCOMPARE(p.window->state().DALI2_Access_File, p.dir / "PROJECTS/Plant A/DALI2_Access.xml");
        QCOMPARE(p.text("L_Name_Conf"), QStringLiteral("Opened Configuration of the Converter : "));
        QCOMPARE(p.text("L_Name_Conf_L2"), QStringLiteral("Plant A"));
        QCOMPARE(p.window->windowTitle(),
                 QStringLiteral("Orvalo - Configurator QC31590 - DALI / Modbus Master - Plant A"));
        test::save_screenshot(p.window.get(), QStringLiteral("main_window"));
        // With a configuration, steps 2 to 5 do not refuse.
        for (const char* b : {"Btn_Prm_Gen", "Btn_DALI_Access", "Btn_ModM_SetAccess", "Btn_CreateBin"})
            p.click(b);
        QVERIFY(!p.refused());
    }

    void remembered_name_not_restored_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("folder deleted") << QStringLiteral("Plant A");
        QTest::newRow("leads out of PROJECTS") << QStringLiteral("../MASTER");
        QTest::newRow("absolute") << to_q(std::filesystem::temp_directory_path().string());
        QTest::newRow("dot dot") << QStringLiteral("..");
    }

    void remembered_name_not_restored() {
        QFETCH(QString, name);
        Program p;
        test::write_text(p.dir / "Varnisto.xml", settings_with(from_q(name), "English"));
        p.start();
        QVERIFY(!p.window->state().has_configuration());
        QCOMPARE(p.text("L_Name_Conf"), QStringLiteral("None Configuration Opened "));
        QCOMPARE(p.text("L_Name_Conf_L2"), QStringLiteral("Use Step1 to open or create new configuration"));
        p.click("Btn_Prm_Gen");
        QCOMPARE(p.prompts.errors(), std::vector<std::string>{"Error! Project not Valid"});
        QVERIFY(p.window->close());
        QVERIFY(p.settings_file().find("<projectname>" + from_q(name).substr(0, 2)) != std::string::npos);
        QCOMPARE(read_settings(p.dir / "Varnisto.xml").projectname, from_q(name));
    }

    void steps_2_to_5_refuse_without_configuration_data() {
        QTest::addColumn<QString>("button");
        for (const char* b : {"Btn_Prm_Gen", "Btn_DALI_Access", "Btn_ModM_SetAccess", "Btn_CreateBin"}) {
            QTest::newRow(b) << QString::fromLatin1(b);
        }
    }

    void steps_2_to_5_refuse_without_configuration() {
        QFETCH(QString, button);
        Program p;
        p.start();
        QCOMPARE(p.click(button.toLatin1().constData()), 0);
        QCOMPARE(p.prompts.messages.size(), size_t(1));
        QCOMPARE(p.prompts.messages[0].kind, test::ScriptedPrompts::Kind::Error);
        QCOMPARE(p.prompts.messages[0].text, std::string("Error! Project not Valid"));
        QVERIFY(!open_dialog());
        QVERIFY(p.window->isVisible());
    }

    void refusal_text_comes_from_the_table() {
        Program p;
        test::write_text(p.dir / "LANGUAGE/Italiano.lng", "STR 0018 = Errore! Progetto non valido\n");
        test::write_text(p.dir / "Varnisto.xml", settings_with("", "Italiano"));
        p.start();
        p.click("Btn_CreateBin");
        QCOMPARE(p.prompts.errors(), std::vector<std::string>{"Errore! Progetto non valido"});
    }

    // Enter on the button that has the focus presses it, as Space does.
    void enter_presses_the_focused_button() {
        Program p;
        p.start();
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
        p.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
        auto* build = p.child<QPushButton>("Btn_CreateBin");
        build->setFocus(Qt::TabFocusReason);
        QVERIFY(build->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(p.refused());  // no configuration open: the build says so
        p.prompts.messages.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(p.refused());
        p.prompts.messages.clear();
        // With a modifier it is no press.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!p.refused());
        // The icons too: Close closes the window.
        auto* close = p.child<QToolButton>("Btn_Close");
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!p.window->isVisible());
    }

    void step_1_and_icon_buttons_never_refuse() {
        Program p;
        p.start();
        for (const char* b : {"Btn_New", "Btn_Open", "Btn_Info", "Btn_Opz"}) p.click(b);
        QVERIFY(!p.refused());
        QVERIFY(!p.window->state().has_configuration());  // a cancelled step 1 changes nothing
        QVERIFY(p.window->isVisible());
    }

    void close_button_closes_and_writes_the_settings() {
        Program p;
        std::filesystem::create_directories(p.dir / "PROJECTS/P1");
        test::write_text(p.dir / "Varnisto.xml", settings_with("P1", "English", true, false));
        p.start();
        p.window->state().Last_IP_Address = "10.0.0.7";
        p.click("Btn_Close");
        QVERIFY(!p.window->isVisible());
        Settings s = read_settings(p.dir / "Varnisto.xml");
        QCOMPARE(s.projectname, std::string("P1"));
        QCOMPARE(s.ipaddress, std::string("10.0.0.7"));
        QVERIFY(s.enable_internet);
        QVERIFY(!s.enable_update);
    }

    void closes_when_the_settings_cannot_be_written() {
        Program p;
        std::filesystem::create_directory(p.dir / "Varnisto.xml");  // a folder where the file belongs
        p.start();
        QVERIFY(p.window->close());
        QVERIFY(!p.window->isVisible());
        QCOMPARE(p.prompts.errors().size(), size_t(1));
        QVERIFY(p.prompts.errors()[0].find("Varnisto.xml") != std::string::npos);
        // The folder was named once at start too; nothing else was said.
        QCOMPARE(p.prompts.warnings().size(), size_t(1));
        QCOMPARE(p.prompts.messages.size(), size_t(2));
    }

    void idle_work_is_done_once_after_the_first_painting() {
        Program p;
        test::write_text(p.dir / "Varnisto.xml", first_start_settings);
        p.window = std::make_unique<TFVarnistoreFirmWare>(p.dir.path(), p.prompts);
        QSignalSpy done(p.window.get(), &TFVarnistoreFirmWare::idle_work_done);
        QApplication::processEvents();
        QVERIFY(!p.window->idle_work_is_done());  // not before the window is shown and painted
        p.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 5000);
        QVERIFY(p.window->idle_work_is_done());
        p.window->repaint();
        QTest::qWait(50);
        QCOMPARE(done.count(), 1);
    }

    void update_timer_runs_only_with_both_flags_data() {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::newRow("both") << true << true;
        QTest::newRow("internet only") << true << false;
        QTest::newRow("update only") << false << true;
        QTest::newRow("none") << false << false;
    }

    void update_timer_runs_only_with_both_flags() {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        Program p;
        test::write_text(p.dir / "Varnisto.xml", settings_with("", "English", internet, update));
        p.start();
        QCOMPARE(p.window->Timer_Update->isActive(), internet && update);
        QCOMPARE(p.window->Timer_Update->interval(), 60000);
    }

    void update_check_tick() {
        Program p;
        test::write_text(p.dir / "Varnisto.xml", settings_with("", "English", true, true));
        p.start();
        auto* link = p.child<QLabel>("LL_Update");
        int checks = 0;
        bool offered = true;
        bool ran_while_stopped = true;
        p.window->version_check = [&] {
            ++checks;
            ran_while_stopped = ran_while_stopped && !p.window->Timer_Update->isActive();
            return offered;
        };
        p.window->Timer_UpdateTimer();
        QCOMPARE(checks, 1);
        QVERIFY(ran_while_stopped);
        QVERIFY(link->isVisible());
        QVERIFY(link->text().contains(QStringLiteral("New Version Available. Click Here for more Details")));
        const QString target =
            to_q(p.window->state().Maker_Web_Address) + QStringLiteral("/Home/download/download.asp#QD31590");
        QVERIFY(link->text().contains(QStringLiteral("href=\"") + target + QLatin1Char('"')));
        QCOMPARE(p.window->Timer_Update->interval(), 7200000);
        QVERIFY(p.window->Timer_Update->isActive());
        QVERIFY(link->geometry().right() < p.child("Btn_Info")->x());
        test::save_screenshot(p.window.get(), QStringLiteral("main_window_update_link"));
        emit link->linkActivated(target);
        QCOMPARE(p.opened.size(), size_t(1));

        offered = false;
        p.window->Timer_UpdateTimer();
        QVERIFY(!link->isVisible());

        // Turning a flag off stops the timer; turning it on again keeps the two-hour interval.
        p.window->state().enable_update = false;
        p.window->Set_Update_Timer();
        QVERIFY(!p.window->Timer_Update->isActive());
        p.window->state().enable_update = true;
        p.window->Set_Update_Timer();
        QVERIFY(p.window->Timer_Update->isActive());
        QCOMPARE(p.window->Timer_Update->interval(), 7200000);

        // Without a version check nothing newer is ever reported.
        p.window->version_check = nullptr;
        p.window->Timer_UpdateTimer();
        QVERIFY(!link->isVisible());
        QVERIFY(p.window->Timer_Update->isActive());
    }

    void change_language_reaches_every_dialog_in_order() {
        Program p;
        test::write_text(p.dir / "LANGUAGE/Italiano.lng", "STR 0001 = Passo 1\n");
        p.start();
        std::vector<std::string> calls;
        using Order = TFVarnistoreFirmWare::LanguageOrder;
        // Registered out of order: Change_Language still runs them in its fixed order.
        p.window->set_language_user(Order::SetAccess, [&] { calls.push_back("SetAccess"); });
        p.window->set_language_user(Order::New_Project, [&] {
            calls.push_back("New_Project:" + from_q(p.text("L_Step_1")));  // after the window's own texts
        });
        p.window->set_language_user(Order::Boot, [&] { calls.push_back("Boot"); });
        p.window->state().Language_Name = "Italiano";
        Load_Language(p.window->texts(), p.window->state().Language_Path, p.window->state().Language_Name);
        p.window->Change_Language();
        QCOMPARE(calls, (std::vector<std::string>{"New_Project:Passo 1", "Boot", "SetAccess"}));
        QCOMPARE(p.text("L_Step_1"), QStringLiteral("Passo 1"));
        QCOMPARE(p.text("L_Step_2"), QStringLiteral("Step 2"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
