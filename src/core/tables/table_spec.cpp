#include "tables/table_spec.h"

#include "tables/project_tables.h"

namespace varnisto {

std::vector<const ColumnDef*> TableSpec::exchanged() const {
    std::vector<const ColumnDef*> out;
    for (std::size_t c = 1; c < columns.size(); ++c)
        if (!columns[c].exchange_name().empty()) out.push_back(&columns[c]);
    for (const ColumnDef& c : exchange_only) out.push_back(&c);
    return out;
}

Grid TableSpec::make_grid() const {
    Grid g = varnisto::make_grid(rows, columns);
    fill(g, ProjectTables{});
    return g;
}

void TableSpec::set_titles(Grid& grid, const StringTable& texts) const {
    set_grid_titles(grid, columns, texts);
}

}  // namespace varnisto
