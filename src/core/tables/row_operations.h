#pragma once
#include "app/prompts.h"
#include "lang/string_table.h"
#include "tables/grid.h"
#include "tables/row_clipboard.h"

namespace varnisto {

// String-table entries of the paste operations.
inline constexpr int Text_Row_Already_Used = 900;
inline constexpr int Text_Copy_Not_Fitting = 901;
inline constexpr int Text_Nothing_Copied = 902;
inline constexpr int Text_Rows_Past_Last_Row = 903;

// Which columns copy and paste cover when every cell is a text: the visible data columns, or
// every data column including hidden ones (tables whose hidden fields travel with the row).
enum class ColumnScope { Visible, All };

// How the row operations treat the rows of a table (part of its TableSpec).
struct RowRule {
    // Check-box cells keep their state apart from the text: copied as "Y" / "N" with their flag
    // set, moved with their read-only flags, every data column covered. Otherwise every cell is
    // a text (a check-box column holds "Y" / "N") and `scope` says which columns travel.
    bool check_state_apart = false;
    ColumnScope scope = ColumnScope::Visible;
    // Inserted rows get Enable in column 1 ("Y", or a checked box); with check states apart
    // the rows a delete frees get it too.
    bool enable_new_rows = false;
};

// The row operations speak through `prompts`, showing the texts of `texts`; a paste gives the
// error 902 when `copied` is false, 901 when the clipboard does not have one text per column
// and asks question 900 when a target row is in use (a cell outside the check-box cells
// holding more than blanks, or with check states apart any text).

// Row_Clipboard := the row's cells as `rule` covers them.
void Grid_Copy_Row(RowClipboard& clipboard, const Grid& grid, int row, const RowRule& rule = {});

// Pastes the clipboard over the row. True when the row was written.
bool Grid_Paste_Row(Prompts& prompts, const StringTable& texts, const RowClipboard& clipboard, Grid& grid,
                    int row, bool copied, const RowRule& rule = {});

// Removes the row's content: the rows below move up one (all data columns), the last row is
// emptied (with check states apart: read-only, Enable as the rule says). Column 0 and the
// number of rows stay.
void Grid_Delete_Row(int row, Grid& grid, const RowRule& rule = {});

// Moves the row and those below down one (the last row's content is lost) and empties the
// row (editable, Enable as the rule says).
void Grid_Insert_Row(int row, Grid& grid, const RowRule& rule = {});

// Several rows at once: each acts as the single-row operation would on every row of the range,
// in one step; a paste asks question 900 once, when any target row is in use.

// Row_Clipboard := rows first..first+count-1 as Grid_Copy_Row copies one.
void Grid_Copy_Rows(RowClipboard& clipboard, const Grid& grid, int first, int count,
                    const RowRule& rule = {});
// Pastes every row of the clipboard from `row` on, with the errors 902, 901 and 903 (the rows
// go past the last row) and one question 900. True when the rows were written.
bool Grid_Paste_Rows(Prompts& prompts, const StringTable& texts, const RowClipboard& clipboard, Grid& grid,
                     int row, bool copied, const RowRule& rule = {});
// Removes `count` rows from `first` on: the rows below move up, the freed rows at the end are
// emptied (as `count` times Grid_Delete_Row at `first`).
void Grid_Delete_Rows(int first, int count, Grid& grid, const RowRule& rule = {});
// Inserts `count` empty rows at `first`: that row and those below move down, the last ones are
// lost (as `count` times Grid_Insert_Row at `first`).
void Grid_Insert_Rows(int first, int count, Grid& grid, const RowRule& rule = {});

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
