#include "tables/row_operations.h"

#include "util/text.h"

namespace varnisto {

namespace {

std::vector<int> scope_columns(const Grid& grid, ColumnScope scope) {
    return scope == ColumnScope::All ? grid.all_data_columns() : grid.visible_data_columns();
}

bool row_ok(const Grid& grid, int row) { return row >= 1 && row <= grid.data_rows(); }

// Text family moves texts only.
void move_texts(Grid& grid, int from, int to) {
    for (int c = 1; c < grid.column_total(); ++c) grid.set_text(to, c, grid.text(from, c));
}

void empty_texts(Grid& grid, int row) {
    for (int c = 1; c < grid.column_total(); ++c) grid.cell(row, c).text.clear();
}

// Check-box family: a check-box source gives its state, any other its text; read-only too.
void move_cells(Grid& grid, int from, int to) {
    for (int c = 1; c < grid.column_total(); ++c) {
        const GridCell& s = grid.cell(from, c);
        GridCell& t = grid.cell(to, c);
        if (s.has_check)
            t.checked = s.checked;
        else
            t.text = s.text;
        t.read_only = s.read_only;
    }
}

void reset_row_chk(Grid& grid, int row, bool enable, bool read_only) {
    for (int c = 1; c < grid.column_total(); ++c) {
        GridCell& k = grid.cell(row, c);
        if (k.has_check)
            k.checked = enable && c == 1;
        else
            k.text.clear();
        k.read_only = read_only;
    }
}

}  // namespace

void Grid_Copy_Row(RowClipboard& clipboard, const Grid& grid, int row, ColumnScope scope) {
    if (!row_ok(grid, row)) return;
    clipboard.texts.clear();
    clipboard.check_flags.clear();
    for (int c : scope_columns(grid, scope)) clipboard.texts.push_back(grid.text(row, c));
}

bool Grid_Paste_Row(const PastePrompts& prompts, const RowClipboard& clip, Grid& grid, int row, bool copied,
                    ColumnScope scope) {
    if (!row_ok(grid, row)) return false;
    if (!copied) {
        prompts.error(Text_Nothing_Copied);
        return false;
    }
    std::vector<int> cols = scope_columns(grid, scope);
    if (cols.size() != clip.texts.size()) {
        prompts.error(Text_Copy_Not_Fitting);
        return false;
    }
    bool in_use = false;
    for (int c : cols) {
        if (grid.column(c).editor != CellEditor::CheckBox && !trim_view(grid.text(row, c)).empty()) {
            in_use = true;
            break;
        }
    }
    if (in_use && !prompts.confirm(Text_Row_Already_Used)) return false;
    for (size_t k = 0; k < cols.size(); ++k) grid.set_text(row, cols[k], clip.texts[k]);
    return true;
}

void Grid_Delete_Row(int row, Grid& grid) {
    if (!row_ok(grid, row)) return;
    for (int r = row; r < grid.data_rows(); ++r) move_texts(grid, r + 1, r);
    empty_texts(grid, grid.data_rows());
}

void Grid_Insert_Row(int row, Grid& grid, bool enable) {
    if (!row_ok(grid, row)) return;
    for (int r = grid.data_rows() - 1; r >= row; --r) move_texts(grid, r, r + 1);
    empty_texts(grid, row);
    if (enable && grid.column_total() > 1) grid.set_text(row, 1, "Y");
}

void Grid_Copy_Row_Chk(RowClipboard& clipboard, const Grid& grid, int row) {
    if (!row_ok(grid, row)) return;
    clipboard.texts.clear();
    clipboard.check_flags.assign(static_cast<size_t>(grid.column_total() - 1), false);
    for (int c = 1; c < grid.column_total(); ++c) {
        const GridCell& k = grid.cell(row, c);
        if (k.has_check) {
            clipboard.check_flags[static_cast<size_t>(c - 1)] = true;
            clipboard.texts.push_back(k.checked ? "Y" : "N");
        } else {
            clipboard.texts.push_back(k.text);
        }
    }
}

bool Grid_Paste_Row_Chk(const PastePrompts& prompts, const RowClipboard& clip, Grid& grid, int row, bool copied) {
    if (!row_ok(grid, row)) return false;
    if (!copied) {
        prompts.error(Text_Nothing_Copied);
        return false;
    }
    if (static_cast<size_t>(grid.column_total() - 1) != clip.texts.size()) {
        prompts.error(Text_Copy_Not_Fitting);
        return false;
    }
    bool in_use = false;
    for (int c = 1; c < grid.column_total(); ++c) {
        const GridCell& k = grid.cell(row, c);
        if (!k.has_check && !k.text.empty()) {
            in_use = true;
            break;
        }
    }
    if (in_use && !prompts.confirm(Text_Row_Already_Used)) return false;
    for (size_t k = 0; k < clip.texts.size(); ++k) {
        GridCell& cell = grid.cell(row, static_cast<int>(k) + 1);
        // Flags from a copy of the text family are absent: every cell is then a text.
        bool flag = k < clip.check_flags.size() && clip.check_flags[k];
        if (flag)
            cell.checked = clip.texts[k] == "Y";
        else
            cell.text = clip.texts[k];
    }
    return true;
}

void Grid_Delete_Row_Chk(int row, Grid& grid, bool enable) {
    if (!row_ok(grid, row)) return;
    for (int r = row; r < grid.data_rows(); ++r) move_cells(grid, r + 1, r);
    reset_row_chk(grid, grid.data_rows(), enable, true);
}

void Grid_Insert_Row_Chk(int row, Grid& grid, bool enable) {
    if (!row_ok(grid, row)) return;
    for (int r = grid.data_rows() - 1; r >= row; --r) move_cells(grid, r, r + 1);
    reset_row_chk(grid, row, enable, false);
}

EnterKeyResult Grid_Enter_Key(const Grid& grid, CellPos current, int key, bool enable_jump_field_tables) {
    EnterKeyResult r;
    r.next = current;
    if (!enable_jump_field_tables || key != Key_Enter) return r;
    r.consumed = true;
    if (current.row <= 0 || current.col <= 0) return r;
    std::vector<int> cols = grid.visible_data_columns();
    if (cols.empty()) return r;
    for (int c : cols) {
        if (c > current.col) {
            r.next.col = c;
            return r;
        }
    }
    r.next.col = cols.front();
    r.next.row = current.row >= grid.data_rows() ? 1 : current.row + 1;
    return r;
}

bool Grid_Header_Dbl_Click(bool Double_Click_Auto_Size, int row, int col) {
    (void)col;
    return Double_Click_Auto_Size && row == 0;
}

}  // namespace varnisto
