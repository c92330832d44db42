#include "ui/table_undo.h"

#include <QUndoCommand>
#include <algorithm>
#include <bit>
#include <iterator>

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

// The rows a shift touches: from the first row taken out or put in to the last; the rows
// outside keep their place, as many rows leave as come.
std::pair<int, int> shifted_rows(const std::vector<int>& out, const std::vector<int>& in) {
    if (out.empty() || in.empty()) return {0, -1};
    return {std::min(out.front(), in.front()), std::max(out.back(), in.back())};
}

// Whether no kept row moves down: above every row, at least as many rows leave as come.
bool moves_up_only(const std::vector<int>& out, const std::vector<int>& in) {
    size_t o = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        while (o < out.size() && out[o] <= in[i]) ++o;
        if (o < i + 1) return false;
    }
    return true;
}

// Whether no kept row moves up: below every row, at least as many rows leave as come.
bool moves_down_only(const std::vector<int>& out, const std::vector<int>& in) {
    size_t o = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const int row = in[in.size() - 1 - i];
        while (o < out.size() && out[out.size() - 1 - o] >= row) ++o;
        if (o < i + 1) return false;
    }
    return true;
}

// Calls f(i) for each set bit first + i of `bits`, i below `count`, in order.
template <typename F>
void for_each_bit(const std::vector<std::uint64_t>& bits, size_t first, size_t count, F f) {
    const size_t end = first + count;
    for (size_t word = first / 64; word * 64 < end; ++word) {
        std::uint64_t w = bits[word];
        const size_t base = word * 64;
        if (base < first) w &= ~std::uint64_t{0} << (first - base);
        if (end - base < 64) w &= (std::uint64_t{1} << (end - base)) - 1;
        while (w != 0) {
            f(base + static_cast<size_t>(std::countr_zero(w)) - first);
            w &= w - 1;
        }
    }
}

// Walks a shift in the order that does it in place, top down when no kept row moves down,
// else bottom up: rows `out` leave, the k-th row of `in` (numbered as after) comes by
// put_row(k, row), the others go by move_row(from, to) and keep their order. Each row from
// the first touched to the last is written once, after what it held was read.
template <typename MoveRow, typename PutRow>
void walk_shift(const std::vector<int>& out, const std::vector<int>& in, MoveRow move_row, PutRow put_row) {
    const auto [lo, hi] = shifted_rows(out, in);
    if (hi < lo) return;
    if (moves_up_only(out, in)) {
        size_t o = 0, i = 0;
        int from = lo;
        for (int to = lo; to <= hi; ++to) {
            if (i < in.size() && in[i] == to) {
                put_row(i++, to);
                continue;
            }
            while (o < out.size() && out[o] == from) ++o, ++from;
            if (from != to) move_row(from, to);
            ++from;
        }
    } else {
        size_t o = out.size(), i = in.size();
        int from = hi;
        for (int to = hi; to >= lo; --to) {
            if (i > 0 && in[i - 1] == to) {
                put_row(--i, to);
                continue;
            }
            while (o > 0 && out[o - 1] == from) --o, --from;
            if (from != to) move_row(from, to);
            --from;
        }
    }
}

}  // namespace

void TableUndo::shift_base(Base& base, const std::vector<int>& out, const std::vector<int>& in,
                           const std::vector<GridCell>& in_cells, size_t width) {
    walk_shift(
        out, in,
        // The row read is written later, so it may take the old one's place.
        [&base](int from, int to) {
            std::swap(base.data[static_cast<size_t>(from - 1)], base.data[static_cast<size_t>(to - 1)]);
        },
        [&](size_t k, int to) {
            const auto first = in_cells.begin() + static_cast<std::ptrdiff_t>(k * width);
            std::copy(first, first + static_cast<std::ptrdiff_t>(width),
                      base.data[static_cast<size_t>(to - 1)].begin());
        });
}

// One user action: what it did to the cells, to be undone and redone.
class TableUndo::Step : public QUndoCommand {
public:
    Step(TableUndo& owner, StepData data, bool amend)
        : owner_(owner), data_(std::move(data)), amend_(amend) {}

    // Every step may take an amendment (see mergeWith); others are never merged.
    int id() const override { return 1; }
    bool mergeWith(const QUndoCommand* other) override {
        const auto* o = static_cast<const Step*>(other);
        // An amendment moving rows would need its shift after this step's changes.
        if (!o->amend_ || !o->data_.shifts.empty()) return false;
        std::vector<Change>& changes = data_.changes;
        for (const Change& c : o->data_.changes) {
            auto it = std::find_if(changes.begin(), changes.end(),
                                   [&](const Change& m) { return m.table == c.table && m.index == c.index; });
            if (it != changes.end())
                it->after = c.after;
            else
                changes.push_back(c);
        }
        return true;
    }
    void undo() override { owner_.apply(data_, true); }
    void redo() override {
        // The first redo comes with the push, when the change is already in the grids.
        if (std::exchange(first_, false)) return;
        owner_.apply(data_, false);
    }

private:
    TableUndo& owner_;
    StepData data_;
    bool amend_;
    bool first_ = true;
};

// QUndoStack accepts a limit only while it is empty, hence the call here.
TableUndo::TableUndo(QObject* parent) : QObject(parent) { stack_.setUndoLimit(Undo_Limit); }

// stack_ is declared first and would be destroyed last; clearing it here drops the steps while the
// other members still exist.
TableUndo::~TableUndo() { stack_.clear(); }

TableUndo::Base TableUndo::base_of(const Grid& grid) {
    Base base;
    base.heads.reserve(static_cast<size_t>(grid.data_rows()));
    base.data.reserve(static_cast<size_t>(grid.data_rows()));
    for (int r = 1; r <= grid.data_rows(); ++r) {
        const GridCell* row = grid.row_cells(r);
        base.heads.push_back(row[0]);
        base.data.emplace_back(row + 1, row + grid.column_total());
    }
    return base;
}

void TableUndo::add_table(Grid* grid, GridView* view) {
    // The base is taken by reset(), after the reading.
    tables_.push_back({grid, view, {}, false, {}});
    // An edit through the model is a step of its own; changes inside a Scope wait for its end.
    const int table = static_cast<int>(tables_.size()) - 1;
    // The model of a tab not yet shown comes later: until then nothing can edit through it.
    view->with_model([this, table](GridModel& model) {
        connect(&model, &QAbstractItemModel::dataChanged, this,
                [this, table](const QModelIndex& from, const QModelIndex& to) {
                    if (busy_ != 0 || !record()) return;
                    if (from == to) last_edit_ = Where{table, {GridModel::grid_row(from), from.column()}};
                });
    });
}

void TableUndo::reset() {
    based_ = true;
    stack_.clear();
    last_edit_.reset();
    for (Table& t : tables_) {
        t.base = base_of(*t.grid);
        t.moves_told = false;
    }
}

void TableUndo::rows_moved(const Grid* grid, const RowMoves& moves) {
    for (Table& t : tables_) {
        if (t.grid != grid) continue;
        if (!t.moves_told) {
            t.moved = moves;
            t.moves_told = true;
        } else if (t.moved.to.size() == moves.to.size()) {
            for (int& to : t.moved.to) to = to == 0 ? 0 : moves.row_of(to);
        } else {
            t.moved.to.clear();  // moves that do not fit: the step keeps the cells
        }
    }
}

std::optional<TableUndo::RowShift> TableUndo::shift_of(int table) {
    Table& t = tables_[static_cast<size_t>(table)];
    if (!t.moves_told) return std::nullopt;
    t.moves_told = false;
    const int rows = t.grid->data_rows();
    const std::vector<int>& to = t.moved.to;
    if (static_cast<int>(to.size()) != rows) return std::nullopt;
    // Only moves that keep the rows in their order are a shift (insert and delete are).
    RowShift s{table, {}, {}, {}, {}, {}};
    std::vector<bool> reached(static_cast<size_t>(rows) + 1, false);
    int last = 0;
    for (int k = 1; k <= rows; ++k) {
        const int dest = to[static_cast<size_t>(k - 1)];
        if (dest == 0) {
            s.removed.push_back(k);
            continue;
        }
        if (dest <= last || dest > rows) return std::nullopt;
        last = dest;
        reached[static_cast<size_t>(dest)] = true;
    }
    if (s.removed.empty()) return std::nullopt;
    // The kept rows in order fill the rows not put in, so the two lists say it all.
    for (int j = 1; j <= rows; ++j)
        if (!reached[static_cast<size_t>(j)]) s.added.push_back(j);
    // Kept rows moving both ways would need a second pass; such moves keep their cells.
    if (!moves_up_only(s.removed, s.added) && !moves_down_only(s.removed, s.added)) return std::nullopt;
    const size_t width = static_cast<size_t>(t.grid->column_total() - 1);
    for (int r : s.added) {
        const GridCell* row = t.grid->row_cells(r);
        s.added_cells.insert(s.added_cells.end(), row + 1, row + 1 + width);
    }
    // Which cells the shift changes, so that undo and redo write only those.
    const auto [lo, hi] = shifted_rows(s.removed, s.added);
    s.differs.assign((static_cast<size_t>(hi - lo + 1) * width + 63) / 64, 0);
    auto mark = [&](int row, const GridCell* coming) {
        const std::vector<GridCell>& was = t.base.data[static_cast<size_t>(row - 1)];
        for (size_t c = 0; c < width; ++c)
            if (!same(coming[c], was[c])) {
                const size_t bit = static_cast<size_t>(row - lo) * width + c;
                s.differs[bit / 64] |= std::uint64_t{1} << (bit % 64);
            }
    };
    walk_shift(
        s.removed, s.added,
        [&](int from, int row) { mark(row, t.base.data[static_cast<size_t>(from - 1)].data()); },
        [&](size_t k, int row) { mark(row, s.added_cells.data() + k * width); });
    for (int r : s.removed) {
        std::vector<GridCell>& row = t.base.data[static_cast<size_t>(r - 1)];
        std::move(row.begin(), row.end(), std::back_inserter(s.removed_cells));
    }
    shift_base(t.base, s.removed, s.added, s.added_cells, width);
    return s;
}

bool TableUndo::record(std::optional<Where> amend_edit_of) {
    // Before the first reset() the tables are not read yet: nothing to record.
    if (!based_) return false;
    // The first cell that differs names the step, whatever it keeps.
    std::optional<Where> first;
    for (int i = 0; i < static_cast<int>(tables_.size()) && !first; ++i) {
        Table& t = tables_[static_cast<size_t>(i)];
        const int cols = t.grid->column_total();
        for (int r = 1; r <= t.grid->data_rows() && !first; ++r) {
            const GridCell* now = t.grid->row_cells(r);
            for (int c = 0; c < cols; ++c)
                if (!same(now[c], t.base.at(r, c))) {
                    first = Where{i, {r, c}};
                    break;
                }
        }
    }
    if (!first) {
        for (Table& t : tables_) t.moves_told = false;
        return false;
    }
    StepData step;
    step.first = *first;
    for (int i = 0; i < static_cast<int>(tables_.size()); ++i)
        if (auto s = shift_of(i)) step.shifts.push_back(std::move(*s));
    // What still differs after the shifts: the cells that follow the rows, and any other.
    for (int i = 0; i < static_cast<int>(tables_.size()); ++i) {
        Table& t = tables_[static_cast<size_t>(i)];
        const int cols = t.grid->column_total();
        for (int r = 1; r <= t.grid->data_rows(); ++r) {
            const GridCell* now = t.grid->row_cells(r);
            for (int c = 0; c < cols; ++c) {
                GridCell& was = t.base.at(r, c);
                if (same(now[c], was)) continue;
                step.changes.push_back({i, (r - 1) * cols + c, was, now[c]});
                was = now[c];
            }
        }
    }
    const bool amend = amend_edit_of && last_edit_ == amend_edit_of && stack_.index() > 0;
    last_edit_.reset();
    stack_.push(new Step(*this, std::move(step), amend));
    return true;
}

void TableUndo::shift_rows(const RowShift& s, bool undoing) {
    Table& t = tables_[static_cast<size_t>(s.table)];
    const std::vector<int>& out = undoing ? s.added : s.removed;
    const std::vector<int>& in = undoing ? s.removed : s.added;
    const std::vector<GridCell>& in_cells = undoing ? s.removed_cells : s.added_cells;
    Grid& g = *t.grid;
    const size_t width = static_cast<size_t>(g.column_total() - 1);
    // The cells that differ are the same both ways; the others are left as they are.
    const int lo = shifted_rows(out, in).first;
    const std::vector<std::uint64_t>& bits = s.differs;
    auto differs = [&bits](size_t bit) { return ((bits[bit / 64] >> (bit % 64)) & 1U) != 0; };
    auto first_bit = [lo, width](int row) { return static_cast<size_t>(row - lo) * width; };
    walk_shift(
        out, in,
        [&](int from, int to) {
            GridCell* a = g.row_cells(from) + 1;
            GridCell* b = g.row_cells(to) + 1;
            const size_t bit_from = first_bit(from);
            for_each_bit(bits, first_bit(to), width, [&](size_t c) {
                // A cell that its own row gets anew later may go; else it must stay.
                if (differs(bit_from + c))
                    b[c] = std::move(a[c]);
                else
                    b[c] = a[c];
            });
        },
        [&](size_t k, int to) {
            GridCell* b = g.row_cells(to) + 1;
            for_each_bit(bits, first_bit(to), width, [&](size_t c) { b[c] = in_cells[k * width + c]; });
        });
    shift_base(t.base, out, in, in_cells, width);
}

void TableUndo::apply(const StepData& step, bool undoing) {
    last_edit_.reset();
    for (Table& t : tables_) t.moves_told = false;
    ++busy_;
    // Rows touched per table, first and last: only those are repainted.
    std::vector<std::pair<int, int>> touched(tables_.size(), {0, -1});
    auto touch = [&](int table, int from, int to) {
        auto& [first, last] = touched[static_cast<size_t>(table)];
        if (last < first) {
            first = from;
            last = to;
        } else {
            first = std::min(first, from);
            last = std::max(last, to);
        }
    };
    auto put = [&](const Change& c) {
        Table& t = tables_[static_cast<size_t>(c.table)];
        const int cols = t.grid->column_total();
        const int row = c.index / cols + 1, col = c.index % cols;
        const GridCell& value = undoing ? c.before : c.after;
        t.grid->cell(row, col) = value;
        t.base.at(row, col) = value;
        touch(c.table, row, row);
    };
    auto shift = [&](const RowShift& s) {
        shift_rows(s, undoing);
        const auto [lo, hi] = shifted_rows(s.removed, s.added);
        if (lo <= hi) touch(s.table, lo, hi);
    };
    if (undoing) {
        std::for_each(step.changes.rbegin(), step.changes.rend(), put);
        std::for_each(step.shifts.rbegin(), step.shifts.rend(), shift);
    } else {
        std::for_each(step.shifts.begin(), step.shifts.end(), shift);
        std::for_each(step.changes.begin(), step.changes.end(), put);
    }
    for (size_t i = 0; i < tables_.size(); ++i)
        if (touched[i].second >= touched[i].first)
            tables_[i].view->refresh_rows(touched[i].first, touched[i].second);
    --busy_;
    if (applied_) applied_(step.first);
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
