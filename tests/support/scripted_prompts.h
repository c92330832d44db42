#pragma once
#include <deque>
#include <string>
#include <vector>

#include "app/prompts.h"

namespace varnisto::test {

// A Prompts that never blocks: it records every message and answers questions from a
// script (Yes when the script runs out, unless `default_answer` says otherwise).
class ScriptedPrompts : public Prompts {
public:
    enum class Kind { Error, Warning, Question };
    struct Message {
        Kind kind;
        std::string text;
    };

    void error(const std::string& text) override { messages.push_back({Kind::Error, text}); }
    void warning(const std::string& text) override { messages.push_back({Kind::Warning, text}); }
    bool question(const std::string& text) override {
        messages.push_back({Kind::Question, text});
        if (answers.empty()) return default_answer;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }

    // Texts of all messages of one kind, in order.
    std::vector<std::string> texts(Kind kind) const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            if (m.kind == kind) out.push_back(m.text);
        return out;
    }
    std::vector<std::string> errors() const { return texts(Kind::Error); }
    std::vector<std::string> warnings() const { return texts(Kind::Warning); }
    std::vector<std::string> questions() const { return texts(Kind::Question); }
    void clear() {
        messages.clear();
        answers.clear();
    }

    std::vector<Message> messages;
    std::deque<bool> answers;
    bool default_answer = true;
};

}  // namespace varnisto::test
