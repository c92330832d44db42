#include "tables/table_spec.h"

#include <array>

#include "dali/dali_table_specs.h"
#include "modbus/modbus_table_specs.h"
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

std::span<const std::reference_wrapper<const TableSpec>> table_specs() {
    static const std::array<std::reference_wrapper<const TableSpec>, 5> all = {
        device_table_spec(), access_table_spec(), function_table_spec(), read_table_spec(),
        write_table_spec()};
    return all;
}

const TableSpec& table_spec(TableId id) { return table_specs()[static_cast<std::size_t>(id)]; }

const TableSpec* table_spec_named(std::string_view name) {
    for (const TableSpec& s : table_specs())
        if (name == s.name) return &s;
    return nullptr;
}

}  // namespace varnisto
