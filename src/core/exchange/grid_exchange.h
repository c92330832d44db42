#pragma once
// The exchange over the grids of a dialog: a table's grid to its typed rows and back, through
// the grids' own fill and collect adapters.
#include "exchange/table_exchange.h"
#include "tables/grid.h"

namespace varnisto::exchange {

// Puts the rows `grid` holds into the table `id` of `tables`.
void collect_grid(TableId id, const Grid& grid, ProjectTables& tables);
// Fills `grid` from the table `id` of `tables`.
void fill_grid(TableId id, Grid& grid, const ProjectTables& tables);

}  // namespace varnisto::exchange
