#pragma once
// RuleTableDialog: the frame of the table dialogs (DALI access, Set Access). From top to
// bottom: the title panel, one tab per table (a GridView over a grid the frame holds) and the
// bar with OK, Cancel, the dialog's own buttons and Delete / Insert / Copy / Paste Row.
//
// How a dialog uses it:
//   1. Its constructor adds its tables in tab order with add_table(), sets its window size
//      and texts.
//   2. It implements load_tables() (read the files into the tables; throw when a file cannot
//      be read; fill_tables() puts them into the grids), check_tables() (the data check; its
//      first failure), save_tables() (write the files from collect_tables(); throw on
//      failure) and delete_question(), and sets frame_texts_.
//   3. Its own buttons and header menus act through run_action(), which first commits the
//      open cell edit.
//   4. The frame does the rest the same way for every dialog: the files are read each time
//      the dialog is about to show (exec(), show() or open()); when they cannot be read the
//      error is shown and the dialog does not open, so its OK can never overwrite a file it
//      did not read. Before any row operation and before OK the open cell edit is committed,
//      so what was typed counts. OK refuses an empty row with rows in use below it (they
//      would be lost), then runs the check, saves and closes; a refusal or failed check
//      selects the faulty row (and column) on its tab; a refusal, failed check or save leaves
//      the dialog open with its tables as they were. Cancel, Escape and the close box ask
//      before dropping changes. The dialog opens in the table of its page; Ctrl+PageDown
//      and Ctrl+PageUp turn the pages; Tab past the last cell and Ctrl+Tab leave a table for
//      the buttons. Each table is named for screen readers after its tab (name_tables()).
//      A table's grid (model, columns) is made when its tab is first shown: what the frame
//      sets meanwhile (current cell, refused cell, rows) waits for it.
//      OK saves holding the folder's lock, and asks before overwriting a file that another
//      program changed since the reading (written_files()).
//   5. Every table trades with spreadsheets: Export and Import of a CSV file
//      and rows copied to and pasted from the system clipboard as tab-separated text, from the
//      grid's context menu and shortcuts. An import or paste changes the grid only; OK saves it,
//      Cancel drops it.
//   6. Every change to the tables while the dialog is shown is one step of undo (Ctrl+Z) and
//      redo (Ctrl+Y, Ctrl+Shift+Z): an edit reaching the model by itself, anything done through
//      run_action() as one step. OK and Cancel forget the steps.
//   7. Ctrl+F opens the find bar over the grid on screen; Escape closes it (and only it).
//   8. The row operations act on the rows selected by their numbers (Shift+click, Shift+Up /
//      Down extend the block) or else on the current row, with the shortcuts Delete, Insert,
//      Ctrl+C and Ctrl+V. Ctrl+C also puts the rows on the system clipboard (tables with the
//      exchange); Ctrl+V pastes the program's rows while the system clipboard holds what that
//      copy put there, else the rows from the spreadsheet. One row pasted into several
//      selected fills each; a spreadsheet's single column goes into the selected cells of the
//      current column. Delete with cells (not whole rows) selected clears them; Ctrl+D fills
//      them down from the first selected row of each column.
//  10. The cell a table's check refuses is red, the check's message its tool tip, after each
//      change and in the editor while typing.
//   9. When rows move (insert, delete, any paste), what names them by number (the description's
//      references) follows in the same step; the one question of the operation also names
//      the rows that would lose the row they name.
#include <QDialog>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_context.h"
#include "exchange/table_exchange.h"
#include "tables/grid.h"
#include "tables/row_operations.h"
#include "tables/table_spec.h"
#include "ui/grid/grid_view.h"
#include "ui/save_guard.h"
#include "ui/table_undo.h"
#include "ui/widget_kit.h"
#include "util/check_failure.h"

class QAction;
class QPushButton;
class QTabWidget;
class QTimer;

namespace varnisto {

class FileChooser;
class FindBar;
class GridView;

class RuleTableDialog : public QDialog {
    Q_OBJECT
public:
    ~RuleTableDialog() override;

    // Reads the files for the coming showing; false (after showing the error) when they
    // cannot be read. Showing the dialog runs it unless it just ran.
    bool Show_Data();
    // Shows the dialog modally after Show_Data; Rejected without showing when that failed.
    int exec() override;
    // Showing runs Show_Data first and stays hidden (result Rejected) when it fails.
    void setVisible(bool visible) override;
    // Cancel, Escape and the close box: asks before dropping changes made since the showing.
    void reject() override;
    // For a closed dialog: gives back its tables' rows, which the next showing reads from the
    // files again (with the undo's copy of them and the cells as read). Where the user was in
    // each table comes back with the rows; the tab, the columns and the find text stay. Until
    // then OK saves nothing.
    void release_contents();
    // What the user left in the dialog, for one made again in its place: the tab, the size,
    // each table's column widths, place and "a row has been copied" flag, the find text.
    struct Kept {
        struct Table {
            std::vector<int> widths;  // by column; -1 for a hidden one
            GridView::Place place;
            bool copied = false;
        };
        int tab = 0;
        QSize size;
        QString find_text;
        std::vector<Table> tables;
    };
    Kept kept() const;
    // Into a dialog just made, before its first showing; the places come back with the rows.
    void take(const Kept& kept);

    // ---- spreadsheet exchange of the table on screen ----
    // Where Export and Import ask for their file (not owned); nullptr: the file dialog.
    void set_file_chooser(FileChooser* chooser);
    // Writes the active table's rows in use to a CSV file the user chooses.
    void export_table();
    // Replaces the active table's rows by a CSV file's, after a question when rows are in use.
    void import_table();
    // Puts the selected rows (the current one when none) on the clipboard as tab-separated text.
    void copy_rows_to_clipboard();
    // Pastes tab-separated rows from the clipboard from the current row on.
    void paste_rows_from_clipboard();

    // ---- undo, find, shortcuts ----
    // Undoes / redoes the last step, after committing the open edit.
    void undo();
    void redo();
    // The steps of this showing.
    QUndoStack& undo_stack() { return undo_->stack(); }
    // Opens the find bar over the grid on screen.
    void open_find();
    // Made when first asked for (Ctrl+F): most showings never open it.
    FindBar* find_bar();
    // Ctrl+C and Ctrl+V of a table: the row operations and the system clipboard agreed.
    void copy_shortcut();
    void paste_shortcut();
    // Repeat for slaves on the selected rows (the current one when none), on tables whose
    // description has it: asks the copies and steps in a dialog, one step of undo.
    void repeat_rows();
    // Clears the selected cells (the current one when none) as a cleared table holds them.
    void clear_cells();
    // Fills each column of the selected cells down from its first selected row.
    void fill_down();

protected:
    // One button of the dialog's own, placed in the bar after Cancel.
    struct BarButton {
        const char* name;
        int left;
    };

    // Builds the title panel, the tab control `tabs_name` (pages `page_margin` pixels inside)
    // and the bar with OK, Cancel, `extra` and the four row buttons.
    RuleTableDialog(AppContext& ctx, const char* tabs_name, int page_margin,
                    std::initializer_list<BarButton> extra, QWidget* parent);

    // Adds the next tab (page `page_name`, GridView `view_name`) showing a grid of `table_desc`,
    // which the frame keeps and returns: the row operations of the description's row rule (none
    // without one) and the spreadsheet exchange. `copied` is the table's "a row has been
    // copied" flag.
    Grid& add_table(const TableSpec& table_desc, const char* page_name, const char* view_name,
                    bool* copied = nullptr);
    GridView* view(int tab) const;
    Grid& grid(int tab) const;
    int current_tab() const;
    // One of the bar's buttons by its objectName.
    QPushButton* bar_button(const char* name) const;
    // When set, a copy in one table forgets the copy made in the others.
    void set_one_copy_for_all_tables(bool one) { one_copy_ = one; }
    // Keeps the rows of tab `tab` when the dialog is closed: for a table whose cells hold texts
    // of the dialog's own that reading the files does not write.
    void keep_rows_when_closed(int tab);
    // Shows the row buttons exactly on tabs whose table has row operations.
    void show_row_buttons();

    // The typed tables of every tab, collected through their descriptions (the others left cleared).
    ProjectTables collect_tables() const;
    // Fills every tab's grid from its table of `tables`, through its description.
    void fill_tables(const ProjectTables& tables);

    // Ends the edit in progress in every table, keeping what was typed.
    void commit_edits();
    // Runs `action` after committing the open edit, showing an unexpected failure; for the
    // dialog's own buttons and header menus.
    // What the action changes in the tables is one step of undo.
    template <typename F>
    void run_action(F&& action) {
        try {
            commit_edits();
            const TableUndo::Scope step(*undo_);
            action();
        } catch (const std::exception& e) {
            report(e);
        }
    }
    // Runs `change` as part of the step just recorded from an edit of cell `cell` of table
    // `tab` (a list choice and what follows from it); as a step of its own when there is none.
    template <typename F>
    void amend_last_step(int tab, CellPos cell, F&& change) {
        const TableUndo::Scope step(*undo_, TableUndo::Where{tab, cell});
        change();
    }
    // The frame's own texts: the row buttons' tool tips (their caption and shortcut, so after
    // the captions were set) and the find bar.
    void set_frame_texts();

    // The dialog's files and check.
    virtual void load_tables() = 0;
    virtual std::optional<CheckFailure> check_tables() = 0;
    // After the check passed: a warning the user may accept (Yes saves) or not (No keeps the
    // dialog open); none by default.
    virtual std::optional<std::string> check_warning() { return std::nullopt; }
    virtual void save_tables() = 0;
    // The project files save_tables() writes: remembered as they were read, so that OK asks
    // before overwriting another program's change to them.
    virtual std::vector<std::filesystem::path> written_files() const = 0;
    // The confirmation asked before deleting `row` of the active table.
    virtual std::string delete_question(int row) const = 0;
    // After the active tab changed.
    virtual void tab_changed() {}

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

    // The bar's slots.
    void ok();
    void delete_row();
    void insert_row();
    void copy_row();
    void paste_row();

    // String-table entries of the frame's own messages, in the dialog's range.
    struct FrameTexts {
        int discard_question = 0;  // asked before dropping changes
        int empty_row_error = 0;   // "%d": an empty row above rows in use
        int row_name = 0;          // "%d": how a screen reader names a table row
    };
    // Names each table for screen readers after its tab, and their rows; after the tab texts
    // are set (Set_Lang).
    void name_tables();

    AppContext& ctx_;
    FrameTexts frame_texts_;
    QLabel* L_SW_Code_ = nullptr;
    QLabel* L_SW_Desc_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPushButton* Btn_OK_ = nullptr;
    QPushButton* Btn_Cancel_ = nullptr;
    QPushButton* Btn_Delete_Row_ = nullptr;
    QPushButton* Btn_Insert_Row_ = nullptr;
    QPushButton* Btn_Copy_Row_ = nullptr;
    QPushButton* Btn_Paste_Row_ = nullptr;

private:
    struct Table {
        const TableSpec* table_desc;
        Grid grid;
        bool* copied = nullptr;  // the table's "a row has been copied" flag
        GridView* view = nullptr;
        bool keep_rows = false;                // see keep_rows_when_closed
        bool released = false;                 // its rows given back (release_contents)
        std::optional<GridView::Place> place;  // where the user was when they were, or in take()
    };
    // The rows of the released tables back, before the files are read into them.
    void restore_rows();
    // Gives tab `tab` the spreadsheet exchange of its table: context menu and shortcuts.
    void enable_exchange(int tab);
    // The active table when it has row operations and a current row.
    Table* row_target();
    // The rows a row operation acts on: the block of rows selected whole, else the current row.
    struct RowRange {
        int first = 0;
        int count = 0;
    };
    RowRange row_range(const Table& t) const;
    // Whole rows selected in `v`, in one block, or nothing.
    static std::optional<RowRange> selected_block(const GridView* v);
    // Shift+Up / Down on a block of whole rows: moves its moving end by `delta`.
    bool extend_block(GridView* v, int delta);
    // Delete and Insert from the keyboard: only on a block of whole rows, never in an editor.
    void key_row_operation(bool insert);
    // Delete from the keyboard, never in an editor: whole rows as the Delete button, else the
    // selected cells cleared.
    void key_delete();
    // The selected cells of `v` outside column 0 and hidden columns; else the current cell.
    static std::vector<CellPos> selected_cells(const GridView* v);
    // The cell of `table_desc`'s table that its check refuses in `tables`, with the check's message.
    std::optional<std::pair<CellPos, std::string>> refused_cell(const TableSpec& table_desc,
                                                                const ProjectTables& tables) const;
    // Paints the cell each table's check refuses (red, the message as tool tip).
    void show_refusals();
    // Clears (or fills down) the selected cells of the active table, as one step.
    void change_cells(bool fill);
    // Undo / redo went to `where`: its tab, its cell.
    void show_step(TableUndo::Where where);
    void place_find_bar();
    // The grids of the tabs, by table.
    TableGrids table_grids() const;
    // Where the rows of `t` go when its grid becomes `after`, by content; all kept for a
    // table whose rows nothing names.
    RowMoves row_moves(const Table& t, const Grid& after) const;
    // Asks `question` (none when empty) together with the rows that the move would leave
    // without the row they name; true when nothing needs asking or the answer is Yes.
    bool confirm_moves(const TableSpec& table_desc, const RowMoves& moves, const std::string& question);
    // After rows of a table moved: what names them follows (the description's references).
    void follow_moves(const TableSpec& table_desc, const RowMoves& moves);
    // The rows as tab-separated text, for the system clipboard; empty without the exchange.
    std::string rows_text(int tab, RowRange range) const;
    void report(const std::exception& e);
    // The tables' cells as shown after reading, to tell whether anything changed.
    struct CellValue {
        std::string text;
        bool has_check = false;
        bool checked = false;
        bool operator==(const CellValue&) const = default;
    };
    std::vector<std::vector<CellValue>> cell_values() const;
    // Refuses OK when a table has an empty row above rows in use; true when refused.
    bool refuse_gap();
    // Selects `row` of table `tab` on its tab, the cell of `column` when it is not 0, else
    // the whole row, scrolled into view.
    void point_at(int tab, int row, int column);
    void center_on_screen();
    // Tab order: the page list, the table, OK, Cancel and the bar's other buttons.
    void order_tabs();

    // The table of the active tab, or nullptr.
    const TableSpec* exchange_target() const;
    // Puts the active tab's table of `tables` back into its grid.
    void fill_exchange(const exchange::ProjectTables& tables);
    void show_exchange_menu(int tab, const QPoint& pos);

    std::vector<std::unique_ptr<Table>> tables_;
    std::vector<std::vector<QAction*>> exchange_actions_;  // by tab: Export, Import, Copy, Paste
    std::vector<QAction*> repeat_actions_;                 // by tab; nullptr without the command
    FileChooser* file_chooser_ = nullptr;
    std::unique_ptr<FileChooser> file_dialog_;
    std::unique_ptr<ButtonBar> bar_;
    int page_margin_ = 0;
    bool one_copy_ = false;
    bool loaded_ = false;                        // the last reading succeeded
    bool prepared_ = false;                      // Show_Data ran for the coming showing
    std::vector<std::vector<CellValue>> shown_;  // cell_values() after the last reading
    std::unique_ptr<TableUndo> undo_;
    QTimer* refusal_timer_ = nullptr;  // show_refusals once after a burst of changes
    FindBar* find_bar_ = nullptr;
    SaveGuard save_guard_;
};

}  // namespace varnisto
