// The update dialog, driven offscreen. The only address ever pinged for real is 127.0.0.1.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "app/app_context.h"
#include "app/launch.h"
#include "network_fakes.h"
#include "platform/echo_client.h"
#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/boot_dialog.h"
#include "ui_test_support.h"
#include "update/job_file.h"
#include "util/errors.h"
#include "util/xml.h"

using namespace varnisto;
using namespace std::chrono_literals;

namespace {

using test::FakeClock;
using Step = test::EchoStep;

// What the stand-in updater leaves behind: a line per run and a copy of the job it saw.
const char* Stand_In_Updater =
    "#!/bin/sh\n"
    "here=$(dirname \"$0\")\n"
    "echo ran >> \"$here/updater_runs.txt\"\n"
    "cp \"$here/Ethernet_Update.xml\" \"$here/job_seen.xml\"\n";

}  // namespace

class TestBootDialog : public QObject {
    Q_OBJECT

    struct World {
        test::TempDir dir;
        SharedState state;
        StringTable texts;
        test::ScriptedPrompts prompts;
        AppContext ctx{state, texts, prompts};
        FakeClock clock{1000ms};
        test::ScriptedEcho echo{clock};
        std::unique_ptr<TFBoot> dialog;

        World() {
            state.set_app_path(dir.path());
            state.Conf_Name = "Plant";
            state.Conf_Path = state.Projects_Path / "Plant";
            std::filesystem::create_directories(state.Conf_Path / "bin");
            test::write_text(state.Master_Path / "Sim31590.sim", "firmware");
            test::write_text(dir / "Ethernet_Update.exe", Stand_In_Updater);
            std::filesystem::permissions(dir / "Ethernet_Update.exe", std::filesystem::perms::owner_all);
            dialog = std::make_unique<TFBoot>(ctx, echo);
            dialog->set_ping_clock(&clock);
            dialog->set_updater_limit(10s);
        }
        template <class T>
        T* get(const char* name) {
            T* w = dialog->findChild<T*>(QString::fromLatin1(name));
            if (!w) qFatal("no control %s", name);
            return w;
        }
        QLineEdit* ip(int i) { return get<QLineEdit>(("E_IP" + std::to_string(i)).c_str()); }
        void set_ip(const QStringList& parts) {
            for (int i = 0; i < 4; ++i) ip(i + 1)->setText(parts[i]);
        }
        QStringList ip_texts() {
            QStringList out;
            for (int i = 1; i <= 4; ++i) out << ip(i)->text();
            return out;
        }
        void show() {
            dialog->Form_Type = 1;
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        }
        int updater_runs() {
            std::string runs = test::read_text(dir / "updater_runs.txt");
            return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
        }
        void italian() {
            QVERIFY(texts.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                             "LANGUAGE" / "Italiano.lng"));
        }
        // The dialog shown and active, so that typed keys reach its focus widget.
        void show_active() {
            show();
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        }
        // Selects all of E_IP1 by mouse and keyboard, then types `keys` one by one into
        // whichever widget has the focus at that moment, as a user's keyboard does.
        void type_address(const QString& keys) {
            QTest::mouseClick(ip(1), Qt::LeftButton);
            QTRY_VERIFY(ip(1)->hasFocus());
            QTest::keyClick(ip(1), Qt::Key_A, Qt::ControlModifier);
            for (QChar c : keys) QTest::keyClicks(QApplication::focusWidget(), QString(c));
        }
        void press_update() { QTest::mouseClick(get<QPushButton>("Btn_Update"), Qt::LeftButton); }
        QString status() { return get<QLabel>("L_Status")->text(); }
        std::string job_address() {
            return load_xml_file(dir / "Ethernet_Update.xml")
                .child("Ethernet_Update")
                .child_value("IP_Address_Dev");
        }
    };

    static bool fits(QLabel* l) { return l->heightForWidth(l->width()) <= l->height(); }

private slots:
    void texts_and_layout() {
        World w;
        w.show();
        TFBoot& d = *w.dialog;
        QCOMPARE(d.windowTitle(), QStringLiteral("Update Device by Ethernet (UDP)"));
        QCOMPARE(d.width(), 449);
        QCOMPARE(d.height(), 230);
        const char* panels[] = {"P_Title", "P_IP_Address", "P_Options", "P_Button"};
        const int heights[] = {69, 49, 72, 40};
        int y = 0;
        for (int i = 0; i < 4; ++i) {
            auto* p = w.get<QFrame>(panels[i]);
            QVERIFY(p->isVisible());
            QCOMPARE(p->geometry(), QRect(0, y, 449, heights[i]));
            y += heights[i];
        }
        QCOMPARE(w.get<QLabel>("L_SW_Code")->text(), QStringLiteral("QC31590"));
        QCOMPARE(w.get<QLabel>("L_SW_Desc")->text(), QStringLiteral("Update Device Using the Ethernet Port"));
        QCOMPARE(w.get<QLabel>("L_IP_Address")->text(), QStringLiteral("Insert the IP Address of Device"));
        QCOMPARE(w.get<QLabel>("L_Update_Option")->text(), QStringLiteral("Select Update Options"));
        auto* options = w.get<QComboBox>("CB_Update_Options");
        QCOMPARE(options->count(), 3);
        QCOMPARE(options->itemText(0), QStringLiteral("Firmware + Configuration"));
        QCOMPARE(options->itemText(1), QStringLiteral("Firmware"));
        QCOMPARE(options->itemText(2), QStringLiteral("Configuration"));
        QVERIFY(!options->isEditable());
        QCOMPARE(options->toolTip(), QStringLiteral("Select the operation to do in update"));
        auto* read_back = w.get<QCheckBox>("CB_Update_Option_Read_Back");
        QCOMPARE(read_back->text(), QStringLiteral("Read Back"));
        QCOMPARE(read_back->toolTip(),
                 QStringLiteral("Enable or disable the possibility to read back the Firmware/Configuration"));
        QCOMPARE(w.get<QPushButton>("Btn_Cancel")->text(), QStringLiteral("Cancel"));
        QCOMPARE(w.get<QPushButton>("Btn_Cancel")->toolTip(),
                 QStringLiteral("Exit without to do the Update"));
        QCOMPARE(w.get<QPushButton>("Btn_Update")->text(), QStringLiteral("Execute Update Firmware"));
        QCOMPARE(w.get<QPushButton>("Btn_Update")->toolTip(), QStringLiteral("Start the update of Device"));
        QCOMPARE(w.ip(1)->toolTip(), QStringLiteral("Insert first byte of IP Address"));
        QCOMPARE(w.ip(4)->toolTip(), QStringLiteral("Insert fourth byte of IP Address"));
        QTRY_VERIFY(w.ip(1)->hasFocus());
        test::save_screenshot(w.dialog.get(), QStringLiteral("boot_dialog"));

        // The longer Italian texts still fit.
        StringTable italian;
        QVERIFY(italian.Load_Language_File(test::fixtures_dir().parent_path().parent_path() / "share" /
                                           "LANGUAGE" / "Italiano.lng"));
        World wi;
        wi.texts = italian;
        wi.show();
        QCOMPARE(wi.get<QLabel>("L_IP_Address")->text(),
                 QStringLiteral("Inserisci l'indirizzo IP del dispositivo"));
        for (const char* name : {"L_IP_Address", "L_Update_Option"}) {
            QLabel* l = wi.get<QLabel>(name);
            QVERIFY2(l->heightForWidth(l->width()) <= l->height(), name);
        }
        for (const char* name : {"Btn_Cancel", "Btn_Update"}) {
            QPushButton* b = wi.get<QPushButton>(name);
            QVERIFY2(b->sizeHint().width() <= b->width(), name);
        }
        test::save_screenshot(wi.dialog.get(), QStringLiteral("boot_dialog_italian"));

        // A language change reaches the dialog through Set_Lang.
        w.texts.set(820, "Aggiorna");
        d.Set_Lang();
        QCOMPARE(w.get<QPushButton>("Btn_Update")->text(), QStringLiteral("Aggiorna"));
    }

    void fields_from_last_address_data() {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("first_show");
        QTest::addColumn<QStringList>("after_invalid");
        const QStringList zeros{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"),
                                QStringLiteral("0")};
        const QStringList dflt{QStringLiteral("192"), QStringLiteral("168"), QStringLiteral("2"),
                               QStringLiteral("205")};
        QTest::newRow("default") << QStringLiteral("192.168.2.205") << dflt << dflt;
        QTest::newRow("blanks") << QStringLiteral(" 10 . 1 .2. 3 ")
                                << QStringList{QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"),
                                               QStringLiteral("3")}
                                << QStringList{QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("2"),
                                               QStringLiteral("3")};
        QTest::newRow("three parts") << QStringLiteral("1.2.3") << zeros << zeros;
        QTest::newRow("part above 255") << QStringLiteral("256.0.0.1") << zeros << zeros;
        QTest::newRow("empty") << QString() << zeros << zeros;
    }
    void fields_from_last_address() {
        QFETCH(QString, last);
        QFETCH(QStringList, first_show);
        QFETCH(QStringList, after_invalid);
        World w;
        w.state.Last_IP_Address = last.toStdString();
        w.show();
        QCOMPARE(w.ip_texts(), first_show);
        // An unusable address on the next showing leaves what the fields hold.
        w.dialog->hide();
        w.state.Last_IP_Address = "1.2.3.4.x";
        w.show();
        QCOMPARE(w.ip_texts(), after_invalid);
    }

    void dot_key_moves_on() {
        World w;
        w.show();
        w.dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.dialog.get()));
        w.set_ip({QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("40")});
        w.ip(2)->setFocus();
        QTRY_VERIFY(w.ip(2)->hasFocus());
        QTest::keyClick(w.ip(2), '.');
        QCOMPARE(w.ip(2)->text(), QStringLiteral("20"));
        QTRY_VERIFY(w.ip(3)->hasFocus());
        // The byte moved to is selected, so what is typed replaces it.
        QTest::keyClick(w.ip(3), '5');
        QCOMPARE(w.ip(3)->text(), QStringLiteral("5"));
        w.ip(4)->setFocus();
        QTRY_VERIFY(w.ip(4)->hasFocus());
        QTest::keyClick(w.ip(4), '.');
        QCOMPARE(w.ip(4)->text(), QStringLiteral("40"));
        QVERIFY(w.ip(4)->hasFocus());
        QTest::keyClick(w.ip(4), 'a');
        QCOMPARE(w.ip(4)->text(), QStringLiteral("40a"));
    }

    // Enter after the address starts the update as the button does; the device is checked first.
    void enter_in_the_address_starts_the_update() {
        World w;
        w.show_active();
        w.type_address(QStringLiteral("127.0.0.1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.echo.hosts.front(), std::string("127.0.0.1"));
        QCOMPARE(w.job_address(), std::string("127.0.0.1"));
    }

    void typed_dotted_address_replaces_the_bytes_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("same address") << QStringList{QStringLiteral("127"), QStringLiteral("0"),
                                                     QStringLiteral("0"), QStringLiteral("1")}
                                      << QStringLiteral("127.0.0.1")
                                      << QStringList{QStringLiteral("127"), QStringLiteral("0"),
                                                     QStringLiteral("0"), QStringLiteral("1")};
        QTest::newRow("over the default") << QStringList{QStringLiteral("192"), QStringLiteral("168"),
                                                         QStringLiteral("2"), QStringLiteral("205")}
                                          << QStringLiteral("127.0.3.206")
                                          << QStringList{QStringLiteral("127"), QStringLiteral("0"),
                                                         QStringLiteral("3"), QStringLiteral("206")};
        QTest::newRow("dot in the last byte")
            << QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}
            << QStringLiteral("127.0.0.9.")
            << QStringList{QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("9")};
    }
    void typed_dotted_address_replaces_the_bytes() {
        QFETCH(QStringList, before);
        QFETCH(QString, typed);
        QFETCH(QStringList, fields);
        World w;
        w.state.Last_IP_Address = before.join(QLatin1Char('.')).toStdString();
        w.show_active();
        w.type_address(typed);
        QCOMPARE(w.ip_texts(), fields);
        QVERIFY(w.ip(4)->hasFocus());
        w.press_update();
        const std::string address = fields.join(QLatin1Char('.')).toStdString();
        QCOMPARE(w.echo.hosts.front(), address);
        QCOMPARE(w.job_address(), address);
        QCOMPARE(w.state.Last_IP_Address, address);
    }

    void address_is_four_decimal_bytes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("checked");  // empty: refused before any request
        QTest::newRow("leading zero is decimal")
            << QStringLiteral("127.0.0.010") << QStringLiteral("127.0.0.10");
        QTest::newRow("zeros everywhere") << QStringLiteral("127.000.00.010") << QStringLiteral("127.0.0.10");
        QTest::newRow("host name") << QStringLiteral("updater.example.com.") << QString();
        QTest::newRow("one word") << QStringLiteral("localhost") << QString();
        QTest::newRow("byte above 255") << QStringLiteral("127.0.0.256") << QString();
        QTest::newRow("hexadecimal") << QStringLiteral("0x7f.0.0.1") << QString();
        QTest::newRow("letter after a byte") << QStringLiteral("127.0.0.1a") << QString();
        QTest::newRow("sign") << QStringLiteral("127.0.0.+1") << QString();
    }
    void address_is_four_decimal_bytes() {
        QFETCH(QString, typed);
        QFETCH(QString, checked);
        World w;
        w.show_active();
        w.type_address(typed);
        w.press_update();
        if (!checked.isEmpty()) {
            QVERIFY(w.prompts.messages.empty());
            QCOMPARE(w.echo.hosts, (std::vector<std::string>{checked.toStdString(), checked.toStdString()}));
            QCOMPARE(QString::fromStdString(w.job_address()), checked);
            QCOMPARE(QString::fromStdString(w.state.Last_IP_Address), checked);
            QCOMPARE(w.updater_runs(), 1);
        } else {
            // Refused by the dialog itself: the echo client, which is where a name would be
            // looked up, is never asked.
            QVERIFY(w.echo.hosts.empty());
            QCOMPARE(w.prompts.errors(), std::vector<std::string>{"Error!!! Check the Ip Address"});
            QCOMPARE(w.status(), QStringLiteral("Error!!! Check the Ip Address"));
            QVERIFY(!std::filesystem::exists(w.dir / "Ethernet_Update.xml"));
            QCOMPARE(w.updater_runs(), 0);
            QCOMPARE(w.state.Last_IP_Address, std::string("192.168.2.205"));
        }
    }

    void closing_during_the_check_abandons_the_update_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close box") << 2;
    }
    void closing_during_the_check_abandons_the_update() {
        QFETCH(int, how);
        World w;
        w.state.Update_Option_Index = 1;
        w.state.Update_Read_Back = false;
        // Silent at first, then the device answers: only the closing stops the update.
        w.echo.script = {Step::Silent, Step::Reply};
        w.show_active();
        w.type_address(QStringLiteral("127.0.0.1"));
        w.get<QComboBox>("CB_Update_Options")->setCurrentIndex(0);
        QTest::mouseClick(w.get<QCheckBox>("CB_Update_Option_Read_Back"), Qt::LeftButton);
        w.echo.during = [&] {
            if (w.echo.hosts.size() != 1) return;
            // Pressed while the check waits for the device; handled by the check's event pass.
            QTimer::singleShot(0, w.dialog.get(), [&] {
                if (how == 0) QTest::mouseClick(w.get<QPushButton>("Btn_Cancel"), Qt::LeftButton);
                if (how == 1) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                if (how == 2) w.dialog->close();
            });
        };
        w.press_update();
        QVERIFY(!w.dialog->isVisible());
        QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(w.echo.hosts.size(), std::size_t(1));
        QVERIFY(w.prompts.messages.empty());
        QVERIFY(!std::filesystem::exists(w.dir / "Ethernet_Update.xml"));
        QCOMPARE(w.updater_runs(), 0);
        QCOMPARE(w.state.Last_IP_Address, std::string("192.168.2.205"));
        QCOMPARE(w.state.Update_Option_Index, 1);
        QCOMPARE(w.state.Update_Read_Back, false);
        QVERIFY(!w.dialog->is_busy());
        QVERIFY(!QApplication::overrideCursor());

        // The next showing starts afresh and can update.
        w.echo.during = nullptr;
        w.show_active();
        w.press_update();
        QVERIFY(w.prompts.messages.empty());
        QCOMPARE(w.updater_runs(), 1);
    }

    void updater_outcome_is_said_data() {
        QTest::addColumn<QString>("script");  // empty: no updater at all
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("job_written");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("kind");  // message: -1 none, 0 error, 1 warning
        QTest::addColumn<QString>("message");
        const QString runs =
            QStringLiteral("#!/bin/sh\necho ran >> \"$(dirname \"$0\")/updater_runs.txt\"\n");
        QTest::newRow("success") << runs + QStringLiteral("exit 0\n") << 0700 << true
                                 << QStringLiteral("The updater has ended") << -1 << QString();
        QTest::newRow("exit status") << runs + QStringLiteral("exit 4\n") << 0700 << true
                                     << QStringLiteral("The updater has ended with exit status 4") << 1
                                     << QStringLiteral("The updater has ended with exit status 4");
        QTest::newRow("killed") << runs + QStringLiteral("kill -KILL $$\n") << 0700 << true
                                << QStringLiteral("The updater was ended by signal 9") << 1
                                << QStringLiteral("The updater was ended by signal 9");
        QTest::newRow("still running") << runs + QStringLiteral("exec sleep 3\n") << 0700 << true
                                       << QStringLiteral("The updater is still running after 1 seconds") << 1
                                       << QStringLiteral("The updater is still running after 1 seconds");
        QTest::newRow("missing") << QString() << 0 << false
                                 << QStringLiteral("The updater is missing: Ethernet_Update.exe") << 0
                                 << QStringLiteral("The updater is missing: %1");
        QTest::newRow("not executable")
            << runs << 0600 << true << QStringLiteral("The updater is not executable: Ethernet_Update.exe")
            << 0 << QStringLiteral("The updater is not executable: %1");
        QTest::newRow("cannot start") << QStringLiteral("#!/no/such/interpreter\n") << 0700 << true
                                      << QStringLiteral("The updater cannot be started: Ethernet_Update.exe")
                                      << 0 << QStringLiteral("The updater cannot be started: %1");
    }
    void updater_outcome_is_said() {
        QFETCH(QString, script);
        QFETCH(int, mode);
        QFETCH(bool, job_written);
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(QString, message);
        World w;
        const auto updater = w.dir / "Ethernet_Update.exe";
        std::filesystem::remove(updater);
        if (!script.isEmpty()) {
            test::write_text(updater, script.toStdString());
            std::filesystem::permissions(updater, std::filesystem::perms(mode));
        }
        w.dialog->set_updater_limit(500ms);
        w.state.Last_IP_Address = "127.0.0.1";
        w.show_active();
        w.press_update();
        QCOMPARE(w.status(), line);
        QVERIFY(fits(w.get<QLabel>("L_Status")));
        QCOMPARE(std::filesystem::exists(w.dir / "Ethernet_Update.xml"), job_written);
        // The device answered, so the address is remembered whatever the updater did.
        QCOMPARE(w.state.Last_IP_Address, std::string("127.0.0.1"));
        QVERIFY(w.get<QPushButton>("Btn_Update")->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
        const QString full = message.arg(QString::fromStdString(updater.string()));
        if (kind < 0) {
            QVERIFY(w.prompts.messages.empty());
            QCOMPARE(w.updater_runs(), 1);
        } else {
            QCOMPARE(w.prompts.messages.size(), std::size_t(1));
            QCOMPARE(w.prompts.messages.front().kind,
                     kind == 0 ? test::ScriptedPrompts::Kind::Error : test::ScriptedPrompts::Kind::Warning);
            QCOMPARE(QString::fromStdString(w.prompts.messages.front().text).section(QLatin1Char('\n'), 0, 0),
                     full);
        }
    }

    void busy_while_checking_and_updating() {
        for (bool in_italian : {false, true}) {
            World w;
            if (in_italian) w.italian();
            const std::string bytes = "123456789";
            test::write_text(w.state.Conf_Path / "bin" / "bank.bin", bytes);
            w.state.Last_IP_Address = "127.0.0.1";
            w.show_active();
            auto* image = w.get<QLabel>("L_Image");
            auto* button = w.get<QPushButton>("Btn_Update");
            const QString image_line =
                in_italian ? QStringLiteral("Immagine da inviare: bank.bin, 9 byte, CRC-32 CBF43926")
                           : QStringLiteral("Image to send: bank.bin, 9 bytes, CRC-32 CBF43926");
            QCOMPARE(image->text(), image_line);
            QCOMPARE(image->toolTip(),
                     QString::fromStdString((w.state.Conf_Path / "bin" / "bank.bin").string()));
            QVERIFY(fits(image));
            QVERIFY(image->isEnabled());

            struct Seen {
                bool wait_cursor = false;
                bool button_enabled = true;
                QString status;
            };
            auto look = [&] {
                const QCursor* c = QApplication::overrideCursor();
                return Seen{c && c->shape() == Qt::WaitCursor, button->isEnabled(), w.status()};
            };
            std::vector<Seen> checking;
            w.echo.during = [&] {
                checking.push_back(look());
                if (checking.size() == 1)
                    test::save_screenshot(w.dialog.get(), in_italian ? QStringLiteral("boot_busy_italian")
                                                                     : QStringLiteral("boot_busy"));
            };
            std::vector<Seen> updating;
            w.dialog->set_updater_runner([&](const std::filesystem::path& program,
                                             std::chrono::milliseconds limit) {
                updating.push_back(look());
                test::save_screenshot(w.dialog.get(), in_italian ? QStringLiteral("boot_updating_italian")
                                                                 : QStringLiteral("boot_updating"));
                // What the updater is told to send is the file the line names.
                auto job = load_xml_file(w.dir / "Ethernet_Update.xml");
                const std::string sent =
                    job.child("Ethernet_Update").child("Operations").last_child().child_value("Ope_FileName");
                if (sent != image->toolTip().toStdString())
                    updating.back().status = QStringLiteral("other image");
                return Start_Program(program, std::string(), false, limit);
            });
            w.press_update();
            QCOMPARE(checking.size(), std::size_t(2));
            for (const Seen& s : checking) {
                QVERIFY(s.wait_cursor);
                QVERIFY(!s.button_enabled);
                QCOMPARE(s.status, in_italian ? QStringLiteral("Verifica del dispositivo 127.0.0.1")
                                              : QStringLiteral("Checking the device 127.0.0.1"));
            }
            QCOMPARE(updating.size(), std::size_t(1));
            QVERIFY(updating[0].wait_cursor);
            QVERIFY(!updating[0].button_enabled);
            QCOMPARE(updating[0].status, in_italian
                                             ? QStringLiteral("Aggiornamento in corso: attendere la fine")
                                             : QStringLiteral("The updater is running: wait for its end"));
            QVERIFY(!QApplication::overrideCursor());
            QVERIFY(button->isEnabled());
            QCOMPARE(w.updater_runs(), 1);

            // With the firmware alone the image is not sent, and the line says so by its grey.
            w.get<QComboBox>("CB_Update_Options")->setCurrentIndex(1);
            QVERIFY(!image->isEnabled());
        }
    }

    // The dialog after each way an update ends, in both languages, for a look at the PNGs;
    // every line has to fit the fixed dialog.
    void outcome_screenshots() {
        struct Shot {
            const char* name;
            const char* script;  // nullptr: no updater
            Step device;
        };
        const Shot shots[] = {
            {"success", "exit 0", Step::Reply},
            {"missing_updater", nullptr, Step::Reply},
            {"failure", "exit 7", Step::Reply},
            {"no_device", "exit 0", Step::Silent},
        };
        for (bool in_italian : {false, true}) {
            for (const Shot& shot : shots) {
                World w;
                if (in_italian) w.italian();
                test::write_text(w.state.Conf_Path / "bin" / "bank.bin", std::string(43264, '\x5a'));
                std::filesystem::remove(w.dir / "Ethernet_Update.exe");
                if (shot.script) {
                    test::write_text(w.dir / "Ethernet_Update.exe",
                                     std::string("#!/bin/sh\n") + shot.script + "\n");
                    std::filesystem::permissions(w.dir / "Ethernet_Update.exe",
                                                 std::filesystem::perms::owner_all);
                }
                w.echo.script = {shot.device};
                w.state.Last_IP_Address = "127.0.0.1";
                w.show_active();
                w.press_update();
                QVERIFY2(!w.status().isEmpty(), shot.name);
                for (const char* name : {"L_Status", "L_Image", "L_Update_Option", "L_IP_Address"})
                    QVERIFY2(fits(w.get<QLabel>(name)), name);
                test::save_screenshot(w.dialog.get(),
                                      QStringLiteral("boot_%1%2")
                                          .arg(QString::fromLatin1(shot.name),
                                               in_italian ? QStringLiteral("_italian") : QString()));
            }
        }
    }

    void remembered_choices_are_preselected() {
        World w;
        w.state.Update_Option_Index = 2;
        w.state.Update_Read_Back = false;
        w.show();
        QCOMPARE(w.get<QComboBox>("CB_Update_Options")->currentIndex(), 2);
        QVERIFY(!w.get<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
    }

    void update_outcomes_data() {
        QTest::addColumn<QList<int>>("script");
        QTest::addColumn<bool>("updated");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("error");
        QTest::newRow("answers") << QList<int>{int(Step::Reply)} << true << QString() << QString();
        QTest::newRow("silent") << QList<int>{int(Step::Silent)} << false
                                << QStringLiteral("Device Not Found!") << QString();
        QTest::newRow("answers only the first") << QList<int>{int(Step::Reply), int(Step::Silent)} << false
                                                << QStringLiteral("Device Not Found!") << QString();
        QTest::newRow("client error") << QList<int>{int(Step::Raise)} << false << QString()
                                      << QStringLiteral("Error!!! Check the Ip Address");
        QTest::newRow("error after a reply") << QList<int>{int(Step::Reply), int(Step::Raise)} << false
                                             << QString() << QStringLiteral("Error!!! Check the Ip Address");
    }
    void update_outcomes() {
        QFETCH(QList<int>, script);
        QFETCH(bool, updated);
        QFETCH(QString, warning);
        QFETCH(QString, error);
        World w;
        w.echo.script.clear();
        for (int s : script) w.echo.script.push_back(Step(s));
        w.state.Last_IP_Address = "192.168.2.205";
        w.show();
        w.set_ip({QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("01")});
        w.get<QComboBox>("CB_Update_Options")->setCurrentIndex(2);
        w.get<QCheckBox>("CB_Update_Option_Read_Back")->setChecked(false);

        QTest::mouseClick(w.get<QPushButton>("Btn_Update"), Qt::LeftButton);

        QVERIFY(!w.echo.hosts.empty());
        // The leading zero is read as decimal and dropped: the canonical address is checked.
        QCOMPARE(QString::fromStdString(w.echo.hosts.front()), QStringLiteral("127.0.0.1"));
        QVERIFY(w.dialog->isVisible());
        QVERIFY(w.get<QPushButton>("Btn_Update")->isEnabled());
        if (updated) {
            QVERIFY(w.prompts.messages.empty());
            QCOMPARE(w.dialog->ping_res, 1);
            QCOMPARE(w.state.Last_IP_Address, std::string("127.0.0.1"));
            QCOMPARE(w.state.Update_Option_Index, 2);
            QCOMPARE(w.state.Update_Read_Back, false);
            QCOMPARE(w.updater_runs(), 1);
            // What the updater found: only the configuration, without read back.
            auto seen = load_xml_file(w.dir / "job_seen.xml");
            auto root = seen.child("Ethernet_Update");
            QCOMPARE(QString::fromUtf8(root.child_value("IP_Address_Dev")), QStringLiteral("127.0.0.1"));
            auto ops = root.child("Operations");
            QCOMPARE(std::distance(ops.children().begin(), ops.children().end()), 1);
            QCOMPARE(std::string(ops.child("Operation").child_value("Ope_FileName")),
                     (w.state.Conf_Path / "bin" / "bank.bin").string());
            QCOMPARE(std::string(ops.child("Operation").child_value("Ope_Read_Back")), std::string("0"));

            // The next showing preselects what was used.
            w.dialog->hide();
            w.show();
            QCOMPARE(w.get<QComboBox>("CB_Update_Options")->currentIndex(), 2);
            QVERIFY(!w.get<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
            QCOMPARE(w.ip_texts(), (QStringList{QStringLiteral("127"), QStringLiteral("0"),
                                                QStringLiteral("0"), QStringLiteral("1")}));
        } else {
            QCOMPARE(QString::fromStdString(w.prompts.warnings().empty() ? "" : w.prompts.warnings().front()),
                     warning);
            // The error names the client's reason on a line below the entry.
            const QString shown =
                QString::fromStdString(w.prompts.errors().empty() ? "" : w.prompts.errors().front());
            QCOMPARE(shown.section(QLatin1Char('\n'), 0, 0), error);
            if (!error.isEmpty())
                QVERIFY2(shown.contains(QStringLiteral("Cannot resolve the address \"127.0.0.1\"")),
                         qPrintable(shown));
            QCOMPARE(w.prompts.messages.size(), std::size_t(1));
            QCOMPARE(w.state.Last_IP_Address, std::string("192.168.2.205"));
            QCOMPARE(w.state.Update_Option_Index, 0);
            QCOMPARE(w.state.Update_Read_Back, true);
            QVERIFY(!std::filesystem::exists(w.dir / "Ethernet_Update.xml"));
            QCOMPARE(w.updater_runs(), 0);
        }
    }

    void second_press_during_the_check_starts_nothing() {
        World w;
        w.show();
        w.set_ip({QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")});
        auto* button = w.get<QPushButton>("Btn_Update");
        QList<bool> enabled_during;
        w.echo.during = [&] {
            enabled_during << button->isEnabled();
            // A press waiting in the queue, a direct call and an edit of the address, all
            // while the check runs.
            QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            w.dialog->Btn_UpdateClick();
            w.ip(4)->setText(QStringLiteral("99"));
        };
        button->click();
        QCOMPARE(w.echo.hosts.size(), std::size_t(2));
        QCOMPARE(enabled_during, (QList<bool>{false, false}));
        QCOMPARE(w.updater_runs(), 1);
        QVERIFY(button->isEnabled());
        // The job and the remembered address are the ones that were checked.
        QCOMPARE(w.state.Last_IP_Address, std::string("127.0.0.1"));
        auto job = load_xml_file(w.dir / "Ethernet_Update.xml");
        QCOMPARE(std::string(job.child("Ethernet_Update").child_value("IP_Address_Dev")),
                 std::string("127.0.0.1"));
        QCoreApplication::processEvents();
        QCOMPARE(w.echo.hosts.size(), std::size_t(2));
    }

    void job_file_failure_is_shown_and_the_updater_not_started() {
        World w;
        std::filesystem::create_directory(w.dir / "Ethernet_Update.xml");
        w.show();
        w.set_ip({QStringLiteral("127"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")});
        w.get<QPushButton>("Btn_Update")->click();
        QCOMPARE(w.prompts.errors().size(), std::size_t(1));
        QVERIFY(w.prompts.errors().front().find("Ethernet_Update.xml") != std::string::npos);
        QCOMPARE(w.updater_runs(), 0);
        QVERIFY(w.dialog->isVisible());
        QVERIFY(w.get<QPushButton>("Btn_Update")->isEnabled());
    }

    void cancel_changes_nothing() {
        World w;
        w.state.Update_Option_Index = 1;
        w.state.Update_Read_Back = false;
        w.show();
        w.set_ip({QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("9")});
        w.get<QComboBox>("CB_Update_Options")->setCurrentIndex(0);
        w.get<QPushButton>("Btn_Cancel")->click();
        QCOMPARE(w.dialog->result(), int(QDialog::Rejected));
        QVERIFY(!w.dialog->isVisible());
        QCOMPARE(w.state.Last_IP_Address, std::string("192.168.2.205"));
        QCOMPARE(w.state.Update_Option_Index, 1);
        QCOMPARE(w.state.Update_Read_Back, false);
        QVERIFY(w.echo.hosts.empty());
    }

    void modal_run_with_the_real_client_on_loopback() {
        World w;
        IcmpEchoClient icmp;
        try {
            icmp.echo("127.0.0.1", "127.0.0.1");
        } catch (const VarnistoError& e) {
            QSKIP(e.what());
        }
        TFBoot dialog(w.ctx, icmp);
        dialog.set_updater_limit(10s);
        w.state.Last_IP_Address = "127.0.0.1";
        w.state.Update_Option_Index = 0;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.findChild<QPushButton*>(QStringLiteral("Btn_Update"))->click();
            dialog.findChild<QPushButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        dialog.Form_Type = 1;
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QVERIFY2(w.prompts.messages.empty(),
                 w.prompts.messages.empty() ? "" : w.prompts.messages.front().text.c_str());
        QCOMPARE(dialog.ping_res, 1);
        QCOMPARE(w.updater_runs(), 1);
        auto seen = load_xml_file(w.dir / "job_seen.xml");
        auto ops = seen.child("Ethernet_Update").child("Operations");
        QCOMPARE(std::string(ops.first_child().child_value("Ope_FileName")),
                 (w.state.Master_Path / "Sim31590.sim").string());
        QCOMPARE(std::string(ops.last_child().child_value("Ope_FileName")),
                 (w.state.Conf_Path / "bin" / "bank.bin").string());
    }
};

QTEST_MAIN(TestBootDialog)
#include "test_boot_dialog.moc"
