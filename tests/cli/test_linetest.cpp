// g++ 12 warns falsely (-Wrestrict) on short std::string + chains at -O3.
#pragma GCC diagnostic ignored "-Wrestrict"
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/project_files.h"
#include "modbus/modbus_file.h"
#include "modbus_rows.h"
#include "params/par_gen.h"
#include "run_program.h"
#include "serial_line.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// The slaves of the pymodbus server: 1 with registers, coils and inputs, 5 with a coil only
// (a register read gets exception 2), 7 with one register. No other ID answers.
const char* const Slaves = R"({"1": {"hr": {"0": 4660, "1": 2, "10": 0}, "ir": {"3": 999},
                                  "co": {"0": 1, "1": 0, "2": 1}, "di": {"7": 1}},
                            "5": {"co": {"0": 1}},
                            "7": {"hr": {"0": 42}}})";

// Builds one read rule from the named fields; those left out keep what test::modbus_row gives,
// which the expectations below show as slave 1, function 3, address 0, count 1. Swap and mnemonic
// are set last, so they replace whatever the row held for those two columns.
ReadRule read_row(std::initializer_list<std::pair<const char*, const char*>> fields, const char* swap = "N",
                  const char* mnemonic = "") {
    ReadRule r = test::as_read_rule(test::modbus_row(fields));
    r[RdSwap] = swap;
    r[RdMnemonic] = mnemonic;
    return r;
}

// A configuration at 19200 baud with a TimeOut of `timeout_ms` (long enough for a loaded
// machine's slave to answer in) and these rows.
void write_configuration(const fs::path& folder, const std::vector<ReadRule>& reads,
                         const std::vector<WriteRule>& writes, const char* timeout_ms = "1000") {
    const ProjectFiles f = ProjectFiles::in_folder(folder);
    ParGen p;
    p.ModbusM_BAUDRATE = 4;  // 19200
    p.ModbusM_TIMEOUT = timeout_ms;
    Save_ParGen(p, f.ParGen_File);
    ModbusTables t;
    // Index 0 becomes the row the program reports as 1, so the order of both lists fixes the row
    // numbers the tests expect. Rows past the end of a list keep what ModbusTables starts with,
    // and the program does not report them: 10 reads and 2 writes give 12 rows.
    for (std::size_t i = 0; i < reads.size(); ++i) t.read[i] = reads[i];
    for (std::size_t i = 0; i < writes.size(); ++i) t.write[i] = writes[i];
    Save_Modbus_Access(f.ModbusM_SetAccess_File, t);
}

// The table the tests play: every kind of read, an exception, a silent slave, a disabled row
// and two writes.
void write_table(const fs::path& folder) {
    // Position matters here, because tests select rows and check results by number. Read 6 asks
    // for address 4, which slave 1 does not have; read 7 goes to slave 9, which is not there; read
    // 8 is disabled. Reads 9 and 10 cover the same register and coil as writes 1 and 2, so a write
    // can be read back.
    write_configuration(
        folder,
        {read_row({{"address", "0"}, {"npoint", "2"}}, "N", "Flow"),
         read_row({{"address", "0"}, {"npoint", "2"}}, "Y"),
         read_row({{"type", "Input Register"}, {"address", "3"}}),
         read_row({{"type", "Coil Status"}, {"npoint", "3"}, {"bit", "0"}}),
         read_row({{"type", "Input Status"}, {"address", "7"}, {"bit", "0"}}), read_row({{"address", "4"}}),
         read_row({{"slave", "9"}}), read_row({{"enable", "N"}}), read_row({{"address", "10"}}),
         read_row({{"slave", "5"}, {"type", "Coil Status"}, {"bit", "0"}})},
        {test::as_write_rule(test::modbus_row({{"address", "10"}})),
         test::as_write_rule(test::modbus_row({{"slave", "5"}, {"type", "Coil Status"}, {"bit", "0"}}))});
}

// True only for a whole line. The newline put in front lets the first line of the output match
// too, and the one after `line` rules out a longer line that merely starts the same way.
bool has_line(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// The line of `out` that starts with `start`; empty when none does.
std::string line_starting(const std::string& out, const std::string& start) {
    // The added newline shifts the text by one, and the match begins at the newline before
    // `start`, so the two offsets cancel and `at` is an index into `out` itself. With out "a\nb\n"
    // and start "b" the match is at 2, and out[2] is 'b'.
    const std::size_t at = ("\n" + out).find("\n" + start);
    if (at == std::string::npos) return {};
    // When the last line has no newline, find gives npos and the length becomes huge; substr then
    // cuts it at the end of the text.
    return out.substr(at, out.find('\n', at) - at);
}

// Gives each test a fresh pair of linked pseudo-terminals and an empty configuration folder. The
// program under test opens end a, while a pymodbus slave or a stub answers on end b. A test writes
// its configuration first, then starts what answers, then calls linetest().
class LineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = test::serial_tools_missing();
        // A skip in SetUp also keeps the test body from running, so no test meets the null pair_
        // on a machine that lacks the serial tools.
        if (!missing.empty()) GTEST_SKIP() << missing;
        pair_ = std::make_unique<test::PtyPair>(dir_.path());
        ASSERT_TRUE(pair_->ready()) << test::read_text(dir_ / "socat.log");
        conf_ = dir_ / "conf";
        fs::create_directories(conf_);
    }

    // The pymodbus slave on the far end.
    void start_slave() {
        // Needs pair_ from SetUp. It is a separate step because some tests put a stub on this end
        // or leave the line silent.
        slave_ = std::make_unique<test::ModbusSlave>(pair_->b(), Slaves, dir_ / "requests", dir_.path());
        ASSERT_TRUE(slave_->ready()) << test::read_text(dir_ / "slave.log");
    }

    // Runs the linetest command on this fixture's folder and port and returns its exit code and
    // output. The extra arguments follow the port; tests that need another port or folder call
    // run_cli_bounded themselves.
    test::ProgramRun linetest(std::vector<std::string> more) {
        std::vector<std::string> args{"linetest", conf_.string(), "--port", pair_->a().string()};
        args.insert(args.end(), more.begin(), more.end());
        return test::run_cli_bounded(args);
    }

    // Members are destroyed in reverse order, so the slave goes before the terminals it uses, and
    // the folder with their logs and links goes last. Keep this order when adding a member.
    test::TempDir dir_;
    std::unique_ptr<test::PtyPair> pair_;
    std::unique_ptr<test::ModbusSlave> slave_;
    fs::path conf_;
};

TEST_F(LineTest, EveryRowReportsWhatTheSlaveAnsweredAndNoWriteIsSent) {
    write_table(conf_);
    start_slave();
    const test::ProgramRun r = linetest({"--json"});
    ASSERT_EQ(r.code, 1) << r.out << r.err;  // rows failed
    const json j = json::parse(r.out);
    EXPECT_EQ(j["line"]["baud"], 19200);
    EXPECT_EQ(j["line"]["timeout_ms"], 1000);
    const json& rows = j["rows"];
    // Rows that are not sent are listed too: the disabled read and both writes appear as skipped
    // instead of being left out.
    ASSERT_EQ(rows.size(), 12u) << r.out;
    struct Expected {
        const char* table;
        int row;
        const char* outcome;
        json values;  // registers or bits
    };
    // In the order of write_table, reads before writes, since the loop below pairs entries by
    // index. Swap exchanges the two bytes of each register, so in row 2 the second value 0x0002
    // becomes 0x0200, which is 512.
    const std::vector<Expected> expected{
        {"modbus-read", 1, "answered", json{{"registers", {4660, 2}}}},
        {"modbus-read", 2, "answered", json{{"registers", {13330, 512}}}},  // Swap: 0x1234 -> 0x3412
        {"modbus-read", 3, "answered", json{{"registers", {999}}}},
        {"modbus-read", 4, "answered", json{{"bits", {1, 0, 1}}}},
        {"modbus-read", 5, "answered", json{{"bits", {1}}}},
        {"modbus-read", 6, "exception", json::object()},
        {"modbus-read", 7, "timeout", json::object()},
        {"modbus-read", 8, "skipped", json::object()},
        {"modbus-read", 9, "answered", json{{"registers", {0}}}},
        {"modbus-read", 10, "answered", json{{"bits", {1}}}},
        {"modbus-write", 1, "skipped", json::object()},
        {"modbus-write", 2, "skipped", json::object()},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const json& row = rows[i];
        SCOPED_TRACE(row.dump());
        EXPECT_EQ(row["table"], e.table);
        EXPECT_EQ(row["row"], e.row);
        EXPECT_EQ(row["outcome"], e.outcome);
        // Both kinds are checked for every row, so a coil row must not carry registers as well,
        // and a row that failed or was skipped must carry neither.
        for (const char* kind : {"registers", "bits"})
            if (e.values.contains(kind))
                EXPECT_EQ(row[kind], e.values[kind]);
            else
                EXPECT_FALSE(row.contains(kind));
    }
    EXPECT_EQ(rows[0]["mnemonic"], "Flow");
    EXPECT_EQ(rows[1]["swap"], true);
    EXPECT_EQ(rows[3]["function"], 1);
    EXPECT_EQ(rows[4]["function"], 2);
    EXPECT_EQ(rows[5]["exception"], json({{"code", 2}, {"name", "illegal data address"}}));
    EXPECT_EQ(rows[6]["slave"], 9);
    EXPECT_TRUE(rows[0]["response_ms"].is_number());
    // A write that was not sent has no time at all, which must show as null and not as 0.
    EXPECT_TRUE(rows[10]["response_ms"].is_null());
    EXPECT_EQ(j["summary"]["answered_slaves"], json({1, 5}));
    EXPECT_EQ(j["summary"]["failed_rows"],
              json({{{"table", "modbus-read"}, {"row", 6}}, {{"table", "modbus-read"}, {"row", 7}}}));
    // Ten reads less the disabled one make 9 sent; less the exception of row 6 and the time-out of
    // row 7 that leaves 7 answered. The slave's log below has 8 lines, because it does not record
    // the request to the absent slave 9.
    EXPECT_EQ(j["summary"]["sent"], 9);
    EXPECT_EQ(j["summary"]["answered"], 7);
    // Each enabled read once, in table order; slave 9 is not there; no write came.
    EXPECT_EQ(slave_->requests(),
              "1 3 0 2\n1 3 0 2\n1 4 3 1\n1 1 0 3\n1 2 7 1\n1 3 4 1\n1 3 10 1\n5 1 0 1\n");

    // The same as text, and the measured times feed the timing estimate.
    test::write_text(dir_ / "run.json", r.out);
    // Picks reads 1, 6 and 7 and write 1: one answer, one exception, one time-out and one skipped
    // write, so each outcome's wording is seen once.
    const test::ProgramRun text = linetest({"--rows", "1,6-7,w1"});
    EXPECT_EQ(text.code, 1) << text.err;
    const std::string first = line_starting(text.out, "modbus-read 1: ");
    EXPECT_TRUE(
        first.starts_with("modbus-read 1: slave 1, function 3, address 0, count 2 \"Flow\": answered in "))
        << text.out;
    // The line is checked from both ends because the measured time between them differs from run
    // to run.
    EXPECT_TRUE(first.ends_with(" ms: 4660 2")) << text.out;
    EXPECT_TRUE(
        line_starting(text.out, "modbus-read 6: ")
            .starts_with("modbus-read 6: slave 1, function 3, address 4, count 1: exception 2 (illegal data "
                         "address) in "))
        << text.out;
    EXPECT_TRUE(line_starting(text.out, "modbus-read 7: ")
                    .starts_with("modbus-read 7: slave 9, function 3, address 0, "
                                 "count 1: timeout after "))
        << text.out;
    EXPECT_TRUE(has_line(text.out,
                         "modbus-write 1: slave 1, function 6, address 10, count 1: skipped (writes are "
                         "not allowed: --allow-writes)"))
        << text.out;
    EXPECT_TRUE(line_starting(text.out, "modbus-read 2").empty()) << text.out;
    EXPECT_TRUE(has_line(text.out, "Sent 3, answered 1, skipped 1, failed 2: modbus-read 6, modbus-read 7"))
        << text.out;
    EXPECT_TRUE(has_line(text.out, "Slaves that answered: 1")) << text.out;
    // A log line reads slave, function, address, count, so a register write would show as "1 6 10
    // 1". No address in the table is 6, so " 6 " can only be that function code.
    EXPECT_EQ(slave_->requests().find(" 6 "), std::string::npos) << slave_->requests();

    const test::ProgramRun timing = test::run_cli_bounded(
        {"timing", conf_.string(), "--json", "--response-ms", (dir_ / "run.json").string()});
    ASSERT_EQ(timing.code, 0) << timing.err;
    const json t = json::parse(timing.out);
    for (const json& req : t["requests"]) {
        SCOPED_TRACE(req.dump());
        // An exception does not count as a measurement, although the slave did reply: row 6 is
        // treated like the silent row 7. The timing output calls the table "read", not
        // "modbus-read" as linetest does.
        const bool answered = req["table"] == "read" && req["row"] != 6 && req["row"] != 7;
        EXPECT_EQ(req["response_measured"], answered);
    }
}

TEST_F(LineTest, WritesGoOnlyWithAllowWritesAndCarryTheirValues) {
    write_table(conf_);
    start_slave();
    // Without --allow-writes the rows are skipped even when a value is given, and a skipped row is
    // no failure, so the exit code is 0.
    const test::ProgramRun refused = linetest({"--rows", "w1,w2", "--value", "w1=77"});
    EXPECT_EQ(refused.code, 0) << refused.out << refused.err;
    EXPECT_EQ(slave_->requests(), "");

    const test::ProgramRun sent =
        linetest({"--rows", "w1,w2", "--allow-writes", "--value", "w1=77", "--json"});
    ASSERT_EQ(sent.code, 0) << sent.out << sent.err;
    const json j = json::parse(sent.out);
    EXPECT_EQ(j["rows"][0]["value"], 77);
    EXPECT_EQ(j["rows"][1]["value"], 0);  // no value given: 0
    // Function 6 writes one register and function 5 one coil. The log shows the count and not the
    // value, so the values are proved by the read-back below. Register 10 started at 0 and the
    // coil at 1, so both must have changed.
    EXPECT_EQ(slave_->requests(), "1 6 10 1\n5 5 0 1\n");

    // Read back: the register holds 77, the coil that was 1 is now 0.
    const test::ProgramRun back = linetest({"--rows", "9-10", "--json"});
    ASSERT_EQ(back.code, 0) << back.err;
    const json b = json::parse(back.out);
    EXPECT_EQ(b["rows"][0]["registers"], json({77}));
    EXPECT_EQ(b["rows"][1]["bits"], json({0}));

    // A value the row cannot take is refused before the port opens.
    for (const char* bad : {"w2=5", "w1=70000", "w9=1", "3=x"}) {
        // Each case breaks a different rule: w2 is a coil and cannot take 5, 70000 is above the
        // 65535 a register can hold, w9 is not a row of this table, and 3=x has neither the w nor
        // a number. Exit code 2 marks a refused command, where 1 marks a run whose rows failed.
        const test::ProgramRun r = linetest({"--allow-writes", "--value", bad});
        EXPECT_EQ(r.code, 2) << bad << r.out;
        EXPECT_NE(r.err.find("--value"), std::string::npos) << bad << r.err;
    }
}

TEST_F(LineTest, ScanFindsExactlyTheSlavesThatAnswer) {
    write_table(conf_);
    start_slave();
    // Seven of the ten IDs stay silent, so at 500 ms each the scan spends about 3.5 s waiting.
    const test::ProgramRun r = linetest({"--scan", "1-10", "--timeout-ms", "500", "--json"});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j["scan"]["present"], json({1, 5, 7}));  // 5 refuses register 0 with an exception
    ASSERT_EQ(j["scan"]["slaves"].size(), 10u);
    // The list starts at ID 1, so index 4 is slave 5. It has no registers, and the exception it
    // returns is enough to prove it is there.
    EXPECT_EQ(j["scan"]["slaves"][4]["exception"]["code"], 2);
    EXPECT_EQ(slave_->requests(), "1 3 0 1\n5 3 0 1\n7 3 0 1\n");

    const test::ProgramRun text = linetest({"--scan", "2-6", "--timeout-ms", "500"});
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_TRUE(has_line(text.out, "Slaves present: 5 (5 of 5 IDs asked)")) << text.out;
    // A scan that finds nobody exits with 1, although every ID was asked.
    const test::ProgramRun nobody = linetest({"--scan", "8-9", "--timeout-ms", "500"});
    EXPECT_EQ(nobody.code, 1) << nobody.err;
    EXPECT_TRUE(has_line(nobody.out, "Slaves present: none (2 of 2 IDs asked)")) << nobody.out;
}

TEST_F(LineTest, APortThatCannotServeIsRefusedByName) {
    write_table(conf_);
    start_slave();
    test::write_text(dir_ / "file", "not a port");
    struct Case {
        fs::path port;
        const char* reason;
    };
    const std::vector<Case> cases{{dir_ / "nothing", "does not exist"},
                                  {"/dev/null", "is not a serial device"},
                                  {dir_ / "file", "is not a serial device"},
                                  {dir_.path(), "is not a serial device"}};
    for (const Case& c : cases) {
        const test::ProgramRun r =
            test::run_cli_bounded({"linetest", conf_.string(), "--port", c.port.string(), "--rows", "1"});
        EXPECT_EQ(r.code, 2) << c.port;
        // The whole error text is compared, so any extra line, such as a system message, fails the
        // test.
        EXPECT_EQ(r.err, "varnisto-cli linetest: the port \"" + c.port.string() + "\" " + c.reason + "\n");
        EXPECT_EQ(r.out, "");
    }
    // The ordinary file must be refused without being written to.
    EXPECT_EQ(test::read_text(dir_ / "file"), "not a port");
    {
        // Holds end a open for the length of this block only. Its destructor at the closing brace
        // frees the port, which the run after the block depends on.
        const test::LineStub holder("hold", pair_->a(), dir_.path());
        ASSERT_TRUE(holder.ready()) << test::read_text(dir_ / "stub-hold.log");
        const test::ProgramRun busy = linetest({"--rows", "1"});
        EXPECT_EQ(busy.code, 2);
        EXPECT_EQ(busy.err, "varnisto-cli linetest: the port \"" + pair_->a().string() +
                                "\" is in use by another program\n");
    }
    // Once the other program let go, the line is free again; nothing was sent before.
    EXPECT_EQ(slave_->requests(), "");
    const test::ProgramRun free = linetest({"--rows", "1"});
    EXPECT_EQ(free.code, 0) << free.err;
    EXPECT_EQ(slave_->requests(), "1 3 0 2\n");
    // Settings the port cannot run with, and a folder that is no configuration.
    for (const std::vector<std::string>& more : {std::vector<std::string>{"--baud", "12345"},
                                                 {"--parity", "X"},
                                                 {"--rows", "0"},
                                                 {"--scan", "0-300"}}) {
        const test::ProgramRun r = linetest(more);
        EXPECT_EQ(r.code, 2) << more[0] << r.err;
    }
    const test::ProgramRun no_conf =
        test::run_cli_bounded({"linetest", (dir_ / "nothing").string(), "--port", pair_->a().string()});
    EXPECT_EQ(no_conf.code, 2);
    EXPECT_NE(no_conf.err.find("is not a configuration folder"), std::string::npos) << no_conf.err;
}

TEST_F(LineTest, AnAnswerWithABadCrcIsACrcError) {
    write_configuration(conf_, {read_row({})}, {});
    // The stub takes the far end in place of the slave, so start_slave() must not be called here.
    const test::LineStub stub("bad-crc", pair_->b(), dir_.path());
    ASSERT_TRUE(stub.ready()) << test::read_text(dir_ / "stub-bad-crc.log");
    const test::ProgramRun r = linetest({"--json"});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    const json j = json::parse(r.out);
    EXPECT_EQ(j["rows"][0]["outcome"], "crc error");
    // A damaged reply does not count as an answer, so the slave is not listed although bytes did
    // arrive.
    EXPECT_EQ(j["summary"]["answered_slaves"], json::array());
}

TEST_F(LineTest, CtrlCStopsBeforeTheNextRowAndFreesThePort) {
    // Nobody answers: every row waits its time-out.
    std::vector<ReadRule> rows(30, read_row({{"slave", "9"}}));
    write_configuration(conf_, rows, {}, "1000");
    // Started as a child process because linetest() returns only after the program has ended,
    // which would leave no moment to send the signal.
    test::Child run(test::cli_under_test(), {"linetest", conf_.string(), "--port", pair_->a().string()},
                    dir_ / "run.log");
    // Waiting for the first row's output makes sure the signal lands in the middle of the run and
    // not during start-up.
    ASSERT_TRUE(run.wait_for_output("modbus-read 1: ", 20s)) << test::read_text(run.log());
    run.signal(SIGINT);
    // Thirty rows at 1000 ms take about 30 s, so a program that ignored the signal would not be
    // done within these 10 s.
    const int code = run.wait(10s);
    const std::string out = test::read_text(run.log());
    // 130 is 128 plus 2, the number of SIGINT, as shells report a program stopped by Ctrl-C.
    EXPECT_EQ(code, 130) << out;
    EXPECT_TRUE(has_line(out, "Stopped before the last row.")) << out;
    EXPECT_TRUE(line_starting(out, "modbus-read 30: ").empty()) << out;
    // The port was given back: another run opens it.
    const test::ProgramRun again = linetest({"--rows", "1", "--timeout-ms", "50"});
    EXPECT_EQ(again.code, 1) << again.err;
    EXPECT_NE(again.out.find("modbus-read 1: slave 9, function 3, address 0, count 1: timeout"),
              std::string::npos)
        << again.out;
}

// The timing estimate from a line test's JSON: each answered row's time less its bytes and the
// request's silence on the line it ran on.
TEST(CliTimingFromLineTest, MeasuredRowsTakeTheirOwnResponseTime) {
    test::TempDir dir;
    write_configuration(dir.path(), {read_row({{"npoint", "2"}}), read_row({})}, {});
    test::write_text(dir / "run.json", R"({"line": {"baud": 19200, "parity": "E", "stop_bits": 1},
        "rows": [{"table": "modbus-read", "row": 1, "function": 3, "count": 2, "outcome": "answered",
                  "response_ms": 50.0},
                 {"table": "modbus-read", "row": 2, "function": 3, "count": 1, "outcome": "timeout",
                  "response_ms": 300.0}]})");
    const test::ProgramRun r = test::run_cli(
        {"timing", dir.path().string(), "--json", "--response-ms", (dir / "run.json").string()});
    ASSERT_EQ(r.code, 0) << r.err;
    const json j = json::parse(r.out);
    // 8E1 puts 11 bits on the line for each byte: start, 8 data, parity and stop. At 19200 baud
    // that is about 0.573 ms.
    const double character = 11 * 1000.0 / 19200;  // 8E1
    // The request has 8 bytes. The reply has 9: slave, function, byte count, two registers of 2
    // bytes and a 2-byte CRC. With 3.5 characters of silence that makes 20.5 characters, about
    // 11.74 ms, which leaves about 38.26 ms for the slave itself.
    const double slave = 50.0 - (8 + 9) * character - 3.5 * character;
    EXPECT_NEAR(j["requests"][0]["response_ms"].get<double>(), slave, 1e-9);
    EXPECT_EQ(j["requests"][0]["response_measured"], true);
    // The row that timed out was not measured: it takes the largest measured time.
    EXPECT_NEAR(j["requests"][1]["response_ms"].get<double>(), slave, 1e-9);
    EXPECT_EQ(j["requests"][1]["response_measured"], false);
    // The line's own figure comes from the answered row too; the 300 ms of the row that timed out
    // must not enter it.
    EXPECT_NEAR(j["line"]["response_ms"].get<double>(), slave, 1e-9);

    // --response-ms also takes a plain number, which is used as it stands, with no byte times
    // taken off.
    const test::ProgramRun number =
        test::run_cli({"timing", dir.path().string(), "--json", "--response-ms", "7.5"});
    ASSERT_EQ(number.code, 0) << number.err;
    EXPECT_EQ(json::parse(number.out)["requests"][0]["response_ms"], 7.5);
    EXPECT_EQ(test::run_cli({"timing", dir.path().string(), "--response-ms", "-5"}).code,
              2);  // a usage error

    // Valid JSON but without the line settings or any measured row; missing.json is not created at
    // all. Both exit with 1 and name the file, unlike the negative number above, which is a usage
    // error.
    test::write_text(dir / "other.json", R"({"rows": []})");
    for (const char* bad : {"other.json", "missing.json"}) {
        const test::ProgramRun b =
            test::run_cli({"timing", dir.path().string(), "--response-ms", (dir / bad).string()});
        EXPECT_EQ(b.code, 1) << bad;
        EXPECT_NE(b.err.find(bad), std::string::npos) << b.err;
    }
}

}  // namespace
