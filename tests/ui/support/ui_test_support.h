#pragma once
#include <QAbstractButton>
#include <QDialog>
#include <QString>
#include <QWidget>
#include <functional>

class QTabWidget;

namespace varnisto {
class GridView;
}

namespace varnisto::test {

// Renders a window offscreen into a PNG so that it can be looked at. The file goes to
// $VARNISTO_SCREENSHOTS (or build/screenshots beside the test program) under `name`.png.
// Returns the path written.
QString save_screenshot(QWidget* window, const QString& name);

// Renders `text` in a message box with the sign of an error (or of a question) offscreen and
// saves it as save_screenshot does; for looking at a message the scripted prompts recorded.
QString save_message_screenshot(const QString& text, bool question, const QString& name);

// Clicks `button` and runs `inside` on the modal dialog the click opens, once it shows;
// `inside` is expected to end it. A dialog still open after `limit_ms` is rejected, so a
// fault cannot hang the test. Returns the dialog that was open, or null when none opened.
QDialog* click_and_handle_modal(QAbstractButton* button, const std::function<void(QDialog*)>& inside,
                                int limit_ms = 2000);

// Opens `dialog` by exec() (`modal`) or show() and tells whether it ever became visible; a
// probe run by the event loop, inside exec() if it opened or just after, looks and rejects it.
// The dialog must have ended rejected either way.
bool ever_shown_when_opened(QDialog* dialog, bool modal);

// A click on grid cell (row, col) of `view` (grid rows from 1), scrolled into view first.
void click_cell(GridView* view, int row, int col, Qt::KeyboardModifiers mods = {});

// A click on the row number of grid row `row`, which selects the row (with Shift, a block).
void click_row_number(GridView* view, int row, Qt::KeyboardModifiers mods = {});

// A click on the caption of page `tab`, as the user switches tables; the page must follow.
void click_tab(QTabWidget* tabs, int tab);

}  // namespace varnisto::test
