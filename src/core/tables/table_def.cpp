#include "tables/table_def.h"

#include <algorithm>

#include "util/text.h"

namespace varnisto {

ColumnDef column_def(const char* attribute, int title_entry, int hint_entry, int width, CellEditor editor,
                     std::optional<std::uint32_t> colour, std::vector<std::string> items) {
    ColumnDef d;
    d.attribute = attribute;
    d.title_entry = title_entry;
    d.hint_entry = hint_entry;
    d.width = width;
    d.editor = editor;
    d.colour = colour;
    d.items = std::move(items);
    return d;
}

bool ColumnDef::allows(std::string_view text) const {
    if (allowed.empty() || (allowed_empty && text.empty())) return true;
    if (!allowed_any_case) return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
    const std::string_view t = trim_view(text);
    return std::any_of(allowed.begin(), allowed.end(),
                       [&](const std::string& a) { return iequals_ascii(t, a); });
}

Grid make_grid(int rows, std::span<const ColumnDef> columns) {
    std::vector<GridColumn> cols;
    cols.reserve(columns.size());
    for (const ColumnDef& d : columns) {
        GridColumn c;
        c.width = d.width;
        c.editor = d.editor;
        c.background = d.colour;
        c.hidden = d.hidden;
        c.read_only = d.read_only;
        c.items = d.items;
        c.list_provider = d.list_provider;
        cols.push_back(std::move(c));
    }
    return Grid(rows, std::move(cols));
}

void set_grid_titles(Grid& grid, std::span<const ColumnDef> columns, const StringTable& texts) {
    const int n = std::min(grid.column_total(), static_cast<int>(columns.size()));
    for (int c = 0; c < n; ++c) {
        const ColumnDef& d = columns[static_cast<std::size_t>(c)];
        if (d.title_entry != 0) grid.column(c).title = texts[d.title_entry];
        if (d.hint_entry != 0) grid.column(c).hint = texts[d.hint_entry];
    }
}

}  // namespace varnisto
