#include "tables/row_operations.h"

#include <algorithm>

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

// Text family: a row is in use when a cell outside the check-box columns holds more than blanks.
bool row_in_use(const Grid& grid, int row, const std::vector<int>& cols) {
    for (int c : cols)
        if (grid.column(c).editor != CellEditor::CheckBox && !trim_view(grid.text(row, c)).empty())
            return true;
    return false;
}

// Check-box family: any non-empty text outside the check-box cells counts.
bool row_in_use_chk(const Grid& grid, int row) {
    for (int c = 1; c < grid.column_total(); ++c) {
        const GridCell& k = grid.cell(row, c);
        if (!k.has_check && !k.text.empty()) return true;
    }
    return false;
}

void write_row_chk(Grid& grid, int row, const std::vector<std::string>& texts,
                   const std::vector<bool>& flags) {
    for (size_t k = 0; k < texts.size(); ++k) {
        GridCell& cell = grid.cell(row, static_cast<int>(k) + 1);
        // Flags from a copy of the text family are absent: every cell is then a text.
        const bool flag = k < flags.size() && flags[k];
        if (flag)
            cell.checked = texts[k] == "Y";
        else
            cell.text = texts[k];
    }
}

// The rows a clipboard holds, first one first.
std::vector<const std::vector<std::string>*> clipboard_rows(const RowClipboard& clip) {
    std::vector<const std::vector<std::string>*> rows{&clip.texts};
    for (const auto& r : clip.more_rows) rows.push_back(&r);
    return rows;
}

void forget_more(RowClipboard& clipboard) {
    clipboard.more_rows.clear();
    clipboard.system_text.clear();
}

int clamp_count(const Grid& grid, int first, int count) {
    return std::min(count, grid.data_rows() - first + 1);
}

}  // namespace

void Grid_Copy_Row(RowClipboard& clipboard, const Grid& grid, int row, ColumnScope scope) {
    if (!row_ok(grid, row)) return;
    clipboard.texts.clear();
    clipboard.check_flags.clear();
    forget_more(clipboard);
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
    if (row_in_use(grid, row, cols) && !prompts.confirm(Text_Row_Already_Used)) return false;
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
    forget_more(clipboard);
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

bool Grid_Paste_Row_Chk(const PastePrompts& prompts, const RowClipboard& clip, Grid& grid, int row,
                        bool copied) {
    if (!row_ok(grid, row)) return false;
    if (!copied) {
        prompts.error(Text_Nothing_Copied);
        return false;
    }
    if (static_cast<size_t>(grid.column_total() - 1) != clip.texts.size()) {
        prompts.error(Text_Copy_Not_Fitting);
        return false;
    }
    if (row_in_use_chk(grid, row) && !prompts.confirm(Text_Row_Already_Used)) return false;
    write_row_chk(grid, row, clip.texts, clip.check_flags);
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

void Grid_Copy_Rows(RowClipboard& clipboard, const Grid& grid, int first, int count, ColumnScope scope) {
    if (!row_ok(grid, first) || count < 1) return;
    count = clamp_count(grid, first, count);
    Grid_Copy_Row(clipboard, grid, first, scope);
    RowClipboard one;
    for (int r = first + 1; r < first + count; ++r) {
        Grid_Copy_Row(one, grid, r, scope);
        clipboard.more_rows.push_back(std::move(one.texts));
    }
}

void Grid_Copy_Rows_Chk(RowClipboard& clipboard, const Grid& grid, int first, int count) {
    if (!row_ok(grid, first) || count < 1) return;
    count = clamp_count(grid, first, count);
    Grid_Copy_Row_Chk(clipboard, grid, first);
    RowClipboard one;
    for (int r = first + 1; r < first + count; ++r) {
        Grid_Copy_Row_Chk(one, grid, r);
        clipboard.more_rows.push_back(std::move(one.texts));
    }
}

bool Grid_Paste_Rows(const PastePrompts& prompts, const RowClipboard& clip, Grid& grid, int row, bool copied,
                     ColumnScope scope) {
    if (!row_ok(grid, row)) return false;
    if (!copied) {
        prompts.error(Text_Nothing_Copied);
        return false;
    }
    const std::vector<int> cols = scope_columns(grid, scope);
    const auto rows = clipboard_rows(clip);
    for (const auto* texts : rows) {
        if (texts->size() != cols.size()) {
            prompts.error(Text_Copy_Not_Fitting);
            return false;
        }
    }
    const int count = static_cast<int>(rows.size());
    if (row + count - 1 > grid.data_rows()) {
        prompts.error(Text_Rows_Past_Last_Row);
        return false;
    }
    bool in_use = false;
    for (int r = row; r < row + count && !in_use; ++r) in_use = row_in_use(grid, r, cols);
    if (in_use && !prompts.confirm(Text_Row_Already_Used)) return false;
    for (int i = 0; i < count; ++i)
        for (size_t k = 0; k < cols.size(); ++k)
            grid.set_text(row + i, cols[k], (*rows[static_cast<size_t>(i)])[k]);
    return true;
}

bool Grid_Paste_Rows_Chk(const PastePrompts& prompts, const RowClipboard& clip, Grid& grid, int row,
                         bool copied) {
    if (!row_ok(grid, row)) return false;
    if (!copied) {
        prompts.error(Text_Nothing_Copied);
        return false;
    }
    const auto rows = clipboard_rows(clip);
    for (const auto* texts : rows) {
        if (static_cast<size_t>(grid.column_total() - 1) != texts->size()) {
            prompts.error(Text_Copy_Not_Fitting);
            return false;
        }
    }
    const int count = static_cast<int>(rows.size());
    if (row + count - 1 > grid.data_rows()) {
        prompts.error(Text_Rows_Past_Last_Row);
        return false;
    }
    bool in_use = false;
    for (int r = row; r < row + count && !in_use; ++r) in_use = row_in_use_chk(grid, r);
    if (in_use && !prompts.confirm(Text_Row_Already_Used)) return false;
    for (int i = 0; i < count; ++i)
        write_row_chk(grid, row + i, *rows[static_cast<size_t>(i)], clip.check_flags);
    return true;
}

void Grid_Delete_Rows(int first, int count, Grid& grid) {
    if (!row_ok(grid, first) || count < 1) return;
    count = clamp_count(grid, first, count);
    for (int r = first; r + count <= grid.data_rows(); ++r) move_texts(grid, r + count, r);
    for (int r = grid.data_rows() - count + 1; r <= grid.data_rows(); ++r) empty_texts(grid, r);
}

void Grid_Delete_Rows_Chk(int first, int count, Grid& grid, bool enable) {
    if (!row_ok(grid, first) || count < 1) return;
    count = clamp_count(grid, first, count);
    for (int r = first; r + count <= grid.data_rows(); ++r) move_cells(grid, r + count, r);
    for (int r = grid.data_rows() - count + 1; r <= grid.data_rows(); ++r)
        reset_row_chk(grid, r, enable, true);
}

void Grid_Insert_Rows(int first, int count, Grid& grid, bool enable) {
    if (!row_ok(grid, first) || count < 1) return;
    count = clamp_count(grid, first, count);
    for (int r = grid.data_rows() - count; r >= first; --r) move_texts(grid, r, r + count);
    for (int r = first; r < first + count; ++r) {
        empty_texts(grid, r);
        if (enable && grid.column_total() > 1) grid.set_text(r, 1, "Y");
    }
}

void Grid_Insert_Rows_Chk(int first, int count, Grid& grid, bool enable) {
    if (!row_ok(grid, first) || count < 1) return;
    count = clamp_count(grid, first, count);
    for (int r = grid.data_rows() - count; r >= first; --r) move_cells(grid, r, r + count);
    for (int r = first; r < first + count; ++r) reset_row_chk(grid, r, enable, false);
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
