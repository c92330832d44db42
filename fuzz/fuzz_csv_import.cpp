// CSV files and clipboard text from outside, into every table: must never crash; what an
// import accepts must export and import again to the same rows.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "exchange/table_exchange.h"
#include "tables/table_specs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace varnisto;
    using namespace varnisto::exchange;
    static const varnisto::StringTable texts;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const ProjectTables current;
    for (const TableSpec& desc : table_specs()) {
        const Imported got = import_csv(desc, bytes, current, texts, ',');
        if (got.tables) {
            const Imported again = import_csv(desc, export_csv(desc, *got.tables), current, texts, ',');
            if (!again.tables) std::abort();
            for (int r = 0; r < desc.rows; ++r)
                if (desc.row_texts(*again.tables, r) != desc.row_texts(*got.tables, r)) std::abort();
        }
        const Pasted pasted = paste_tsv(desc, bytes, 0, current, texts);
        if (pasted.tables && pasted.rows <= 0) std::abort();
    }
    return 0;
}
