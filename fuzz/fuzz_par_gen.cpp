// ParGen.xml as found on disk: reading must never crash, the data check must accept what was
// read or refuse it with a message, and what is read must survive a save and a second reading
// unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lang/string_table.h"
#include "params/par_gen.h"
#include "params/par_gen_check.h"
#include "util/errors.h"
#include "util/xml.h"

namespace {

bool has_carriage_return(const varnisto::ParGen& p) {
    auto cr = [](const std::string& s) { return s.find('\r') != std::string::npos; };
    for (size_t i = 0; i < 4; ++i)
        if (cr(p.MTCPs_IP[i]) || cr(p.MTCPs_SUB[i]) || cr(p.MTCPs_GAT[i])) return true;
    return cr(p.ModbusM_TIMEOUT) || cr(p.ModbusM_CYCLIC) || cr(p.DALI_CONSOLE_PORT) || cr(p.DALI_TIMEOUT);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    varnisto::ParGen p;
    try {
        p = varnisto::read_par_gen(varnisto::load_xml_text(text, "ParGen.xml"));
    } catch (const varnisto::VarnistoError&) {
        return 0;
    }
    static const varnisto::StringTable texts;
    if (auto f = varnisto::Controllo_Dati(p, texts); f && f->text.empty()) std::abort();
    // A carriage return written into a text comes back as a line feed (XML line-end rule);
    // the one-line fields of the dialog cannot hold one.
    if (has_carriage_return(p)) return 0;
    pugi::xml_document doc;
    varnisto::build_par_gen_document(p, doc);
    varnisto::ParGen again =
        varnisto::read_par_gen(varnisto::load_xml_text(varnisto::xml_to_string(doc), "again"));
    if (!(again == p)) std::abort();
    return 0;
}
