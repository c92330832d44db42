/*
 * Turns differences between the grids and a cached copy of their cells into undo steps, and plays
 * those steps back. The dataChanged handler and the end of the outermost Scope both go through
 * record(), which brings the copy up to date and pushes a Step. Undoing or redoing a Step leads to
 * apply(), which writes grid and copy together, so the next comparison finds no difference. busy_
 * holds recording off meanwhile, and last_edit_ names the cell whose step may still be amended.
 * Cells are found by a flat index, so a grid must keep its dimensions between resets.
 */
#include "ui/table_undo.h"

#include <QUndoCommand>
#include <algorithm>

#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"

namespace varnisto {

namespace {

// Long sessions with many whole-table steps must not eat the memory.
constexpr int Undo_Limit = 500;

// Decides what counts as a change: a difference in a field not compared here does not make a step
// by itself, so a new field that users can alter belongs in this list.
bool same(const GridCell& a, const GridCell& b) {
    return a.text == b.text && a.has_check == b.has_check && a.checked == b.checked &&
           a.read_only == b.read_only && a.background == b.background;
}

}  // namespace

// One user action: the cells it changed, before and after.
class TableUndo::Step : public QUndoCommand {
public:
    Step(TableUndo& owner, std::vector<Change> changes, bool amend)
        : owner_(owner), changes_(std::move(changes)), amend_(amend) {}

    // Every step may take an amendment (see mergeWith); others are never merged.
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override {
        // QUndoStack offers only commands with equal ids for merging, so the cast holds as long as
        // no other command class pushed on this stack returns 1.
        const auto* o = static_cast<const Step*>(other);
        if (!o->amend_) return false;
        for (const Change& c : o->changes_) {
            auto it = std::find_if(changes_.begin(), changes_.end(),
                                   [&](const Change& m) { return m.table == c.table && m.index == c.index; });
            // The older `before` stays: a cell recorded as A to B and amended from B to C becomes
            // A to C, and one undo brings back A.
            if (it != changes_.end())
                it->after = c.after;
            else
                changes_.push_back(c);
        }
        return true;
    }
    void undo() override { owner_.apply(changes_, true); }
    void redo() override {
        // The first redo comes with the push, when the change is already in the grids.
        if (std::exchange(first_, false)) return;
        owner_.apply(changes_, false);
    }

private:
    TableUndo& owner_;
    std::vector<Change> changes_;
    bool amend_;
    bool first_ = true;
};

// QUndoStack accepts a limit only while it is empty, hence the call here.
TableUndo::TableUndo(QObject* parent) : QObject(parent) { stack_.setUndoLimit(Undo_Limit); }

// stack_ is declared first and would be destroyed last; clearing it here drops the steps while the
// other members still exist.
TableUndo::~TableUndo() { stack_.clear(); }

std::vector<GridCell> TableUndo::cells_of(const Grid& grid) {
    std::vector<GridCell> cells;
    cells.reserve(static_cast<size_t>(grid.data_rows() * grid.column_total()));
    for (int r = 1; r <= grid.data_rows(); ++r)
        for (int c = 0; c < grid.column_total(); ++c) cells.push_back(grid.cell(r, c));
    return cells;
}

void TableUndo::add_table(Grid* grid, GridView* view) {
    tables_.push_back({grid, view, cells_of(*grid)});
    // An edit through the model is a step of its own; changes inside a Scope wait for its end.
    const int table = static_cast<int>(tables_.size()) - 1;
    connect(view->grid_model(), &QAbstractItemModel::dataChanged, this,
            [this, table](const QModelIndex& from, const QModelIndex& to) {
                if (busy_ != 0 || !record()) return;
                // Set after record(), which clears last_edit_. Only a single-cell change can be
                // amended later; a signal covering a range leaves no cell to match.
                if (from == to) last_edit_ = Where{table, {GridModel::grid_row(from), from.column()}};
            });
}

void TableUndo::reset() {
    stack_.clear();
    last_edit_.reset();
    for (Table& t : tables_) t.base = cells_of(*t.grid);
}

bool TableUndo::record(std::optional<Where> amend_edit_of) {
    std::vector<Change> changes;
    for (int i = 0; i < static_cast<int>(tables_.size()); ++i) {
        Table& t = tables_[static_cast<size_t>(i)];
        const int cols = t.grid->column_total();
        for (int r = 1; r <= t.grid->data_rows(); ++r)
            for (int c = 0; c < cols; ++c) {
                // Same row-major order as cells_of(): with 4 columns, row 3, column 1 gives 2 * 4
                // + 1 = 9, and apply() turns 9 back into row 9 / 4 + 1 = 3, column 9 % 4 = 1.
                const size_t k = static_cast<size_t>((r - 1) * cols + c);
                const GridCell& now = t.grid->cell(r, c);
                if (same(now, t.base[k])) continue;
                changes.push_back({i, static_cast<int>(k), t.base[k], now});
                t.base[k] = now;
            }
    }
    if (changes.empty()) return false;
    // Amending needs a step below the current index to merge into. Since last_edit_ is cleared
    // next, an edit takes one amendment at most; a second one becomes a separate step.
    const bool amend = amend_edit_of && last_edit_ == amend_edit_of && stack_.index() > 0;
    last_edit_.reset();
    stack_.push(new Step(*this, std::move(changes), amend));
    return true;
}

void TableUndo::apply(const std::vector<Change>& changes, bool undoing) {
    last_edit_.reset();
    if (changes.empty()) return;
    ++busy_;
    // Rows touched per table, first and last: only those are repainted.
    std::vector<std::pair<int, int>> touched(tables_.size(), {0, -1});
    auto put = [&](const Change& c) {
        Table& t = tables_[static_cast<size_t>(c.table)];
        const int cols = t.grid->column_total();
        const int row = c.index / cols + 1;
        const GridCell& value = undoing ? c.before : c.after;
        t.grid->cell(row, c.index % cols) = value;
        t.base[static_cast<size_t>(c.index)] = value;
        auto& [first, last] = touched[static_cast<size_t>(c.table)];
        // The initial {0, -1} means no row yet. Changes in rows 5 and 2 give {5, 5}, then {2, 5}.
        if (last < first) {
            first = last = row;
        } else {
            first = std::min(first, row);
            last = std::max(last, row);
        }
    };
    if (undoing)
        std::for_each(changes.rbegin(), changes.rend(), put);
    else
        std::for_each(changes.begin(), changes.end(), put);
    for (size_t i = 0; i < tables_.size(); ++i)
        if (touched[i].second >= touched[i].first)
            tables_[i].view->grid_model()->refresh_rows(touched[i].first, touched[i].second);
    --busy_;
    // Called once busy_ is back down, so an edit the callback makes through a model is recorded as
    // usual.
    if (applied_) {
        const Change& first = changes.front();
        const int cols = tables_[static_cast<size_t>(first.table)].grid->column_total();
        applied_({first.table, {first.index / cols + 1, first.index % cols}});
    }
}

TableUndo::Scope::Scope(TableUndo& undo, std::optional<Where> amend_edit_of)
    : undo_(undo), amend_(amend_edit_of) {
    ++undo_.busy_;
}

TableUndo::Scope::~Scope() {
    // Inner Scopes only lower the count, so the outermost one's amend_ decides and theirs are
    // ignored.
    if (--undo_.busy_ == 0) undo_.record(amend_);
}

}  // namespace varnisto
