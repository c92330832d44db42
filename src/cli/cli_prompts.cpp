#include "cli_prompts.h"

#include "util/utf8.h"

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
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        if ((b < 32 && b != '\n') || b == 127) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
            continue;
        }
        // C1 controls (U+0080..U+009F: U+009B starts a terminal sequence as ESC [ does) and the
        // controls of text direction, which turn what follows them around.
        const std::size_t n = b >= 0xC2 ? utf8_sequence_length(text, i) : 0;
        if (n >= 2) {
            char32_t cp = 0;
            if (n == 2) cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            if (n == 3)
                cp = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                     (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            const bool control = (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
                                 (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
            if (control) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\u%04x", static_cast<unsigned>(cp));
                out += hex;
                i += n - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace varnisto::cli
