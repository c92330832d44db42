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

// How a program run by run_to_end went.
struct ProgramEnd {
    bool started = false;  // false: it could not be started (`reason` says why)
    int code = -1;         // its exit code; -1 when it did not exit by itself
    int signal = 0;        // the signal that ended it (not on Windows), else 0
    std::string reason;    // the system's text for a failure to start
};

// Runs `program` by its path (no shell, no search along PATH) with `arguments` after its name,
// on this program's standard input, output and error, and waits for its end.
ProgramEnd run_to_end(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace varnisto
