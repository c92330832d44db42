#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/version_check.h"
#include "app_env.h"
#include "lang/string_table.h"
#include "local_http_server.h"
#include "network_fakes.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/options_dialog.h"
#include "ui/qt_text.h"
#include "ui_test_support.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

using test::FakeHttp;

void write_bmp(const fs::path& path, QColor colour) {
    QImage img(48, 48, QImage::Format_RGB32);
    img.fill(colour);
    QVERIFY(img.save(path_to_q(path), "BMP"));
}

using Env = test::AppEnv;

template <class T>
T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

QLabel* slot_name(QWidget* w, int k) { return child<QLabel>(w, ("L_L" + std::to_string(k)).c_str()); }
QLabel* slot_picture(QWidget* w, int k) { return child<QLabel>(w, ("I_L" + std::to_string(k)).c_str()); }

const char* italian_file =
    "\xEF\xBB\xBF"
    "Italiano\r\n"
    "STR 0300 = Opzioni Software\r\n"
    "STR 0302 = Lingua\r\n"
    "STR 0304 = \xC2\xB6Lingua selezionata : \xC2\xB6\r\n"
    "STR 0305 = \xC2\xB6Pagina \xC2\xB6\r\n"
    "STR 0316 = \xC2\xB6Vuoi cambiare la lingua da \xC2\xB6\r\n"
    "STR 0317 = \xC2\xB6 a \xC2\xB6\r\n";

}  // namespace

class TestOptionsDialog : public QObject {
    Q_OBJECT
private slots:
    void thirteen_languages_page_by_six();
    void pictures_and_their_fallbacks();
    void no_languages_show_nothing_to_choose();
    void choosing_a_language_yes_reloads_every_dialog();
    void choosing_a_language_no_changes_nothing();
    void cancel_after_a_choice_keeps_the_stored_language();
    void check_box_rules_data();
    void check_box_rules();
    void unchecking_internet_keeps_the_update_check();
    void check_update_shows_the_result_data();
    void check_update_shows_the_result();
    void check_update_against_a_local_server();
    void screenshots();
};

void TestOptionsDialog::thirteen_languages_page_by_six() {
    Env env;
    for (const char* n : {"Nederlands", "deutsch", "English", "Italiano", "espanol", "Francais", "Polski",
                          "Portugues", "suomi", "Svenska", "Cestina", "Dansk", "Magyar"})
        env.add_language(n);
    TFSoftOptions dlg(env.ctx);
    dlg.show();
    auto* prev = child<QPushButton>(&dlg, "Btn_Prev");
    auto* next = child<QPushButton>(&dlg, "Btn_Next");
    auto* page = child<QLabel>(&dlg, "L_Page_Lang");

    struct Expect {
        int shown;
        bool prev;
        bool next;
        QString label;
        QString first;
        QString last;
    };
    const Expect pages[] = {
        {6, false, true, QStringLiteral("Page 1 / 3"), QStringLiteral("Cestina"), QStringLiteral("Francais")},
        {6, true, true, QStringLiteral("Page 2 / 3"), QStringLiteral("Italiano"), QStringLiteral("suomi")},
        {1, true, false, QStringLiteral("Page 3 / 3"), QStringLiteral("Svenska"), QStringLiteral("Svenska")},
    };
    for (int p = 0; p < 3; ++p) {
        const Expect& e = pages[p];
        QCOMPARE(dlg.Show_Page, p + 1);
        QCOMPARE(page->text(), e.label);
        QCOMPARE(prev->isVisible(), e.prev);
        QCOMPARE(next->isVisible(), e.next);
        for (int k = 1; k <= 6; ++k) QCOMPARE(slot_name(&dlg, k)->isVisible(), k <= e.shown);
        QCOMPARE(slot_name(&dlg, 1)->text(), e.first);
        QCOMPARE(slot_name(&dlg, e.shown)->text(), e.last);
        if (p < 2) QTest::mouseClick(next, Qt::LeftButton);
    }
    // Back again; a language chosen there keeps the page label true to the page shown.
    QTest::mouseClick(prev, Qt::LeftButton);
    QCOMPARE(page->text(), QStringLiteral("Page 2 / 3"));
    dlg.change_language = [&] { dlg.Set_Lang(); };
    env.prompts.answers = {true};
    dlg.LangClick(1);
    QCOMPARE(dlg.Language_In_Use, std::string("Italiano"));
    QCOMPARE(page->text(), QStringLiteral("Page 2 / 3"));
    QCOMPARE(slot_name(&dlg, 6)->text(), QStringLiteral("suomi"));
    // The shown page rebuilds from the folder at every showing.
    dlg.hide();
    env.add_language("Aaa");
    dlg.show();
    QCOMPARE(dlg.Show_Page, 1);
    QCOMPARE(slot_name(&dlg, 1)->text(), QStringLiteral("Aaa"));
    QCOMPARE(page->text(), QStringLiteral("Page 1 / 3"));
}

void TestOptionsDialog::pictures_and_their_fallbacks() {
    Env env;
    env.add_language("English");
    env.add_language("Italiano");
    env.add_language("Broken");
    write_bmp(env.state.Language_Path / "Italiano.bmp", Qt::green);
    test::write_text(env.state.Language_Path / "Broken.bmp", "not a picture");

    TFSoftOptions dlg(env.ctx);
    dlg.show();
    // Broken, English, Italiano. No DefaultFlag.bmp yet: English shows its name alone.
    QCOMPARE(slot_name(&dlg, 2)->text(), QStringLiteral("English"));
    QVERIFY(!slot_picture(&dlg, 1)->isVisible());  // unreadable picture: name alone
    QVERIFY(slot_name(&dlg, 1)->isVisible());
    QVERIFY(!slot_picture(&dlg, 2)->isVisible());
    QVERIFY(slot_name(&dlg, 2)->isVisible());
    QVERIFY(slot_picture(&dlg, 3)->isVisible());
    QCOMPARE(slot_picture(&dlg, 3)->pixmap().toImage().pixelColor(24, 24), QColor(Qt::green));

    write_bmp(env.state.Language_Path / "DefaultFlag.bmp", Qt::gray);
    dlg.hide();
    dlg.show();
    QVERIFY(slot_picture(&dlg, 2)->isVisible());
    QCOMPARE(slot_picture(&dlg, 2)->pixmap().toImage().pixelColor(24, 24), QColor(Qt::gray));
    QCOMPARE(slot_picture(&dlg, 3)->pixmap().toImage().pixelColor(24, 24), QColor(Qt::green));
}

void TestOptionsDialog::no_languages_show_nothing_to_choose() {
    Env env;
    TFSoftOptions dlg(env.ctx);
    dlg.show();
    QCOMPARE(child<QLabel>(&dlg, "L_Page_Lang")->text(), QStringLiteral("Page 1 / 0"));
    for (int k = 1; k <= 6; ++k) {
        QVERIFY(!slot_name(&dlg, k)->isVisible());
        QVERIFY(!slot_picture(&dlg, k)->isVisible());
    }
    dlg.LangClick(1);  // nothing there: no question
    QVERIFY(env.prompts.messages.empty());
}

void TestOptionsDialog::choosing_a_language_yes_reloads_every_dialog() {
    Env env;
    env.add_language("English");
    env.add_language("Italiano", italian_file);
    TFSoftOptions dlg(env.ctx);
    int reloads = 0;
    dlg.change_language = [&] {
        ++reloads;
        dlg.Set_Lang();
    };
    dlg.show();
    QCOMPARE(child<QLabel>(&dlg, "L_Sel_Lang")->text(), QStringLiteral("Selected Language : English"));

    env.prompts.answers = {true};
    QTest::mouseClick(slot_name(&dlg, 2), Qt::LeftButton);
    QCOMPARE(env.prompts.questions(),
             std::vector<std::string>{"Do you want to change the Language from English to Italiano?"});
    QCOMPARE(reloads, 1);
    QCOMPARE(env.texts[302], std::string("Lingua"));
    QCOMPARE(child<QTabWidget>(&dlg, "PC_Options")->tabText(0), QStringLiteral("Lingua"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Opzioni Software"));
    QCOMPARE(child<QLabel>(&dlg, "L_Sel_Lang")->text(), QStringLiteral("Lingua selezionata : Italiano"));
    QCOMPARE(child<QLabel>(&dlg, "L_Page_Lang")->text(), QStringLiteral("Pagina 1 / 1"));
    QCOMPARE(env.texts[303], std::string("Connection Options"));  // not in the file: English
    QCOMPARE(env.state.Language_Name, std::string("English"));    // only OK stores it
    QCOMPARE(dlg.Language_In_Use, std::string("Italiano"));

    // Back to English through the picture-less slot, asked in Italian now.
    env.prompts.answers = {true};
    QTest::mouseClick(slot_name(&dlg, 1), Qt::LeftButton);
    QCOMPARE(env.prompts.questions().back(), std::string("Vuoi cambiare la lingua da Italiano a English?"));
    QCOMPARE(env.texts[302], std::string("x"));  // English.lng of this folder names entry 302
    QCOMPARE(env.texts[300], std::string("Software Options"));

    env.prompts.answers = {true};
    QTest::mouseClick(slot_name(&dlg, 2), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&dlg, "Btn_OK"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(env.state.Language_Name, std::string("Italiano"));
}

void TestOptionsDialog::choosing_a_language_no_changes_nothing() {
    Env env;
    env.add_language("English");
    env.add_language("Italiano", italian_file);
    TFSoftOptions dlg(env.ctx);
    int reloads = 0;
    dlg.change_language = [&] { ++reloads; };
    dlg.show();
    env.prompts.answers = {false};
    dlg.LangClick(2);
    QCOMPARE(env.prompts.questions().size(), size_t(1));
    QCOMPARE(reloads, 0);
    QCOMPARE(env.texts[302], std::string("Language"));
    QCOMPARE(dlg.Language_In_Use, std::string("English"));
    dlg.Btn_OKClick();
    QCOMPARE(env.state.Language_Name, std::string("English"));
}

void TestOptionsDialog::cancel_after_a_choice_keeps_the_stored_language() {
    Env env;
    env.add_language("Italiano", italian_file);
    TFSoftOptions dlg(env.ctx);
    dlg.change_language = [&] { dlg.Set_Lang(); };
    dlg.show();
    env.prompts.answers = {true};
    dlg.LangClick(1);
    QTest::mouseClick(child<QPushButton>(&dlg, "Btn_Cancel"), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    // The texts stay Italian for this run...
    QCOMPARE(env.texts[302], std::string("Lingua"));
    QCOMPARE(child<QTabWidget>(&dlg, "PC_Options")->tabText(0), QStringLiteral("Lingua"));
    // ...but the stored language is still English, so a restart loads English.
    QCOMPARE(env.state.Language_Name, std::string("English"));
    StringTable next_run;
    std::string name = env.state.Language_Name;
    Load_Language(next_run, env.state.Language_Path, name);
    QCOMPARE(next_run[302], std::string("Language"));
    // Showing again starts from the stored language.
    dlg.show();
    QCOMPARE(dlg.Language_In_Use, std::string("English"));
}

void TestOptionsDialog::check_box_rules_data() {
    QTest::addColumn<bool>("internet");
    QTest::addColumn<bool>("update");
    QTest::addColumn<bool>("update_enabled");
    QTest::addColumn<bool>("check_enabled");
    QTest::newRow("both off") << false << false << false << false;
    QTest::newRow("internet only") << true << false << true << false;
    QTest::newRow("update only") << false << true << false << false;
    QTest::newRow("both on") << true << true << true << true;
}

void TestOptionsDialog::check_box_rules() {
    QFETCH(bool, internet);
    QFETCH(bool, update);
    QFETCH(bool, update_enabled);
    QFETCH(bool, check_enabled);
    Env env;
    env.state.enable_internet = internet;
    env.state.enable_update = update;
    env.state.enable_jump_field_tables = true;
    TFSoftOptions dlg(env.ctx);
    dlg.show();
    auto* cb_update = child<QCheckBox>(&dlg, "CB_Update");
    QCOMPARE(child<QCheckBox>(&dlg, "CB_En_Con")->isChecked(), internet);
    QCOMPARE(cb_update->isChecked(), update);
    QCOMPARE(cb_update->isEnabled(), update_enabled);
    QCOMPARE(child<QPushButton>(&dlg, "Btn_Check_Update")->isEnabled(), check_enabled);
    QCOMPARE(child<QCheckBox>(&dlg, "CB_Soft_Set_Jump_Table")->isChecked(), true);
    QCOMPARE(child<QCheckBox>(&dlg, "CB_DoubleClick_Auto_Size")->isChecked(), false);
    QVERIFY(!child<QLabel>(&dlg, "LL_Check_Update")->isVisible());
    QCOMPARE(child<QTabWidget>(&dlg, "PC_Options")->currentIndex(), 0);
}

void TestOptionsDialog::unchecking_internet_keeps_the_update_check() {
    Env env;
    env.state.enable_internet = true;
    env.state.enable_update = true;
    TFSoftOptions dlg(env.ctx);
    dlg.show();
    auto* en_con = child<QCheckBox>(&dlg, "CB_En_Con");
    auto* cb_update = child<QCheckBox>(&dlg, "CB_Update");
    auto* btn = child<QPushButton>(&dlg, "Btn_Check_Update");
    child<QTabWidget>(&dlg, "PC_Options")->setCurrentIndex(1);
    QTest::mouseClick(en_con, Qt::LeftButton, {}, QPoint(8, en_con->height() / 2));
    QVERIFY(!en_con->isChecked());
    QVERIFY(!cb_update->isEnabled());
    QVERIFY(cb_update->isChecked());
    QVERIFY(!btn->isEnabled());
    child<QCheckBox>(&dlg, "CB_DoubleClick_Auto_Size")->click();  // another box runs the rule too
    QVERIFY(!btn->isEnabled());
    // OK stores both as they stand.
    dlg.Btn_OKClick();
    QCOMPARE(env.state.enable_internet, false);
    QCOMPARE(env.state.enable_update, true);
    QCOMPARE(env.state.Double_Click_Auto_Size, true);

    // Cancel stores nothing.
    dlg.show();
    QVERIFY(cb_update->isChecked() && !cb_update->isEnabled());
    en_con->setChecked(true);
    QVERIFY(cb_update->isEnabled() && btn->isEnabled());
    dlg.reject();
    QCOMPARE(env.state.enable_internet, false);
}

void TestOptionsDialog::check_update_shows_the_result_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<bool>("newer");
    QTest::newRow("newer") << QStringLiteral("VER. 1.102") << true << true;
    QTest::newRow("same") << QStringLiteral("VER. 1.101") << true << false;
    QTest::newRow("none") << QStringLiteral("VER. 0.000") << true << false;
    QTest::newRow("empty reply") << QString() << true << false;
    QTest::newRow("failure") << QString() << false << false;
}

void TestOptionsDialog::check_update_shows_the_result() {
    QFETCH(QString, reply);
    QFETCH(bool, reached);
    QFETCH(bool, newer);
    Env env;
    env.state.enable_internet = env.state.enable_update = true;
    TFSoftOptions dlg(env.ctx);
    auto http =
        std::make_shared<FakeHttp>(reached ? std::optional<std::string>(from_q(reply)) : std::nullopt);
    dlg.set_http(http);
    QStringList opened;
    dlg.open_url = [&](const QString& u) { opened << u; };
    dlg.show();
    child<QTabWidget>(&dlg, "PC_Options")->setCurrentIndex(1);
    QTest::mouseClick(child<QPushButton>(&dlg, "Btn_Check_Update"), Qt::LeftButton);
    QCOMPARE(http->urls,
             std::vector<std::string>{"http://maker.test/home/download/GetversionSW.asp?nomesw=QC31590"});
    auto* ll = child<QLabel>(&dlg, "LL_Check_Update");
    QVERIFY(ll->isVisible());
    if (newer) {
        QCOMPARE(ll->textFormat(), Qt::RichText);
        QCOMPARE(ll->text(),
                 QStringLiteral("<a href=\"http://maker.test/Home/download/download.asp#QD31590\">"
                                "New Version Available. Click Here for more Details</a>"));
        emit ll->linkActivated(QStringLiteral("http://maker.test/Home/download/download.asp#QD31590"));
        QCOMPARE(opened, QStringList{QStringLiteral("http://maker.test/Home/download/download.asp#QD31590")});
    } else {
        QCOMPARE(ll->textFormat(), Qt::PlainText);
        // No answer is not the answer "nothing new".
        QCOMPARE(ll->text(), reached ? QStringLiteral("No Update Available")
                                     : QStringLiteral("The update server could not be reached"));
    }
    // A new showing hides the old result.
    dlg.hide();
    dlg.show();
    QVERIFY(!ll->isVisible());
}

void TestOptionsDialog::check_update_against_a_local_server() {
    Env env;
    env.state.enable_internet = env.state.enable_update = true;
    test::LocalHttpServer server(test::LocalHttpServer::reply_with(200, "VER. 1.102\r\n"));
    env.state.Maker_Web_Address = server.base_url();
    TFSoftOptions dlg(env.ctx);
    HttpLimits limits;
    limits.no_proxy = true;
    limits.time_limit = std::chrono::milliseconds(3000);
    dlg.set_http(std::make_shared<CurlHttpGetter>(limits));
    dlg.show();
    dlg.Btn_Check_UpdateClick();
    QVERIFY(child<QLabel>(&dlg, "LL_Check_Update")->text().contains(QStringLiteral("New Version Available")));
    QCOMPARE(server.requests().size(), size_t(1));
}

void TestOptionsDialog::screenshots() {
    Env env;
    for (const char* n : {"English", "Italiano", "Deutsch", "Francais", "Espanol", "Polski", "Svenska"})
        env.add_language(n);
    write_bmp(env.state.Language_Path / "Italiano.bmp", QColor(0x00, 0x92, 0x46));
    write_bmp(env.state.Language_Path / "DefaultFlag.bmp", Qt::lightGray);
    env.state.enable_internet = env.state.enable_update = true;
    TFSoftOptions dlg(env.ctx);
    dlg.set_http(std::make_shared<FakeHttp>("VER. 1.102"));
    dlg.show();
    QVERIFY(!test::save_screenshot(&dlg, QStringLiteral("options_language")).isEmpty());
    auto* pc = child<QTabWidget>(&dlg, "PC_Options");
    pc->setCurrentIndex(1);
    dlg.Btn_Check_UpdateClick();
    test::save_screenshot(&dlg, QStringLiteral("options_connection"));
    pc->setCurrentIndex(2);
    test::save_screenshot(&dlg, QStringLiteral("options_soft_settings"));
    pc->setCurrentIndex(0);
    dlg.Btn_NextClick(true);
    test::save_screenshot(&dlg, QStringLiteral("options_language_page2"));
}

QTEST_MAIN(TestOptionsDialog)
#include "test_options_dialog.moc"
