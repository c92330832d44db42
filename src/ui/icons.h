#pragma once
#include <QIcon>

namespace varnisto {

// The main window's three icon buttons, drawn here so that no image files are needed.
QIcon information_icon();
QIcon options_icon();
QIcon close_icon();

}  // namespace varnisto
