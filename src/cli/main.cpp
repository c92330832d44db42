#include <algorithm>
#include <iostream>

#include "cli_command.h"
#include "platform/program.h"

namespace varnisto::cli {

namespace {
std::vector<Command>& registry() {
    static std::vector<Command> r;
    return r;
}

void print_usage(std::ostream& os) {
    os << "Usage: varnisto-cli COMMAND [ARGS]\n\nCommands:\n";
    for (const Command& c : commands()) os << "  " << c.usage << "\n      " << c.summary << "\n";
}
}  // namespace

void register_command(Command c) {
    auto& r = registry();
    r.push_back(std::move(c));
    std::sort(r.begin(), r.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
}

const std::vector<Command>& commands() { return registry(); }

}  // namespace varnisto::cli

int main(int argc, char** argv) {
    using namespace varnisto::cli;
    varnisto::use_utf8_output();
    std::vector<std::string> args = varnisto::program_arguments(argc, argv);
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        print_usage(args.empty() ? std::cerr : std::cout);
        return args.empty() ? 2 : 0;
    }
    for (const Command& c : commands()) {
        if (c.name == args[0]) {
            try {
                return c.run(std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr);
            } catch (const std::exception& e) {
                std::cerr << "varnisto-cli " << c.name << ": " << e.what() << "\n";
                return 1;
            }
        }
    }
    std::cerr << "varnisto-cli: unknown command \"" << args[0] << "\"\n";
    print_usage(std::cerr);
    return 2;
}
