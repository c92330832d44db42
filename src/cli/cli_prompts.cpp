#include "cli_prompts.h"

#include <cstdio>
#include <ostream>
#include <utility>

namespace varnisto::cli {

CliPrompts::CliPrompts(std::ostream& err, std::string command, std::optional<bool> answer,
                       std::string answer_flag)
    : err_(err), command_(std::move(command)), answer_(answer), answer_flag_(std::move(answer_flag)) {}

void CliPrompts::say(const std::string& kind, const std::string& text) {
    const std::string shown = terminal_text(text);
    err_ << "varnisto-cli " << command_ << ": " << kind;
    // The message boxes' blank lines between a message and its reason are dropped; the lines
    // after the first are indented so that the entry stays one.
    std::size_t at = 0;
    bool first = true;
    while (true) {
        const std::size_t end = shown.find('\n', at);
        const std::string line = shown.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (first)
            err_ << line << "\n";
        else if (!line.empty())
            err_ << "  " << line << "\n";
        first = false;
        if (end == std::string::npos) break;
        at = end + 1;
    }
}

void CliPrompts::error(const std::string& text) { say("", text); }

void CliPrompts::warning(const std::string& text) { say("warning: ", text); }

bool CliPrompts::question(const std::string& text) {
    const bool yes = answer_.value_or(false);
    std::string said = text + "\n" + (yes ? "answered Yes (" + answer_flag_ + ")" : "answered No");
    if (!answer_) said += " (no " + answer_flag_ + " given)";
    say("question: ", said);
    return yes;
}

std::string terminal_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 32 && c != '\n') || b == 127) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace varnisto::cli
