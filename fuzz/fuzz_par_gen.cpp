// ParGen.xml as found in a configuration folder: any text is refused as not well-formed or
// read into parameters that the data check accepts or refuses with a message, and that a
// save and a second reading give back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lang/string_table.h"
#include "params/par_gen.h"
#include "params/par_gen_check.h"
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
    const ParGen p = read_par_gen(doc);
    static const StringTable texts;
    if (auto f = Controllo_Dati(p, texts); f && f->text.empty()) std::abort();
    shown_list_index(p.ModbusM_BAUDRATE, 8);
    pugi::xml_document out;
    build_par_gen_document(p, out);
    if (!(read_par_gen(load_xml_text(xml_to_string(out), "pargen")) == p)) std::abort();
    return 0;
}
