// Stand-in for the updater in the Windows launch tests: waits VARNISTO_CHILD_SLEEP_MS, then
// writes the arguments it was given (as the C runtime would hand them to main), each followed
// by "|", as UTF-8 to the file VARNISTO_CHILD_OUT.
// The Windows headers need this order: windows.h before the rest.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "util/win_text.h"

int main() {
    const wchar_t* out = _wgetenv(L"VARNISTO_CHILD_OUT");
    if (out == nullptr) return 2;
    if (const wchar_t* ms = _wgetenv(L"VARNISTO_CHILD_SLEEP_MS"))
        ::Sleep(static_cast<DWORD>(std::wcstoul(ms, nullptr, 10)));
    int count = 0;
    wchar_t** args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (args == nullptr) return 3;
    std::string text;
    for (int i = 1; i < count; ++i) text += varnisto::win::narrow(args[i]) + "|";
    ::LocalFree(args);
    std::ofstream file(std::filesystem::path(out), std::ios::binary);
    file << text;
    return file ? 0 : 4;
}
