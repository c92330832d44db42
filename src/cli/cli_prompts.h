#pragma once
#include <iosfwd>
#include <optional>
#include <string>

#include "app/prompts.h"

namespace varnisto::cli {

// The Prompts of varnisto-cli: every message is one entry on stderr, "varnisto-cli COMMAND: "
// before an error and "varnisto-cli COMMAND: warning: " before a warning, later lines of a
// message indented and control characters escaped. Nobody is there to answer a question: the
// command's flag (`answer_flag`, e.g. "--yes") gives the answer, and without it the answer is
// No, which is said.
class CliPrompts : public Prompts {
public:
    CliPrompts(std::ostream& err, std::string command, std::optional<bool> answer = std::nullopt,
               std::string answer_flag = "--yes");

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    bool question(const std::string& text) override;

private:
    void say(const std::string& kind, const std::string& text);

    std::ostream& err_;
    std::string command_;
    std::optional<bool> answer_;
    std::string answer_flag_;
};

// `text` as it may reach a terminal: bytes below 32 (other than a new line) and 127 as "\xNN".
std::string terminal_text(const std::string& text);

}  // namespace varnisto::cli
