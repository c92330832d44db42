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

// The data columns copy and paste cover.
std::vector<int> rule_columns(const Grid& grid, const RowRule& rule) {
    return rule.check_state_apart ? grid.all_data_columns() : scope_columns(grid, rule.scope);
}

// A row is in use when a cell outside the check-box columns holds more than blanks; with
// check states apart any non-empty text outside the check-box cells counts.
bool row_in_use(const Grid& grid, int row, const std::vector<int>& cols, const RowRule& rule) {
    for (int c : cols) {
        const GridCell& k = grid.cell(row, c);
        if (rule.check_state_apart
                ? !k.has_check && !k.text.empty()
                : grid.column(c).editor != CellEditor::CheckBox && !trim_view(k.text).empty())
            return true;
    }
    return false;
}

void write_row(Grid& grid, int row, const std::vector<int>& cols, const std::vector<std::string>& texts,
               const std::vector<bool>& flags, const RowRule& rule) {
    for (size_t k = 0; k < cols.size(); ++k) {
        GridCell& cell = grid.cell(row, cols[k]);
        // Flags from a copy of plain texts are absent: every cell is then a text.
        if (rule.check_state_apart && k < flags.size() && flags[k])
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

void move_row(Grid& grid, int from, int to, const RowRule& rule) {
    if (rule.check_state_apart)
        move_cells(grid, from, to);
    else
        move_texts(grid, from, to);
}

// A row a delete freed: emptied; with check states apart read-only, Enable as the rule says.
void free_row(Grid& grid, int row, const RowRule& rule) {
    if (rule.check_state_apart)
        reset_row_chk(grid, row, rule.enable_new_rows, true);
    else
        empty_texts(grid, row);
}

// A row an insert made: emptied and editable, Enable as the rule says.
void new_row(Grid& grid, int row, const RowRule& rule) {
    if (rule.check_state_apart) {
        reset_row_chk(grid, row, rule.enable_new_rows, false);
        return;
    }
    empty_texts(grid, row);
    if (rule.enable_new_rows && grid.column_total() > 1) grid.set_text(row, 1, "Y");
}

}  // namespace

void Grid_Copy_Row(RowClipboard& clipboard, const Grid& grid, int row, const RowRule& rule) {
    if (!row_ok(grid, row)) return;
    clipboard.texts.clear();
    clipboard.check_flags.clear();
    forget_more(clipboard);
    for (int c : rule_columns(grid, rule)) {
        const GridCell& k = grid.cell(row, c);
        if (rule.check_state_apart) clipboard.check_flags.push_back(k.has_check);
        if (rule.check_state_apart && k.has_check)
            clipboard.texts.push_back(k.checked ? "Y" : "N");
        else
            clipboard.texts.push_back(k.text);
    }
}

bool Grid_Paste_Row(Prompts& prompts, const StringTable& texts, const RowClipboard& clip, Grid& grid, int row,
                    bool copied, const RowRule& rule) {
    return Grid_Paste_Rows(prompts, texts, RowClipboard{clip.texts, clip.check_flags, {}, {}}, grid, row,
                           copied, rule);
}

void Grid_Delete_Row(int row, Grid& grid, const RowRule& rule) { Grid_Delete_Rows(row, 1, grid, rule); }

void Grid_Insert_Row(int row, Grid& grid, const RowRule& rule) { Grid_Insert_Rows(row, 1, grid, rule); }

void Grid_Copy_Rows(RowClipboard& clipboard, const Grid& grid, int first, int count, const RowRule& rule) {
    if (!row_ok(grid, first) || count < 1) return;
    count = clamp_count(grid, first, count);
    Grid_Copy_Row(clipboard, grid, first, rule);
    RowClipboard one;
    for (int r = first + 1; r < first + count; ++r) {
        Grid_Copy_Row(one, grid, r, rule);
        clipboard.more_rows.push_back(std::move(one.texts));
    }
}

bool Grid_Paste_Rows(Prompts& prompts, const StringTable& texts, const RowClipboard& clip, Grid& grid,
                     int row, bool copied, const RowRule& rule) {
    if (!row_ok(grid, row)) return false;
    if (!copied) {
        prompts.error(texts[Text_Nothing_Copied]);
        return false;
    }
    const std::vector<int> cols = rule_columns(grid, rule);
    const auto rows = clipboard_rows(clip);
    for (const auto* cells : rows) {
        if (cells->size() != cols.size()) {
            prompts.error(texts[Text_Copy_Not_Fitting]);
            return false;
        }
    }
    const int count = static_cast<int>(rows.size());
    if (row + count - 1 > grid.data_rows()) {
        prompts.error(texts[Text_Rows_Past_Last_Row]);
        return false;
    }
    bool in_use = false;
    for (int r = row; r < row + count && !in_use; ++r) in_use = row_in_use(grid, r, cols, rule);
    if (in_use && !prompts.question(texts[Text_Row_Already_Used])) return false;
    for (int i = 0; i < count; ++i)
        write_row(grid, row + i, cols, *rows[static_cast<size_t>(i)], clip.check_flags, rule);
    return true;
}

void Grid_Delete_Rows(int first, int count, Grid& grid, const RowRule& rule) {
    if (!row_ok(grid, first) || count < 1) return;
    count = clamp_count(grid, first, count);
    for (int r = first; r + count <= grid.data_rows(); ++r) move_row(grid, r + count, r, rule);
    for (int r = grid.data_rows() - count + 1; r <= grid.data_rows(); ++r) free_row(grid, r, rule);
}

void Grid_Insert_Rows(int first, int count, Grid& grid, const RowRule& rule) {
    if (!row_ok(grid, first) || count < 1) return;
    count = clamp_count(grid, first, count);
    for (int r = grid.data_rows() - count; r >= first; --r) move_row(grid, r, r + count, rule);
    for (int r = first; r < first + count; ++r) new_row(grid, r, rule);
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
