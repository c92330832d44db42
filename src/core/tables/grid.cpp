/*
 * Stores the table's data cells in one flat vector and answers questions that combine a cell with
 * its column, such as editability, list items and background. The title row has no cells, so row 1
 * starts at index 0. Cell access goes through a bounds check that throws, and the vector's size is
 * fixed by the constructor.
 */
#include "tables/grid.h"

#include <stdexcept>

namespace varnisto {

Grid::Grid(int data_rows, std::vector<GridColumn> columns)
    : data_rows_(data_rows < 0 ? 0 : data_rows), columns_(std::move(columns)) {
    // Column 0 must exist before the cells are sized, since number_rows writes into it.
    if (columns_.empty()) columns_.emplace_back();
    cells_.resize(static_cast<size_t>(data_rows_) * columns_.size());
    number_rows();
}

int Grid::ColCount() const { return column_total() - hidden_count(); }

int Grid::hidden_count() const {
    int n = 0;
    // Starts at 1, so column 0 counts as shown whatever its hidden flag says.
    for (size_t c = 1; c < columns_.size(); ++c)
        if (columns_[c].hidden) ++n;
    return n;
}

GridCell& Grid::cell(int row, int col) {
    if (!valid_cell(row, col)) throw std::out_of_range("grid cell outside the table");
    // With 5 columns, row 3 and column 2 give index 2 * 5 + 2 = 12.
    return cells_[static_cast<size_t>(row - 1) * columns_.size() + static_cast<size_t>(col)];
}

const GridCell& Grid::cell(int row, int col) const {
    if (!valid_cell(row, col)) throw std::out_of_range("grid cell outside the table");
    return cells_[static_cast<size_t>(row - 1) * columns_.size() + static_cast<size_t>(col)];
}

std::vector<int> Grid::visible_data_columns() const {
    std::vector<int> out;
    for (int c = 1; c < column_total(); ++c)
        if (!columns_[static_cast<size_t>(c)].hidden) out.push_back(c);
    return out;
}

std::vector<int> Grid::all_data_columns() const {
    std::vector<int> out;
    for (int c = 1; c < column_total(); ++c) out.push_back(c);
    return out;
}

void Grid::number_rows() {
    for (int r = 1; r <= data_rows_; ++r) cell(r, 0).text = std::to_string(r);
}

bool Grid::editable(int row, int col) const {
    // The range check comes first because column() and cell() throw on a bad index.
    if (col <= 0 || !valid_cell(row, col)) return false;
    return !column(col).read_only && !cell(row, col).read_only;
}

std::vector<std::string> Grid::list_items(int row, int col) const {
    const GridColumn& c = column(col);
    if (c.list_provider) return c.list_provider(*this, row);
    return c.items;
}

std::optional<std::uint32_t> Grid::background(int row, int col) const {
    const GridCell& k = cell(row, col);
    if (k.background) return k.background;
    return column(col).background;
}

}  // namespace varnisto
