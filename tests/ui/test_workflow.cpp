// The whole road of one configuration through the main window, as a technician takes it:
// new configuration, Set Communication, DALI Access, Set Access, Update Device with a
// stand-in updater and a device that answers, a restart, and every value read back. The
// image is then decoded by varnisto-cli inspect. No address is contacted: the device is a fake.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "network_fakes.h"
#include "platform/echo_client.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/boot_dialog.h"
#include "ui/dali_dialog.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/main_window.h"
#include "ui/modbus_dialog.h"
#include "ui_test_support.h"
#include "util/xml.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// Drives the real main window and its modal dialogs through one test method, finding widgets by
// object name and clicking their buttons. Program owns the temporary folder, the fakes and the
// window. The fill functions type into the dialog grids, and inspect turns the finished image into
// JSON for comparison. The steps depend on each other: each leaves files in the project folder
// that later steps, the image and the reopened window build on. Widgets are looked up through
// child, which aborts the run on a missing name, because a QVERIFY cannot return from a function
// that yields a value.
template <class W>
W* child(QWidget* w, const char* name) {
    W* c = w->findChild<W*>(QString::fromLatin1(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

struct Program {
    test::TempDir dir;
    test::ScriptedPrompts prompts;
    test::ScriptedEcho device;  // answers every request at once
    // Declared last so that it is destroyed first: the window and its boot dialog are handed
    // prompts and device, which must still exist while the window goes away.
    std::unique_ptr<TFVarnistoreFirmWare> window;

    Program() {
        // The updater beside the program records that it ran and keeps the job it was given.
        test::write_text(dir / "Ethernet_Update.exe",
                         "#!/bin/sh\n"
                         "here=$(dirname \"$0\")\n"
                         "echo ran >> \"$here/updater_runs.txt\"\n"
                         "cp \"$here/Ethernet_Update.xml\" \"$here/job_seen.xml\"\n");
        fs::permissions(dir / "Ethernet_Update.exe", fs::perms::owner_all);
    }
    void start() {
        window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
        window->open_url = [](const QUrl&) { return true; };
        TFBoot* boot = &window->FBoot();
        boot->set_echo_client(device);
        boot->set_updater_limit(std::chrono::seconds(20));
        window->show();
    }
    void restart() {
        QVERIFY(window->close());
        window.reset();
        start();
    }
    fs::path conf() const { return dir / "PROJECTS" / "Site A"; }

    // Clicks a step button and runs `inside` on the modal dialog once it shows; `inside` ends
    // it. Five seconds at most, so a fault cannot hang the run.
    QDialog* step(const char* button, const std::function<void(QDialog*)>& inside) {
        // The window is read at the time of the call, so the same step works on the new window
        // after restart. The returned dialog lets the caller check which one was handled.
        return test::click_and_handle_modal(child<QPushButton>(window.get(), button), inside, 5000);
    }
};

// Edits a cell through the view's model, as an editor does.
void put(GridView* view, int row, int col, const char* text) {
    // Rows are counted from 1 here and from 0 in the model, while columns pass unchanged:
    // put(devices, 6, 3, ...) writes model row 5, column 3. The same holds for tick, shown and
    // checked.
    QModelIndex i = view->grid_model()->index(row - 1, col);
    QVERIFY(view->grid_model()->setData(i, QString::fromUtf8(text), Qt::EditRole));
}
// Sets the check state, which the model keeps under a different role from the text written by put.
void tick(GridView* view, int row, int col, bool on) {
    QModelIndex i = view->grid_model()->index(row - 1, col);
    QVERIFY(view->grid_model()->setData(i, on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole));
}
QString shown(GridView* view, int row, int col) {
    return view->grid_model()->index(row - 1, col).data(Qt::EditRole).toString();
}
// A cell without a check state gives an empty variant, which converts to 0 and so counts as not
// checked.
bool checked(GridView* view, int row, int col) {
    return view->grid_model()->index(row - 1, col).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}
void press(QDialog* d, const char* name) { QTest::mouseClick(child<QPushButton>(d, name), Qt::LeftButton); }

// Access rule: Enable, Dev/Sen, Type, Ch. Number, Instance, Command, Time Send, TimeOut,
// Function, Position, Num Bytes, Mnemonic.
void fill_dali(QDialog* d) {
    auto* devices = child<GridView>(d, "ACG_Device");
    // Grid row is device number plus one, so row 6 is device 5. The three rows touched here are
    // the three entries expected in the image's device list.
    tick(devices, 1, 1, true);  // device 0 enabled
    tick(devices, 6, 1, true);  // device 5 enabled, Min-Max, recall old value
    tick(devices, 6, 2, true);
    put(devices, 6, 3, "Recall Old Value Level for Switch");
    put(devices, 8, 3, "Recall Min-Max Level for Switch");  // device 7, not enabled

    auto* functions = child<GridView>(d, "ACG");
    // Functions are entered before the rules because rule 1 refers to this row as "1 - lights on",
    // its row number and mnemonic. Change the three together. The "2" in column 6 comes back from
    // the image as Next_Function.
    put(functions, 1, 1, "Set Out");
    put(functions, 1, 2, "When Equal to Value");
    put(functions, 1, 3, "Short Press");
    put(functions, 1, 4, "DALI Group 3");
    put(functions, 1, 5, "200");
    put(functions, 1, 6, "2");
    put(functions, 1, 7, "lights on");
    put(functions, 2, 1, "Dim Up");
    put(functions, 2, 2, "When Greater to Value");
    // Written with a decimal comma on purpose of the read back, which expects the text "12,5"
    // unchanged after the restart.
    put(functions, 2, 3, "12,5");
    put(functions, 2, 4, "DALI Broadcast");
    put(functions, 2, 5, "10");
    put(functions, 2, 6, "0");
    put(functions, 2, 7, "dim");

    auto* access = child<GridView>(d, "ASG");
    const char* r1[] = {"Sensor", "Push Button",   "5",  "3", "7",          "1000",
                        "5000",   "1 - lights on", "10", "2", "hall button"};
    // Column 1 is the Enable box, so the eleven texts go to columns 2 to 12. Row 1 is not ticked
    // here, yet it is expected to read back as enabled, which is why row 2 needs an explicit
    // untick.
    for (int c = 0; c < 11; ++c) put(access, 1, c + 2, r1[c]);
    const char* r2[] = {"Device", "Led Lamp", "12", "0", "160", "200", "3000", "0 - None", "4", "1", "lamp"};
    for (int c = 0; c < 11; ++c) put(access, 2, c + 2, r2[c]);
    tick(access, 2, 1, false);  // kept in the file, left out of the image
    press(d, "Btn_OK");
}

// Read: Enable, Slave ID, Type, Address, NPoint, Poll Time, Max Error, Position, Start Bit, Swap,
// Mnemonic. Write: Enable, Slave ID, Type, Address, NPoint, Poll Time, (On Change, On CMD),
// Max Error, Position, Start Bit, Swap, Mnemonic.
void fill_modbus(QDialog* d) {
    auto* tabs = child<QTabWidget>(d, "PC_Access");
    auto* read = child<GridView>(d, "ACG_Read");
    const char* r1[] = {"17", "Holding Register", "100", "4", "500", "3", "0", "", "", "temperatures"};
    // Ten texts fill columns 2 to 11. The ninth is empty because column 10 is the Swap box, which
    // is set by tick after the loop.
    for (int c = 0; c < 10; ++c) put(read, 1, c + 2, r1[c]);
    tick(read, 1, 1, true);
    tick(read, 1, 10, true);
    const char* r2[] = {"18", "Coil Status", "0", "10", "250", "0", "8", "3", "", "alarms"};
    for (int c = 0; c < 10; ++c) put(read, 2, c + 2, r2[c]);
    tick(read, 2, 1, true);
    tick(read, 2, 10, false);
    tabs->setCurrentIndex(1);
    auto* write = child<GridView>(d, "ACG_Write");
    const char* w1[] = {"20", "Coil Status", "40", "1", "0"};
    for (int c = 0; c < 5; ++c) put(write, 1, c + 2, w1[c]);
    const char* w1b[] = {"1", "700", "5", "", "setpoint"};
    // The write grid is filled in two runs, columns 2 to 6 and then 9 to 13, to leave On Change
    // and On CMD in columns 7 and 8 untouched. The empty text falls on Swap in column 12.
    for (int c = 0; c < 5; ++c) put(write, 1, c + 9, w1b[c]);
    tick(write, 1, 1, true);
    tick(write, 1, 12, false);
    press(d, "Btn_OK");
}

// Runs the program named by the environment variable VARNISTO_CLI and returns its JSON. A program
// that cannot start, takes over 20 seconds, exits with an error or prints something that is not a
// JSON object gives an empty object, so callers must check for that.
QJsonObject inspect(const fs::path& image) {
    QProcess cli;
    cli.start(qEnvironmentVariable("VARNISTO_CLI"),
              {QStringLiteral("inspect"), QString::fromStdString(image.string()), QStringLiteral("--json")});
    if (!cli.waitForFinished(20000) || cli.exitCode() != 0) return {};
    return QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
}

}  // namespace

// Holds a single slot because the steps share one growing state and cannot run alone or in another
// order.
class TestWorkflow : public QObject {
    Q_OBJECT
private slots:
    void new_configuration_to_finished_update_and_back();
};

// A failed check in this body ends the test at once. One inside a step's lambda or a helper
// returns from that function only, though the test is still marked as failed.
void TestWorkflow::new_configuration_to_finished_update_and_back() {
    Program p;
    p.start();

    // Step 1: a new configuration.
    p.step("Btn_New", [](QDialog* d) {
        child<QLineEdit>(d, "E_New_Proj")->setText(QStringLiteral("Site A"));
        press(d, "Btn_OK");
    });
    QCOMPARE(p.window->state().Conf_Path, p.conf());

    // Step 2: communication parameters.
    p.step("Btn_Prm_Gen", [](QDialog* d) {
        child<QLineEdit>(d, "E_IP1")->setText(QStringLiteral("10"));
        child<QLineEdit>(d, "E_IP2")->setText(QStringLiteral("1"));
        child<QLineEdit>(d, "E_IP3")->setText(QStringLiteral("2"));
        child<QLineEdit>(d, "E_IP4")->setText(QStringLiteral("3"));
        child<QCheckBox>(d, "CB_ModTCPs_EN_GAT")->setChecked(true);
        child<QLineEdit>(d, "E_GAT1")->setText(QStringLiteral("10"));
        child<QLineEdit>(d, "E_GAT2")->setText(QStringLiteral("1"));
        child<QLineEdit>(d, "E_GAT3")->setText(QStringLiteral("2"));
        child<QLineEdit>(d, "E_GAT4")->setText(QStringLiteral("254"));
        // Entries are picked by index, so reordering a list changes what is tested. Index 3 of the
        // baud list must reach the image as 9600, and index 2 of the parity list as 2.
        child<QComboBox>(d, "CB_Serial_Modbus_Master")->setCurrentIndex(1);
        child<QComboBox>(d, "CB_Baud_Modbus_Master")->setCurrentIndex(3);
        child<QComboBox>(d, "CB_Par_Modbus_Master")->setCurrentIndex(2);
        child<QLineEdit>(d, "E_TO_Modbus_Master")->setText(QStringLiteral("2500"));
        child<QLineEdit>(d, "E_CD_Modbus_Master")->setText(QStringLiteral("50"));
        child<QCheckBox>(d, "CB_DALI_SwitchOff")->setChecked(true);
        child<QLineEdit>(d, "E_DALI_TimeOut")->setText(QStringLiteral("60000"));
        child<QCheckBox>(d, "CB_DALI_En_DALI2")->setChecked(true);
        press(d, "Btn_OK");
    });
    // The click on OK does not tell whether the dialog accepted the values; the saved file does.
    QVERIFY(fs::exists(p.conf() / "ParGen.xml"));

    // Steps 3 and 4: DALI access and Modbus rules.
    p.step("Btn_DALI_Access", fill_dali);
    QVERIFY(fs::exists(p.conf() / "DALI2_Access.xml"));
    p.step("Btn_ModM_SetAccess", fill_modbus);
    QVERIFY(fs::exists(p.conf() / "ModbusM_SetAccess.xml"));
    // No message means no dialog objected to its input. The description may be evaluated even when
    // the check passes, so front() is guarded against an empty list.
    QVERIFY2(p.prompts.messages.empty(),
             p.prompts.messages.empty() ? "" : p.prompts.messages.front().text.c_str());

    // Step 5: the image, then the update with the device answering on loopback.
    QDialog* boot = p.step("Btn_CreateBin", [](QDialog* d) {
        child<QLineEdit>(d, "E_IP1")->setText(QStringLiteral("127"));
        child<QLineEdit>(d, "E_IP2")->setText(QStringLiteral("0"));
        child<QLineEdit>(d, "E_IP3")->setText(QStringLiteral("0"));
        child<QLineEdit>(d, "E_IP4")->setText(QStringLiteral("1"));
        // Both choices differ from what a fresh start shows, index 0 and read back ticked, so the
        // last step can tell whether they were forgotten.
        child<QComboBox>(d, "CB_Update_Options")->setCurrentIndex(2);
        child<QCheckBox>(d, "CB_Update_Option_Read_Back")->setChecked(false);
        // Cancel follows directly and the updater's traces are read right after the dialog ends,
        // so the update has to be finished when this click returns.
        press(d, "Btn_Update");
        press(d, "Btn_Cancel");
    });
    QVERIFY(qobject_cast<TFBoot*>(boot));
    QVERIFY2(p.prompts.messages.empty(),
             p.prompts.messages.empty() ? "" : p.prompts.messages.front().text.c_str());
    QCOMPARE(p.device.hosts.front(), std::string("127.0.0.1"));
    // The script appends a line on each run, so a single line proves that the updater ran exactly
    // once.
    QCOMPARE(test::read_text(p.dir / "updater_runs.txt"), std::string("ran\n"));
    const fs::path image = p.conf() / "bin" / "bank.bin";
    // The document must outlive the nodes read from it.
    const pugi::xml_document seen = load_xml_file(p.dir / "job_seen.xml");
    auto job = seen.child("Ethernet_Update");
    QCOMPARE(std::string(job.child_value("IP_Address_Dev")), std::string("127.0.0.1"));
    auto ops = job.child("Operations");
    // The distance is a ptrdiff_t and QCOMPARE wants equal types on both sides, hence the long
    // literal.
    QCOMPARE(std::distance(ops.children().begin(), ops.children().end()), 1L);
    QCOMPARE(std::string(ops.first_child().child_value("Ope_FileName")), image.string());
    QCOMPARE(std::string(ops.first_child().child_value("Ope_Read_Back")), std::string("0"));

    // The image holds what was entered.
    QJsonObject r = inspect(image);
    QVERIFY2(!r.isEmpty(), "varnisto-cli inspect failed");
    QCOMPARE(r[QStringLiteral("checksum")].toObject()[QStringLiteral("ok")].toBool(), true);
    QJsonObject prm = r[QStringLiteral("parameters")].toObject();
    QCOMPARE(prm[QStringLiteral("IP_Address")].toString(), QStringLiteral("10.1.2.3"));
    QCOMPARE(prm[QStringLiteral("Gateway")].toString(), QStringLiteral("10.1.2.254"));
    QCOMPARE(prm[QStringLiteral("Baud_Rate")].toInt(), 9600);
    QCOMPARE(prm[QStringLiteral("Parity")].toInt(), 2);
    QCOMPARE(prm[QStringLiteral("Serial_Is_RS232")].toInt(), 0);
    QCOMPARE(prm[QStringLiteral("Modbus_Timeout")].toInt(), 2500);
    QCOMPARE(prm[QStringLiteral("Modbus_Cyclic_Delay")].toInt(), 50);
    QCOMPARE(prm[QStringLiteral("DALI_Timeout")].toInt(), 60000);
    QCOMPARE(prm[QStringLiteral("DALI_Options")].toInt(), 0x20000);
    // Two read rows and one write row make three requests. Only one of the two access rules
    // counts, as the second is unticked.
    QCOMPARE(prm[QStringLiteral("Request_Count")].toInt(), 3);
    QCOMPARE(prm[QStringLiteral("Rule_Count")].toInt(), 1);
    // Rule 1 starts at position 10 and takes 2 bytes, so its last byte is 11.
    QCOMPARE(prm[QStringLiteral("Rule_Position_End")].toInt(), 11);

    QJsonArray req = r[QStringLiteral("requests")].toArray();
    QCOMPARE(req.size(), 3);
    // Reads come first, then writes. Four holding registers of 2 bytes each make 8 bytes.
    QCOMPARE(req[0].toObject()[QStringLiteral("Modbus_Function")].toInt(), 3);
    QCOMPARE(req[0].toObject()[QStringLiteral("Byte_Count")].toInt(), 8);
    QCOMPARE(req[0].toObject()[QStringLiteral("Swap")].toBool(), true);
    QCOMPARE(req[1].toObject()[QStringLiteral("Modbus_Function")].toInt(), 1);
    QCOMPARE(req[1].toObject()[QStringLiteral("Bit")].toInt(), 3);
    // Ten coils starting at bit 3 end at bit 12, which needs two bytes.
    QCOMPARE(req[1].toObject()[QStringLiteral("Byte_Count")].toInt(), 2);
    // Coil Status becomes Modbus function 1 in the read grid, but function 5, the write of a
    // single coil, in the write grid with one point.
    QCOMPARE(req[2].toObject()[QStringLiteral("Modbus_Function")].toInt(), 5);
    QCOMPARE(req[2].toObject()[QStringLiteral("Slave_ID")].toInt(), 20);
    QCOMPARE(req[2].toObject()[QStringLiteral("Position")].toInt(), 700);
    QCOMPARE(req[2].toObject()[QStringLiteral("Bit")].toInt(), 5);

    QJsonArray rules = r[QStringLiteral("rules")].toArray();
    QCOMPARE(rules.size(), 1);
    // toInteger returns a 64-bit value, so the expected key needs the LL suffix to have the same
    // type.
    QCOMPARE(rules[0].toObject()[QStringLiteral("Rule_Key")].toInteger(), 0x20044503LL);
    QCOMPARE(rules[0].toObject()[QStringLiteral("Function_No")].toInt(), 1);
    QCOMPARE(rules[0].toObject()[QStringLiteral("Command")].toInt(), 7);

    QJsonArray fun = r[QStringLiteral("functions")].toArray();
    QCOMPARE(fun.size(), 2);
    QCOMPARE(fun[0].toObject()[QStringLiteral("Function_Code")].toInt(), 17);
    QCOMPARE(fun[0].toObject()[QStringLiteral("Channel_Code")].toInt(), 66);
    QCOMPARE(fun[0].toObject()[QStringLiteral("Value")].toDouble(), 2.0);
    QCOMPARE(fun[0].toObject()[QStringLiteral("Next_Function")].toInt(), 2);
    QCOMPARE(fun[1].toObject()[QStringLiteral("Channel_Code")].toInt(), 80);

    QJsonArray dev = r[QStringLiteral("devices")].toArray();
    QCOMPARE(dev.size(), 3);
    QCOMPARE(dev[0].toObject()[QStringLiteral("flags")].toInt(), 0x8000);
    // The entry is the device number counted from 0, so grid row 6 appears as 5.
    QCOMPARE(dev[1].toObject()[QStringLiteral("entry")].toInt(), 5);
    QCOMPARE(dev[1].toObject()[QStringLiteral("flags")].toInt(), 0x8014);
    // Device 7 is listed although it is not enabled: its choice in column 3 is kept, while the
    // 0x8000 present for the two enabled devices is absent.
    QCOMPARE(dev[2].toObject()[QStringLiteral("flags")].toInt(), 0x0008);

    // A restart brings back the configuration, the remembered device and every value.
    p.restart();
    // Nothing was opened by hand after the restart, so the window found the last configuration by
    // itself.
    QCOMPARE(p.window->state().Conf_Path, p.conf());
    QCOMPARE(p.window->state().Last_IP_Address, std::string("127.0.0.1"));
    // The dialogs are now left with Cancel, not OK, so that the final comparison rests on the
    // files saved in the first pass.
    p.step("Btn_Prm_Gen", [](QDialog* d) {
        QCOMPARE(child<QLineEdit>(d, "E_IP1")->text(), QStringLiteral("10"));
        QCOMPARE(child<QLineEdit>(d, "E_GAT4")->text(), QStringLiteral("254"));
        QVERIFY(child<QCheckBox>(d, "CB_ModTCPs_EN_GAT")->isChecked());
        QCOMPARE(child<QComboBox>(d, "CB_Baud_Modbus_Master")->currentIndex(), 3);
        QCOMPARE(child<QComboBox>(d, "CB_Par_Modbus_Master")->currentIndex(), 2);
        QCOMPARE(child<QLineEdit>(d, "E_DALI_TimeOut")->text(), QStringLiteral("60000"));
        press(d, "Btn_Cancel");
    });
    p.step("Btn_DALI_Access", [](QDialog* d) {
        auto* devices = child<GridView>(d, "ACG_Device");
        QVERIFY(checked(devices, 1, 1));
        QVERIFY(checked(devices, 6, 2));
        QVERIFY(!checked(devices, 8, 1));
        QCOMPARE(shown(devices, 6, 3), QStringLiteral("Recall Old Value Level for Switch"));
        auto* access = child<GridView>(d, "ASG");
        QCOMPARE(shown(access, 1, 3), QStringLiteral("Push Button"));
        QCOMPARE(shown(access, 1, 12), QStringLiteral("hall button"));
        QVERIFY(checked(access, 1, 1));
        // The unticked rule must survive with its values, as the 160 in the next check shows, even
        // though the image leaves it out.
        QVERIFY(!checked(access, 2, 1));
        QCOMPARE(shown(access, 2, 6), QStringLiteral("160"));
        auto* functions = child<GridView>(d, "ACG");
        QCOMPARE(shown(functions, 2, 3), QStringLiteral("12,5"));
        QCOMPARE(shown(functions, 1, 7), QStringLiteral("lights on"));
        press(d, "Btn_Cancel");
    });
    p.step("Btn_ModM_SetAccess", [](QDialog* d) {
        auto* read = child<GridView>(d, "ACG_Read");
        QCOMPARE(shown(read, 1, 3), QStringLiteral("Holding Register"));
        QCOMPARE(shown(read, 2, 9), QStringLiteral("3"));
        QVERIFY(checked(read, 1, 10));
        auto* write = child<GridView>(d, "ACG_Write");
        QCOMPARE(shown(write, 1, 13), QStringLiteral("setpoint"));
        QCOMPARE(shown(write, 1, 10), QStringLiteral("700"));
        press(d, "Btn_Cancel");
    });
    QDialog* again = p.step("Btn_CreateBin", [](QDialog* d) {
        QCOMPARE(child<QLineEdit>(d, "E_IP1")->text(), QStringLiteral("127"));
        // The update choices live only while the program runs.
        QCOMPARE(child<QComboBox>(d, "CB_Update_Options")->currentIndex(), 0);
        QVERIFY(child<QCheckBox>(d, "CB_Update_Option_Read_Back")->isChecked());
        press(d, "Btn_Cancel");
    });
    QVERIFY(again);
    // The same prompts object served both windows and is not cleared between them, so this covers
    // the whole run.
    QVERIFY2(p.prompts.messages.empty(),
             p.prompts.messages.empty() ? "" : p.prompts.messages.front().text.c_str());
    // The same files give the same image.
    QCOMPARE(inspect(image), r);
}

// Supplies main with a QApplication, which the widgets need. The moc file included after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestWorkflow)
#include "test_workflow.moc"
