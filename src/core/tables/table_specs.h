#pragma once
#include <functional>
#include <span>
#include <string_view>

#include "tables/table_spec.h"

namespace varnisto {

// The descriptions of the five tables, in TableId order.
std::span<const std::reference_wrapper<const TableSpec>> table_specs();
// The description of a table.
const TableSpec& table_spec(TableId id);
// The table with an exchange name; nullptr for any other name.
const TableSpec* table_spec_named(std::string_view name);

}  // namespace varnisto
