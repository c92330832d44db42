// The command-line benchmark's parse-only floor: reads the project files named on its command
// line and parses each with pugixml, with the options the program parses them with, and stops.
#include <pugixml.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        pugi::xml_document doc;
        if (!doc.load_file(argv[i], pugi::parse_default | pugi::parse_ws_pcdata_single)) {
            std::fprintf(stderr, "cannot parse %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
