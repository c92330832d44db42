// ModbusM_SetAccess.xml as found on disk: any text must either be refused as not well-formed
// or read into tables whose rows in use survive a save and a second reading unchanged, and
// the data check must run over whatever was read.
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
    static const StringTable texts;
    const std::string text(reinterpret_cast<const char*>(data), size);
    pugi::xml_document doc;
    try {
        doc = load_xml_text(text, "fuzz");
    } catch (const VarnistoError&) {
        return 0;
    }
    Grid read = make_read_table(texts);
    Grid write = make_write_table(texts);
    const ModbusLoadReport report = modbus_tables_from_document(doc, read, write);
    if (report.read_rows_dropped < 0 || report.write_rows_dropped < 0) std::abort();
    (void)Controllo_dati(read, write, texts);

    Grid read2 = make_read_table(texts);
    Grid write2 = make_write_table(texts);
    modbus_tables_from_document(load_xml_text(Modbus_Access_Xml(read, write), "saved"), read2, write2);
    for (const auto& [a, b] : {std::pair<const Grid*, const Grid*>{&read, &read2}, {&write, &write2}}) {
        const int n = rows_in_use(*a);
        if (rows_in_use(*b) != n) std::abort();
        for (int r = 1; r <= n; ++r)
            for (int c = 1; c < a->column_total(); ++c)
                if (a->text(r, c) != b->text(r, c)) std::abort();
    }
    return 0;
}
