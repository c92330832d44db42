#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "app/version_check.h"
#include "network_fakes.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/about_dialog.h"
#include "ui/main_window.h"
#include "ui/options_dialog.h"
#include "ui/qt_text.h"
#include "ui_test_support.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using test::FakeHttp;

fs::path shipped_italian() {
    return test::fixtures_dir().parent_path().parent_path() / "share/LANGUAGE/Italiano.lng";
}

struct Program {
    test::TempDir dir;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TFVarnistoreFirmWare> window;
    std::vector<QUrl> opened;
    std::shared_ptr<FakeHttp> http = std::make_shared<FakeHttp>();

    Program() { fs::create_directories(dir / "LANGUAGE"); }
    void start() {
        window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
        window->open_url = [this](const QUrl& u) {
            opened.push_back(u);
            return true;
        };
        window->set_http(http);
        window->show();
    }
    void restart() {
        window->close();
        window.reset();
        start();
    }
    template <class T = QWidget>
    T* child(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    // Clicks `button` of the window and runs `with` on the modal dialog it opens (which must
    // then close it); a dialog still open afterwards is rejected. Returns the dialog seen.
    QDialog* click_with_dialog(const char* button, const std::function<void(QDialog*)>& with) {
        QDialog* seen = nullptr;
        QTimer poll;
        poll.setInterval(10);
        int rounds = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d) {
                if (++rounds > 300) poll.stop();
                return;
            }
            poll.stop();
            seen = d;
            with(d);
            if (d->isVisible()) d->reject();
        });
        poll.start();
        QTest::mouseClick(child<QAbstractButton>(button), Qt::LeftButton);
        return seen;
    }
    std::string settings() const { return test::read_text(dir / "Varnisto.xml"); }
};

template <class T>
T* in(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

int slot_of(TFSoftOptions* d, const char* language) {
    for (int k = 1; k <= 6; ++k) {
        if (in<QLabel>(d, ("L_L" + std::to_string(k)).c_str())->text() == QString::fromLatin1(language))
            return k;
    }
    return 0;
}

}  // namespace

class TestMainWindowOptions : public QObject {
    Q_OBJECT
private slots:
    void options_ok_saves_the_settings_and_sets_the_timer_data();
    void options_ok_saves_the_settings_and_sets_the_timer();
    void options_cancel_stores_nothing();
    void language_switch_reaches_every_window_at_once();
    void update_tick_with_a_newer_version_shows_the_link();
    void update_tick_without_a_newer_version_hides_the_link();
    void information_button_shows_the_about_box();
};

void TestMainWindowOptions::options_ok_saves_the_settings_and_sets_the_timer_data() {
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::newRow("both") << true << true;
    QTest::newRow("internet only") << true << false;
    QTest::newRow("update only") << false << true;
    QTest::newRow("none") << false << false;
}

void TestMainWindowOptions::options_ok_saves_the_settings_and_sets_the_timer() {
    QFETCH(bool, internet);
    QFETCH(bool, update);
    Program p;
    p.start();
    QVERIFY(!p.window->Timer_Update->isActive());
    QDialog* seen = p.click_with_dialog("Btn_Opz", [&](QDialog* d) {
        in<QCheckBox>(d, "CB_En_Con")->setChecked(internet);
        in<QCheckBox>(d, "CB_Update")->setChecked(update);
        in<QCheckBox>(d, "CB_Soft_Set_Jump_Table")->setChecked(true);
        QTest::mouseClick(in<QPushButton>(d, "Btn_OK"), Qt::LeftButton);
    });
    QVERIFY(qobject_cast<TFSoftOptions*>(seen));
    QCOMPARE(p.window->Timer_Update->isActive(), internet && update);
    QCOMPARE(p.window->Timer_Update->interval(), 60000);  // no tick yet: still the first interval
    const std::string xml = p.settings();
    QVERIFY(xml.find(std::string("<enable_internet>") + (internet ? "1" : "0") + "<") != std::string::npos);
    QVERIFY(xml.find(std::string("<enable_update>") + (update ? "1" : "0") + "<") != std::string::npos);
    QVERIFY(xml.find("<enable_jump_field_tables>1<") != std::string::npos);
}

void TestMainWindowOptions::options_cancel_stores_nothing() {
    Program p;
    p.start();
    p.click_with_dialog("Btn_Opz", [&](QDialog* d) {
        in<QCheckBox>(d, "CB_En_Con")->setChecked(true);
        in<QCheckBox>(d, "CB_Update")->setChecked(true);
        QTest::mouseClick(in<QPushButton>(d, "Btn_Cancel"), Qt::LeftButton);
    });
    QVERIFY(!fs::exists(p.dir / "Varnisto.xml"));
    QVERIFY(!p.window->state().enable_internet);
    QVERIFY(!p.window->Timer_Update->isActive());
}

void TestMainWindowOptions::language_switch_reaches_every_window_at_once() {
    Program p;
    fs::copy_file(shipped_italian(), p.dir / "LANGUAGE/Italiano.lng");
    p.start();
    QCOMPARE(p.child<QLabel>("L_Step_1")->text(), QStringLiteral("Step 1"));

    // Choose Italian, then Cancel: every window is Italian at once, the stored language stays.
    p.click_with_dialog("Btn_Opz", [&](QDialog* d) {
        auto* options = qobject_cast<TFSoftOptions*>(d);
        p.prompts.answers = {true};
        const int slot = slot_of(options, "Italiano");
        QVERIFY(slot > 0);
        QTest::mouseClick(in<QLabel>(d, ("L_L" + std::to_string(slot)).c_str()), Qt::LeftButton);
        QCOMPARE(in<QTabWidget>(d, "PC_Options")->tabText(0), QStringLiteral("Lingua"));
        QCOMPARE(in<QLabel>(d, "L_Sel_Lang")->text(), QStringLiteral("Lingua Selezionata : Italiano"));
        test::save_screenshot(d, QStringLiteral("options_language_italian"));
        in<QTabWidget>(d, "PC_Options")->setCurrentIndex(1);
        test::save_screenshot(d, QStringLiteral("options_connection_italian"));
        in<QTabWidget>(d, "PC_Options")->setCurrentIndex(2);
        test::save_screenshot(d, QStringLiteral("options_soft_settings_italian"));
        QTest::mouseClick(in<QPushButton>(d, "Btn_Cancel"), Qt::LeftButton);
    });
    QCOMPARE(p.prompts.questions(),
             std::vector<std::string>{"Do you want to change the Language from English to Italiano?"});
    QCOMPARE(p.child<QLabel>("L_Step_1")->text(), QStringLiteral("Passo 1"));
    QCOMPARE(p.child<QPushButton>("Btn_New")->text(), QStringLiteral("Nuova Configurazione"));
    QCOMPARE(p.child<QLabel>("L_Name_Conf")->text(), QStringLiteral("Nessuna Configurazione Aperta "));
    // The other dialogs, first opened after the change, show the chosen language too; the
    // last three need a configuration, which the new configuration dialog makes.
    struct Title {
        const char* button;
        int entry;
    };
    for (const Title& t : {Title{"Btn_New", 100}, Title{"Btn_Open", 200}, Title{"Btn_Prm_Gen", 400},
                           Title{"Btn_DALI_Access", 600}, Title{"Btn_ModM_SetAccess", 1700}}) {
        QString shown;
        QDialog* d = p.click_with_dialog(t.button, [&](QDialog* dlg) {
            shown = dlg->windowTitle();
            if (std::string(t.button) == "Btn_New") {
                in<QLineEdit>(dlg, "E_New_Proj")->setText(QStringLiteral("Sito"));
                QTest::mouseClick(in<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
            }
        });
        QVERIFY2(d, t.button);
        QCOMPARE(shown, to_q(p.window->texts()[t.entry]));
        QVERIFY2(shown != to_q(StringTable()[t.entry]), t.button);  // not the English one
    }
    QVERIFY(p.prompts.errors().empty());
    QCOMPARE(p.window->state().Language_Name, std::string("English"));
    test::save_screenshot(p.window.get(), QStringLiteral("main_window_italian"));

    // A restart brings English back.
    p.restart();
    QCOMPARE(p.child<QLabel>("L_Step_1")->text(), QStringLiteral("Step 1"));
    QVERIFY(p.settings().find("<language>English<") != std::string::npos);

    // Choose Italian and confirm with OK: stored at once, used at the next start.
    p.prompts.clear();
    p.click_with_dialog("Btn_Opz", [&](QDialog* d) {
        p.prompts.answers = {true};
        qobject_cast<TFSoftOptions*>(d)->LangClick(slot_of(qobject_cast<TFSoftOptions*>(d), "Italiano"));
        QTest::mouseClick(in<QPushButton>(d, "Btn_OK"), Qt::LeftButton);
    });
    QVERIFY(p.settings().find("<language>Italiano<") != std::string::npos);
    p.restart();
    QCOMPARE(p.child<QLabel>("L_Step_1")->text(), QStringLiteral("Passo 1"));
    QCOMPARE(p.window->state().Language_Name, std::string("Italiano"));
}

void TestMainWindowOptions::update_tick_with_a_newer_version_shows_the_link() {
    Program p;
    test::write_text(p.dir / "Varnisto.xml",
                     "<Conf_Settings><lastinternet><enable_internet>1</enable_internet>"
                     "<enable_update>1</enable_update></lastinternet></Conf_Settings>");
    p.http->reply = "VER. 1.102";
    p.start();
    p.window->state().Maker_Web_Address = "http://maker.test";
    QVERIFY(p.window->Timer_Update->isActive());
    QCOMPARE(p.window->Timer_Update->interval(), 60000);
    // The tick, without waiting a minute: fire the timer's own signal.
    QVERIFY(QMetaObject::invokeMethod(p.window->Timer_Update, "timeout", Qt::DirectConnection));
    QCOMPARE(p.http->urls,
             std::vector<std::string>{"http://maker.test/home/download/GetversionSW.asp?nomesw=QC31590"});
    auto* link = p.child<QLabel>("LL_Update");
    QVERIFY(link->isVisible());
    QVERIFY(link->text().contains(
        QStringLiteral("href=\"http://maker.test/Home/download/download.asp#QD31590\"")));
    QVERIFY(link->text().contains(QStringLiteral("New Version Available. Click Here for more Details")));
    QCOMPARE(p.window->Timer_Update->interval(), 7200000);
    QVERIFY(p.window->Timer_Update->isActive());
    emit link->linkActivated(QStringLiteral("http://maker.test/Home/download/download.asp#QD31590"));
    QCOMPARE(p.opened.size(), size_t(1));
    QCOMPARE(p.opened[0].toString(), QStringLiteral("http://maker.test/Home/download/download.asp#QD31590"));

    // The options dialog asks through the same client.
    p.http->reply = "VER. 1.101";
    p.click_with_dialog("Btn_Opz", [&](QDialog* d) {
        in<QPushButton>(d, "Btn_Check_Update")->click();
        QCOMPARE(in<QLabel>(d, "LL_Check_Update")->text(), QStringLiteral("No Update Available"));
    });
    QCOMPARE(p.http->urls.size(), size_t(2));
}

void TestMainWindowOptions::update_tick_without_a_newer_version_hides_the_link() {
    Program p;
    p.start();
    auto* link = p.child<QLabel>("LL_Update");
    for (const char* reply : {"VER. 1.102", "VER. 0.000", "", "garbage"}) {
        p.http->reply = reply;
        p.window->Timer_UpdateTimer();
        QCOMPARE(link->isVisible(), std::string(reply) == "VER. 1.102");
    }
    QVERIFY(!p.window->Timer_Update->isActive());  // flags off: the tick does not restart it
}

void TestMainWindowOptions::information_button_shows_the_about_box() {
    Program p;
    p.start();
    QDialog* seen = p.click_with_dialog("Btn_Info", [&](QDialog* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("About..."));
        QTest::mouseClick(in<QLabel>(d, "I_Logo"), Qt::LeftButton);
        QTest::mouseClick(in<QPushButton>(d, "Btn_OK"), Qt::LeftButton);
    });
    QVERIFY(qobject_cast<TFAbout*>(seen));
    QCOMPARE(p.opened.size(), size_t(1));
    QVERIFY(p.opened[0].toString().endsWith(QStringLiteral("/HOME/default.asp?frompg=QC31590")));
}

QTEST_MAIN(TestMainWindowOptions)
#include "test_main_window_options.moc"
