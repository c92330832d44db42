#include "serial_line.h"

namespace varnisto::test {

// The peers (socat, pymodbus) and pseudo-terminals are Linux's.
std::string serial_tools_missing() { return "the serial-line tests run on Linux only"; }

Child::Child(const std::filesystem::path&, const std::vector<std::string>&, const std::filesystem::path& log)
    : log_(log) {}
Child::~Child() = default;
bool Child::wait_for_output(const std::string&, std::chrono::milliseconds) const { return false; }
void Child::signal(int) const {}
int Child::wait(std::chrono::milliseconds) { return -1; }

PtyPair::PtyPair(const std::filesystem::path& dir) : dir_(dir) {}

ModbusSlave::ModbusSlave(const std::filesystem::path&, const std::string&,
                         const std::filesystem::path& request_log, const std::filesystem::path&)
    : request_log_(request_log) {}
std::string ModbusSlave::requests() const { return {}; }

LineStub::LineStub(const std::string&, const std::filesystem::path&, const std::filesystem::path&) {}

ProgramRun run_cli_bounded(const std::vector<std::string>& args, std::chrono::milliseconds) {
    return run_cli(args);
}

}  // namespace varnisto::test
