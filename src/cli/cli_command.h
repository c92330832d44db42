#pragma once
#include <CLI/CLI.hpp>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace varnisto::cli {

// What a command does once its arguments are parsed; returns the exit status.
using Action = std::function<int(std::ostream& out, std::ostream& err)>;

// One sub-command of varnisto-cli. Commands register themselves from their own file.
struct Command {
    std::string name;
    std::string usage;  // repeated after a usage error, e.g. "build FOLDER"
    std::string summary;
    // Declares the command's arguments and options on its sub-command; returns its action.
    std::function<Action(CLI::App& sub)> setup;
};

// Adds a command to the registry; used through a static CommandRegistration.
void register_command(Command c);
// All registered commands, sorted by name.
const std::vector<Command>& commands();

struct CommandRegistration {
    explicit CommandRegistration(Command c) { register_command(std::move(c)); }
};

}  // namespace varnisto::cli
