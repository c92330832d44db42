#pragma once
#include <QImage>

namespace varnisto::pictures {

// The pictures every start shows, drawn by the program so that no image files are needed. The
// build draws them once (draw_pictures.cpp) and the program shows what it stored
// (drawn_pictures.h): drawing them cost every start more than a tenth of its own work.
QImage information();  // 64 x 64: a white "i" on a blue disc
QImage options();      // 64 x 64: a grey gear
QImage close();        // 64 x 64: a white cross on a red disc
QImage logo();         // 81 x 81: a lamp over a square wave on a dark tile

// The main window's icon buttons show them at this size.
inline constexpr int Button_Icon_Size = 40;

// `picture` at `size` x `size`, smoothed as an icon scales the picture it holds.
QImage scaled(const QImage& picture, int size);

}  // namespace varnisto::pictures
