#pragma GCC diagnostic ignored "-Wrestrict"
// varnisto-cli simulate, driven by masters nobody here wrote (mbpoll, pymodbus's client) over a
// pair of pseudo-terminals that socat makes for the test alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "formats/project_files.h"
#include "modbus/modbus_file.h"
#include "modbus_rows.h"
#include "params/par_gen.h"
#include "run_program.h"
#include "test_files.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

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

#ifdef _WIN32

TEST(CliSimulate, AgainstMbpollAndPymodbusOverSocat) {
    GTEST_SKIP() << "socat's pseudo-terminal pairs and mbpoll are Linux programs: the bench slave is tried "
                    "against them on Linux only";
}

#else

namespace {

// A program of PATH, empty when there is none.
fs::path find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= dirs.size()) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(from, to - from)) / name;
        if (to > from && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return {};
}

// A program started in the background, its output in files; stopped (killed at last) when the
// test ends, whatever happens.
class Child {
public:
    Child(const fs::path& program, const std::vector<std::string>& args, const fs::path& out,
          const fs::path& err) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all{program.string()};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { stop(SIGKILL, 5s); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }

    // Waits at most `limit` for the program to end; its exit code, -1 when killed by a signal
    // (or still running, or already reaped).
    int wait(std::chrono::milliseconds limit) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = 0;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                return code_;
            }
            if (r < 0 && errno != EINTR) {
                pid_ = 0;
                return -1;
            }
            if (std::chrono::steady_clock::now() >= until) return -1;
            std::this_thread::sleep_for(10ms);
        }
        return code_;
    }
    bool running() { return pid_ > 0 && wait(0ms) == -1 && pid_ > 0; }

    // Sends `signal`, waits at most `limit`, then kills; the exit code as wait gives it.
    int stop(int signal, std::chrono::milliseconds limit) {
        if (pid_ <= 0) return code_;
        ::kill(pid_, signal);
        const int code = wait(limit);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait(5s);
            return -1;
        }
        return code;
    }

private:
    pid_t pid_ = 0;
    int code_ = -1;
};

// Waits at most `limit` for `done` to hold.
template <typename F>
bool eventually(F done, std::chrono::milliseconds limit = 5s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A pair of linked pseudo-terminals (DIR/a, DIR/b) from socat, and the bench slave of a
// configuration on DIR/a.
class BenchLine : public ::testing::Test {
protected:
    void SetUp() override {
        socat_ = find_program("socat");
        if (socat_.empty()) GTEST_SKIP() << "socat is not installed (scripts/install-deps installs it)";
        a_ = dir_ / "a";
        b_ = dir_ / "b";
        pair_ =
            std::make_unique<Child>(socat_,
                                    std::vector<std::string>{"-d", "-d", "pty,raw,echo=0,link=" + a_.string(),
                                                             "pty,raw,echo=0,link=" + b_.string()},
                                    dir_ / "socat.out", dir_ / "socat.err");
        ASSERT_TRUE(pair_->started());
        ASSERT_TRUE(eventually([&] { return fs::exists(a_) && fs::exists(b_); }))
            << test::read_text(dir_ / "socat.err");
        write_configuration(dir_ / "cfg");
        test::write_text(dir_ / "values.csv", Values_Csv);
    }

    // Starts the bench slave on DIR/a and waits for it to say it answers.
    void start_slave(std::vector<std::string> more = {}) {
        std::vector<std::string> args{"simulate", (dir_ / "cfg").string(),       "--port", a_.string(),
                                      "--values", (dir_ / "values.csv").string()};
        args.insert(args.end(), more.begin(), more.end());
        slave_ =
            std::make_unique<Child>(test::cli_under_test(), args, dir_ / "slave.out", dir_ / "slave.err");
        ASSERT_TRUE(slave_->started());
        ASSERT_TRUE(eventually([&] { return log().find("Ctrl+C ends.") != std::string::npos; }))
            << log() << test::read_text(dir_ / "slave.err");
    }

    std::string log() const { return test::read_text(dir_ / "slave.out"); }

    // Waits for the bench slave's log to hold `line`.
    ::testing::AssertionResult logged(const std::string& line) {
        if (eventually([&] { return has_line(log(), line); })) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not in the log: " << line << "\n" << log();
    }

    struct Run {
        int code = -1;
        std::string out;
        std::string err;
    };
    // Runs a master on DIR/b to its end (killed after 20 s).
    Run master(const fs::path& program, const std::vector<std::string>& args) {
        ++runs_;
        const fs::path out = dir_ / ("master" + std::to_string(runs_) + ".out");
        const fs::path err = dir_ / ("master" + std::to_string(runs_) + ".err");
        Child c(program, args, out, err);
        Run r;
        r.code = c.wait(20s);
        c.stop(SIGKILL, 5s);
        r.out = test::read_text(out);
        r.err = test::read_text(err);
        return r;
    }

    // mbpoll on DIR/b at 115200 8N1, addresses from 0 as the tables give them: one poll of
    // `count` points, or a write of `values`.
    Run mbpoll(const std::string& slave, const std::string& type, const std::string& address, int count,
               const std::vector<std::string>& values = {}) {
        std::vector<std::string> args{"-m", "rtu", "-b", "115200", "-P", "none", "-0", "-1",
                                      "-o", "0.5", "-a", slave,    "-t", type,   "-r", address};
        if (count > 0) args.insert(args.end(), {"-c", std::to_string(count)});
        args.push_back(b_.string());
        args.insert(args.end(), values.begin(), values.end());
        return master(mbpoll_, args);
    }

    bool need_mbpoll() {
        mbpoll_ = find_program("mbpoll");
        return !mbpoll_.empty();
    }

    test::TempDir dir_;
    fs::path socat_, mbpoll_, a_, b_;
    std::unique_ptr<Child> pair_;
    std::unique_ptr<Child> slave_;
    int runs_ = 0;

    void TearDown() override {
        slave_.reset();
        pair_.reset();
    }
};

}  // namespace

TEST_F(BenchLine, MbpollReadsTheValuesFileWritesAreStoredAndUnknownsGetExceptionOrSilence) {
    if (!need_mbpoll()) GTEST_SKIP() << "mbpoll is not installed (scripts/install-deps installs it)";
    start_slave();
    EXPECT_TRUE(has_line(log(), "  slave 1: holding registers 100-104, 200")) << log();

    Run r = mbpoll("1", "4", "100", 5);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const char* line : {"[100]: \t1234", "[101]: \t65534 (-2)", "[102]: \t0", "[104]: \t42"})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    EXPECT_TRUE(logged(
        "slave 1, function 3 (read holding registers), address 100, count 5: answered 1234 65534 0 0 42"));

    r = mbpoll("1", "3", "10", 2);
    EXPECT_TRUE(has_line(r.out, "[11]: \t65535 (-1)")) << r.out << r.err;

    r = mbpoll("2", "0", "0", 10);
    EXPECT_TRUE(has_line(r.out, "[3]: \t1")) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, "[4]: \t0")) << r.out;
    r = mbpoll("2", "1", "20", 4);
    EXPECT_TRUE(has_line(r.out, "[22]: \t1")) << r.out << r.err;

    // Writes: one register (function 6), several (16), one coil (5); each read back.
    r = mbpoll("1", "4", "200", 0, {"777"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(logged("slave 1, function 6 (write single register), address 200, count 1: written 777"));
    r = mbpoll("1", "4", "102", 0, {"11", "12"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(
        logged("slave 1, function 16 (write multiple registers), address 102, count 2: written 11 12"));
    r = mbpoll("2", "0", "9", 0, {"1"});
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    EXPECT_TRUE(logged("slave 2, function 5 (write single coil), address 9, count 1: written 1"));
    r = mbpoll("1", "4", "100", 5);
    EXPECT_TRUE(has_line(r.out, "[102]: \t11")) << r.out << r.err;
    EXPECT_TRUE(has_line(r.out, "[103]: \t12")) << r.out;
    EXPECT_TRUE(has_line(mbpoll("1", "4", "200", 1).out, "[200]: \t777"));
    EXPECT_TRUE(has_line(mbpoll("2", "0", "9", 1).out, "[9]: \t1"));

    // An address the tables do not name: exception 2; nothing is written there.
    r = mbpoll("1", "4", "105", 1);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("Illegal data address"), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(logged(
        "slave 1, function 3 (read holding registers), address 105, count 1: exception 2 (illegal data "
        "address)"));
    r = mbpoll("1", "4", "104", 0, {"5", "6"});
    EXPECT_NE(r.err.find("Illegal data address"), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(has_line(mbpoll("1", "4", "104", 1).out, "[104]: \t42"));

    // A slave ID the tables do not name: no answer at all, and the next request is answered.
    r = mbpoll("5", "4", "100", 1);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("timed out"), std::string::npos) << r.out << r.err;
    EXPECT_TRUE(
        logged("slave 5, function 3 (read holding registers), address 100, count 1: ignored, no such slave"));
    EXPECT_TRUE(has_line(mbpoll("1", "4", "100", 1).out, "[100]: \t1234"));

    // Ctrl+C ends it at once and closes the port: a second bench slave can open it.
    EXPECT_EQ(slave_->stop(SIGINT, 5s), 0) << log();
    EXPECT_NE(log().find("; the port is closed."), std::string::npos) << log();
    start_slave();
    EXPECT_EQ(slave_->stop(SIGINT, 5s), 0) << log();
}

TEST_F(BenchLine, PymodbusClientsBackToBackRequestsAreEachAnswered) {
    const fs::path python = "/usr/bin/python3";
    if (::access(python.c_str(), X_OK) != 0 ||
        master(python, {"-c", "import pymodbus.client, serial"}).code != 0)
        GTEST_SKIP() << "/usr/bin/python3 with python3-pymodbus and python3-serial is not installed "
                        "(scripts/install-deps installs them)";
    start_slave({"--baud", "9600"});
    EXPECT_NE(log().find(" at 9600 8N1; Ctrl+C ends."), std::string::npos) << log();
    // One request after the other, without a pause, as a master polling its table would.
    const char* const script = R"(
import json, sys
from pymodbus.client import ModbusSerialClient
# pymodbus 3.0.0 takes its time-out in whole seconds.
c = ModbusSerialClient(sys.argv[1], baudrate=9600, parity="N", timeout=1, retries=0, retry_on_empty=False)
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
    const Run r = master(python, {"-c", script, b_.string()});
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    const nlohmann::json got = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(got.is_array()) << r.out;
    const nlohmann::json expected = nlohmann::json::parse(R"([
        [1234, 65534, 0], "ok", [5, 6, 7, 0, 42], "no answer", [5], "exception 2", "ok", [1, 1, 0, 1],
        "exception 2", "exception 2"])");
    EXPECT_EQ(got, expected) << r.out << "\n" << log();
    EXPECT_TRUE(logged("slave 2, function 15 (write multiple coils), address 0, count 4: written 1 1 0 1"));
    EXPECT_TRUE(
        logged("slave 9, function 3 (read holding registers), address 100, count 1: ignored, no such slave"));
    EXPECT_EQ(slave_->stop(SIGINT, 5s), 0) << log();
}

TEST_F(BenchLine, APortInUseOrThatIsNoSerialDeviceIsRefusedByName) {
    start_slave();
    struct Case {
        std::string port;
        const char* message;
    };
    test::write_text(dir_ / "plain", "");
    const Case cases[] = {
        {a_.string(), "\" is in use by another program"},
        {(dir_ / "plain").string(), "\" is not a serial device"},
        {(dir_ / "none").string(), "\" does not exist"},
    };
    for (const Case& c : cases) {
        const test::ProgramRun r = test::run_cli({"simulate", (dir_ / "cfg").string(), "--port", c.port});
        EXPECT_EQ(r.code, 1) << c.port;
        EXPECT_NE(r.err.find("the port \"" + c.port + c.message), std::string::npos) << r.err;
    }
    EXPECT_TRUE(slave_->running());
}

#endif
