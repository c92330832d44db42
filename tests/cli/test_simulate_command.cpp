#pragma GCC diagnostic ignored "-Wrestrict"
// varnisto-cli simulate, driven by masters nobody here wrote (mbpoll, pymodbus's client) over a
// pair of pseudo-terminals that socat makes for the test alone.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
using namespace std::chrono_literals;

namespace {

bool has_line(const std::string& out, const std::string& line) {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// Slave 1: holding registers 100-104 (read) and 200 (write), input registers 10-11; slave 2:
// coils 0-9 (read 0-7, write 8-9) and discrete inputs 20-23. The line: 115200 8N1.
void write_configuration(const fs::path& dir) {
    fs::create_directories(dir);
    const ProjectFiles f = ProjectFiles::in_folder(dir);
    Save_ParGen(ParGen{}, f.ParGen_File);
    ModbusTables t;
    t.read[0] = test::as_read_rule(test::modbus_row({{"address", "100"}, {"npoint", "5"}}));
    t.read[1] = test::as_read_rule(
        test::modbus_row({{"type", "Input Register"}, {"address", "10"}, {"npoint", "2"}}));
    t.read[2] = test::as_read_rule(test::modbus_row(
        {{"slave", "2"}, {"type", "Coil Status"}, {"address", "0"}, {"npoint", "8"}, {"bit", "0"}}));
    t.read[3] = test::as_read_rule(test::modbus_row(
        {{"slave", "2"}, {"type", "Input Status"}, {"address", "20"}, {"npoint", "4"}, {"bit", "0"}}));
    t.write[0] = test::as_write_rule(test::modbus_row({{"address", "200"}}));
    t.write[1] = test::as_write_rule(test::modbus_row(
        {{"slave", "2"}, {"type", "Coil Status"}, {"address", "8"}, {"npoint", "2"}, {"bit", "0"}}));
    Save_Modbus_Access(f.ModbusM_SetAccess_File, t);
}

const char* const Values_Csv =
    "Slave,Type,Address,Value\r\n"
    "1,Holding Register,100,1234\r\n"
    "1,Holding Register,101,-2\r\n"
    "1,Holding Register,104,42\r\n"
    "1,Input Register,11,65535\r\n"
    "2,Coil Status,3,1\r\n"
    "2,Input Status,22,1\r\n";

}  // namespace

TEST(CliSimulate, RefusesBeforeOpeningAnyPortWhatCannotBeServed) {
    test::TempDir dir;
    const fs::path cfg = dir / "cfg";
    write_configuration(cfg);
    test::write_text(dir / "bad.csv",
                     "Slave,Type,Address,Value\n1,Holding Register,100,5\n\n1,Input Register,100,1\n");
    test::write_text(dir / "empty" / "ParGen.xml", "<ParGen/>");
    // The port does not exist: each refusal comes before it is opened.
    const std::string port = (dir / "no-such-port").string();
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const Case cases[] = {
        {{"simulate", (dir / "missing").string(), "--port", port}, "is not a configuration folder"},
        {{"simulate", (dir / "empty").string(), "--port", port},
         "have no enabled request: there is no slave"},
        {{"simulate", cfg.string(), "--port", port, "--values", (dir / "bad.csv").string()},
         "bad.csv\", line 4: slave 1 has no input registers address 100 in the tables"},
        {{"simulate", cfg.string(), "--port", port, "--values", (dir / "none.csv").string()}, "none.csv"},
    };
    for (const Case& c : cases) {
        const test::ProgramRun r = test::run_cli(c.args);
        EXPECT_EQ(r.code, 1) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << r.out;
    }
}

namespace {

// A program of PATH, empty when there is none.
fs::path find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= dirs.size()) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        std::error_code ec;
        const fs::path candidate = fs::path(dirs.substr(from, to - from)) / name;
        if (to > from && fs::is_regular_file(candidate, ec)) return candidate;
        from = to + 1;
    }
    return {};
}

// A pair of linked pseudo-terminals (DIR/a, DIR/b) from socat, and the bench slave of a
// configuration on DIR/a; every child stopped when the test ends.
class BenchLine : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string missing = test::serial_tools_missing();
        if (!missing.empty()) GTEST_SKIP() << missing;
        pair_ = std::make_unique<test::PtyPair>(dir_.path());
        ASSERT_TRUE(pair_->ready()) << test::read_text(dir_ / "socat.log");
        write_configuration(dir_ / "cfg");
        test::write_text(dir_ / "values.csv", Values_Csv);
    }

    // Starts the bench slave on DIR/a and waits for it to say it answers.
    void start_slave(const std::vector<std::string>& more = {}) {
        std::vector<std::string> args{"simulate", (dir_ / "cfg").string(),
                                      "--port",   pair_->a().string(),
                                      "--values", (dir_ / "values.csv").string()};
        args.insert(args.end(), more.begin(), more.end());
        slave_.reset();
        slave_ = std::make_unique<test::Child>(test::cli_under_test(), args, dir_ / "slave.log");
        ASSERT_TRUE(slave_->wait_for_output("; Ctrl+C ends.\n", 10s)) << log();
    }

    std::string log() const { return test::read_text(dir_ / "slave.log"); }

    // Waits for the bench slave's log to hold `line`.
    ::testing::AssertionResult logged(const std::string& line) {
        if (slave_->wait_for_output("\n" + line + "\n", 10s)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not in the log: " << line << "\n" << log();
    }

    // Ctrl+C: the exit code, -2 when it still runs after 5 s.
    int interrupt() {
        slave_->signal(SIGINT);
        return slave_->wait(5s);
    }

    struct Run {
        int code = -1;
        std::string out;  // standard output and error
    };
    // Runs a master to its end (stopped after 20 s).
    Run master(const fs::path& program, const std::vector<std::string>& args) {
        const fs::path out = dir_ / ("master" + std::to_string(++runs_) + ".log");
        test::Child c(program, args, out);
        Run r;
        r.code = c.wait(20s);
        r.out = test::read_text(out);
        return r;
    }

    // mbpoll on DIR/b at 115200 8N1, addresses from 0 as the tables give them, with a time-out a
    // loaded machine keeps: one poll of `count` points, or a write of `values`.
    Run mbpoll(const std::string& slave, const std::string& type, const std::string& address, int count,
               const std::vector<std::string>& values = {}) {
        std::vector<std::string> args{"-m", "rtu", "-b", "115200", "-P", "none", "-0", "-1",
                                      "-o", "2",   "-a", slave,    "-t", type,   "-r", address};
        if (count > 0) args.insert(args.end(), {"-c", std::to_string(count)});
        args.push_back(pair_->b().string());
        args.insert(args.end(), values.begin(), values.end());
        return master(mbpoll_, args);
    }

    test::TempDir dir_;
    fs::path mbpoll_ = find_program("mbpoll");
    std::unique_ptr<test::PtyPair> pair_;
    std::unique_ptr<test::Child> slave_;
    int runs_ = 0;
};

}  // namespace

TEST_F(BenchLine, MbpollReadsTheValuesFileWritesAreStoredAndUnknownsGetExceptionOrSilence) {
    if (mbpoll_.empty()) GTEST_SKIP() << "mbpoll is not installed (scripts/install-deps installs it)";
    start_slave();
    EXPECT_TRUE(has_line(log(), "  slave 1: holding registers 100-104, 200")) << log();

    Run r = mbpoll("1", "4", "100", 5);
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* line : {"[100]: \t1234", "[101]: \t65534 (-2)", "[102]: \t0", "[104]: \t42"})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    EXPECT_TRUE(logged(
        "slave 1, function 3 (read holding registers), address 100, count 5: answered 1234 65534 0 0 42"));

    r = mbpoll("1", "3", "10", 2);
    EXPECT_TRUE(has_line(r.out, "[11]: \t65535 (-1)")) << r.out;

    r = mbpoll("2", "0", "0", 10);
    EXPECT_TRUE(has_line(r.out, "[3]: \t1")) << r.out;
    EXPECT_TRUE(has_line(r.out, "[4]: \t0")) << r.out;
    r = mbpoll("2", "1", "20", 4);
    EXPECT_TRUE(has_line(r.out, "[22]: \t1")) << r.out;

    // Writes: one register (function 6), several (16), one coil (5); each read back.
    r = mbpoll("1", "4", "200", 0, {"777"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(logged("slave 1, function 6 (write single register), address 200, count 1: written 777"));
    r = mbpoll("1", "4", "102", 0, {"11", "12"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(
        logged("slave 1, function 16 (write multiple registers), address 102, count 2: written 11 12"));
    r = mbpoll("2", "0", "9", 0, {"1"});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(logged("slave 2, function 5 (write single coil), address 9, count 1: written 1"));
    r = mbpoll("1", "4", "100", 5);
    EXPECT_TRUE(has_line(r.out, "[102]: \t11")) << r.out;
    EXPECT_TRUE(has_line(r.out, "[103]: \t12")) << r.out;
    EXPECT_TRUE(has_line(mbpoll("1", "4", "200", 1).out, "[200]: \t777"));
    EXPECT_TRUE(has_line(mbpoll("2", "0", "9", 1).out, "[9]: \t1"));

    // An address the tables do not name: exception 2; nothing is written there.
    r = mbpoll("1", "4", "105", 1);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.out.find("Illegal data address"), std::string::npos) << r.out;
    EXPECT_TRUE(logged(
        "slave 1, function 3 (read holding registers), address 105, count 1: exception 2 (illegal data "
        "address)"));
    r = mbpoll("1", "4", "104", 0, {"5", "6"});
    EXPECT_NE(r.out.find("Illegal data address"), std::string::npos) << r.out;
    EXPECT_TRUE(has_line(mbpoll("1", "4", "104", 1).out, "[104]: \t42"));

    // A slave ID the tables do not name: no answer at all, and the next request is answered.
    r = mbpoll("5", "4", "100", 1);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.out.find("timed out"), std::string::npos) << r.out;
    EXPECT_TRUE(
        logged("slave 5, function 3 (read holding registers), address 100, count 1: ignored, no such slave"));
    EXPECT_TRUE(has_line(mbpoll("1", "4", "100", 1).out, "[100]: \t1234"));

    // Ctrl+C ends it at once and closes the port: a second bench slave can open it.
    EXPECT_EQ(interrupt(), 0) << log();
    EXPECT_NE(log().find("; the port is closed."), std::string::npos) << log();
    start_slave();
    EXPECT_EQ(interrupt(), 0) << log();
}

TEST_F(BenchLine, PymodbusClientsBackToBackRequestsAreEachAnswered) {
    const fs::path python = "/usr/bin/python3";  // serial_tools_missing found pymodbus there
    start_slave({"--baud", "9600"});
    EXPECT_NE(log().find(" at 9600 8N1; Ctrl+C ends."), std::string::npos) << log();
    // One request after the other, without a pause, as a master polling its table would.
    const char* const script = R"(
import json, sys
from pymodbus.client import ModbusSerialClient
# pymodbus 3.0.0 takes its time-out in whole seconds; a loaded machine keeps 3.
c = ModbusSerialClient(sys.argv[1], baudrate=9600, parity="N", timeout=3, retries=0, retry_on_empty=False)
assert c.connect()
def regs(r): return r.registers if not r.isError() else ("exception %d" % r.exception_code if hasattr(r, "exception_code") else "no answer")
def bits(r, n): return [int(b) for b in r.bits[:n]] if not r.isError() else ("exception %d" % r.exception_code if hasattr(r, "exception_code") else "no answer")
out = []
out.append(regs(c.read_holding_registers(100, 3, slave=1)))
out.append("ok" if not c.write_registers(100, [5, 6, 7], slave=1).isError() else "failed")
out.append(regs(c.read_holding_registers(100, 5, slave=1)))
out.append(regs(c.read_holding_registers(100, 1, slave=9)))
out.append(regs(c.read_holding_registers(100, 1, slave=1)))
out.append(regs(c.read_input_registers(10, 3, slave=1)))
out.append("ok" if not c.write_coils(0, [True, True, False, True], slave=2).isError() else "failed")
out.append(bits(c.read_coils(0, 4, slave=2), 4))
out.append(regs(c.read_discrete_inputs(0, 1, slave=2)))
out.append(regs(c.read_holding_registers(100, 1, slave=2)))
print(json.dumps(out))
)";
    const Run r = master(python, {"-c", script, pair_->b().string()});
    ASSERT_EQ(r.code, 0) << r.out;
    // The answers are the last line; pymodbus may warn on the lines before.
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    const nlohmann::json got = nlohmann::json::parse(last, nullptr, false);
    ASSERT_TRUE(got.is_array()) << r.out;
    const nlohmann::json expected = nlohmann::json::parse(R"([
        [1234, 65534, 0], "ok", [5, 6, 7, 0, 42], "no answer", [5], "exception 2", "ok", [1, 1, 0, 1],
        "exception 2", "exception 2"])");
    EXPECT_EQ(got, expected) << r.out << "\n" << log();
    EXPECT_TRUE(logged("slave 2, function 15 (write multiple coils), address 0, count 4: written 1 1 0 1"));
    EXPECT_TRUE(
        logged("slave 9, function 3 (read holding registers), address 100, count 1: ignored, no such slave"));
    EXPECT_EQ(interrupt(), 0) << log();
}

TEST_F(BenchLine, AFrameWithAWrongCrcIsDroppedAndTheNextRequestAnswered) {
    if (mbpoll_.empty()) GTEST_SKIP() << "mbpoll is not installed (scripts/install-deps installs it)";
    start_slave();
    {
        // A read of holding register 100 of slave 1 whose CRC (C5 D5 would be right) is spoilt.
        std::ofstream line(pair_->b(), std::ios::binary);
        line << std::string("\x01\x03\x00\x64\x00\x01\xC5\xD4", 8) << std::flush;
    }
    EXPECT_TRUE(logged("a frame with a wrong CRC, dropped 01 03 00 64 00 01 C5 D4"));
    EXPECT_TRUE(has_line(mbpoll("1", "4", "100", 1).out, "[100]: \t1234"));
    EXPECT_NE(log().find("slave 1, function 3 (read holding registers), address 100, count 1: answered 1234"),
              std::string::npos)
        << log();
}

TEST_F(BenchLine, APortInUseOrThatIsNoSerialDeviceIsRefusedByName) {
    start_slave();
    struct Case {
        std::string port;
        const char* message;
    };
    test::write_text(dir_ / "plain", "");
    const Case cases[] = {
        {pair_->a().string(), "\" is in use by another program"},
        {(dir_ / "plain").string(), "\" is not a serial device"},
        {(dir_ / "none").string(), "\" does not exist"},
    };
    for (const Case& c : cases) {
        const test::ProgramRun r =
            test::run_cli_bounded({"simulate", (dir_ / "cfg").string(), "--port", c.port});
        EXPECT_EQ(r.code, 1) << c.port;
        EXPECT_NE(r.err.find("the port \"" + c.port + c.message), std::string::npos) << r.err;
    }
    EXPECT_EQ(slave_->wait(0ms), -2) << log();  // the one holding the port runs on
}
