#include "tables/table_spec.h"

#include "tables/project_tables.h"

namespace varnisto {

std::vector<const ColumnDef*> TableSpec::exchanged() const {
    std::vector<const ColumnDef*> out;
    for (std::size_t c = 1; c < columns.size(); ++c)
        if (!columns[c].exchange_name().empty()) out.push_back(&columns[c]);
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

RowMoves TableSpec::moves_between(const ProjectTables& before, const ProjectTables& after) const {
    auto texts = [this](const ProjectTables& t) {
        std::vector<std::vector<std::string>> out;
        for (int r = 0; r < rows; ++r)
            out.push_back(row_in_use(t, r) ? row_texts(t, r) : std::vector<std::string>{});
        return out;
    };
    return moves_by_content(texts(before), texts(after));
}

}  // namespace varnisto
