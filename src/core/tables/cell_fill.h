#pragma once
// Spreadsheet habits on cells of a grid: clearing a selection and filling it down.
#include <vector>

#include "tables/grid.h"

namespace varnisto {

// Puts each editable cell of `cells` (grid row, column) back as `cleared` (the same table
// cleared) holds it: the text a cleared row shows, its check box as cleared. Cells that
// cannot be edited stay. True when a cell changed.
bool Grid_Clear_Cells(Grid& grid, const Grid& cleared, const std::vector<CellPos>& cells);

// Fills every column of `cells` down from its first (topmost) cell: each other editable cell
// of that column in `cells` takes its text and check state. True when a cell changed.
bool Grid_Fill_Down(Grid& grid, const std::vector<CellPos>& cells);

}  // namespace varnisto
