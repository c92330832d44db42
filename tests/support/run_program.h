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

#ifndef _WIN32
// Starts `program` with `args` (no shell), its input from /dev/null, its output to `out` and its
// errors to `err`, or to `out` as well when `err` is empty; its process id, or -1 when it did not
// start. The caller waits for it.
int spawn_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::filesystem::path& out, const std::filesystem::path& err);
#endif

// The varnisto-cli under test: VARNISTO_CLI, else the path built into the test.
std::filesystem::path cli_program(const char* built_in = nullptr);

// The varnisto-cli under test: the path built into the CLI tests, when they have one, else
// VARNISTO_CLI.
inline std::filesystem::path cli_under_test() {
#ifdef VARNISTO_CLI_PATH
    return cli_program(VARNISTO_CLI_PATH);
#else
    return cli_program();
#endif
}

// Runs the varnisto-cli under test with `args`.
inline ProgramRun run_cli(const std::vector<std::string>& args) {
    return run_program(cli_under_test(), args);
}

}  // namespace varnisto::test
