#pragma once
// GridView: the table widget of every rule table, a QTableView over a core Grid.
//
// How a dialog sets up a table:
//   1. Describe the columns in the core: Grid grid(rows, {GridColumn{...}, ...}). Column 0 is
//      the row-number column (shown as the fixed vertical header, a click on it selects the
//      row). For each data column set `title` (header), `hint` (header tool tip), `width`,
//      `editor` (Text, CheckBox, List, EditableList), `hidden`, `read_only`, `background`
//      (0xRRGGBB), and for lists either `items` or a `list_provider` (called with the row when
//      the editor opens, so a list can follow other cells of the row). Per-cell colours and
//      read-only flags live in GridCell; a check box whose state is kept apart from the text is
//      a cell with `has_check` (the check-box family of row operations).
//   2. view->set_grid(&grid): the view builds its model and applies widths and hidden columns;
//      set_grid_when_shown(&grid) waits to do so until the view is first shown or its model
//      asked for. Titles, hints or widths changed later (Set_Lang): view->apply_columns().
//   3. After changing cells in the core (loading, row operations): view->refresh().
//   4. Reactions: itemChosen(row, col, text) fires when an item is picked from a list (not when
//      text is typed); headerMenuRequested(col, pos) on a right click on a title, or
//      set_header_menu(col, menu) to pop a menu there; set_enter_key_rule /
//      set_header_double_click_rule apply the table options (Enter moves on, double click on
//      a title fits the column); fit_column(col) fits one column by hand.
//   5. Before reading the grid on OK: view->commit_edit() keeps a cell still being edited.
//   6. Keys: Tab and Shift+Tab move from cell to cell and leave the table past its last or
//      before its first cell; Ctrl+Tab and Ctrl+Shift+Tab leave it at once, also from a cell
//      being edited; Ctrl+PageDown and Ctrl+PageUp are left to the window (the tab pages).
//      Screen readers read a cell with its column title and row (set_row_format).
//   Rows and columns in this interface are grid coordinates (data rows from 1).
#include <QHash>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "tables/grid.h"
#include "ui/grid/steady_view.h"

class QMenu;
class QTabWidget;

namespace varnisto {

class GridModel;
class GridDelegate;

class GridView : public SteadyView<QTableView> {
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);
    using QTableView::edit;

    // Shows `grid` (owned by the caller, must outlive the view or be replaced first).
    void set_grid(Grid* grid);
    // The same, but the model is made only when the view is first shown or its model first
    // asked for: a table on a tab not yet opened costs nothing to make. Until then what is set
    // for the view (current cell, refused cell, columns) waits for the model.
    void set_grid_when_shown(Grid* grid);
    Grid* grid() const { return grid_; }
    // The view's model; made now when set_grid_when_shown left it for later.
    GridModel* grid_model() const;
    // Makes the model now if it waits: cheapest before the view is shown, while hidden.
    void make_model_now();
    // Runs `f` with the view's model now when it is made, else as soon as it is.
    void with_model(std::function<void(GridModel&)> f);
    // What GridModel does of the same name, waiting for the model when it is not made yet.
    void replace_rows(Grid rows);
    void refresh_rows(int first, int last);
    void set_refused(CellPos cell, const QString& why);
    // The columns' widths, -1 for a hidden one; set before the model is made, they wait for it.
    std::vector<int> column_widths() const;
    void set_column_widths(const std::vector<int>& widths);

    // Re-applies titles, widths and hidden flags of the columns.
    void apply_columns();
    // Width the title of column `col` needs in the header (0 for none).
    int title_width(int col) const;
    // Repaints every cell and title after the grid was changed directly.
    void refresh();
    // Without the row-number column (tables that have no fixed column): column 0 is shown as
    // an ordinary column and there is no vertical header.
    void set_fixed_column(bool fixed);

    // Current cell in grid coordinates (row 0 when there is none).
    CellPos current_cell() const;
    // The current grid row, 0 when there is none.
    int current_row() const { return current_cell().row; }
    // Makes (row, col) current, selecting that cell.
    void set_current_cell(CellPos pos);
    // Selects a whole row and makes it current.
    void select_grid_row(int row);
    // Fits a column's width to its title and contents (plus a small margin).
    void fit_column(int col);
    // Ends an edit in progress, keeping what was typed (call before reading the grid on OK).
    void commit_edit();

    // Where the user is in the table: the current cell, the selected cells, the scrolling.
    struct Place {
        CellPos current;
        std::vector<std::pair<CellPos, CellPos>> selected;  // top left, bottom right
        int across = 0;
        int down = 0;
    };
    Place place() const;
    // Back to `place` as far as the table's rows reach; a view never painted yet scrolls there
    // once apply_pending_place() is called with the view shown at its size.
    void restore_place(const Place& place);
    void apply_pending_place();

    // Pops `menu` at a right click on the title of `col` (nullptr removes it).
    void set_header_menu(int col, QMenu* menu);
    // Applies the Enter-key rule while `enabled()` is true.
    void set_enter_key_rule(std::function<bool()> enabled);
    // Fits a column on a double click on its title while `enabled()` is true.
    void set_header_double_click_rule(std::function<bool()> enabled);
    // How a screen reader names a cell's row ("Row %d"); see GridModel::set_row_format.
    void set_row_format(const QString& format);
    // What the table's check says of `text` in `cell`: its message, empty when accepted. While
    // a text is typed the editor shows a refused one in red with the message as tool tip.
    using CellCheck = std::function<QString(CellPos cell, const QString& text)>;
    void set_cell_check(CellCheck check) { cell_check_ = std::move(check); }

signals:
    // An item was picked from the list of cell (row, col); the grid already holds `text`.
    void itemChosen(int row, int col, const QString& text);
    // A right click on the title of column `col`, at `global_pos`.
    void headerMenuRequested(int col, const QPoint& global_pos);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // Builds the model over grid_ and applies what waited for it.
    void make_model();
    void on_header_menu(const QPoint& pos);
    bool apply_enter_rule();
    // True when the current cell is the last (forward) or first cell that Tab reaches.
    bool at_tab_end(bool forward) const;
    // Moves the keyboard focus out of the table, to the next or previous control.
    void leave(bool forward);
    // Lets Ctrl+Tab leave from the editor of `index` too.
    void watch_editor(const QModelIndex& index);
    // Opens the current cell's editor with the typed key; false when the key is not typing.
    bool type_into_current_cell(QKeyEvent* event);

    Grid* grid_ = nullptr;
    GridModel* model_ = nullptr;
    GridDelegate* delegate_ = nullptr;
    bool fixed_column_ = true;
    bool row_header_made_ = false;  // the row numbers' header, made with the first model
    QHash<int, QPointer<QMenu>> header_menus_;
    std::function<bool()> enter_rule_;
    std::function<bool()> dbl_click_rule_;
    QWidget* corner_ = nullptr;
    // The scrolling of a place restored before the view was first painted, waiting for
    // apply_pending_place().
    std::optional<QPoint> unpainted_scroll_;
    bool painted_ = false;
    QPersistentModelIndex popup_for_;  // list cell whose list opens with its editor
    QString row_format_;
    CellCheck cell_check_;
    // Waiting for the model (set_grid_when_shown).
    std::vector<std::function<void(GridModel&)>> model_users_;
    std::optional<CellPos> waiting_current_;
    std::optional<Place> waiting_place_;
    std::vector<int> waiting_widths_;
    CellPos waiting_refused_;
    QString waiting_refused_why_;
};

// A tab page named `page_name` holding one GridView named `view_name` over `grid`, `margin`
// pixels from the page's edges; the page is added to `tabs` with an empty caption. The view
// makes its model when first shown (set_grid_when_shown): its columns are then applied once,
// with the dialog's texts, and a tab never opened costs nothing more.
GridView* add_grid_page(QTabWidget* tabs, const char* page_name, const char* view_name, Grid* grid,
                        int margin);

}  // namespace varnisto
