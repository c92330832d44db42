// The one-line usage of each command (`varnisto-cli help`, and the line repeated after a
// mistyped command line) names every option that the command's own --help lists.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.h"

using namespace varnisto;

namespace {

// (name, usage) of each "  NAME ARGS" line of `varnisto-cli help`. (No std::regex: g++ 12
// warns falsely inside it in the sanitizer build.)
std::vector<std::pair<std::string, std::string>> usage_lines() {
    const test::ProgramRun run = test::run_cli({"help"});
    std::vector<std::pair<std::string, std::string>> lines;
    std::istringstream in(run.out);
    for (std::string l; std::getline(in, l);) {
        if (l.size() < 3 || l.compare(0, 2, "  ") != 0 || l[2] < 'a' || l[2] > 'z') continue;
        const std::string usage = l.substr(2);
        const std::size_t end = usage.find(' ');
        const std::string name = usage.substr(0, end);
        if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != std::string::npos) continue;
        lines.emplace_back(name, usage);
    }
    return lines;
}

// Every "--option" of a text that starts a word (after a blank, a comma or the text's start).
std::vector<std::string> options_in(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '\t' && text[at - 1] != '\n' &&
            text[at - 1] != ',')
            continue;
        std::size_t end = at + 2;
        if (end >= text.size() || text[end] < 'a' || text[end] > 'z') continue;
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '-')) ++end;
        out.push_back(text.substr(at, end - at));
    }
    return out;
}

}  // namespace

TEST(UsageLines, NameEveryOptionOfTheirCommand) {
    const auto lines = usage_lines();
    ASSERT_FALSE(lines.empty());
    int checked = 0;
    for (const auto& [name, usage] : lines) {
        const test::ProgramRun help = test::run_cli({name, "--help"});
        ASSERT_EQ(help.code, 0) << name;
        for (const std::string& flag : options_in(help.out)) {
            if (flag == "--help") continue;
            ++checked;
            EXPECT_NE(usage.find(flag), std::string::npos)
                << name << ": " << flag << " not in \"" << usage << "\"";
        }
    }
    EXPECT_GT(checked, 10) << "the options of the commands' help were not found";
}
