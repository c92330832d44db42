#include <algorithm>
#include <iostream>
#include <memory>

#include "app/version.h"
#include "cli_command.h"
#include "cli_prompts.h"
#include "platform/program.h"

namespace varnisto::cli {

namespace {
// Built on first use, so registering works even from another file's static initializer, before
// main starts.
std::vector<Command>& registry() {
    static std::vector<Command> r;
    return r;
}

bool& registry_sorted() {
    static bool sorted = false;
    return sorted;
}

void print_usage(std::ostream& os) {
    os << "Usage: varnisto-cli COMMAND [ARGS]\n\nCommands:\n";
    for (const Command& c : commands()) os << "  " << c.usage << "\n      " << c.summary << "\n";
    os << "\nvarnisto-cli COMMAND --help tells more about a command.\n";
}
}  // namespace

void register_command(Command c) {
    registry().push_back(std::move(c));
    registry_sorted() = false;
}

const std::vector<Command>& commands() {
    // Sorted when first asked for, not at each registration (they all come before main).
    auto& r = registry();
    if (!registry_sorted()) {
        std::sort(r.begin(), r.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
        registry_sorted() = true;
    }
    return r;
}

}  // namespace varnisto::cli

int main(int argc, char** argv) {
    using namespace varnisto::cli;
    varnisto::use_utf8_output();
    // Parsed as UTF-8: on Windows argv holds the ANSI code page's rendering of the arguments.
    std::vector<std::string> args = varnisto::program_arguments(argc, argv);
    if (args.size() == 1 && args[0] == "help") {
        print_usage(std::cout);
        return 0;
    }
    CLI::App app{"Builds, checks and inspects QC31590 configurations without the window.", "varnisto-cli"};
    app.set_version_flag("--version", std::string("varnisto-cli ") + varnisto::software_version);
    app.require_subcommand(1, 1);
    // CLI11 reads "/x" as an option on Windows; there it may as well be a folder on the current drive.
    app.allow_windows_style_options(false);
    struct Sub {
        const Command* command;
        CLI::App* app;
        Action action;
    };
    // CLI11's set-up of every command and its options was most of the cost of a short command:
    // only the commands named among the arguments are set up (a command is parsed only where it
    // is named); without one (--help, --version, a mistake) all are listed, without options.
    const auto named = [&](const Command& c) {
        return std::find(args.begin(), args.end(), c.name) != args.end();
    };
    const bool any_named = std::any_of(commands().begin(), commands().end(), named);
    std::vector<Sub> subs;
    for (const Command& c : commands()) {
        if (any_named && !named(c)) continue;
        CLI::App* sub = app.add_subcommand(c.name, c.summary);
        sub->allow_windows_style_options(false);
        subs.push_back({&c, sub, any_named ? c.setup(*sub) : Action()});
    }
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
        app.parse(reversed);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        auto chosen = std::find_if(subs.begin(), subs.end(), [](const Sub& s) { return s.app->parsed(); });
        if (chosen == subs.end() && !args.empty() && !args[0].starts_with('-'))
            std::cerr << "varnisto-cli: unknown command \"" << args[0] << "\"\n";
        else
            std::cerr << "varnisto-cli: " << e.what() << "\n";
        if (chosen != subs.end())
            std::cerr << "usage: varnisto-cli " << chosen->command->usage << "\n";
        else
            print_usage(std::cerr);
        return 2;
    }
    for (const Sub& s : subs) {
        if (!s.app->parsed()) continue;
        try {
            return s.action(std::cout, std::cerr);
        } catch (const std::exception& e) {
            CliPrompts(std::cerr, s.command->name).error(e.what());
            return 1;
        }
    }
    print_usage(std::cerr);
    return 2;
}
