// Varnisto.xml as found beside the program: any text gives settings (defaults where it says
// nothing usable), and settings once written read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/settings.h"
#include "util/errors.h"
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
    const Settings back = settings_from_document(load_xml_text(settings_xml(s), "settings"));
    if (!(back == s)) std::abort();
    return 0;
}
