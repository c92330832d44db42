#pragma once
#include <QDialog>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "scripted_prompts.h"
#include "test_files.h"
#include "ui/main_window.h"

namespace varnisto::test {

// A program folder as shipped (the languages of share/LANGUAGE and English.lng) with the configuration
// "Plant" (the full fixture) open and `language` chosen, and the main window started on it.
struct ShippedProgram {
    TempDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<TFVarnistoreFirmWare> window;

    explicit ShippedProgram(const std::string& language);
    ShippedProgram(const ShippedProgram&) = delete;
    ShippedProgram& operator=(const ShippedProgram&) = delete;

    // The main window and every dialog it owns, in the order of the steps.
    std::vector<QWidget*> windows() const;
};

// Every text of `window` and its visible children that does not fit where it is drawn: a
// label's, button's or check box's text wider than its contents, a group box title wider than
// the box, a tab's text wider than its tab, a grid header's text wider than its section, or a
// text cut by the edge of the widget holding it. One line per text: where, what, how wide.
QStringList clipped_texts(QWidget* window);

}  // namespace varnisto::test
