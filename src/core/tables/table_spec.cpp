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

RowMoves TableSpec::moves_between(const ProjectTables& before, const ProjectTables& after) const {
    // A row's content as its grid shows it, whatever a spreadsheet adds to it or leaves out.
    auto contents = [this](const ProjectTables& t) {
        Grid g = varnisto::make_grid(rows, columns);
        fill(g, t);
        std::vector<std::vector<std::string>> out(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            if (!row_in_use(t, r)) continue;
            for (int c = 1; c < g.column_total(); ++c) {
                const GridCell& k = g.cell(r + 1, c);
                out[static_cast<size_t>(r)].push_back(k.has_check ? (k.checked ? "Y" : "N") : k.text);
            }
        }
        return out;
    };
    return moves_by_content(contents(before), contents(after));
}

}  // namespace varnisto
