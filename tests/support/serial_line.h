#pragma once
// Serial-line tests against third-party peers: a pair of pseudo-terminals made by socat, the
// pymodbus slave (modbus_slave.py) and small stubs (line_stub.py) on one end, our program on
// the other. Every child is killed when its object goes, every wait is bounded. Linux only:
// on Windows serial_tools_missing() says so.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "run_program.h"

namespace varnisto::test {

// Why the serial-line tests cannot run here (socat, /usr/bin/python3 with pymodbus and
// pyserial missing); empty when they can.
std::string serial_tools_missing();

// A program started in the background, its output (stdout and stderr) into `log`; stopped
// (SIGTERM, then SIGKILL after a second) when destroyed.
class Child {
public:
    Child(const std::filesystem::path& program, const std::vector<std::string>& args,
          const std::filesystem::path& log);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits at most `limit` for `text` to show in the log; false when it did not.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds limit) const;
    // Sends a signal (SIGINT for Ctrl+C).
    void signal(int sig) const;
    // Waits at most `limit` for the program to end: its exit code, -1 when it was killed by a
    // signal, -2 when it is still running (then the destructor stops it).
    int wait(std::chrono::milliseconds limit);
    const std::filesystem::path& log() const { return log_; }

private:
    int pid_ = -1;
    bool ended_ = false;
    std::filesystem::path log_;
};

// Two connected pseudo-terminals, `dir`/a and `dir`/b, made by socat.
class PtyPair {
public:
    explicit PtyPair(const std::filesystem::path& dir);
    // Both links are there.
    bool ready() const { return ready_; }
    std::filesystem::path a() const { return dir_ / "a"; }
    std::filesystem::path b() const { return dir_ / "b"; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<Child> socat_;
    bool ready_ = false;
};

// The pymodbus RTU slave on `port`: `slaves` as modbus_slave.py takes it (JSON), every request
// it takes appended to `request_log` as "slave function address count".
class ModbusSlave {
public:
    ModbusSlave(const std::filesystem::path& port, const std::string& slaves,
                const std::filesystem::path& request_log, const std::filesystem::path& dir);
    bool ready() const { return ready_; }
    // The requests it took so far, one "slave function address count" per line.
    std::string requests() const;

private:
    std::filesystem::path request_log_;
    std::unique_ptr<Child> child_;
    bool ready_ = false;
};

// A stub of line_stub.py on `port`: "bad-crc" answers every request with a wrong CRC, "hold"
// holds the port exclusively as another program would.
class LineStub {
public:
    LineStub(const std::string& mode, const std::filesystem::path& port, const std::filesystem::path& dir);
    bool ready() const { return ready_; }

private:
    std::unique_ptr<Child> child_;
    bool ready_ = false;
};

// Runs the varnisto-cli under test with `args`, killed after `limit` (code -1 then).
ProgramRun run_cli_bounded(const std::vector<std::string>& args,
                           std::chrono::milliseconds limit = std::chrono::seconds(60));

}  // namespace varnisto::test
