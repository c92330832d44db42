#pragma once
#include <QString>
#include <QWidget>

namespace varnisto::test {

// Renders a window offscreen into a PNG so that it can be looked at. The file goes to
// $VARNISTO_SCREENSHOTS (or build/screenshots beside the test program) under `name`.png.
// Returns the path written.
QString save_screenshot(QWidget* window, const QString& name);

}  // namespace varnisto::test
