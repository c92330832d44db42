// The Prompts of varnisto-cli on their own: what each kind of message prints, and the answer
// a question gets from the command's flag.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "cli_prompts.h"

using varnisto::cli::CliPrompts;

TEST(CliPrompts, ErrorsAndWarningsAreOneEntryEachOnTheStream) {
    struct Case {
        const char* name;
        bool warning;
        std::string text;
        std::string printed;
    };
    const Case cases[] = {
        {"error", false, "Device Not Found!", "varnisto-cli update: Device Not Found!\n"},
        {"warning", true, "Device Not Found!", "varnisto-cli update: warning: Device Not Found!\n"},
        // A message box's reason below a blank line is an indented line of the same entry.
        {"reason", false, "Error!!! Check the Ip Address\n\nno right to send ICMP\nsee the README",
         "varnisto-cli update: Error!!! Check the Ip Address\n  no right to send ICMP\n  see the README\n"},
        // Nothing typed can drive the terminal: an escape or a carriage return is shown, not sent.
        {"control characters", true, "folder \x1b[2Jname\r\x7f\tend",
         "varnisto-cli update: warning: folder \\x1b[2Jname\\x0d\\x7f\\x09end\n"},
        {"C1 and direction controls", true,
         "a\xC2\x9B"
         "2Jb\xE2\x80\xAE"
         "c\xE2\x81\xA6"
         "d \xC3\xA9",
         "varnisto-cli update: warning: a\\u009b2Jb\\u202ec\\u2066d \xC3\xA9\n"},
        {"empty", false, "", "varnisto-cli update: \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream err;
        CliPrompts prompts(err, "update");
        if (c.warning)
            prompts.warning(c.text);
        else
            prompts.error(c.text);
        EXPECT_EQ(err.str(), c.printed);
    }
}

TEST(CliPrompts, QuestionIsAnsweredByTheFlagOrNo) {
    struct Case {
        std::optional<bool> answer;
        bool yes;
        std::string printed;
    };
    const std::string asked = "varnisto-cli import: question: Replace the rows?\n";
    const Case cases[] = {
        {std::nullopt, false, asked + "  answered No (no --yes given)\n"},
        {true, true, asked + "  answered Yes (--yes)\n"},
        {false, false, asked + "  answered No\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        std::ostringstream err;
        CliPrompts prompts(err, "import", c.answer);
        EXPECT_EQ(prompts.question("Replace the rows?"), c.yes);
        EXPECT_EQ(err.str(), c.printed);
    }
    std::ostringstream err;
    CliPrompts forced(err, "import", true, "--force");
    EXPECT_TRUE(forced.question("Overwrite?"));
    EXPECT_EQ(err.str(), "varnisto-cli import: question: Overwrite?\n  answered Yes (--force)\n");
}
