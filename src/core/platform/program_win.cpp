// The Windows headers need this order: windows.h before the rest.
// clang-format off
#include <windows.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
// clang-format on

#include <cstdio>

#include "platform/program.h"
#include "util/win_text.h"

namespace varnisto {

std::filesystem::path program_folder() {
    // Long names can pass MAX_PATH: grow the buffer until the whole name fits.
    std::wstring name(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) return {};
        // A name that does not fit is cut and n equals the buffer's size, so only a smaller n
        // means the whole name. A 300-character path fails at 260 and fits at 520.
        if (n < name.size()) {
            name.resize(n);
            break;
        }
        // Doubling from 260 passes 32768 at 33280, after seven steps; a name that does not fit
        // even then gives an empty path instead of an endless loop.
        if (name.size() >= 32768) return {};
        name.resize(name.size() * 2);
    }
    return std::filesystem::path(name).parent_path();
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr)
        return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
    std::vector<std::string> args;
    // Starts at 1 because entry 0 is the program's name.
    for (int i = 1; i < count; ++i) args.push_back(win::narrow(wide[i]));
    ::LocalFree(wide);
    return args;
}

void use_utf8_output() {
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);
}

ProgramEnd run_to_end(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::wstring> args;
    for (const std::string& a : arguments) args.push_back(win::widen(a));
    // Kept in a modifiable string because CreateProcessW may write into the command line it is
    // given.
    std::wstring line = win::command_line(program.native(), args);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles below would be ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    ProgramEnd end;
    // The program file by its full name (no search along PATH); the standard handles passed on.
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process)) {
        end.reason = win::error_text(::GetLastError());
        return end;
    }
    ::CloseHandle(process.hThread);
    end.started = true;
    // If the wait or the query fails, `end.code` keeps its -1 while `started` stays true. The cast
    // turns codes above INT_MAX negative: 0xC0000005 becomes -1073741819.
    DWORD code = 0;
    if (::WaitForSingleObject(process.hProcess, INFINITE) == WAIT_OBJECT_0 &&
        ::GetExitCodeProcess(process.hProcess, &code))
        end.code = static_cast<int>(code);
    ::CloseHandle(process.hProcess);
    return end;
}

}  // namespace varnisto
