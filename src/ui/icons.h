#pragma once
#include <QIcon>
#include <QPixmap>

namespace varnisto {

// The main window's three icon buttons and the program's logo (81 x 81), drawn by the program
// so that no image files are needed (picture_drawing.h), at build time.
QIcon information_icon();
QIcon options_icon();
QIcon close_icon();
QPixmap logo_picture();

// The find bar's buttons, drawn at 16 and 32 pixels: the style's standard icons look in the
// icon theme first, which costs a window's first showing more than all the rest of it. Each is
// drawn once per process (warm_up_dialog_type draws them while the main window is idle).
QIcon previous_icon();  // white arrow up on a green disc
QIcon next_icon();      // white arrow down on a green disc
QIcon dismiss_icon();   // grey cross in a box

}  // namespace varnisto
