#include "tables/table_specs.h"

#include <array>

#include "dali/dali_table_specs.h"
#include "modbus/modbus_table_specs.h"

namespace varnisto {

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
