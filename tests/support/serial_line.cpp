#include "serial_line.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "test_files.h"

extern char** environ;

namespace varnisto::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const fs::path Python = "/usr/bin/python3";

fs::path support_script(const char* name) { return fs::path(VARNISTO_TEST_SUPPORT_DIR) / name; }

// `name` in a folder of PATH; empty when none holds it.
fs::path on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const fs::path candidate = fs::path(dirs.substr(start, colon - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = colon + 1;
    }
    return {};
}

}  // namespace

std::string serial_tools_missing() {
    if (on_path("socat").empty()) return "socat is not installed (scripts/install-deps installs it)";
    if (::access(Python.c_str(), X_OK) != 0) return "/usr/bin/python3 is missing";
    TempDir dir;
    Child probe(Python, {"-c", "import pymodbus.server, serial; print('modules ok')"}, dir / "probe");
    if (!probe.wait_for_output("modules ok", 20s))
        return "python3-pymodbus or python3-serial is not installed (scripts/install-deps installs them)";
    return {};
}

Child::Child(const fs::path& program, const std::vector<std::string>& args, const fs::path& log) : log_(log) {
    pid_ = spawn_program(program, args, log, {});
}

Child::~Child() {
    if (pid_ <= 0 || ended_) return;
    ::kill(pid_, SIGTERM);
    if (wait(1s) == -2) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

bool Child::wait_for_output(const std::string& text, std::chrono::milliseconds limit) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        if (read_text(log_).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    } while (std::chrono::steady_clock::now() < end);
    return read_text(log_).find(text) != std::string::npos;
}

void Child::signal(int sig) const {
    if (pid_ > 0 && !ended_) ::kill(pid_, sig);
}

int Child::wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            ended_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (r < 0 && errno != EINTR) {
            ended_ = true;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= end) return -2;
        std::this_thread::sleep_for(10ms);
    }
}

PtyPair::PtyPair(const fs::path& dir) : dir_(dir) {
    socat_ =
        std::make_unique<Child>(on_path("socat"),
                                std::vector<std::string>{"-d", "-d", "pty,raw,echo=0,link=" + a().string(),
                                                         "pty,raw,echo=0,link=" + b().string()},
                                dir / "socat.log");
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (socat_->started() && std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        if (fs::exists(a(), ec) && fs::exists(b(), ec) &&
            socat_->wait_for_output("starting data transfer", 0ms)) {
            ready_ = true;
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
}

ModbusSlave::ModbusSlave(const fs::path& port, const std::string& slaves, const fs::path& request_log,
                         const fs::path& dir)
    : request_log_(request_log) {
    write_text(request_log, "");
    child_ = std::make_unique<Child>(Python,
                                     std::vector<std::string>{support_script("modbus_slave.py").string(),
                                                              port.string(), slaves, request_log.string()},
                                     dir / "slave.log");
    ready_ = child_->wait_for_output("ready", 20s);
}

std::string ModbusSlave::requests() const { return read_text(request_log_); }

LineStub::LineStub(const std::string& mode, const fs::path& port, const fs::path& dir) {
    child_ = std::make_unique<Child>(
        Python, std::vector<std::string>{support_script("line_stub.py").string(), mode, port.string()},
        dir / ("stub-" + mode + ".log"));
    ready_ = child_->wait_for_output("ready", 20s);
}

ProgramRun run_cli_bounded(const std::vector<std::string>& args, std::chrono::milliseconds limit) {
    TempDir io;
    ProgramRun r;
    {
        // stdout and stderr apart: the JSON is read from stdout alone.
        const fs::path out = io / "out", err = io / "err";
        const pid_t pid = spawn_program(cli_under_test(), args, out, err);
        if (pid < 0) return r;
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        for (;;) {
            const pid_t w = ::waitpid(pid, &status, WNOHANG);
            if (w == pid) {
                r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                break;
            }
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(pid, SIGKILL);
                while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                r.code = -1;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        r.out = read_text(out);
        r.err = read_text(err);
    }
    return r;
}

}  // namespace varnisto::test
