#pragma once
#include <cstdint>

namespace varnisto::drawn {

// A picture of picture_drawing.h as the build drew it: premultiplied ARGB pixels, row by row.
struct Picture {
    int width;
    int height;
    const std::uint32_t* pixels;
};

// Made at build time by varnisto_draw_pictures (drawn_pictures.cpp in the build folder).
extern const Picture information;
extern const Picture information_button;  // at pictures::Button_Icon_Size
extern const Picture options;
extern const Picture options_button;
extern const Picture close;
extern const Picture close_button;
extern const Picture logo;

}  // namespace varnisto::drawn
