// The one-line usage of each command (`varnisto-cli help`, and the line repeated after a
// mistyped command line) names every option that the command's own --help lists.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

using namespace varnisto;

namespace {

// (name, usage) of each "  NAME ARGS" line of `varnisto-cli help`.
std::vector<std::pair<std::string, std::string>> usage_lines() {
    const test::ProgramRun run = test::run_cli({"help"});
    std::vector<std::pair<std::string, std::string>> lines;
    static const std::regex line("^  ([a-z][a-z0-9-]*)(.*)$");
    std::istringstream in(run.out);
    for (std::string l; std::getline(in, l);) {
        std::smatch m;
        if (std::regex_match(l, m, line)) lines.emplace_back(m[1], m[1].str() + m[2].str());
    }
    return lines;
}

}  // namespace

TEST(UsageLines, NameEveryOptionOfTheirCommand) {
    const auto lines = usage_lines();
    ASSERT_FALSE(lines.empty());
    static const std::regex option("(^|\\s|,)(--[a-z][a-z-]*)");
    for (const auto& [name, usage] : lines) {
        const test::ProgramRun help = test::run_cli({name, "--help"});
        ASSERT_EQ(help.code, 0) << name;
        for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
             it != std::sregex_iterator(); ++it) {
            const std::string flag = (*it)[2];
            if (flag == "--help") continue;
            EXPECT_NE(usage.find(flag), std::string::npos)
                << name << ": " << flag << " not in \"" << usage << "\"";
        }
    }
}
