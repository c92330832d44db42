#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace varnisto {

// Folder of the running program's file, absolute and without a trailing separator (App_Path);
// empty when the system does not tell.
std::filesystem::path program_folder();

// The program's arguments after its name, as UTF-8: on Windows read back from the UTF-16
// command line, since `argv` there holds the ANSI code page's rendering of them.
std::vector<std::string> program_arguments(int argc, char** argv);

// Makes standard output and error carry the program's bytes as they are (Windows; elsewhere
// nothing): no "\n" turned into "\r\n", and a console window shows them as UTF-8.
void use_utf8_output();

}  // namespace varnisto
