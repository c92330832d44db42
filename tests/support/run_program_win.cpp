#include <windows.h>

#include <cstdlib>
#include <stdexcept>

#include "run_program.h"
#include "test_files.h"
#include "util/path_text.h"
#include "util/win_text.h"

namespace varnisto::test {

namespace {

// An output file the child inherits as its standard output or error.
HANDLE inheritable_file(const std::filesystem::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + utf8_text(path));
    return h;
}

}  // namespace

ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args) {
    TempDir io;
    const std::filesystem::path out = io / "out", err = io / "err";
    std::vector<std::wstring> wide;
    for (const std::string& a : args) wide.push_back(win::widen(a));
    std::wstring line = win::command_line(program.native(), wide);

    HANDLE out_h = inheritable_file(out);
    HANDLE err_h = inheritable_file(err);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out_h;
    startup.hStdError = err_h;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    ::CloseHandle(out_h);
    ::CloseHandle(err_h);
    if (!started)
        throw std::runtime_error("cannot start " + utf8_text(program) + ": " +
                                 win::error_text(::GetLastError()));
    ::CloseHandle(process.hThread);
    // Bounded: a hung child fails the test instead of holding the run.
    const DWORD waited = ::WaitForSingleObject(process.hProcess, 120000);
    DWORD code = 0;
    ProgramRun r;
    if (waited == WAIT_OBJECT_0 && ::GetExitCodeProcess(process.hProcess, &code))
        r.code = static_cast<int>(code);
    else
        ::TerminateProcess(process.hProcess, 255);
    ::CloseHandle(process.hProcess);
    r.out = read_text(out);
    r.err = read_text(err);
    return r;
}

std::filesystem::path cli_program(const char* built_in) {
    const char* cli = std::getenv("VARNISTO_CLI");
    if (!cli) cli = built_in;
    if (!cli) throw std::runtime_error("VARNISTO_CLI is not set");
    return utf8_path(cli);
}

}  // namespace varnisto::test
