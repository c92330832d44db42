#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/app_context.h"
#include "app_env.h"
#include "params/par_gen.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/params_dialog.h"
#include "ui_test_support.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// Every test starts with the configuration "Site A" active.
struct Env : test::AppEnv {
    Env() : AppEnv("Site A") {}
};

template <class W>
W* child(QWidget& w, const char* name) {
    W* c = w.findChild<W*>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

int top_of(QWidget& w, const char* name) { return child<QWidget>(w, name)->y(); }
int bottom_of(QWidget& w, const char* name) {
    QWidget* c = child<QWidget>(w, name);
    return c->y() + c->height();
}

std::string fixture(const char* name) { return test::read_text(test::fixtures_dir() / "params" / name); }

const char* const box_names[] = {"GB_Modbus_Master", "GB_DALI", "GB_Modbus_TCP_Slave"};
const char* const collapse_names[] = {"Btn_Modbus_Master_Collapse", "Btn_DALI_Collapse",
                                      "Btn_Modbus_TCP_Slave_Collapse"};
const char* const expande_names[] = {"Btn_Modbus_Master_Expande", "Btn_DALI_Expande",
                                     "Btn_Modbus_TCP_Slave_Expande"};

}  // namespace

class TestParamsDialog : public QObject {
    Q_OBJECT
private slots:
    void defaults_without_file_and_ok_writes_them();
    void round_trip_keeps_every_value();
    void changed_address_is_saved_and_shown_again();
    void list_index_beyond_the_list_saves_minus_one();
    void data_check_reports_first_failure_data();
    void data_check_reports_first_failure();
    void broken_file_is_shown_and_fields_keep_what_they_showed();
    void failed_save_is_reported_and_dialog_stays_open();
    void cancel_without_change_closes_without_asking();
    void cancel_question_no_keeps_edits_yes_discards();
    void close_box_neither_asks_nor_saves();
    void escape_does_what_cancel_does();
    void layout_all_expanded_and_all_collapsed();
    void collapsing_dali_moves_what_follows();
    void collapse_hides_first_row_and_keeps_values();
    void collapse_state_survives_reopening();
    void tab_order();
    void address_edits_take_an_address_as_written();
    void enter_in_a_field_presses_ok_and_on_cancel_cancels();
    void window_above_screen_returns_to_top();
    void texts_follow_the_string_table();
    void modal_open_and_ok();
    void screenshots();
};

void TestParamsDialog::defaults_without_file_and_ok_writes_them() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    QCOMPARE(dlg.collect(), ParGen{});
    QCOMPARE(child<QLineEdit>(dlg, "E_IP4")->text(), QStringLiteral("10"));
    QCOMPARE(child<QComboBox>(dlg, "CB_Baud_Modbus_Master")->currentText(), QStringLiteral("115200"));
    QCOMPARE(child<QComboBox>(dlg, "CB_Serial_Modbus_Master")->currentText(), QStringLiteral("RS232"));
    QCOMPARE(child<QComboBox>(dlg, "CB_Par_Modbus_Master")->currentText(), QStringLiteral("NONE"));
    QCOMPARE(child<QComboBox>(dlg, "CB_StopBits_Modbus_Master")->currentText(),
             QStringLiteral("1 Stop Bits"));
    QCOMPARE(child<QLineEdit>(dlg, "E_DALI_Console_Port")->text(), QStringLiteral("10001"));
    QVERIFY(!child<QCheckBox>(dlg, "CB_ModTCPs_EN_GAT")->isChecked());
    QVERIFY(!child<QCheckBox>(dlg, "CB_DALI_Disable_Scan")->isVisible());
    QVERIFY(!dlg.Is_Change());
    dlg.Btn_OKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(env.prompts.messages.empty());
    QCOMPARE(test::read_text(env.state.ParGen_File), fixture("ParGen_defaults.xml"));
}

void TestParamsDialog::round_trip_keeps_every_value() {
    Env env;
    test::write_text(env.state.ParGen_File, fixture("ParGen_site.xml"));
    const ParGen expected = Load_ParGen(env.state.ParGen_File);
    QVERIFY(expected.DALI_DISABLE_SCAN);
    QCOMPARE(expected.MTCPs_IP[0], std::string("010"));

    TFParGen dlg(env.ctx);
    dlg.show();
    QCOMPARE(child<QLineEdit>(dlg, "E_IP1")->text(), QStringLiteral("010"));
    QCOMPARE(child<QComboBox>(dlg, "CB_Baud_Modbus_Master")->currentText(), QStringLiteral("9600"));
    QCOMPARE(child<QComboBox>(dlg, "CB_StopBits_Modbus_Master")->currentText(),
             QStringLiteral("2 Stop Bits"));
    QCOMPARE(child<QLineEdit>(dlg, "E_GAT4")->text(), QStringLiteral("300"));
    QVERIFY(!child<QCheckBox>(dlg, "CB_ModTCPs_EN_GAT")->isChecked());  // "true" is not "1"
    QVERIFY(child<QCheckBox>(dlg, "CB_DALI_En_DALI2")->isChecked());
    QCOMPARE(child<QLineEdit>(dlg, "E_DALI_TimeOut")->text(), QStringLiteral("abc"));
    dlg.Btn_OKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(env.prompts.errors().empty());

    QCOMPARE(Load_ParGen(env.state.ParGen_File), expected);
    const std::string written = test::read_text(env.state.ParGen_File);
    QVERIFY(written.rfind("<Par_Gen>", 0) == 0);
    QVERIFY(written.find("<DALI_DISABLE_SCAN>1</DALI_DISABLE_SCAN>") != std::string::npos);
    QVERIFY(written.find("Note") == std::string::npos);

    // Opening again shows the same values.
    TFParGen again(env.ctx);
    again.show();
    QCOMPARE(again.collect(), expected);
}

void TestParamsDialog::changed_address_is_saved_and_shown_again() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    child<QLineEdit>(dlg, "E_IP3")->setText(QStringLiteral("2"));
    child<QLineEdit>(dlg, "E_IP4")->setText(QStringLiteral("205"));
    dlg.Btn_OKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    ParGen expected;
    expected.MTCPs_IP = {"192", "168", "2", "205"};
    QCOMPARE(Load_ParGen(env.state.ParGen_File), expected);

    // The same object is reused: edits made and cancelled do not survive the closing.
    dlg.show();
    QCOMPARE(child<QLineEdit>(dlg, "E_IP4")->text(), QStringLiteral("205"));
    child<QLineEdit>(dlg, "E_IP4")->setText(QStringLiteral("1"));
    env.prompts.answers = {true};
    dlg.Btn_CancelClick();
    dlg.show();
    QCOMPARE(child<QLineEdit>(dlg, "E_IP4")->text(), QStringLiteral("205"));
}

void TestParamsDialog::list_index_beyond_the_list_saves_minus_one() {
    Env env;
    test::write_text(
        env.state.ParGen_File,
        "<Par_Gen><ModbusM_BAUDRATE>9</ModbusM_BAUDRATE><ModbusM_PARITY>abc</ModbusM_PARITY></Par_Gen>");
    TFParGen dlg(env.ctx);
    dlg.show();
    QCOMPARE(child<QComboBox>(dlg, "CB_Baud_Modbus_Master")->currentIndex(), -1);
    QCOMPARE(child<QComboBox>(dlg, "CB_Par_Modbus_Master")->currentIndex(), 0);
    dlg.Btn_OKClick();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const std::string written = test::read_text(env.state.ParGen_File);
    QVERIFY(written.find("<ModbusM_BAUDRATE>-1</ModbusM_BAUDRATE>") != std::string::npos);
    QVERIFY(written.find("<ModbusM_PARITY>0</ModbusM_PARITY>") != std::string::npos);
}

void TestParamsDialog::data_check_reports_first_failure_data() {
    QTest::addColumn<QStringList>("edits");  // name=value pairs
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<int>("entry");
    QTest::newRow("ip byte 3") << QStringList{QStringLiteral("E_IP3=256")} << QStringList{} << 471;
    QTest::newRow("mask byte 1") << QStringList{QStringLiteral("E_SM1=x")} << QStringList{} << 473;
    QTest::newRow("gateway ignored while clear")
        << QStringList{QStringLiteral("E_GAT1=300")} << QStringList{} << 0;
    QTest::newRow("gateway tested while set")
        << QStringList{QStringLiteral("E_GAT2=300"), QStringLiteral("E_GAT3=300")}
        << QStringList{QStringLiteral("CB_ModTCPs_EN_GAT")} << 478;
    QTest::newRow("timeout") << QStringList{QStringLiteral("E_TO_Modbus_Master=100001")} << QStringList{}
                             << 1287;
    QTest::newRow("cyclic") << QStringList{QStringLiteral("E_CD_Modbus_Master=10001")} << QStringList{}
                            << 1288;
    QTest::newRow("console port 10000")
        << QStringList{QStringLiteral("E_DALI_Console_Port=10000")} << QStringList{} << 466;
    QTest::newRow("dali timeout ignored while clear")
        << QStringList{QStringLiteral("E_DALI_TimeOut=abc")} << QStringList{} << 0;
    QTest::newRow("dali timeout tested while set") << QStringList{QStringLiteral("E_DALI_TimeOut=abc")}
                                                   << QStringList{QStringLiteral("CB_DALI_SwitchOff")} << 557;
    QTest::newRow("first of several")
        << QStringList{QStringLiteral("E_CD_Modbus_Master=x"), QStringLiteral("E_SM4=x"),
                       QStringLiteral("E_DALI_Console_Port=x")}
        << QStringList{} << 476;
}

void TestParamsDialog::data_check_reports_first_failure() {
    QFETCH(QStringList, edits);
    QFETCH(QStringList, ticks);
    QFETCH(int, entry);
    Env env;
    test::write_text(env.state.ParGen_File, fixture("ParGen_defaults.xml"));
    TFParGen dlg(env.ctx);
    dlg.show();
    for (const QString& e : edits) {
        const QStringList kv = e.split(QLatin1Char('='));
        child<QLineEdit>(dlg, kv[0].toLatin1().constData())->setText(kv[1]);
    }
    for (const QString& t : ticks) child<QCheckBox>(dlg, t.toLatin1().constData())->setChecked(true);
    dlg.Btn_OKClick();
    if (entry == 0) {
        QVERIFY(env.prompts.errors().empty());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(Load_ParGen(env.state.ParGen_File), dlg.collect());
    } else {
        QCOMPARE(env.prompts.errors(), std::vector<std::string>{env.texts[entry]});
        QVERIFY(dlg.isVisible());
        QCOMPARE(test::read_text(env.state.ParGen_File), fixture("ParGen_defaults.xml"));
        QVERIFY(dlg.Is_Change());  // a failed check leaves it set
    }
}

void TestParamsDialog::broken_file_is_shown_and_fields_keep_what_they_showed() {
    Env env;
    test::write_text(env.state.ParGen_File, fixture("ParGen_site.xml"));
    TFParGen dlg(env.ctx);
    dlg.show();
    const ParGen shown = dlg.collect();
    dlg.close();
    test::write_text(env.state.ParGen_File, "<Par_Gen><MTCPs_IP1>1</Par_Gen>");
    dlg.show();
    QCOMPARE(env.prompts.errors().size(), size_t(1));
    QVERIFY(env.prompts.errors()[0].find("ParGen.xml") != std::string::npos);
    QCOMPARE(dlg.collect(), shown);
    QVERIFY(!dlg.Is_Change());
}

void TestParamsDialog::failed_save_is_reported_and_dialog_stays_open() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    // A folder stands where the file should be written.
    fs::create_directories(env.state.ParGen_File / "x");
    dlg.Btn_OKClick();
    QCOMPARE(env.prompts.errors().size(), size_t(1));
    QVERIFY(env.prompts.errors()[0].find("ParGen.xml") != std::string::npos);
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.result() != QDialog::Accepted);
    QVERIFY(fs::is_directory(env.state.ParGen_File / "x"));
}

void TestParamsDialog::cancel_without_change_closes_without_asking() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    dlg.Btn_CancelClick();
    QVERIFY(env.prompts.questions().empty());
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!fs::exists(env.state.ParGen_File));
}

void TestParamsDialog::cancel_question_no_keeps_edits_yes_discards() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    QLineEdit* port = child<QLineEdit>(dlg, "E_DALI_Console_Port");
    // Typing the old value back still counts as a change.
    QTest::keyClick(port, Qt::Key_Backspace);
    QTest::keyClicks(port, QStringLiteral("1"));
    QCOMPARE(port->text(), QStringLiteral("10001"));
    QVERIFY(dlg.Is_Change());

    env.prompts.answers = {false};
    dlg.Btn_CancelClick();
    QCOMPARE(env.prompts.questions(),
             std::vector<std::string>{"Do you want to exit without saving changes?"});
    QVERIFY(dlg.isVisible());
    QCOMPARE(port->text(), QStringLiteral("10001"));

    env.prompts.answers = {true};
    dlg.Btn_CancelClick();
    QCOMPARE(env.prompts.questions().size(), size_t(2));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!fs::exists(env.state.ParGen_File));

    // A check box and a list count as changes too.
    dlg.show();
    child<QComboBox>(dlg, "CB_Par_Modbus_Master")->setCurrentIndex(2);
    env.prompts.answers = {false};
    dlg.Btn_CancelClick();
    QCOMPARE(env.prompts.questions().size(), size_t(3));
    dlg.show();
    child<QCheckBox>(dlg, "CB_DALI_En_DALI2")->setChecked(true);
    env.prompts.answers = {false};
    dlg.Btn_CancelClick();
    QCOMPARE(env.prompts.questions().size(), size_t(4));
}

void TestParamsDialog::close_box_neither_asks_nor_saves() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    child<QLineEdit>(dlg, "E_IP1")->setText(QStringLiteral("10"));
    QVERIFY(dlg.Is_Change());
    dlg.close();
    QVERIFY(!dlg.isVisible());
    QVERIFY(env.prompts.messages.empty());
    QVERIFY(!fs::exists(env.state.ParGen_File));
}

// Escape asks as Cancel does when something changed, typed in a field as a user would.
void TestParamsDialog::escape_does_what_cancel_does() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QLineEdit* ip = child<QLineEdit>(dlg, "E_IP4");
    ip->setFocus();
    QTest::keyClick(ip, Qt::Key_Backspace);
    QTest::keyClicks(ip, QStringLiteral("7"));
    env.prompts.answers = {false};
    QTest::keyClick(ip, Qt::Key_Escape);
    QCOMPARE(env.prompts.questions(),
             std::vector<std::string>{"Do you want to exit without saving changes?"});
    QVERIFY(dlg.isVisible());
    QCOMPARE(ip->text(), QStringLiteral("17"));
    env.prompts.answers = {true};
    QTest::keyClick(ip, Qt::Key_Escape);
    QCOMPARE(env.prompts.questions().size(), size_t(2));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!fs::exists(env.state.ParGen_File));

    // Unchanged: Escape closes at once, as Cancel does.
    env.prompts.clear();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QVERIFY(env.prompts.messages.empty());
    QVERIFY(!fs::exists(env.state.ParGen_File));
}

void TestParamsDialog::layout_all_expanded_and_all_collapsed() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    QCOMPARE(top_of(dlg, "GB_Modbus_Master"), 70);
    QCOMPARE(bottom_of(dlg, "GB_Modbus_Master"), 330);
    QCOMPARE(top_of(dlg, "GB_DALI"), 336);
    QCOMPARE(bottom_of(dlg, "GB_DALI"), 494);
    QCOMPARE(top_of(dlg, "GB_Modbus_TCP_Slave"), 500);
    QCOMPARE(bottom_of(dlg, "GB_Modbus_TCP_Slave"), 690);
    QCOMPARE(top_of(dlg, "Btn_OK"), 703);
    QCOMPARE(top_of(dlg, "Btn_Cancel"), 703);
    QCOMPARE(child<QWidget>(dlg, "Btn_OK")->x(), 71);
    QCOMPARE(child<QWidget>(dlg, "Btn_Cancel")->x(), 192);
    QCOMPARE(dlg.size(), QSize(312, 744));
    for (const char* b : box_names) QCOMPARE(child<QWidget>(dlg, b)->width(), 296);
    // The four lists of Modbus Master: 82 from the box's edge, 192 wide, each 3 above its label.
    const char* const lists[] = {"CB_Serial_Modbus_Master", "CB_Baud_Modbus_Master", "CB_Par_Modbus_Master",
                                 "CB_StopBits_Modbus_Master"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(child<QComboBox>(dlg, lists[i])->geometry(), QRect(82, 21 + 34 * i, 192, 21));
    QCOMPARE(child<QWidget>(dlg, "E_TO_Modbus_Master")->geometry(), QRect(148, 157, 126, 21));
    QCOMPARE(dlg.palette().color(QPalette::Window), QColor(0xF8, 0xF7, 0xED));

    for (const char* c : collapse_names) QTest::mouseClick(child<QWidget>(dlg, c), Qt::LeftButton);
    QCOMPARE(top_of(dlg, "GB_Modbus_Master"), 70);
    QCOMPARE(bottom_of(dlg, "GB_Modbus_Master"), 96);
    QCOMPARE(top_of(dlg, "GB_DALI"), 102);
    QCOMPARE(bottom_of(dlg, "GB_DALI"), 128);
    QCOMPARE(top_of(dlg, "GB_Modbus_TCP_Slave"), 134);
    QCOMPARE(bottom_of(dlg, "GB_Modbus_TCP_Slave"), 160);
    QCOMPARE(top_of(dlg, "Btn_OK"), 173);
    QCOMPARE(dlg.size(), QSize(312, 214));
    QVERIFY(!dlg.Is_Change());
    QVERIFY(!dlg.GB_Modbus_Master_Visible() && !dlg.GB_DALI_Visible() && !dlg.GB_Modbus_TCP_Slave_Visible());
}

void TestParamsDialog::collapsing_dali_moves_what_follows() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    const int eth_top = top_of(dlg, "GB_Modbus_TCP_Slave");
    const int ok_top = top_of(dlg, "Btn_OK");
    const int height = dlg.height();
    QTest::mouseClick(child<QWidget>(dlg, "Btn_DALI_Collapse"), Qt::LeftButton);
    QCOMPARE(top_of(dlg, "GB_Modbus_TCP_Slave"), eth_top - 132);
    QCOMPARE(top_of(dlg, "Btn_OK"), ok_top - 132);
    QCOMPARE(dlg.height(), height - 132);
    QCOMPARE(child<QWidget>(dlg, "GB_DALI")->height(), 26);
    QVERIFY(!child<QWidget>(dlg, "Btn_DALI_Collapse")->isVisible());
    QVERIFY(child<QWidget>(dlg, "Btn_DALI_Expande")->isVisible());
    QTest::mouseClick(child<QWidget>(dlg, "Btn_DALI_Expande"), Qt::LeftButton);
    QCOMPARE(top_of(dlg, "GB_Modbus_TCP_Slave"), eth_top);
    QCOMPARE(top_of(dlg, "Btn_OK"), ok_top);
    QCOMPARE(dlg.size(), QSize(312, 744));
    QVERIFY(child<QWidget>(dlg, "Btn_DALI_Collapse")->isVisible());
    QVERIFY(!child<QWidget>(dlg, "Btn_DALI_Expande")->isVisible());
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(child<QWidget>(dlg, collapse_names[i])->geometry(), QRect(280, 10, 11, 11));
        QCOMPARE(child<QWidget>(dlg, expande_names[i])->geometry(), QRect(280, 10, 11, 11));
    }
}

void TestParamsDialog::collapse_hides_first_row_and_keeps_values() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    child<QLineEdit>(dlg, "E_DALI_Console_Port")->setText(QStringLiteral("4242"));
    QTest::mouseClick(child<QWidget>(dlg, "Btn_Modbus_Master_Collapse"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(dlg, "Btn_DALI_Collapse"), Qt::LeftButton);
    QTest::mouseClick(child<QWidget>(dlg, "Btn_Modbus_TCP_Slave_Collapse"), Qt::LeftButton);
    for (const char* n : {"L_Modbus_Master_Serial", "CB_Serial_Modbus_Master", "L_DALI_Console_Port",
                          "E_DALI_Console_Port", "L_ModTCPs_IP"})
        QVERIFY2(!child<QWidget>(dlg, n)->isVisible(), n);
    for (const char* n : expande_names) QTest::mouseClick(child<QWidget>(dlg, n), Qt::LeftButton);
    for (const char* n : {"L_Modbus_Master_Serial", "CB_Serial_Modbus_Master", "L_DALI_Console_Port",
                          "E_DALI_Console_Port", "L_ModTCPs_IP"})
        QVERIFY2(child<QWidget>(dlg, n)->isVisible(), n);
    QCOMPARE(child<QLineEdit>(dlg, "E_DALI_Console_Port")->text(), QStringLiteral("4242"));
    QCOMPARE(dlg.size(), QSize(312, 744));
}

void TestParamsDialog::collapse_state_survives_reopening() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    QTest::mouseClick(child<QWidget>(dlg, "Btn_Modbus_Master_Collapse"), Qt::LeftButton);
    dlg.close();
    dlg.show();
    QVERIFY(!dlg.GB_Modbus_Master_Visible());
    QCOMPARE(bottom_of(dlg, "GB_Modbus_Master"), 96);
    QCOMPARE(top_of(dlg, "GB_DALI"), 102);
    QCOMPARE(dlg.height(), 744 - 234);
    // A new dialog object (the next run of the program) starts expanded.
    TFParGen fresh(env.ctx);
    fresh.show();
    QVERIFY(fresh.GB_Modbus_Master_Visible());
    QCOMPARE(fresh.height(), 744);
}

void TestParamsDialog::tab_order() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    // Each box's corner button closes its box.
    const QStringList expected{QStringLiteral("CB_Serial_Modbus_Master"),
                               QStringLiteral("CB_Baud_Modbus_Master"),
                               QStringLiteral("CB_Par_Modbus_Master"),
                               QStringLiteral("CB_StopBits_Modbus_Master"),
                               QStringLiteral("E_TO_Modbus_Master"),
                               QStringLiteral("E_CD_Modbus_Master"),
                               QStringLiteral("CB_Modbus_Master_Map_DALI"),
                               QStringLiteral("Btn_Modbus_Master_Collapse"),
                               QStringLiteral("E_DALI_Console_Port"),
                               QStringLiteral("CB_DALI_SwitchOff"),
                               QStringLiteral("E_DALI_TimeOut"),
                               QStringLiteral("CB_DALI_En_DALI2"),
                               QStringLiteral("Btn_DALI_Collapse"),
                               QStringLiteral("E_IP1"),
                               QStringLiteral("E_IP2"),
                               QStringLiteral("E_IP3"),
                               QStringLiteral("E_IP4"),
                               QStringLiteral("E_SM1"),
                               QStringLiteral("E_SM2"),
                               QStringLiteral("E_SM3"),
                               QStringLiteral("E_SM4"),
                               QStringLiteral("E_GAT1"),
                               QStringLiteral("E_GAT2"),
                               QStringLiteral("E_GAT3"),
                               QStringLiteral("E_GAT4"),
                               QStringLiteral("CB_ModTCPs_EN_GAT"),
                               QStringLiteral("Btn_Modbus_TCP_Slave_Collapse"),
                               QStringLiteral("Btn_OK"),
                               QStringLiteral("Btn_Cancel")};
    QStringList seen;
    QWidget* w = child<QWidget>(dlg, "CB_Serial_Modbus_Master");
    for (int guard = 0; guard < 200 && seen.size() < expected.size(); ++guard, w = w->nextInFocusChain()) {
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty())
            seen.push_back(w->objectName());
    }
    QCOMPARE(seen, expected);
}

void TestParamsDialog::enter_in_a_field_presses_ok_and_on_cancel_cancels() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // Enter on the focused Cancel cancels; nothing is written.
    auto* cancel = child<QPushButton>(dlg, "Btn_Cancel");
    cancel->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QVERIFY(!std::filesystem::exists(env.state.Conf_Path / "ParGen.xml"));
    // Enter in a field presses OK: the values are checked and saved.
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QLineEdit* port = child<QLineEdit>(dlg, "E_IP4");
    QTest::mouseClick(port, Qt::LeftButton);
    port->selectAll();
    for (QChar c : QStringLiteral("77")) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(test::read_text(env.state.Conf_Path / "ParGen.xml").find("<MTCPs_IP4>77</MTCPs_IP4>") !=
            std::string::npos);
}

void TestParamsDialog::address_edits_take_an_address_as_written() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto field = [&](const char* row, int i) {
        return child<QLineEdit>(dlg, (std::string(row) + std::to_string(i)).c_str());
    };
    // As a keyboard types: each key to the field that has the focus then.
    auto type = [](const QString& keys) {
        for (QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
    };
    auto texts = [&](const char* row) {
        QStringList t;
        for (int i = 1; i <= 4; ++i) t << field(row, i)->text();
        return t;
    };
    // Typed into the first field over the old bytes, as an address is written: "." moves on
    // and selects the next byte, so each one is replaced.
    for (const char* row : {"E_IP", "E_SM", "E_GAT"}) {
        QLineEdit* first = field(row, 1);
        QTest::mouseClick(first, Qt::LeftButton);
        first->selectAll();
        type(QStringLiteral("10.1.5.20"));
        QCOMPARE(texts(row), (QStringList{QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("5"),
                                          QStringLiteral("20")}));
        QVERIFY(field(row, 4)->hasFocus());
        // Three characters at most: a fourth is not taken.
        type(QStringLiteral("57"));
        QCOMPARE(field(row, 4)->text(), QStringLiteral("205"));
    }
    // A dotted address pasted into any field fills all four.
    QGuiApplication::clipboard()->setText(QStringLiteral(" 192.168.4.21 "));
    QLineEdit* third = field("E_IP", 3);
    QTest::mouseClick(third, Qt::LeftButton);
    third->selectAll();
    QTest::keySequence(third, QKeySequence::Paste);
    QCOMPARE(texts("E_IP"), (QStringList{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("4"),
                                         QStringLiteral("21")}));
    // A text the file holds is shown whole, however long: the data check names it.
    field("E_IP", 2)->setText(QStringLiteral("1000"));
    QCOMPARE(field("E_IP", 2)->text(), QStringLiteral("1000"));

    QLineEdit* e = field("E_IP", 1);
    e->clear();
    QTest::keyClicks(e, QStringLiteral("ab"));
    QCOMPARE(e->text(), QStringLiteral("ab"));
    QLineEdit* to = child<QLineEdit>(dlg, "E_TO_Modbus_Master");
    to->clear();
    QTest::keyClicks(to, QStringLiteral("1.5"));
    QCOMPARE(to->text(), QStringLiteral("1.5"));
    child<QLineEdit>(dlg, "E_IP2")->setText(QStringLiteral("1"));
    child<QLineEdit>(dlg, "E_SM3")->setText(QStringLiteral("1"));
    child<QLineEdit>(dlg, "E_GAT4")->setText(QStringLiteral("1"));
    to->setText(QStringLiteral("1"));
    dlg.Btn_OKClick();
    QCOMPARE(env.prompts.errors(), std::vector<std::string>{env.texts[469]});
}

void TestParamsDialog::window_above_screen_returns_to_top() {
    Env env;
    TFParGen dlg(env.ctx);
    dlg.show();
    dlg.move(120, -40);
    QCOMPARE(dlg.y(), -40);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&dlg, &activate);
    QCOMPARE(dlg.y(), 0);
    QCOMPARE(dlg.x(), 120);
    dlg.move(120, 30);
    dlg.FormActivate();
    QCOMPARE(dlg.y(), 30);
}

void TestParamsDialog::texts_follow_the_string_table() {
    Env env;
    TFParGen dlg(env.ctx);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Set Communication"));
    QCOMPARE(child<QGroupBox>(dlg, "GB_Modbus_Master")->title(), QStringLiteral(" Modbus Master "));
    QCOMPARE(child<QGroupBox>(dlg, "GB_DALI")->title(), QStringLiteral(" DALI "));
    QCOMPARE(child<QGroupBox>(dlg, "GB_Modbus_TCP_Slave")->title(), QStringLiteral(" Ethernet "));
    QCOMPARE(child<QLabel>(dlg, "L_SW_Code")->text(), QStringLiteral("QC31590"));
    QCOMPARE(child<QLabel>(dlg, "L_SW_Desc")->text(), QStringLiteral("Set Communication Setting"));
    QCOMPARE(child<QLabel>(dlg, "L_Modbus_Master_Cyclic_Delay")->text(), QStringLiteral("Cyclic Delay (ms)"));
    QCOMPARE(child<QCheckBox>(dlg, "CB_Modbus_Master_Map_DALI")->text(),
             QStringLiteral("Map each DALI Device in a Register"));
    QCOMPARE(child<QLineEdit>(dlg, "E_GAT3")->toolTip(),
             QStringLiteral("Insert third byte of Default Gateway"));
    QCOMPARE(child<QWidget>(dlg, "Btn_DALI_Expande")->toolTip(), QStringLiteral("Expand"));
    QCOMPARE(child<QWidget>(dlg, "Btn_OK")->toolTip(),
             QStringLiteral("Confirm and Save the current configuration"));
    QVERIFY(child<QComboBox>(dlg, "CB_Baud_Modbus_Master")->toolTip().isEmpty());

    env.texts.set(1279, " Modbus Master IT ");
    env.texts.set(468, " Rete ");
    env.texts.set(556, "Tempo in millisecondi");
    env.texts.set(400, "Comunicazione");
    dlg.Set_Lang();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Comunicazione"));
    QCOMPARE(child<QGroupBox>(dlg, "GB_Modbus_Master")->title(), QStringLiteral(" Modbus Master IT "));
    QCOMPARE(child<QGroupBox>(dlg, "GB_Modbus_TCP_Slave")->title(), QStringLiteral(" Rete "));
    QCOMPARE(child<QLineEdit>(dlg, "E_DALI_TimeOut")->toolTip(), QStringLiteral("Tempo in millisecondi"));
    // List items are not translated.
    QCOMPARE(child<QComboBox>(dlg, "CB_Par_Modbus_Master")->itemText(2), QStringLiteral("EVEN"));
}

void TestParamsDialog::modal_open_and_ok() {
    Env env;
    TFParGen dlg(env.ctx);
    QTimer::singleShot(0, &dlg, [&dlg] {
        child<QLineEdit>(dlg, "E_CD_Modbus_Master")->setText(QStringLiteral("250"));
        QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QCOMPARE(Load_ParGen(env.state.ParGen_File).ModbusM_CYCLIC, std::string("250"));
}

void TestParamsDialog::screenshots() {
    Env env;
    test::write_text(env.state.ParGen_File, fixture("ParGen_site.xml"));
    TFParGen dlg(env.ctx);
    dlg.show();
    test::save_screenshot(&dlg, QStringLiteral("params_expanded"));
    const char* shots[] = {"params_modbus_collapsed", "params_dali_collapsed", "params_ethernet_collapsed"};
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(child<QWidget>(dlg, collapse_names[i]), Qt::LeftButton);
        test::save_screenshot(&dlg, QString::fromLatin1(shots[i]));
        QTest::mouseClick(child<QWidget>(dlg, expande_names[i]), Qt::LeftButton);
    }
    for (const char* c : collapse_names) QTest::mouseClick(child<QWidget>(dlg, c), Qt::LeftButton);
    test::save_screenshot(&dlg, QStringLiteral("params_all_collapsed"));
    QCOMPARE(dlg.height(), 214);

    // The shipped Italian texts, to see that they fit.
    const fs::path italian =
        test::fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE" / "Italiano.lng";
    if (!fs::exists(italian)) QSKIP("no Italian language file");
    QVERIFY(env.texts.Load_Language_File(italian));
    for (const char* e : expande_names) QTest::mouseClick(child<QWidget>(dlg, e), Qt::LeftButton);
    dlg.Set_Lang();
    test::save_screenshot(&dlg, QStringLiteral("params_italian"));
}

QTEST_MAIN(TestParamsDialog)
#include "test_params_dialog.moc"
