// UTF-8 / UTF-16 conversion and command-line quoting on Windows.
// The Windows headers need this order: windows.h before the rest.
// clang-format off
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "util/win_text.h"

using namespace varnisto;

TEST(WinText, Utf8AndUtf16RoundTrip) {
    const std::string utf8 = "Hall B Caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x92\xA1";
    const std::wstring utf16 = win::widen(utf8);
    EXPECT_EQ(utf16, std::wstring(L"Hall B Caf\u00E9 \u2603 \U0001F4A1"));
    EXPECT_EQ(win::narrow(utf16), utf8);
    EXPECT_EQ(win::widen(""), L"");
    EXPECT_EQ(win::narrow(L""), "");
}

TEST(WinText, ErrorTextNamesTheCode) {
    EXPECT_NE(win::error_text(ERROR_FILE_NOT_FOUND).find("error 2"), std::string::npos);
}

// Every argument vector must come back from the system's own parser unchanged.
TEST(WinText, CommandLineParsesBackToTheSameArguments) {
    const std::vector<std::vector<std::wstring>> cases = {
        {},
        {L"plain"},
        {L""},
        {L"two words", L"tab\there"},
        {L"\"quoted\"", L"in\"side"},
        {L"trailing\\", L"trailing space\\", L"two\\\\", L"\\\"", L"\\\\\"x"},
        {L"C:\\Program Files\\Ethernet_Update.exe", L"%PATH%", L"a&b|c>d"},
        {L"Caf\u00E9", L"\u2603"},
    };
    const std::wstring program = L"C:\\Hall B Caf\u00E9\\Ethernet_Update.exe";
    for (const auto& args : cases) {
        const std::wstring line = win::command_line(program, args);
        int count = 0;
        wchar_t** parsed = ::CommandLineToArgvW(line.c_str(), &count);
        ASSERT_NE(parsed, nullptr);
        std::vector<std::wstring> back(parsed + 1, parsed + count);
        const std::wstring first = parsed[0];
        ::LocalFree(parsed);
        EXPECT_EQ(first, program) << win::narrow(line);
        EXPECT_EQ(back, args) << win::narrow(line);
    }
}
