#pragma once
// TableUndo: undo and redo of the changes made to the tables of a dialog, over a QUndoStack.
//
// It keeps, per table, the cells as of the last recorded step. record() compares the tables
// with that copy and pushes what differs as one step (the cells before and after), so every
// way of changing a grid is recorded the same way: an edit reaching the model, a row
// operation, a header menu, an import. A step holds only the cells that changed.
//
//   - add_table() for each table, in tab order; reset() after the tables were read.
//   - A cell edit, check box or list choice reaching a model is recorded by itself.
//   - Actions that change grids directly run inside a Scope: changes made meanwhile are not
//     recorded one by one but as one step when the outermost Scope ends. An amending Scope
//     adds them to the step just recorded from an edit of its cell (a list choice and what
//     follows from it), or makes a step of its own when the last step is another.
//   - undo() / redo() put the cells back, refresh the views and report the first changed cell.
#include <QObject>
#include <QUndoStack>
#include <functional>
#include <optional>
#include <vector>

#include "tables/grid.h"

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
    class Step;
    struct Table {
        Grid* grid;
        GridView* view;
        std::vector<GridCell> base;  // the cells as of the last recorded step
    };

    // `amend`: add the changes to the last step when it is the edit of that cell.
    bool record(std::optional<Where> amend);
    void apply(const std::vector<Change>& changes, bool undoing);
    static std::vector<GridCell> cells_of(const Grid& grid);

    QUndoStack stack_;
    std::vector<Table> tables_;
    std::function<void(Where)> applied_;
    int busy_ = 0;  // nesting of Scopes and of applying a step
    // The cell of the last step when an edit through a model made it.
    std::optional<Where> last_edit_;
};

}  // namespace varnisto
