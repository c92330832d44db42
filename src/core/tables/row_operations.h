#pragma once
#include <functional>

#include "tables/grid.h"
#include "tables/row_clipboard.h"

namespace varnisto {

// String-table entries of the paste operations.
inline constexpr int Text_Row_Already_Used = 900;
inline constexpr int Text_Copy_Not_Fitting = 901;
inline constexpr int Text_Nothing_Copied = 902;
inline constexpr int Text_Rows_Past_Last_Row = 903;

// How a paste speaks to the user; each is given the string-table entry of its text. The
// program passes its message boxes, tests a script.
struct PastePrompts {
    std::function<void(int entry)> error;    // an error message with one OK button
    std::function<bool(int entry)> confirm;  // a question with Yes and No; true for Yes
};

// Which columns the text family of copy and paste covers: the visible data columns, or every
// data column including hidden ones (tables whose hidden fields travel with the row).
enum class ColumnScope { Visible, All };

// Text family: every cell is a text; a check-box column keeps its state as "Y" / "N" text.

// Row_Clipboard := texts of the row's data columns in `scope`; the check-box flags are cleared.
void Grid_Copy_Row(RowClipboard& clipboard, const Grid& grid, int row,
                   ColumnScope scope = ColumnScope::Visible);

// Pastes the clipboard over the row's data columns in `scope`: 902 when `copied` is false, 901
// when the clipboard does not have one text per column, question 900 when the row is in use
// (a non-check-box cell with a text that is not blank). True when the row was written.
bool Grid_Paste_Row(const PastePrompts& prompts, const RowClipboard& clipboard, Grid& grid, int row,
                    bool copied, ColumnScope scope = ColumnScope::Visible);

// Removes the row's content: the rows below move up one (all data columns), the last row is
// emptied. Column 0 and the number of rows stay.
void Grid_Delete_Row(int row, Grid& grid);

// Moves the row and those below down one (the last row's content is lost) and empties the
// row; column 1 receives "Y" when `enable` is true.
void Grid_Insert_Row(int row, Grid& grid, bool enable);

// Check-box family: check-box cells keep their state apart from the text.

// Row_Clipboard := every data column; check-box cells as "Y" / "N" with their flag set.
void Grid_Copy_Row_Chk(RowClipboard& clipboard, const Grid& grid, int row);

// Pastes over every data column (check boxes from "Y" / "N"), with the errors 902 and 901
// and the question 900 (a non-check-box cell with any non-empty text counts as in use).
// True when the row was written.
bool Grid_Paste_Row_Chk(const PastePrompts& prompts, const RowClipboard& clipboard, Grid& grid, int row,
                        bool copied);

// As Grid_Delete_Row, moving check states and read-only flags too; the freed last row is
// read-only, its check box in column 1 checked when `enable` is true.
void Grid_Delete_Row_Chk(int row, Grid& grid, bool enable);

// As Grid_Insert_Row, moving check states and read-only flags too; the emptied row is
// editable, its check box in column 1 checked when `enable` is true.
void Grid_Insert_Row_Chk(int row, Grid& grid, bool enable);

// Several rows at once: each acts as the single-row operation would on every row of the range,
// in one step; a paste asks question 900 once, when any target row is in use.

// Row_Clipboard := rows first..first+count-1 as Grid_Copy_Row copies one.
void Grid_Copy_Rows(RowClipboard& clipboard, const Grid& grid, int first, int count,
                    ColumnScope scope = ColumnScope::Visible);
// Row_Clipboard := rows first..first+count-1 as Grid_Copy_Row_Chk copies one.
void Grid_Copy_Rows_Chk(RowClipboard& clipboard, const Grid& grid, int first, int count);
// Pastes every row of the clipboard from `row` on, with the errors 902, 901 and 903 (the rows
// go past the last row) and one question 900. True when the rows were written.
bool Grid_Paste_Rows(const PastePrompts& prompts, const RowClipboard& clipboard, Grid& grid, int row,
                     bool copied, ColumnScope scope = ColumnScope::Visible);
// As Grid_Paste_Rows for the check-box family.
bool Grid_Paste_Rows_Chk(const PastePrompts& prompts, const RowClipboard& clipboard, Grid& grid, int row,
                         bool copied);
// Removes `count` rows from `first` on: the rows below move up, the freed rows at the end are
// emptied (as `count` times Grid_Delete_Row / Grid_Delete_Row_Chk at `first`).
void Grid_Delete_Rows(int first, int count, Grid& grid);
void Grid_Delete_Rows_Chk(int first, int count, Grid& grid, bool enable);
// Inserts `count` empty rows at `first`: that row and those below move down, the last ones are
// lost (as `count` times Grid_Insert_Row / Grid_Insert_Row_Chk at `first`).
void Grid_Insert_Rows(int first, int count, Grid& grid, bool enable);
void Grid_Insert_Rows_Chk(int first, int count, Grid& grid, bool enable);

// Key code of Enter as the Enter-key rule knows it.
inline constexpr int Key_Enter = 13;

// Outcome of a key press on a grid under the Enter-key rule.
struct EnterKeyResult {
    bool consumed = false;  // the key must not reach the grid
    CellPos next;           // the new current cell (unchanged unless moved)
};

// With `enable_jump_field_tables` and Enter: from a data cell move to the next visible
// column, from the last one to the first visible data column of the next row, from the last
// row to row 1; the key is consumed in every case. Otherwise the key passes unchanged.
EnterKeyResult Grid_Enter_Key(const Grid& grid, CellPos current, int key, bool enable_jump_field_tables);

// True when a double click on (row, col) must fit the column to its contents: the option is
// on and the click is on the title row.
bool Grid_Header_Dbl_Click(bool Double_Click_Auto_Size, int row, int col);

}  // namespace varnisto
