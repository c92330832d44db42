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
    ModbusTables tables;
    const ModbusLoadReport report = modbus_tables_from_document(doc, tables);
    if (report.read_rows_dropped < 0 || report.write_rows_dropped < 0) std::abort();
    (void)Controllo_dati(tables, texts);

    ModbusTables again;
    modbus_tables_from_document(load_xml_text(Modbus_Access_Xml(tables), "saved"), again);
    auto same_in_use = [](const auto& a, const auto& b) {
        const int n = rows_in_use(a);
        if (rows_in_use(b) != n) std::abort();
        for (int r = 0; r < n; ++r)
            if (a[static_cast<size_t>(r)] != b[static_cast<size_t>(r)]) std::abort();
    };
    same_in_use(tables.read, again.read);
    same_in_use(tables.write, again.write);
    return 0;
}
