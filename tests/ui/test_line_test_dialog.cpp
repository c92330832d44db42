// "Test on the line..." of Set Access, through real clicks and typing, against the Modbus slave
// of pymodbus on one end of a socat pseudo-terminal pair; the window on the other end.
#pragma GCC diagnostic ignored "-Wrestrict"
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/app_context.h"
#include "fit_checks.h"
#include "line/line_test.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
#include "modbus_rows.h"
#include "params/par_gen.h"
#include "platform/modbus_port.h"
#include "scripted_prompts.h"
#include "serial_line.h"
#include "test_files.h"
#include "ui/grid/grid_view.h"
#include "ui/line_result_model.h"
#include "ui/line_test_dialog.h"
#include "ui/modbus_dialog.h"
#include "ui/serial_port_list.h"
#include "ui_test_support.h"

using namespace varnisto;

namespace {

constexpr int Wait_ms = 15000;

// The slaves on the bench: 1 with two holding registers, a coil and nothing else; 2 with a
// coil and a register to write. Every other ID is silent.
const char* const Slaves = R"({"1": {"hr": {"0": 4660, "1": 22136}, "co": {"0": 1}},
                               "2": {"hr": {"0": 7}, "co": {"0": 0}}})";

// The pair, with the pymodbus slave (or a stub) on end b and the window on end a.
class Bench {
public:
    // False, with `why`, when a program did not come up in time. `stub`: a line_stub.py mode
    // instead of the slave: "bad-crc" answers on end b, "hold" holds end a as another program.
    bool start(QString& why, const std::string& stub = {}) {
        pair_ = std::make_unique<test::PtyPair>(dir_.path());
        if (!pair_->ready()) {
            why = QString::fromStdString("socat made no pair: " + test::read_text(dir_.path() / "socat.log"));
            return false;
        }
        port = QString::fromStdString(pair_->a().string());
        if (!stub.empty()) {
            stub_ =
                std::make_unique<test::LineStub>(stub, stub == "hold" ? pair_->a() : pair_->b(), dir_.path());
            why = QStringLiteral("the stub did not start");
            return stub_->ready();
        }
        slave_ =
            std::make_unique<test::ModbusSlave>(pair_->b(), Slaves, dir_.path() / "requests", dir_.path());
        why = QString::fromStdString("the pymodbus slave did not start: " +
                                     test::read_text(dir_.path() / "slave.log"));
        return slave_->ready();
    }
    // How many requests the "silent" stub took.
    int stub_requests() const {
        return static_cast<int>(QString::fromStdString(test::read_text(dir_.path() / "stub-silent.log"))
                                    .count(QStringLiteral("request ")));
    }
    // The requests the slave took, "slave function address count" each.
    QStringList requests() const {
        return QString::fromStdString(slave_->requests()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString port;

private:
    test::TempDir dir_;
    std::unique_ptr<test::PtyPair> pair_;
    std::unique_ptr<test::ModbusSlave> slave_;
    std::unique_ptr<test::LineStub> stub_;
};

ReadRule read_row(test::ModbusRow r, const char* swap = "N") {
    ReadRule rule = test::as_read_rule(r);
    rule[RdSwap] = swap;
    return rule;
}

QString cell(const LineResultModel* m, int row, int column) {
    return m->data(m->index(row, column)).toString();
}

std::filesystem::path shipped_italian() {
    return test::fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE" / "Italiano.lng";
}

}  // namespace

class TestLineTestDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempDir> dir;
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TFSetAccess> access;
    std::unique_ptr<Bench> bench;

    // Saves `tables` and line parameters with `timeout_ms`, and shows Set Access on them.
    void open_access(const ModbusTables& tables, int timeout_ms) {
        Save_Modbus_Access(state.ModbusM_SetAccess_File, tables);
        ParGen p;
        p.ModbusM_BAUDRATE = 4;  // 19200, as the slave runs
        p.ModbusM_TIMEOUT = std::to_string(timeout_ms);
        Save_ParGen(p, state.ParGen_File);
        access = std::make_unique<TFSetAccess>(*ctx);
        access->show();
        QVERIFY(QTest::qWaitForWindowExposed(access.get()));
    }

    // "Test on the line..." clicked, the window that opens.
    TFLineTest* open_line_test() {
        auto* button = access->findChild<QPushButton*>(QStringLiteral("Btn_Line_Test"));
        if (button == nullptr || !button->isVisible()) return nullptr;
        QTest::mouseClick(button, Qt::LeftButton);
        TFLineTest* w = access->line_test();
        if (w == nullptr || !QTest::qWaitForWindowExposed(w)) return nullptr;
        return w;
    }

    // `count` reads of slave 9, which the bench does not serve, each at its own position.
    static ModbusTables silent_reads(int count) {
        ModbusTables t;
        for (int r = 0; r < count; ++r)
            t.read[static_cast<std::size_t>(r)] =
                read_row(test::modbus_row({{"slave", "9"}, {"position", std::to_string(2 * r).c_str()}}));
        return t;
    }

    // Set Access on `tables`, its line test window with the bench's port typed in, and Start
    // clicked; nullptr when the window did not open.
    TFLineTest* start_run(const ModbusTables& tables, int timeout_ms) {
        open_access(tables, timeout_ms);
        TFLineTest* w = open_line_test();
        if (w == nullptr) return nullptr;
        type_port(w, bench->port);
        click(w, "Btn_Start");
        return w;
    }

    // Types `port` into the port field over what it holds.
    static void type_port(TFLineTest* w, const QString& port) {
        auto* combo = w->findChild<QComboBox*>(QStringLiteral("CB_Port"));
        QLineEdit* edit = combo->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, port);
    }

    static void click(TFLineTest* w, const char* name) {
        auto* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY(b != nullptr);
        QVERIFY(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Sets `bench` up; leaves it null when the test was skipped or failed here (then the test
    // returns).
    void need_bench(const std::string& stub = {}) {
        const std::string why = test::serial_tools_missing();
        if (!why.empty()) QSKIP(why.c_str());
        auto b = std::make_unique<Bench>();
        QString failed;
        QVERIFY2(b->start(failed, stub), qPrintable(failed));
        bench = std::move(b);
    }

private slots:
    void init() {
        dir = std::make_unique<test::TempDir>();
        state = SharedState{};
        state.Conf_Path = dir->path();
        state.Set_Files();
        texts.Fill_Default_Texts();
        prompts.clear();
        ctx = std::make_unique<AppContext>(AppContext{state, texts, prompts});
    }
    void cleanup() {
        access.reset();
        bench.reset();
        ctx.reset();
        dir.reset();
    }

    void readsShowValuesExceptionAndTimeout_data() {
        QTest::addColumn<bool>("italian");
        QTest::newRow("English") << false;
        QTest::newRow("Italiano") << true;
    }

    // Each enabled read of the table as it stands in Set Access (row 4's slave typed there and
    // not saved) goes out once: values as the slave holds them (Swap applied), exception 2 for
    // an address slave 1 does not have, a time-out for a slave ID nobody answers.
    void readsShowValuesExceptionAndTimeout() {
        QFETCH(bool, italian);
        need_bench();
        if (!bench) return;
        if (italian) QVERIFY(texts.Load_Language_File(shipped_italian()));
        ModbusTables t;
        t.read[0] = read_row(test::modbus_row({{"npoint", "2"}}));
        t.read[1] = read_row(test::modbus_row({{"position", "4"}}), "Y");
        t.read[2] = read_row(test::modbus_row({{"address", "100"}, {"position", "6"}}));
        t.read[3] = read_row(test::modbus_row({{"position", "8"}}));
        t.read[4] = read_row(test::modbus_row({{"type", "Coil Status"}, {"position", "10"}, {"bit", "0"}}));
        t.read[5] = read_row(test::modbus_row({{"enable", "N"}, {"position", "12"}}));
        open_access(t, 300);
        const QStringList clipped_access = test::clipped_texts(access.get());
        QVERIFY2(clipped_access.isEmpty(), qPrintable(clipped_access.join(QLatin1Char('\n'))));
        test::save_screenshot(access.get(), italian ? QStringLiteral("line_test_access_it")
                                                    : QStringLiteral("line_test_access_en"));
        GridView* v = access->read_view();
        test::click_cell(v, 4, RdSlaveID);
        QTest::keyClick(v, '9');
        TFLineTest* w = open_line_test();
        QVERIFY(w != nullptr);
        QCOMPARE(w->findChild<QComboBox*>(QStringLiteral("CB_Baud"))->currentText(), QStringLiteral("19200"));
        QCOMPARE(w->findChild<QSpinBox*>(QStringLiteral("SE_Timeout"))->value(), 300);
        // No port is taken for the user.
        QVERIFY(w->findChild<QComboBox*>(QStringLiteral("CB_Port"))->currentText().isEmpty());
        type_port(w, bench->port);
        click(w, "Btn_Start");
        QTRY_VERIFY_WITH_TIMEOUT(!w->running(), Wait_ms);
        QVERIFY2(prompts.messages.empty(), prompts.messages.empty() ? "" : prompts.messages[0].text.c_str());

        const LineResultModel* m = w->results();
        QCOMPARE(m->rowCount(), 5);
        const QString answered = QString::fromStdString(texts[1798]);
        struct Expected {
            const char* row;
            const char* slave;
            const char* function;
            QString result;
            const char* values;
        };
        const Expected expected[] = {
            {"1", "1", "3", answered, "4660 22136"},
            {"2", "1", "3", answered, "13330"},  // 0x1234 swapped
            {"3", "1", "3",
             italian ? QStringLiteral("Eccezione 2: indirizzo dati non ammesso")
                     : QStringLiteral("Exception 2: illegal data address"),
             ""},
            {"4", "9", "3", QString::fromStdString(texts[1799]), ""},
            {"5", "1", "1", answered, "1"},
        };
        for (int r = 0; r < 5; ++r) {
            const Expected& e = expected[r];
            QCOMPARE(cell(m, r, LineResultModel::ColRow), QString::fromLatin1(e.row));
            QCOMPARE(cell(m, r, LineResultModel::ColSlave), QString::fromLatin1(e.slave));
            QCOMPARE(cell(m, r, LineResultModel::ColFunction), QString::fromLatin1(e.function));
            QCOMPARE(cell(m, r, LineResultModel::ColResult), e.result);
            QCOMPARE(cell(m, r, LineResultModel::ColValues), QString::fromLatin1(e.values));
            QVERIFY(!cell(m, r, LineResultModel::ColResponse).isEmpty());
        }
        QCOMPARE(w->summary_line()->text(),
                 italian ? QStringLiteral("Lettura Modbus: slave che hanno risposto: 1; righe fallite: 3, 4")
                         : QStringLiteral("Modbus Read: slaves that answered: 1; rows that failed: 3, 4"));
        // Each once, in table order; the disabled row and the silent slave's never reached slave 1.
        QCOMPARE(bench->requests(), QStringList({QStringLiteral("1 3 0 2"), QStringLiteral("1 3 0 1"),
                                                 QStringLiteral("1 3 100 1"), QStringLiteral("1 1 0 1")}));
        // Nothing was saved for the test.
        ModbusTables saved;
        Load_Modbus_Access(state.ModbusM_SetAccess_File, saved);
        QCOMPARE(saved.read[3][RdSlaveID], std::string("1"));

        const QStringList clipped = test::clipped_texts(w);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1Char('\n'))));
        test::save_screenshot(w, italian ? QStringLiteral("line_test_it") : QStringLiteral("line_test_en"));
    }

    void stopEndsTheRunAndClosesThePort_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Stop") << QStringLiteral("Btn_Stop");
        QTest::newRow("Close") << QStringLiteral("Btn_Close");
    }

    // Forty reads of a silent slave would take forty time-outs: Stop (or closing the window)
    // ends the run, and the port is free again.
    void stopEndsTheRunAndClosesThePort() {
        QFETCH(QString, button);
        need_bench();
        if (!bench) return;
        TFLineTest* w = start_run(silent_reads(40), 1000);
        QVERIFY(w != nullptr);
        QVERIFY(w->running());
        QTRY_VERIFY_WITH_TIMEOUT(w->results()->rowCount() >= 1, Wait_ms);
        click(w, button.toLatin1().constData());
        QTRY_VERIFY_WITH_TIMEOUT(!w->running(), 3000);
        QVERIFY(w->results()->rowCount() < 5);
        PortError error;
        SerialSettings line = w->settings();
        QVERIFY2(ModbusPort::open(line, error) != nullptr, error.message.c_str());
        if (button == QStringLiteral("Btn_Stop")) {
            QVERIFY(w->isVisible());
            QVERIFY(w->summary_line()->text().startsWith(
                QStringLiteral("Stopped. Modbus Read: slaves that answered: none")));
        } else {
            QVERIFY(!w->isVisible());
        }
        QVERIFY(prompts.messages.empty());
    }

    void stopEndsTheWaitForAnAnswerAtOnce_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Stop") << QStringLiteral("Btn_Stop");
        QTest::newRow("Close") << QStringLiteral("Btn_Close");
    }

    // A slave that never answers and a TimeOut of 5 s: Stop (or closing the window) while the
    // first request waits for its answer ends the run, and the port is free again, before half
    // the TimeOut has passed; the row says it was stopped, and nothing more was sent.
    void stopEndsTheWaitForAnAnswerAtOnce() {
        QFETCH(QString, button);
        need_bench("silent");
        if (!bench) return;
        TFLineTest* w = start_run(silent_reads(3), 5000);
        QVERIFY(w != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(bench->stub_requests() == 1, Wait_ms);
        QVERIFY(w->running());
        QCOMPARE(w->results()->rowCount(), 0);
        click(w, button.toLatin1().constData());
        QTRY_VERIFY_WITH_TIMEOUT(!w->running(), 2500);
        PortError error;
        QVERIFY2(ModbusPort::open(w->settings(), error) != nullptr, error.message.c_str());
        QCOMPARE(bench->stub_requests(), 1);
        if (button == QStringLiteral("Btn_Stop")) {
            QCOMPARE(w->results()->rowCount(), 1);
            QCOMPARE(cell(w->results(), 0, LineResultModel::ColResult),
                     QStringLiteral("Stopped before the answer"));
            QVERIFY(!cell(w->results(), 0, LineResultModel::ColResponse).isEmpty());
            QCOMPARE(
                w->summary_line()->text(),
                QStringLiteral("Stopped. Modbus Read: slaves that answered: none; rows that failed: none"));
        } else {
            QVERIFY(!w->isVisible());
        }
        QVERIFY(prompts.messages.empty());
    }

    // Set Access (and the window with it) goes away during a run: its worker reports to nobody,
    // gives up the request on the line and closes the port.
    void windowGoneDuringARun() {
        need_bench();
        if (!bench) return;
        TFLineTest* w = start_run(silent_reads(10), 1000);
        QVERIFY(w != nullptr);
        QVERIFY(w->running());
        const SerialSettings line = w->settings();
        access.reset();
        PortError error;
        std::unique_ptr<ModbusPort> port;
        QTRY_VERIFY_WITH_TIMEOUT((port = ModbusPort::open(line, error)) != nullptr, 3000);
        QVERIFY(prompts.messages.empty());
    }

    // The writes go out only after the question is answered Yes; No sends nothing.
    void writesOnlyAfterYes() {
        need_bench();
        if (!bench) return;
        ModbusTables t;
        t.read[0] = read_row(test::modbus_row({}));
        t.write[0] = test::as_write_rule(test::modbus_row({{"npoint", "1"}}));
        t.write[1] =
            test::as_write_rule(test::modbus_row({{"slave", "2"}, {"type", "Coil Status"}, {"bit", "0"}}));
        t.write[2] = test::as_write_rule(test::modbus_row({{"enable", "N"}, {"slave", "2"}}));
        open_access(t, 300);
        TFLineTest* w = open_line_test();
        QVERIFY(w != nullptr);
        type_port(w, bench->port);

        prompts.answers = {false};
        click(w, "Btn_Send_Writes");
        QCOMPARE(prompts.questions().size(), size_t{1});
        const std::string question = prompts.questions()[0];
        QVERIFY2(question.find("Writes to send: 2, to slave IDs 1, 2, on " + bench->port.toStdString() +
                               " (19200 8N1).") == 0,
                 question.c_str());
        QVERIFY(!w->running());
        // A read run after it: the slave took that read and nothing before it.
        click(w, "Btn_Start");
        QTRY_VERIFY_WITH_TIMEOUT(!w->running(), Wait_ms);
        QCOMPARE(bench->requests(), QStringList({QStringLiteral("1 3 0 1")}));

        prompts.answers = {true};
        click(w, "Btn_Send_Writes");
        QTRY_VERIFY_WITH_TIMEOUT(!w->running(), Wait_ms);
        QCOMPARE(prompts.questions().size(), size_t{2});
        QCOMPARE(bench->requests(), QStringList({QStringLiteral("1 3 0 1"), QStringLiteral("1 6 0 1"),
                                                 QStringLiteral("2 5 0 1")}));
        const LineResultModel* m = w->results();
        QCOMPARE(m->rowCount(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(cell(m, r, LineResultModel::ColResult), QStringLiteral("Answered"));
            QCOMPARE(cell(m, r, LineResultModel::ColValues), QStringLiteral("0"));
        }
        QCOMPARE(w->summary_line()->text(),
                 QStringLiteral("Modbus Write: slaves that answered: 1, 2; rows that failed: none"));
        QCOMPARE(prompts.errors().size(), size_t{0});
    }

    // An answer whose CRC does not match is said so, and the row failed.
    void badCrcIsNamed() {
        need_bench("bad-crc");
        if (!bench) return;
        ModbusTables t;
        t.read[0] = read_row(test::modbus_row({}));
        open_access(t, 300);
        TFLineTest* w = open_line_test();
        QVERIFY(w != nullptr);
        type_port(w, bench->port);
        click(w, "Btn_Start");
        QTRY_VERIFY_WITH_TIMEOUT(!w->running(), Wait_ms);
        QCOMPARE(w->results()->rowCount(), 1);
        QCOMPARE(cell(w->results(), 0, LineResultModel::ColResult), QStringLiteral("CRC error"));
        QCOMPARE(w->summary_line()->text(),
                 QStringLiteral("Modbus Read: slaves that answered: none; rows that failed: 1"));
    }

    void badPortIsNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("The port %1 does not exist");
        QTest::newRow("file") << QStringLiteral("file") << QStringLiteral("%1 is not a serial port");
        QTest::newRow("busy") << QStringLiteral("busy")
                              << QStringLiteral("The port %1 is in use by another program");
        QTest::newRow("empty") << QStringLiteral("empty")
                               << QStringLiteral("Choose or type the serial port the line is wired to");
    }

    // A port that cannot be opened is named with the reason, and the run ends at once.
    void badPortIsNamed() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QString port;
        if (kind == QStringLiteral("busy")) {
            need_bench("hold");
            if (!bench) return;
            port = bench->port;
        } else if (kind == QStringLiteral("file")) {
            port = QString::fromStdString((dir->path() / "notes.txt").string());
            test::write_text(dir->path() / "notes.txt", "not a port");
        } else if (kind == QStringLiteral("missing")) {
            port = QString::fromStdString((dir->path() / "ttyUSB7").string());
        }
        ModbusTables t;
        t.read[0] = read_row(test::modbus_row({}));
        open_access(t, 300);
        TFLineTest* w = open_line_test();
        QVERIFY(w != nullptr);
        type_port(w, port);
        click(w, "Btn_Start");
        QTRY_VERIFY_WITH_TIMEOUT(!w->running(), Wait_ms);
        QTRY_COMPARE_WITH_TIMEOUT(prompts.errors().size(), size_t{1}, Wait_ms);
        QCOMPARE(QString::fromStdString(prompts.errors()[0]), port.isEmpty() ? message : message.arg(port));
        QCOMPARE(w->results()->rowCount(), 0);
    }

    // The port list: stable names first, then the adapters' and the board's ports in number order.
    void portListFindsTheSerialPorts() {
        const auto d = dir->path() / "dev";
        std::filesystem::create_directories(d / "serial" / "by-id");
        for (const char* name : {"ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "tty0", "ttyUSB", "null",
                                 "serial/by-id/usb-FTDI_FT232R-if00-port0"})
            test::write_text(d / name, "");
        const std::vector<std::string> expected{
            (d / "serial" / "by-id" / "usb-FTDI_FT232R-if00-port0").string(),
            (d / "ttyUSB0").string(),
            (d / "ttyUSB1").string(),
            (d / "ttyACM0").string(),
            (d / "ttyS2").string(),
            (d / "ttyS10").string()};
        QCOMPARE(serial_ports_under(d), expected);
        QVERIFY(serial_ports_under(d / "absent").empty());
    }

    // The grid's model stays consistent as results come and go.
    void resultModelIsConsistent() {
        LineResultModel m(texts);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        RowResult r;
        r.request.id = {TableId::Read, 3};
        r.request.slave = 1;
        r.request.function = 3;
        r.outcome = RowOutcome::Exception;
        r.exception = 11;
        m.add(r);
        r.outcome = RowOutcome::Exception;
        r.exception = 42;
        m.add(r);
        QCOMPARE(cell(&m, 0, LineResultModel::ColResult),
                 QStringLiteral("Exception 11: gateway target device failed to respond"));
        QCOMPARE(cell(&m, 1, LineResultModel::ColResult), QStringLiteral("Exception 42"));
        m.retranslate();
        m.clear();
        QCOMPARE(m.rowCount(), 0);
    }
};

QTEST_MAIN(TestLineTestDialog)
#include "test_line_test_dialog.moc"
