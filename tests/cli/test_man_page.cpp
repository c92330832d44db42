#include <gtest/gtest.h>

#include <string>

#include "test_files.h"

using namespace varnisto;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// roff writes every "-" of a help text as "\-".
std::string roff(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '-') out += '\\';
        out += c;
    }
    return out;
}

// The manual page made at build time carries the help of every command as the program gives it.
TEST(ManPage, CarriesTheHelpOfEveryCommand) {
    const std::string page = test::read_text(VARNISTO_MAN_PAGE);
    ASSERT_FALSE(page.empty()) << VARNISTO_MAN_PAGE;
    EXPECT_EQ(page.rfind(".TH VARNISTO-CLI 1 ", 0), 0u);
    EXPECT_TRUE(contains(page, "\"varnisto-cli 1.101\""));
    for (const char* command : {"build", "check", "diff", "export", "import", "inspect", "lang-template",
                                "report", "unpack", "update"}) {
        EXPECT_TRUE(contains(page, ".SS " + roff(command) + "\n")) << command;
        EXPECT_TRUE(contains(page, roff(std::string("Usage: varnisto-cli ") + command))) << command;
    }
    EXPECT_TRUE(contains(page, roff("print one JSON object instead of text")));  // inspect's --json
    // No help line may start a roff request.
    std::size_t line = 0;
    while ((line = page.find('\n', line)) != std::string::npos) {
        ++line;
        if (line < page.size() && page[line] == '\'') ADD_FAILURE() << "line starts with a quote";
    }
}

}  // namespace
