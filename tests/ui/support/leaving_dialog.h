#pragma once
// The dropping-changes cases every table dialog shares: Cancel, Escape and the close box drop
// nothing unasked. Unchanged tables close at once; after a change the discard question comes,
// No keeps the dialog and the change, Yes closes it rejected.
#include <QDialog>
#include <QString>
#include <functional>
#include <string>

#include "scripted_prompts.h"

namespace varnisto::test {

// The question before dropping changes, in English.
inline constexpr const char* Discard_Question = "Do you want to exit without saving changes?";

// The column "way" of a data-driven test: one row per way of leaving a dialog.
void add_leaving_ways();

// Leaves `dialog` the way named: a click on its Btn_Cancel, Escape to the widget with the
// focus (the dialog when none of its widgets has it), or close() as the window manager does
// for the close box.
void leave_dialog(QDialog* dialog, const QString& way);

// Leaving unchanged tables: the dialog closes and nothing is asked or shown.
void expect_leaves_unasked(QDialog* dialog, ScriptedPrompts& prompts, const QString& way);

// Leaving after a change: the discard question once; with `no_first` No keeps the dialog
// shown and the change (`still_changed` checks it) and then Yes closes it rejected;
// otherwise the Yes given closes it at once.
void expect_leaving_asks(QDialog* dialog, ScriptedPrompts& prompts, const QString& way, bool no_first,
                         const std::function<void()>& still_changed = {});

}  // namespace varnisto::test
