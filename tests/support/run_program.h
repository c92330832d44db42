#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace varnisto::test {

// What a finished program left: its exit code (-1 when it did not exit normally) and outputs.
struct ProgramRun {
    int code = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `args` (UTF-8), without a shell, and waits for it; standard output and
// error are captured whole.
ProgramRun run_program(const std::filesystem::path& program, const std::vector<std::string>& args);

// The varnisto-cli under test: VARNISTO_CLI, else the path built into the test.
std::filesystem::path cli_program(const char* built_in = nullptr);

// Runs the varnisto-cli under test with `args` (the path built into the CLI tests, when they
// have one, else VARNISTO_CLI).
inline ProgramRun run_cli(const std::vector<std::string>& args) {
#ifdef VARNISTO_CLI_PATH
    return run_program(cli_program(VARNISTO_CLI_PATH), args);
#else
    return run_program(cli_program(), args);
#endif
}

}  // namespace varnisto::test
