// ModbusM_SetAccess.xml as found in a configuration folder: any text is refused as not
// well-formed or read into the two 512-row tables, checked, and saved and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "lang/string_table.h"
#include "modbus/modbus_file.h"
#include "modbus/modbus_rules.h"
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
    static const StringTable texts;
    static Grid read = make_read_table(texts);
    static Grid write = make_write_table(texts);
    const ModbusLoadReport report = modbus_access_from_document(doc, read, write);
    if (report.read_rows_dropped < 0 || report.write_rows_dropped < 0) std::abort();
    if (auto f = Controllo_dati(read, write, texts); f && f->text.empty()) std::abort();

    static Grid read2 = make_read_table(texts);
    static Grid write2 = make_write_table(texts);
    modbus_access_from_document(load_xml_text(Modbus_Access_Xml(read, write), "modbus"), read2, write2);
    // The rows in use travel cell for cell.
    const int nr = rows_in_use(read), nw = rows_in_use(write);
    if (rows_in_use(read2) != nr || rows_in_use(write2) != nw) std::abort();
    for (int r = 1; r <= nr; ++r)
        for (int c = 1; c < ReadColumnCount; ++c)
            if (read.text(r, c) != read2.text(r, c)) std::abort();
    for (int r = 1; r <= nw; ++r)
        for (int c = 1; c < WriteColumnCount; ++c)
            if (write.text(r, c) != write2.text(r, c)) std::abort();
    return 0;
}
