#include "ui/message_box_prompts.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/qt_text.h"

namespace varnisto {

namespace {
QWidget* owner() { return QApplication::activeWindow(); }
}  // namespace

void MessageBoxPrompts::error(const std::string& text) {
    QMessageBox::critical(owner(), title_, to_q(text), QMessageBox::Ok);
}

void MessageBoxPrompts::warning(const std::string& text) {
    QMessageBox::warning(owner(), title_, to_q(text), QMessageBox::Ok);
}

bool MessageBoxPrompts::question(const std::string& text) {
    return QMessageBox::question(owner(), title_, to_q(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void show_general_error(Prompts& prompts, const std::exception& e) { prompts.error(e.what()); }

}  // namespace varnisto
