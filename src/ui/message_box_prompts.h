#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>

#include "app/prompts.h"

namespace varnisto {

// Prompts shown as message boxes over the active window, each titled with the program's title
// (not the program file's name, which Qt would use).
class MessageBoxPrompts : public Prompts {
public:
    explicit MessageBoxPrompts(QString title) : title_(std::move(title)) {}

    void error(const std::string& text) override;
    void warning(const std::string& text) override;
    bool question(const std::string& text) override;

private:
    QString title_;
};

// The general error display: shows the text of an unexpected failure as an error.
void show_general_error(Prompts& prompts, const std::exception& e);

}  // namespace varnisto
