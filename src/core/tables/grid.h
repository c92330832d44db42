#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace varnisto {

// How a column's cells are edited.
enum class CellEditor {
    Text,          // plain text
    CheckBox,      // a check box ("Y" / "N" in the text, or a check state kept apart, see GridCell)
    List,          // drop-down list, only its items can be chosen
    EditableList,  // drop-down list that also accepts typed text
};

class Grid;

// Gives the items of a list cell from the row's current values (called when its editor opens).
using ListProvider = std::function<std::vector<std::string>(const Grid& grid, int row)>;

// One column of a grid: what it shows, how it is edited and drawn.
struct GridColumn {
    std::string title;  // header text
    std::string hint;   // header tool tip; empty for none
    int width = 64;     // pixels
    CellEditor editor = CellEditor::Text;
    bool hidden = false;                      // kept after the visible columns for the row operations
    bool read_only = false;                   // no cell of the column can be edited
    std::optional<std::uint32_t> background;  // 0xRRGGBB; none gives the grid's normal colour
    std::vector<std::string> items;           // list items when no provider is set
    ListProvider list_provider;               // per-row list; overrides `items`
};

// One cell: its text, an optional check box whose state is kept apart from the text, a
// read-only flag and an optional colour of its own.
struct GridCell {
    std::string text;
    bool has_check = false;
    bool checked = false;
    bool read_only = false;
    std::optional<std::uint32_t> background;  // overrides the column's colour
};

// A table with a fixed number of rows. Column 0 holds the row numbers and row 0 the column
// titles (kept in the columns); data cells are rows 1..data_rows() and columns 1 and up.
// Hidden columns keep their place in the column order; "visible data columns" are the
// columns 1.. that are not hidden.
class Grid {
public:
    // `columns[0]` describes the row-number column; rows start empty, numbered 1..data_rows.
    Grid(int data_rows, std::vector<GridColumn> columns);

    // Rows including the title row.
    int RowCount() const { return data_rows_ + 1; }
    // Column 0 plus the visible data columns.
    int ColCount() const;
    // Number of data rows (the last row's number).
    int data_rows() const { return data_rows_; }
    // All columns, column 0 and hidden ones included.
    int column_total() const { return static_cast<int>(columns_.size()); }
    // Number of hidden columns.
    int hidden_count() const;

    // Column description; `c` in 0..column_total()-1.
    GridColumn& column(int c) { return columns_.at(static_cast<size_t>(c)); }
    const GridColumn& column(int c) const { return columns_.at(static_cast<size_t>(c)); }

    // True for a data row (1..data_rows()) and any column index.
    bool valid_cell(int row, int col) const {
        return row >= 1 && row <= data_rows_ && col >= 0 && col < column_total();
    }
    // Cell of a data row; throws std::out_of_range outside the grid.
    GridCell& cell(int row, int col);
    const GridCell& cell(int row, int col) const;
    // The cells of a data row, columns 0..column_total()-1 side by side (for moving rows);
    // throws std::out_of_range outside the grid.
    GridCell* row_cells(int row) { return cells_.data() + row_offset(row); }
    const GridCell* row_cells(int row) const { return cells_.data() + row_offset(row); }
    // Text of a cell.
    const std::string& text(int row, int col) const { return cell(row, col).text; }
    // Sets the text of a cell.
    void set_text(int row, int col, std::string t) { cell(row, col).text = std::move(t); }

    // Columns 1.. not hidden, left to right.
    std::vector<int> visible_data_columns() const;
    // Columns 1.., hidden ones included.
    std::vector<int> all_data_columns() const;

    // Column 0 of every row gets its row number.
    void number_rows();
    // Whether a cell can be edited: neither its column nor itself is read-only (column 0 never).
    bool editable(int row, int col) const;
    // Items a list cell offers for its row.
    std::vector<std::string> list_items(int row, int col) const;
    // Background of a cell: its own colour, else the column's.
    std::optional<std::uint32_t> background(int row, int col) const;

private:
    size_t row_offset(int row) const {
        if (row < 1 || row > data_rows_) throw std::out_of_range("grid row outside the table");
        return static_cast<size_t>(row - 1) * columns_.size();
    }

    int data_rows_;
    std::vector<GridColumn> columns_;
    std::vector<GridCell> cells_;  // data rows only, row-major
};

// Where the current cell is.
struct CellPos {
    int row = 0;
    int col = 0;
    bool operator==(const CellPos&) const = default;
};

}  // namespace varnisto
