#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace varnisto::cli {

// One sub-command of varnisto-cli. Commands register themselves from their own file.
struct Command {
    std::string name;
    std::string usage;  // e.g. "build FOLDER"
    std::string summary;
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)> run;
};

// Adds a command to the registry; used through a static CommandRegistration.
void register_command(Command c);
// All registered commands, sorted by name.
const std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(Command c) { register_command(std::move(c)); }
};

}  // namespace varnisto::cli
