#pragma once
// Windows only: the core's UTF-8 text meets the UTF-16 Windows API here.
#ifdef _WIN32
#include <string>
#include <string_view>
#include <vector>

namespace varnisto::win {

// UTF-8 to UTF-16; invalid bytes become U+FFFD.
std::wstring widen(std::string_view utf8);
// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);
// The system's message for a Windows error code (GetLastError), as UTF-8, with its number.
std::string error_text(unsigned long code);

// One argument quoted so that CommandLineToArgvW and the C runtime give it back unchanged.
std::wstring quote_argument(std::wstring_view argument);
// A whole command line: the program (quoted, it is parsed without escapes) and the arguments.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments);

}  // namespace varnisto::win
#endif
