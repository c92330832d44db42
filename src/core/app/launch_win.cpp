#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <sstream>
#include <vector>

#include "app/launch.h"
#include "platform/win_text.h"

namespace varnisto {

namespace {

// CreateProcessW hands a batch file to cmd.exe, which would read the parameters as commands.
bool runs_through_the_shell(const std::filesystem::path& program) {
    std::wstring ext = program.extension().native();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return ext == L".bat" || ext == L".cmd";
}

}  // namespace

void Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo,
                   std::chrono::milliseconds limit) {
    if (runs_through_the_shell(NomeSW)) return;
    // The same arguments as on Linux: the parameter text split at blanks, each one quoted so
    // the program reads it back unchanged.
    std::vector<std::wstring> args;
    std::istringstream words(Parameter);
    for (std::string w; words >> w;) args.push_back(win::widen(w));
    std::wstring line = win::command_line(NomeSW.native(), args);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(tipo ? SW_HIDE : SW_SHOWNORMAL);
    PROCESS_INFORMATION process{};
    // The program file by its full name (no search along PATH), no handles inherited.
    if (!::CreateProcessW(NomeSW.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process))
        return;
    ::CloseHandle(process.hThread);

    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    while (true) {
        const DWORD state = ::WaitForSingleObject(process.hProcess, 0);
        if (state == WAIT_OBJECT_0 || state == WAIT_FAILED) {
            ::Sleep(10);
            break;
        }
        // Left running at the limit.
        if (clock::now() - start >= limit) break;
        ::WaitForSingleObject(process.hProcess, 10);
    }
    ::CloseHandle(process.hProcess);
}

}  // namespace varnisto
