#pragma once
// TableUndo: undo and redo of the changes made to the tables of a dialog, over a QUndoStack.
//
// It keeps, per table, the cells as of the last recorded step. record() compares the tables
// with that copy and pushes what differs as one step (the cells before and after), so every
// way of changing a grid is recorded the same way: an edit reaching the model, a row
// operation, a header menu, an import. A step holds only the cells that changed.
//
// A row operation moves every row below it. Told where the rows went (rows_moved()), its
// step keeps what it did instead of every moved cell: the rows taken out and put in, with
// their cells, and which cells the shift changes; then, as cells, only what still differs
// (what names the rows by number). Undo and redo give back the same cells either way.
//
//   - add_table() for each table, in tab order; reset() after the tables were read. Before
//     the first reset() nothing is recorded.
//   - A cell edit, check box or list choice reaching a model is recorded by itself.
//   - Actions that change grids directly run inside a Scope: changes made meanwhile are not
//     recorded one by one but as one step when the outermost Scope ends. An amending Scope
//     adds them to the step just recorded from an edit of its cell (a list choice and what
//     follows from it), or makes a step of its own when the last step is another.
//   - undo() / redo() put the cells back, refresh the views and report the first changed cell.
#include <QObject>
#include <QUndoStack>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tables/grid.h"
#include "tables/row_moves.h"

namespace varnisto {

class GridView;

class TableUndo : public QObject {
    Q_OBJECT
public:
    // A cell of one table: table index (tab), grid row, grid column.
    struct Where {
        int table = 0;
        CellPos cell;
        bool operator==(const Where&) const = default;
    };

    explicit TableUndo(QObject* parent = nullptr);
    ~TableUndo() override;

    // Adds the next table; `view` shows `grid`, both outlive this object's use.
    void add_table(Grid* grid, GridView* view);
    // Takes the tables as they are now as the base and forgets every step.
    void reset();
    // Forgets every step (OK, Cancel).
    void clear() { stack_.clear(); }
    // Records the changes since the last step as one step; false when nothing changed.
    bool record() { return record(std::nullopt); }
    // The rows of `grid` (an added table's) went as `moves` says since the last step; the next
    // step keeps that instead of every moved cell. Several moves before that step add up.
    void rows_moved(const Grid* grid, const RowMoves& moves);

    QUndoStack& stack() { return stack_; }
    // Called after a step was undone or redone, with the first cell it changed.
    void on_applied(std::function<void(Where first)> f) { applied_ = std::move(f); }

    // Groups the changes made during its life into one step.
    class Scope {
    public:
        explicit Scope(TableUndo& undo, std::optional<Where> amend_edit_of = std::nullopt);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TableUndo& undo_;
        std::optional<Where> amend_;
    };

private:
    struct Change {
        int table;
        int index;  // into the table's cells, row-major from row 1, column 0
        GridCell before;
        GridCell after;
    };
    // Rows of one table taken out and put in by a step, data columns only (column 0 stays):
    // `removed` rows as numbered before the step, `added` rows as numbered after it, both
    // ascending, their cells row after row; `differs` has a bit per data cell of the rows
    // between (from the first of either to the last), set where the shift changes the cell.
    struct RowShift {
        int table;
        std::vector<int> removed;
        std::vector<GridCell> removed_cells;
        std::vector<int> added;
        std::vector<GridCell> added_cells;
        std::vector<std::uint64_t> differs;
    };
    // What a step did: first its shifts, then its changes; `first` is the first cell that
    // differs between before and after, in tab order, row after row.
    struct StepData {
        std::vector<RowShift> shifts;
        std::vector<Change> changes;
        Where first;
    };
    class Step;
    // The cells of a table as of the last recorded step: column 0 apart, so that a shift
    // moves each row's data cells as one.
    struct Base {
        std::vector<GridCell> heads;              // column 0 of each row
        std::vector<std::vector<GridCell>> data;  // columns 1.. of each row
        GridCell& at(int row, int col) {
            const auto r = static_cast<size_t>(row - 1);
            return col == 0 ? heads[r] : data[r][static_cast<size_t>(col - 1)];
        }
    };
    struct Table {
        Grid* grid;
        GridView* view;
        Base base;
        bool moves_told = false;  // rows_moved() since the last step
        RowMoves moved;           // where the rows went since then, when told
    };

    // `amend`: add the changes to the last step when it is the edit of that cell.
    bool record(std::optional<Where> amend);
    // Turns the table's told moves into a shift of its base; none when they are no shift.
    std::optional<RowShift> shift_of(int table);
    // Does the shift on the table's grid and base, or undoes it.
    void shift_rows(const RowShift& s, bool undoing);
    // Takes rows `out` out of the base and puts rows `in` in with `in_cells`, `width` a row.
    static void shift_base(Base& base, const std::vector<int>& out, const std::vector<int>& in,
                           const std::vector<GridCell>& in_cells, size_t width);
    void apply(const StepData& step, bool undoing);
    static Base base_of(const Grid& grid);

    QUndoStack stack_;
    std::vector<Table> tables_;
    std::function<void(Where)> applied_;
    int busy_ = 0;        // nesting of Scopes and of applying a step
    bool based_ = false;  // reset() ran: the bases are taken
    // The cell of the last step when an edit through a model made it.
    std::optional<Where> last_edit_;
};

}  // namespace varnisto
