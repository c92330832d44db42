// Varnisto.xml as found beside the program: any text gives settings (defaults where it says
// nothing usable), and settings once written read back unchanged, but for a text XML cannot
// hold (a control character from a character reference, bytes that are not UTF-8), which is
// rightly not remembered and reads back empty.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "util/errors.h"
#include "util/utf8.h"
#include "util/xml.h"

using namespace varnisto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pugi::xml_document doc;
    try {
        doc = load_xml_text(text, "fuzz");
    } catch (const VarnistoError&) {
        return 0;
    }
    const Settings s = settings_from_document(doc);
    Settings expected = s;
    for (std::string* t : {&expected.projectname, &expected.ipaddress, &expected.language}) {
        if (!valid_xml_text(*t)) t->clear();
    }
    const Settings back = settings_from_document(load_xml_text(settings_xml(s), "settings"));
    if (!(back == expected)) std::abort();
    return 0;
}
