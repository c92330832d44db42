#pragma once
#include <QPointer>
#include <QWidget>

#include "app/prompts.h"

namespace varnisto {

// Prompts shown as message boxes over the active window.
class MessageBoxPrompts : public Prompts {
public:
    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    bool question(const std::string& text) override;
};

// The general error display: shows the text of an unexpected failure as an error.
void show_general_error(Prompts& prompts, const std::exception& e);

}  // namespace varnisto
