#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <sstream>
#include <utility>
#include <vector>

#include "app/launch.h"
#include "util/win_text.h"

namespace varnisto {

namespace {

// CreateProcessW hands a batch file to cmd.exe, which would read the parameters as commands.
bool runs_through_the_shell(const std::filesystem::path& program) {
    std::wstring ext = program.extension().native();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return ext == L".bat" || ext == L".cmd";
}

LaunchClock& launch_clock() {
    static LaunchClock clock;
    return clock;
}

std::chrono::steady_clock::time_point launch_now() {
    const LaunchClock& clock = launch_clock();
    return clock ? clock() : std::chrono::steady_clock::now();
}

LaunchResult not_run(LaunchResult::Outcome outcome, std::string reason) {
    LaunchResult result;
    result.outcome = outcome;
    result.reason = std::move(reason);
    return result;
}

}  // namespace

LaunchClock set_launch_clock(LaunchClock clock) { return std::exchange(launch_clock(), std::move(clock)); }

LaunchResult Start_Program(const std::filesystem::path& NomeSW, const std::string& Parameter, bool tipo,
                           std::chrono::milliseconds limit) {
    using Outcome = LaunchResult::Outcome;
    if (runs_through_the_shell(NomeSW))
        return not_run(Outcome::NotExecutable,
                       "a batch file would run through cmd.exe, which reads the parameters as commands");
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
                          &process)) {
        const DWORD err = ::GetLastError();
        const Outcome outcome = err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND ? Outcome::Missing
                                : err == ERROR_ACCESS_DENIED || err == ERROR_BAD_EXE_FORMAT
                                    ? Outcome::NotExecutable
                                    : Outcome::NotStarted;
        return not_run(outcome, win::error_text(err));
    }
    ::CloseHandle(process.hThread);

    LaunchResult result;
    const auto start = launch_now();
    while (true) {
        const DWORD state = ::WaitForSingleObject(process.hProcess, 0);
        if (state == WAIT_OBJECT_0 || state == WAIT_FAILED) {
            ::Sleep(10);
            DWORD code = 0;
            result.outcome = Outcome::Ended;
            result.exit_status = state == WAIT_OBJECT_0 && ::GetExitCodeProcess(process.hProcess, &code)
                                     ? static_cast<int>(code)
                                     : -1;
            break;
        }
        // Left running at the limit.
        if (launch_now() - start >= limit) {
            result.outcome = Outcome::StillRunning;
            break;
        }
        ::WaitForSingleObject(process.hProcess, 10);
    }
    ::CloseHandle(process.hProcess);
    return result;
}

}  // namespace varnisto
