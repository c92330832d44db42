// Step 5 of the main window end to end: image, update dialog, job file and a stand-in
// updater. The only address ever pinged for real is 127.0.0.1.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/configurations.h"
#include "app/settings.h"
#include "network_fakes.h"
#include "platform/echo_client.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/boot_dialog.h"
#include "ui/main_window.h"
#include "util/errors.h"
#include "util/xml.h"

using namespace varnisto;
using namespace std::chrono_literals;

namespace {

using test::EchoStep;
using test::FakeClock;
using test::ScriptedEcho;

// A device silent at the first request and answering from then on; `during` runs inside
// every request.
class LateDevice : public EchoClient {
public:
    explicit LateDevice(FakeClock& clock) : clock_(clock) {}
    EchoResult echo(const std::string& host, const std::string&) override {
        hosts.push_back(host);
        if (during) during();
        clock_.now_ += hosts.size() == 1 ? 400ms : 1ms;
        return hosts.size() == 1 ? EchoResult::NoReply : EchoResult::Reply;
    }
    std::vector<std::string> hosts;
    std::function<void()> during;

private:
    FakeClock& clock_;
};

struct Program {
    test::TempDir dir;
    test::ScriptedPrompts prompts;
    std::unique_ptr<TFVarnistoreFirmWare> window;
    int form_type_seen = -1;

    // A program folder with a new configuration "Plant" remembered as the last one, the
    // device address 127.0.0.1 and a stand-in updater beside the program.
    Program() {
        std::filesystem::create_directories(dir / "PROJECTS");
        if (Create_Configuration(dir / "PROJECTS", "Plant") != 0) qFatal("no configuration");
        Settings s;
        s.projectname = "Plant";
        s.ipaddress = "127.0.0.1";
        write_settings(dir / "Varnisto.xml", s);
        test::write_text(dir / "Ethernet_Update.exe",
                         "#!/bin/sh\n"
                         "here=$(dirname \"$0\")\n"
                         "echo ran >> \"$here/updater_runs.txt\"\n"
                         "cp \"$here/Ethernet_Update.xml\" \"$here/job_seen.xml\"\n");
        std::filesystem::permissions(dir / "Ethernet_Update.exe", std::filesystem::perms::owner_all);
        test::write_text(dir / "MASTER" / "Sim31590.sim", "firmware");
    }
    void start() {
        window = std::make_unique<TFVarnistoreFirmWare>(dir.path(), prompts);
        window->show();
    }
    // The update dialog, made now if it was not yet, so that a test can set its clients.
    TFBoot* boot() { return &window->FBoot(); }
    std::filesystem::path image() const { return dir / "PROJECTS" / "Plant" / "bin" / "bank.bin"; }
    int updater_runs() const {
        std::string runs = test::read_text(dir / "updater_runs.txt");
        return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
    }
    // Presses Update Device UDP; `in_dialog` runs inside the update dialog once it is modal,
    // which is then cancelled. Returns how many times the dialog was open.
    int press_step_5(const std::function<void(TFBoot&)>& in_dialog) {
        int opened = 0;
        boot()->Form_Type = 0;  // step 5 must set the mode itself
        QTimer::singleShot(0, window.get(), [&] {
            auto* d = qobject_cast<TFBoot*>(QApplication::activeModalWidget());
            if (!d) return;
            ++opened;
            form_type_seen = d->Form_Type;
            in_dialog(*d);
            d->findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Btn_CreateBin")), Qt::LeftButton);
        QCoreApplication::processEvents();
        return opened;
    }
};

void press_update(TFBoot& d) { d.findChild<QPushButton*>(QStringLiteral("Btn_Update"))->click(); }

}  // namespace

class TestUpdateDevice : public QObject {
    Q_OBJECT

private slots:
    void finished_update_with_the_device_on_loopback() {
        try {
            IcmpEchoClient probe;
            probe.echo("127.0.0.1", "127.0.0.1");
        } catch (const VarnistoError& e) {
            QSKIP(e.what());
        }
        Program p;
        p.start();
        QVERIFY(p.boot());
        p.boot()->set_updater_limit(10s);
        QString first_field;
        QCOMPARE(p.press_step_5([&](TFBoot& d) {
            first_field = d.findChild<QLineEdit*>(QStringLiteral("E_IP1"))->text();
            press_update(d);
        }),
                 1);
        QCOMPARE(first_field, QStringLiteral("127"));
        QCOMPARE(p.form_type_seen, 1);
        QVERIFY2(p.prompts.messages.empty(),
                 p.prompts.messages.empty() ? "" : p.prompts.messages.front().text.c_str());
        QCOMPARE(std::filesystem::file_size(p.image()), std::uintmax_t(43264));
        QCOMPARE(p.updater_runs(), 1);
        auto job = load_xml_file(p.dir / "job_seen.xml");
        auto root = job.child("Ethernet_Update");
        QCOMPARE(std::string(root.child_value("IP_Address_Dev")), std::string("127.0.0.1"));
        auto ops = root.child("Operations");
        QCOMPARE(std::string(ops.first_child().child_value("Ope_FileName")),
                 (p.dir / "MASTER" / "Sim31590.sim").string());
        QCOMPARE(std::string(ops.last_child().child_value("Ope_FileName")), p.image().string());
    }

    void silent_device_warns_and_writes_nothing() {
        Program p;
        p.start();
        FakeClock clock;
        ScriptedEcho device(clock, {EchoStep::Silent});  // each request costs the client's full wait
        p.boot()->set_echo_client(device);
        p.boot()->set_ping_clock(&clock);
        p.window->state().Last_IP_Address = "10.1.2.3";
        QCOMPARE(p.press_step_5(press_update), 1);
        QVERIFY(device.calls > 0);
        QCOMPARE(p.prompts.warnings(), std::vector<std::string>{"Device Not Found!"});
        QCOMPARE(p.prompts.messages.size(), std::size_t(1));
        // The image was saved before the dialog opened; nothing after the check.
        QVERIFY(std::filesystem::exists(p.image()));
        QVERIFY(!std::filesystem::exists(p.dir / "Ethernet_Update.xml"));
        QCOMPARE(p.updater_runs(), 0);
        QCOMPARE(p.window->state().Last_IP_Address, std::string("10.1.2.3"));
    }

    void cancel_during_the_check_abandons_the_update() {
        Program p;
        p.start();
        FakeClock clock;
        LateDevice device(clock);
        p.boot()->set_echo_client(device);
        p.boot()->set_ping_clock(&clock);
        p.window->state().Last_IP_Address = "127.0.0.1";
        p.window->state().Update_Option_Index = 2;
        p.window->state().Update_Read_Back = false;
        bool open_after = true;
        QCOMPARE(p.press_step_5([&](TFBoot& d) {
            d.findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))->setCurrentIndex(0);
            device.during = [&] {
                if (device.hosts.size() != 1) return;
                QTimer::singleShot(0, &d, [&] {
                    QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("Btn_Cancel")),
                                      Qt::LeftButton);
                });
            };
            press_update(d);
            open_after = d.isVisible();
        }),
                 1);
        QVERIFY(!open_after);
        QCOMPARE(device.hosts.size(), std::size_t(1));  // the device answered later, but was not asked again
        QVERIFY(p.prompts.messages.empty());
        QVERIFY(!std::filesystem::exists(p.dir / "Ethernet_Update.xml"));
        QCOMPARE(p.updater_runs(), 0);
        QCOMPARE(p.window->state().Last_IP_Address, std::string("127.0.0.1"));
        QCOMPARE(p.window->state().Update_Option_Index, 2);
        QCOMPARE(p.window->state().Update_Read_Back, false);
    }

    void missing_updater_is_said_and_no_job_is_written() {
        Program p;
        std::filesystem::remove(p.dir / "Ethernet_Update.exe");
        p.start();
        FakeClock clock;
        LateDevice device(clock);
        p.boot()->set_echo_client(device);
        p.boot()->set_ping_clock(&clock);
        QString line;
        QCOMPARE(p.press_step_5([&](TFBoot& d) {
            press_update(d);
            line = d.findChild<QLabel*>(QStringLiteral("L_Status"))->text();
        }),
                 1);
        QCOMPARE(p.prompts.errors(), std::vector<std::string>{"The updater is missing: " +
                                                              (p.dir / "Ethernet_Update.exe").string()});
        QCOMPARE(line, QStringLiteral("The updater is missing: Ethernet_Update.exe"));
        QVERIFY(!std::filesystem::exists(p.dir / "Ethernet_Update.xml"));
    }

    void failed_image_build_opens_no_dialog() {
        Program p;
        test::write_text(p.dir / "PROJECTS" / "Plant" / "ParGen.xml", "<ParGen><broken");
        p.start();
        QCOMPARE(p.press_step_5([](TFBoot&) {}), 0);
        QCOMPARE(p.prompts.errors().size(), std::size_t(1));
        QVERIFY(p.prompts.errors().front().find("ParGen.xml") != std::string::npos);
        QVERIFY(!std::filesystem::exists(p.image()));
    }

    void change_language_reaches_the_update_dialog() {
        Program p;
        p.start();
        p.window->texts().set(820, "Aggiorna");
        p.window->Change_Language();
        QString shown;
        QCOMPARE(p.press_step_5([&shown](TFBoot& d) {
            shown = d.findChild<QPushButton*>(QStringLiteral("Btn_Update"))->text();
        }),
                 1);
        QCOMPARE(shown, QStringLiteral("Aggiorna"));
    }
};

QTEST_MAIN(TestUpdateDevice)
#include "test_update_device.moc"
