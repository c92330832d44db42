// Build tool: draws the pictures of picture_drawing.h once and writes them as C++ arrays for
// the program (drawn_pictures.h), so that no start draws them again.
//
//   varnisto_draw_pictures <output.cpp>
#include <cstdio>
#include <fstream>
#include <string>

#include "ui/picture_drawing.h"

namespace {

void write(std::ofstream& out, const char* name, const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out << "const std::uint32_t " << name << "_pixels[] = {";
    char word[32];
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            std::snprintf(word, sizeof word, "%s0x%08xu,", x % 8 == 0 ? "\n    " : " ",
                          static_cast<unsigned>(row[x]));
            out << word;
        }
    }
    out << "\n};\nconst Picture " << name << "{" << image.width() << ", " << image.height() << ", " << name
        << "_pixels};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: varnisto_draw_pictures <output.cpp>\n");
        return 2;
    }
    namespace pictures = varnisto::pictures;
    const std::string path = argv[1];
    std::ofstream out(path + ".part", std::ios::binary);
    out << "// Made by varnisto_draw_pictures from src/ui/picture_drawing.cpp: not to be edited.\n"
           "#include \"ui/drawn_pictures.h\"\n\nnamespace varnisto::drawn {\n\n";
    struct Named {
        const char* name;
        QImage picture;
    };
    const Named icons[] = {{"information", pictures::information()},
                           {"options", pictures::options()},
                           {"close", pictures::close()}};
    for (const Named& icon : icons) {
        write(out, icon.name, icon.picture);
        write(out, (std::string(icon.name) + "_button").c_str(),
              pictures::scaled(icon.picture, pictures::Button_Icon_Size));
    }
    write(out, "logo", pictures::logo());
    out << "}  // namespace varnisto::drawn\n";
    out.close();
    if (!out || std::rename((path + ".part").c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "varnisto_draw_pictures: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
