#include "tables/cell_fill.h"

#include <map>

namespace varnisto {

namespace {

bool in_grid(const Grid& grid, CellPos p) {
    return p.row >= 1 && p.row <= grid.data_rows() && p.col >= 1 && p.col < grid.column_total();
}

// Writes `value` into the cell at `p`, keeping whether it carries a check box; true when it changed.
bool put(Grid& grid, CellPos p, const GridCell& value) {
    GridCell& cell = grid.cell(p.row, p.col);
    if (cell.text == value.text && cell.checked == value.checked) return false;
    cell.text = value.text;
    cell.checked = value.checked;
    return true;
}

}  // namespace

bool Grid_Clear_Cells(Grid& grid, const Grid& cleared, const std::vector<CellPos>& cells) {
    bool changed = false;
    for (const CellPos& p : cells) {
        if (!in_grid(grid, p) || !in_grid(cleared, p) || !grid.editable(p.row, p.col)) continue;
        changed = put(grid, p, cleared.cell(p.row, p.col)) || changed;
    }
    return changed;
}

bool Grid_Fill_Down(Grid& grid, const std::vector<CellPos>& cells) {
    std::map<int, int> top;  // column -> its first row
    for (const CellPos& p : cells) {
        if (!in_grid(grid, p)) continue;
        auto [it, added] = top.emplace(p.col, p.row);
        if (!added && p.row < it->second) it->second = p.row;
    }
    bool changed = false;
    for (const CellPos& p : cells) {
        if (!in_grid(grid, p) || p.row == top[p.col] || !grid.editable(p.row, p.col)) continue;
        const GridCell source = grid.cell(top[p.col], p.col);
        changed = put(grid, p, source) || changed;
    }
    return changed;
}

}  // namespace varnisto
