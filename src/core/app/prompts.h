#pragma once
#include <string>

namespace varnisto {

// How the program speaks to the user: message boxes in the program, printed text in
// varnisto-cli, a scripted fake in tests. The core never shows anything any other way.
class Prompts {
public:
    virtual ~Prompts() = default;
    // An error message with an error sign and one OK button.
    virtual void error(const std::string& text) = 0;
    // A warning message with a warning sign and one OK button.
    virtual void warning(const std::string& text) = 0;
    // A confirmation with Yes and No; true for Yes.
    virtual bool question(const std::string& text) = 0;
};

}  // namespace varnisto
