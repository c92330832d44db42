#include "ui/rule_table_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <utility>

#include "tables/cell_fill.h"
#include "tables/conversions.h"
#include "tables/project_tables.h"
#include "ui/file_chooser.h"
#include "ui/find_bar.h"
#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"
#include "ui/repeat_dialog.h"
#include "util/atomic_file.h"

namespace varnisto {

namespace {

constexpr int Title_Height = 69;
constexpr int Bar_Height = 40;
constexpr QSize Button_Size(110, 28);
constexpr int Button_Top = 6;

// The question before deleting several rows.
constexpr int Text_Delete_Rows = 904;

// The shortcuts of the row operations, shown in the buttons' tool tips. Functions: the
// standard keys can be known only once the application exists.
QKeySequence Key_Delete_Rows() { return QKeySequence(Qt::Key_Delete); }
QKeySequence Key_Insert_Rows() { return QKeySequence(Qt::Key_Insert); }
QKeySequence Key_Copy_Rows() { return QKeySequence(QKeySequence::Copy); }
QKeySequence Key_Paste_Rows() { return QKeySequence(QKeySequence::Paste); }
QKeySequence Key_Fill_Down() { return QKeySequence(Qt::CTRL | Qt::Key_D); }

// An action of a grid, live while the grid (or its editor) has the focus; an editor's own
// Copy, Paste and Delete win over these.
template <typename Receiver, typename F>
QAction* add_view_action(QWidget* view, const char* name, const QKeySequence& key, Receiver* context, F&& f) {
    auto* a = new QAction(view);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(a, &QAction::triggered, context, std::forward<F>(f));
    view->addAction(a);
    return a;
}

// What a system clipboard gives back may differ in its line ends.
QString plain_lines(QString text) { return text.remove(QLatin1Char('\r')); }

// Answers Yes without showing anything, to learn what an operation would do and ask.
class TrialPrompts : public Prompts {
public:
    void error(const std::string&) override {}
    void warning(const std::string&) override {}
    bool question(const std::string&) override {
        asked = true;
        return true;
    }
    bool asked = false;
};

}  // namespace

RuleTableDialog::RuleTableDialog(AppContext& ctx, const char* tabs_name, int page_margin,
                                 std::initializer_list<BarButton> extra, QWidget* parent)
    : QDialog(parent), ctx_(ctx), page_margin_(page_margin), undo_(std::make_unique<TableUndo>()) {
    setFont(dialog_font());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TitlePanel title = make_title_panel(this, to_q(ctx_.state.SW_Code));
    title.panel->setFixedHeight(Title_Height);
    L_SW_Code_ = title.code;
    L_SW_Desc_ = title.desc;
    layout->addWidget(title.panel);

    // A paste, an undo or a file's load changes many cells at once: the tables are checked
    // once after the burst, not after each cell.
    refusal_timer_ = new QTimer(this);
    refusal_timer_->setSingleShot(true);
    refusal_timer_->setInterval(0);
    connect(refusal_timer_, &QTimer::timeout, this, &RuleTableDialog::show_refusals);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QString::fromLatin1(tabs_name));
    layout->addWidget(tabs_, 1);

    bar_ = std::make_unique<ButtonBar>(this, Bar_Height, Button_Size, Button_Top);
    Btn_OK_ = bar_->add("Btn_OK", 16);
    Btn_Cancel_ = bar_->add("Btn_Cancel", 134);
    for (const BarButton& b : extra) bar_->add(b.name, b.left);
    Btn_Delete_Row_ = bar_->add("Btn_Delete_Row", 252);
    Btn_Insert_Row_ = bar_->add("Btn_Insert_Row", 370);
    Btn_Copy_Row_ = bar_->add("Btn_Copy_Row", 488);
    Btn_Paste_Row_ = bar_->add("Btn_Paste_Row", 606);
    layout->addWidget(bar_->panel());

    connect(Btn_OK_, &QPushButton::clicked, this, &RuleTableDialog::ok);
    connect(Btn_Cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(Btn_Delete_Row_, &QPushButton::clicked, this, &RuleTableDialog::delete_row);
    connect(Btn_Insert_Row_, &QPushButton::clicked, this, &RuleTableDialog::insert_row);
    connect(Btn_Copy_Row_, &QPushButton::clicked, this, &RuleTableDialog::copy_row);
    connect(Btn_Paste_Row_, &QPushButton::clicked, this, &RuleTableDialog::paste_row);
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        show_row_buttons();
        tab_changed();
        if (current_tab() >= 0 && current_tab() < static_cast<int>(tables_.size())) {
            if (find_bar_ != nullptr) find_bar_->set_view(view(current_tab()));
            place_find_bar();
            // Shown now at its size: a place kept from a closed dialog can scroll it.
            if (isVisible()) view(current_tab())->apply_pending_place();
        }
    });
    undo_->on_applied([this](TableUndo::Where where) { show_step(where); });
    auto* undo = new QAction(this);
    undo->setObjectName(QStringLiteral("Act_Undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    connect(undo, &QAction::triggered, this, &RuleTableDialog::undo);
    auto* redo = new QAction(this);
    redo->setObjectName(QStringLiteral("Act_Redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(redo, &QAction::triggered, this, &RuleTableDialog::redo);
    auto* find = new QAction(this);
    find->setObjectName(QStringLiteral("Act_Find"));
    find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    connect(find, &QAction::triggered, this, &RuleTableDialog::open_find);
    addActions({undo, redo, find});
    // The pages turn from wherever the focus is, a table included, and the table of the new
    // page takes the focus so that typing goes on there.
    for (const auto& [key, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                    std::pair{QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto* turn = new QShortcut(key, this);
        turn->setContext(Qt::WindowShortcut);
        connect(turn, &QShortcut::activated, this, [this, step = step] {
            const int count = tabs_->count();
            if (count < 2) return;
            commit_edits();
            tabs_->setCurrentIndex((tabs_->currentIndex() + step + count) % count);
            if (GridView* v = view(tabs_->currentIndex())) v->setFocus(Qt::TabFocusReason);
        });
    }
}

void RuleTableDialog::name_tables() {
    const QString rows = frame_texts_.row_name != 0 ? to_q(ctx_.texts[frame_texts_.row_name]) : QString();
    for (int tab = 0; tab < static_cast<int>(tables_.size()); ++tab) {
        view(tab)->setAccessibleName(tabs_->tabText(tab));
        view(tab)->set_row_format(rows);
    }
}

// The views read the grids the frame keeps: they must go before the grids do.
RuleTableDialog::~RuleTableDialog() { delete tabs_; }

Grid& RuleTableDialog::add_table(const TableSpec& table_desc, const char* page_name, const char* view_name,
                                 bool* copied) {
    auto table = std::make_unique<Table>(
        Table{&table_desc, table_desc.make_grid(), copied, nullptr, false, false, std::nullopt});
    // No tab change is reported while the dialog is still being built.
    const QSignalBlocker quiet(tabs_);
    table->view = add_grid_page(tabs_, page_name, view_name, &table->grid, page_margin_);
    GridView* v = table->view;
    undo_->add_table(&table->grid, v);
    v->installEventFilter(this);  // Shift+Up / Down on a block of rows
    // Delete deletes whole rows selected (where the table has row operations), else clears
    // the cells selected; Ctrl+D fills them down.
    add_view_action(v, "Act_Delete_Rows", Key_Delete_Rows(), this, &RuleTableDialog::key_delete);
    add_view_action(v, "Act_Fill_Down", Key_Fill_Down(), this, &RuleTableDialog::fill_down);
    if (table_desc.row_rule) {
        add_view_action(v, "Act_Insert_Rows", Key_Insert_Rows(), this, [this] { key_row_operation(true); });
        add_view_action(v, "Act_Copy_Rows", Key_Copy_Rows(), this, &RuleTableDialog::copy_shortcut);
        add_view_action(v, "Act_Paste_Rows", Key_Paste_Rows(), this, &RuleTableDialog::paste_shortcut);
    }
    tables_.push_back(std::move(table));
    const int tab = static_cast<int>(tables_.size()) - 1;
    // The table's check, shown on the cell it refuses as the user types and after each change.
    if (table_desc.check != nullptr) {
        v->set_cell_check([this, tab](CellPos cell, const QString& text) {
            Table& t = *tables_[static_cast<size_t>(tab)];
            Grid trial = t.grid;
            trial.cell(cell.row, cell.col).text = from_q(text);
            ProjectTables tables = collect_tables();
            t.table_desc->collect(trial, tables);
            const auto refused = refused_cell(*t.table_desc, tables);
            return refused && refused->first == cell ? to_q(refused->second) : QString();
        });
    }
    // A tab not yet shown has no model yet: its table is then changed only with the others.
    v->with_model([this](GridModel& m) {
        auto later = [this] { refusal_timer_->start(); };
        connect(&m, &QAbstractItemModel::modelReset, this, later);
        connect(&m, &QAbstractItemModel::layoutChanged, this, later);
        connect(&m, &QAbstractItemModel::dataChanged, this, later);
    });
    enable_exchange(tab);
    order_tabs();
    return tables_.back()->grid;
}

void RuleTableDialog::order_tabs() {
    // The page list, the tables (only the shown one is reached), then the bar's buttons.
    QList<QWidget*> chain{tabs_->tabBar()};
    for (const auto& t : tables_) chain.push_back(t->view);
    for (QPushButton* b : bar_->panel()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
        chain.push_back(b);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) setTabOrder(chain[i], chain[i + 1]);
}

GridView* RuleTableDialog::view(int tab) const { return tables_.at(static_cast<size_t>(tab))->view; }

Grid& RuleTableDialog::grid(int tab) const { return tables_.at(static_cast<size_t>(tab))->grid; }

int RuleTableDialog::current_tab() const { return tabs_->currentIndex(); }

QPushButton* RuleTableDialog::bar_button(const char* name) const {
    return bar_->panel()->findChild<QPushButton*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

void RuleTableDialog::show_row_buttons() {
    const int tab = current_tab();
    const bool rows = tab >= 0 && tab < static_cast<int>(tables_.size()) &&
                      tables_[static_cast<size_t>(tab)]->table_desc->row_rule.has_value();
    for (QPushButton* b : {Btn_Delete_Row_, Btn_Insert_Row_, Btn_Copy_Row_, Btn_Paste_Row_})
        b->setVisible(rows);
}

void RuleTableDialog::set_frame_texts() {
    const std::pair<QPushButton*, QKeySequence> tips[] = {{Btn_Delete_Row_, Key_Delete_Rows()},
                                                          {Btn_Insert_Row_, Key_Insert_Rows()},
                                                          {Btn_Copy_Row_, Key_Copy_Rows()},
                                                          {Btn_Paste_Row_, Key_Paste_Rows()}};
    for (const auto& [button, key] : tips)
        button->setToolTip(button->text() + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                           QLatin1Char(')'));
    if (find_bar_ != nullptr) find_bar_->Set_Lang();
    place_find_bar();
}

void RuleTableDialog::commit_edits() {
    for (const auto& t : tables_) t->view->commit_edit();
}

void RuleTableDialog::report(const std::exception& e) { show_general_error(ctx_.prompts, e); }

void RuleTableDialog::keep_rows_when_closed(int tab) {
    tables_.at(static_cast<size_t>(tab))->keep_rows = true;
}

void RuleTableDialog::release_contents() {
    // Nothing read stays to be saved: OK waits for the next reading.
    loaded_ = false;
    prepared_ = false;
    refusal_timer_->stop();
    for (const auto& t : tables_) {
        if (t->keep_rows || t->released) continue;
        t->place = t->view->place();
        std::vector<GridColumn> columns;
        for (int c = 0; c < t->grid.column_total(); ++c) columns.push_back(t->grid.column(c));
        t->view->replace_rows(Grid(0, std::move(columns)));
        t->released = true;
    }
    // The undo's copy follows the emptied tables.
    undo_->reset();
    std::vector<std::vector<CellValue>>().swap(shown_);
}

RuleTableDialog::Kept RuleTableDialog::kept() const {
    Kept k;
    k.tab = current_tab();
    k.size = size();
    // The find bar is made at the first Ctrl+F: without it nothing was searched for.
    if (find_bar_ != nullptr) k.find_text = find_bar_->text();
    for (const auto& t : tables_) {
        Kept::Table kt;
        kt.widths = t->view->column_widths();
        kt.place = t->place.value_or(t->view->place());
        kt.copied = t->copied != nullptr && *t->copied;
        k.tables.push_back(std::move(kt));
    }
    return k;
}

void RuleTableDialog::take(const Kept& k) {
    resize(k.size);
    if (!k.find_text.isEmpty()) find_bar()->set_text(k.find_text);
    for (size_t i = 0; i < tables_.size() && i < k.tables.size(); ++i) {
        Table& t = *tables_[i];
        const Kept::Table& kt = k.tables[i];
        t.view->set_column_widths(kt.widths);
        t.place = kt.place;
        if (t.copied != nullptr) *t.copied = kt.copied;
    }
    tabs_->setCurrentIndex(k.tab);
}

void RuleTableDialog::restore_rows() {
    bool any = false;
    for (const auto& t : tables_) {
        if (t->released) {
            Grid rows = t->table_desc->make_grid();
            // The columns as the dialog left them: titles, widths, lists.
            for (int c = 0; c < rows.column_total() && c < t->grid.column_total(); ++c)
                rows.column(c) = t->grid.column(c);
            t->view->replace_rows(std::move(rows));
            t->released = false;
            any = true;
        }
        if (t->place) t->view->restore_place(*t->place);
        t->place.reset();
    }
    // Even if the reading fails, the undo's copy matches the tables.
    if (any) undo_->reset();
}

bool RuleTableDialog::Show_Data() {
    loaded_ = false;
    prepared_ = false;
    if (find_bar_ != nullptr) find_bar_->hide();
    restore_rows();
    try {
        const TableUndo::Scope reading(*undo_);
        save_guard_.files_read(written_files());
        load_tables();
        // The steps start from the tables as read; taken before the scope ends, so that the
        // reading itself is not recorded as a step (every cell, the first time) only to be dropped.
        undo_->reset();
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
    loaded_ = true;
    prepared_ = true;
    shown_ = cell_values();
    // The cells the checks refuse in what was read, whether or not a grid has its model yet.
    refusal_timer_->start();
    return true;
}

int RuleTableDialog::exec() {
    // Refused before the modal loop starts, so the window never appears.
    if (!Show_Data()) return QDialog::Rejected;
    return QDialog::exec();
}

void RuleTableDialog::setVisible(bool visible) {
    if (visible && !isVisible()) {
        const bool ready = std::exchange(prepared_, false) || Show_Data();
        prepared_ = false;
        if (!ready) {
            setResult(QDialog::Rejected);
            return;
        }
        center_on_screen();
        // The dialog opens in the table of its page, where the work is. Its grid is made
        // while the dialog is still hidden, which costs less than once shown.
        if (GridView* v = view(current_tab())) {
            v->make_model_now();
            v->setFocus();
        }
    }
    QDialog::setVisible(visible);
    // Laid out now: a place kept from a closed dialog scrolls its table, before any painting.
    if (visible && isVisible())
        if (GridView* v = view(current_tab())) v->apply_pending_place();
}

void RuleTableDialog::center_on_screen() {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void RuleTableDialog::reject() {
    try {
        commit_edits();
        if (loaded_ && isVisible() && cell_values() != shown_ &&
            !ctx_.prompts.question(ctx_.texts[frame_texts_.discard_question]))
            return;
    } catch (const std::exception& e) {
        report(e);
    }
    QDialog::reject();
}

void RuleTableDialog::done(int result) {
    undo_->clear();
    if (find_bar_ != nullptr) find_bar_->hide();
    QDialog::done(result);
}

void RuleTableDialog::undo() {
    try {
        commit_edits();
        undo_->stack().undo();
    } catch (const std::exception& e) {
        report(e);
    }
}

void RuleTableDialog::redo() {
    try {
        commit_edits();
        undo_->stack().redo();
    } catch (const std::exception& e) {
        report(e);
    }
}

void RuleTableDialog::show_step(TableUndo::Where where) {
    if (where.table != current_tab()) tabs_->setCurrentIndex(where.table);
    GridView* v = view(where.table);
    int col = where.cell.col;
    // A step in a hidden column (or the row numbers) is shown in the column that was current.
    if (col == 0 || v->isColumnHidden(col)) col = std::max(v->current_cell().col, 1);
    v->set_current_cell({where.cell.row, col});
}

void RuleTableDialog::open_find() {
    const int tab = current_tab();
    if (tab < 0 || tab >= static_cast<int>(tables_.size())) return;
    commit_edits();
    find_bar()->Set_Lang();
    place_find_bar();
    find_bar_->open_on(view(tab));
}

FindBar* RuleTableDialog::find_bar() {
    if (find_bar_ == nullptr) find_bar_ = new FindBar(ctx_.texts, this);
    return find_bar_;
}

void RuleTableDialog::place_find_bar() {
    const int tab = current_tab();
    if (find_bar_ == nullptr || tab < 0 || tab >= static_cast<int>(tables_.size())) return;
    // Over the grid's cells, clear of its scroll bar.
    const QWidget* port = view(tab)->viewport();
    find_bar_->place_over(QRect(port->mapTo(this, QPoint(0, 0)), port->size()));
}

void RuleTableDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    place_find_bar();
}

void RuleTableDialog::keyPressEvent(QKeyEvent* event) {
    // While the find bar is open, Escape closes it and nothing else.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && find_bar_ != nullptr &&
        find_bar_->isVisible()) {
        find_bar_->close_bar();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool RuleTableDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool shift_only = (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
        if (shift_only && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            for (const auto& t : tables_)
                if (t->view == watched && extend_block(t->view, key->key() == Qt::Key_Up ? -1 : 1))
                    return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<RuleTableDialog::RowRange> RuleTableDialog::selected_block(const GridView* v) {
    const QModelIndexList rows = v->selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    int low = rows.front().row(), high = low;
    for (const QModelIndex& i : rows) {
        low = std::min(low, i.row());
        high = std::max(high, i.row());
    }
    if (high - low + 1 != static_cast<int>(rows.size())) return std::nullopt;
    return RowRange{low + 1, high - low + 1};
}

bool RuleTableDialog::extend_block(GridView* v, int delta) {
    if (v->indexWidget(v->currentIndex()) != nullptr) return false;  // an editor is open
    const auto block = selected_block(v);
    if (!block) return false;
    const int current = v->current_row();
    const int last = block->first + block->count - 1;
    if (current != block->first && current != last) return false;
    const int anchor = current == last ? block->first : last;
    const int next = std::clamp(current + delta, 1, v->grid()->data_rows());
    QAbstractItemModel* m = v->model();
    const QItemSelection rows(m->index(std::min(anchor, next) - 1, 0),
                              m->index(std::max(anchor, next) - 1, m->columnCount() - 1));
    v->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QModelIndex at = m->index(next - 1, std::max(v->current_cell().col, 0));
    v->selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    v->scrollTo(at);
    return true;
}

RuleTableDialog::RowRange RuleTableDialog::row_range(const Table& t) const {
    if (const auto block = selected_block(t.view)) return *block;
    return {t.view->current_row(), 1};
}

void RuleTableDialog::key_row_operation(bool insert) {
    Table* t = row_target();
    if (t == nullptr || QApplication::focusWidget() != t->view || !selected_block(t->view)) return;
    if (insert)
        insert_row();
    else
        delete_row();
}

std::optional<std::pair<CellPos, std::string>> RuleTableDialog::refused_cell(
    const TableSpec& table_desc, const ProjectTables& tables) const {
    if (table_desc.check == nullptr) return std::nullopt;
    const auto failure = table_desc.check(tables, ctx_.texts, Get_Decimal_Separator());
    if (!failure) return std::nullopt;
    const std::vector<const ColumnDef*> cols = table_desc.exchanged();
    if (failure->column < 0 || static_cast<std::size_t>(failure->column) >= cols.size()) return std::nullopt;
    for (std::size_t c = 1; c < table_desc.columns.size(); ++c)
        if (&table_desc.columns[c] == cols[static_cast<std::size_t>(failure->column)])
            return std::pair{CellPos{failure->row + 1, static_cast<int>(c)}, failure->text};
    return std::nullopt;
}

void RuleTableDialog::show_refusals() {
    const ProjectTables tables = collect_tables();
    for (const auto& t : tables_) {
        const auto refused = refused_cell(*t->table_desc, tables);
        t->view->set_refused(refused ? refused->first : CellPos{},
                             refused ? to_q(refused->second) : QString());
    }
}

void RuleTableDialog::key_delete() {
    const int tab = current_tab();
    if (tab < 0 || tab >= static_cast<int>(tables_.size())) return;
    GridView* v = view(tab);
    if (QApplication::focusWidget() != v) return;
    if (row_target() != nullptr && selected_block(v))
        delete_row();
    else
        clear_cells();
}

std::vector<CellPos> RuleTableDialog::selected_cells(const GridView* v) {
    std::vector<CellPos> cells;
    for (const QModelIndex& i : v->selectionModel()->selectedIndexes())
        if (i.column() > 0 && !v->isColumnHidden(i.column())) cells.push_back({i.row() + 1, i.column()});
    if (cells.empty() && v->current_row() > 0 && v->current_cell().col > 0)
        cells.push_back(v->current_cell());
    return cells;
}

void RuleTableDialog::change_cells(bool fill) {
    run_action([this, fill] {
        const int tab = current_tab();
        if (tab < 0 || tab >= static_cast<int>(tables_.size())) return;
        Table& t = *tables_[static_cast<size_t>(tab)];
        const std::vector<CellPos> cells = selected_cells(t.view);
        const bool changed =
            fill ? Grid_Fill_Down(t.grid, cells) : Grid_Clear_Cells(t.grid, t.table_desc->make_grid(), cells);
        if (!changed) return;
        t.view->refresh();
        // Lists that follow the tables (the DALI dialog's Function list) are rebuilt.
        tab_changed();
    });
}

void RuleTableDialog::clear_cells() { change_cells(false); }

void RuleTableDialog::fill_down() { change_cells(true); }

std::string RuleTableDialog::rows_text(int tab, RowRange range) const {
    if (tab < 0 || tab >= static_cast<int>(tables_.size())) return {};
    std::vector<int> rows;
    for (int r = range.first; r < range.first + range.count; ++r) rows.push_back(r - 1);
    return exchange::rows_as_tsv(*tables_[static_cast<size_t>(tab)]->table_desc, collect_tables(), rows);
}

void RuleTableDialog::copy_shortcut() {
    if (row_target() != nullptr)
        copy_row();
    else
        copy_rows_to_clipboard();
}

void RuleTableDialog::paste_shortcut() {
    const QString system = QGuiApplication::clipboard()->text();
    // The program's own rows while the system clipboard holds what their copy put there.
    const bool ours =
        system.isEmpty() || plain_lines(system) == plain_lines(to_q(ctx_.state.Row_Clipboard.system_text));
    if (row_target() != nullptr && (ours || !exchange_target()))
        paste_row();
    else
        paste_rows_from_clipboard();
}

std::vector<std::vector<RuleTableDialog::CellValue>> RuleTableDialog::cell_values() const {
    std::vector<std::vector<CellValue>> all;
    all.reserve(tables_.size());
    for (const auto& t : tables_) {
        const Grid& g = t->grid;
        std::vector<CellValue> cells;
        cells.reserve(static_cast<size_t>(g.data_rows() * g.column_total()));
        for (int r = 1; r <= g.data_rows(); ++r)
            for (int c = 1; c < g.column_total(); ++c) {
                const GridCell& cell = g.cell(r, c);
                cells.push_back({cell.text, cell.has_check, cell.checked});
            }
        all.push_back(std::move(cells));
    }
    return all;
}

void RuleTableDialog::point_at(int tab, int row, int column) {
    if (tab < 0 || tab >= static_cast<int>(tables_.size())) return;
    tabs_->setCurrentIndex(tab);
    GridView* v = view(tab);
    if (row < 1 || row > tables_[static_cast<size_t>(tab)]->grid.data_rows()) return;
    if (column > 0) {
        v->set_current_cell({row, column});
    } else {
        v->set_current_cell({row, 1});
        v->select_grid_row(row);
    }
    v->setFocus();
}

bool RuleTableDialog::refuse_gap() {
    const ProjectTables tables = collect_tables();
    for (int tab = 0; tab < static_cast<int>(tables_.size()); ++tab) {
        const int row = tables_[static_cast<size_t>(tab)]->table_desc->first_gap_row(tables);
        if (row == 0) continue;
        point_at(tab, row, 0);
        ctx_.prompts.error(from_q(tabs_->tabText(tab)) + " - " +
                           format_entry(ctx_.texts[frame_texts_.empty_row_error], {row}));
        return true;
    }
    return false;
}

void RuleTableDialog::ok() {
    run_action([this] {
        // Only tables read from their files may replace them.
        if (!loaded_) return;
        // Rows below an empty row would be neither checked nor written.
        if (refuse_gap()) return;
        if (auto failure = check_tables()) {
            point_at(failure->table, failure->row, failure->column);
            ctx_.prompts.error(failure->text);
            return;
        }
        if (auto warning = check_warning(); warning && !ctx_.prompts.question(*warning)) return;
        // A failed save throws: the old files are whole and the dialog stays open, so the
        // user may remove the cause and press OK again; so it does when the guard wrote nothing.
        if (!save_guard_.save(ctx_, written_files(), [this] { save_tables(); })) return;
        accept();
    });
}

RuleTableDialog::Table* RuleTableDialog::row_target() {
    const int tab = current_tab();
    if (tab < 0 || tab >= static_cast<int>(tables_.size())) return nullptr;
    Table* t = tables_[static_cast<size_t>(tab)].get();
    if (!t->table_desc->row_rule || t->view->current_row() < 1) return nullptr;
    return t;
}

TableGrids RuleTableDialog::table_grids() const {
    TableGrids grids;
    for (const auto& t : tables_) grids.by_id[static_cast<size_t>(t->table_desc->id)] = &t->grid;
    return grids;
}

bool RuleTableDialog::confirm_moves(const TableSpec& table_desc, const RowMoves& moves,
                                    const std::string& question) {
    std::string text = question;
    if (table_desc.references != nullptr && moves.any()) {
        const std::string lost = table_desc.references->lost(table_grids(), moves, ctx_.texts);
        if (!lost.empty()) text = text.empty() ? lost : text + "\n\n" + lost;
    }
    return text.empty() || ctx_.prompts.question(text);
}

void RuleTableDialog::follow_moves(const TableSpec& table_desc, const RowMoves& moves) {
    if (table_desc.references == nullptr || !moves.any()) return;
    TableGrids grids = table_grids();
    table_desc.references->follow(grids, moves);
    for (const auto& t : tables_) t->view->refresh();
}

RowMoves RuleTableDialog::row_moves(const Table& t, const Grid& after) const {
    if (t.table_desc->references == nullptr) return rows_kept(t.grid.data_rows());
    ProjectTables before, now;
    t.table_desc->collect(t.grid, before);
    t.table_desc->collect(after, now);
    return t.table_desc->moves_between(before, now);
}

void RuleTableDialog::delete_row() {
    run_action([this] {
        Table* t = row_target();
        if (t == nullptr) return;
        const RowRange r = row_range(*t);
        const std::string question = r.count > 1
                                         ? format_entry(ctx_.texts[Text_Delete_Rows], {r.count, r.first})
                                         : delete_question(r.first);
        // One question, naming the rows that would lose the row they name.
        const RowMoves moves = moves_of_delete(t->grid.data_rows(), r.first, r.count);
        if (!confirm_moves(*t->table_desc, moves, question)) return;
        Grid_Delete_Rows(r.first, r.count, t->grid, *t->table_desc->row_rule);
        undo_->rows_moved(&t->grid, moves);
        follow_moves(*t->table_desc, moves);
        t->view->refresh();
    });
}

void RuleTableDialog::insert_row() {
    run_action([this] {
        Table* t = row_target();
        if (t == nullptr) return;
        const RowRange r = row_range(*t);
        // Rows pushed past the last row are lost: asked only when something names them.
        const RowMoves moves = moves_of_insert(t->grid.data_rows(), r.first, r.count);
        if (!confirm_moves(*t->table_desc, moves, {})) return;
        Grid_Insert_Rows(r.first, r.count, t->grid, *t->table_desc->row_rule);
        undo_->rows_moved(&t->grid, moves);
        follow_moves(*t->table_desc, moves);
        t->view->refresh();
    });
}

void RuleTableDialog::copy_row() {
    run_action([this] {
        Table* t = row_target();
        if (t == nullptr) return;
        const RowRange r = row_range(*t);
        RowClipboard& clip = ctx_.state.Row_Clipboard;
        Grid_Copy_Rows(clip, t->grid, r.first, r.count, *t->table_desc->row_rule);
        if (one_copy_) {
            for (const auto& other : tables_)
                if (other->copied != nullptr) *other->copied = false;
        }
        if (t->copied != nullptr) *t->copied = true;
        // A spreadsheet gets the same rows; a later paste knows them as ours by this text.
        const std::string text = rows_text(current_tab(), r);
        if (!text.empty()) {
            QGuiApplication::clipboard()->setText(to_q(text));
            clip.system_text = text;
        }
    });
}

void RuleTableDialog::paste_row() {
    run_action([this] {
        Table* t = row_target();
        if (t == nullptr) return;
        const RowRange range = row_range(*t);
        const int row = range.first;
        const bool copied = t->copied != nullptr && *t->copied;
        // One row copied into several selected fills each of them.
        const int times = ctx_.state.Row_Clipboard.row_count() == 1 ? range.count : 1;
        // Tried on a copy first, so that one question covers the rows in use and those that
        // name a row the paste writes over.
        Grid trial = t->grid;
        TrialPrompts trial_prompts;
        bool pasted = true;
        for (int k = 0; k < times && pasted; ++k)
            pasted = Grid_Paste_Rows(trial_prompts, ctx_.texts, ctx_.state.Row_Clipboard, trial, row + k,
                                     copied, *t->table_desc->row_rule);
        if (!pasted) {
            // Refused: the paste itself tells why, and changes nothing.
            Grid_Paste_Rows(ctx_.prompts, ctx_.texts, ctx_.state.Row_Clipboard, t->grid, row, copied,
                            *t->table_desc->row_rule);
            return;
        }
        const RowMoves moves = row_moves(*t, trial);
        if (!confirm_moves(*t->table_desc, moves,
                           trial_prompts.asked ? ctx_.texts[Text_Row_Already_Used] : ""))
            return;
        t->grid = std::move(trial);
        follow_moves(*t->table_desc, moves);
        t->view->refresh();
    });
}

void RuleTableDialog::repeat_rows() {
    run_action([this] {
        Table* t = row_target();
        if (t == nullptr || t->table_desc->repeat == nullptr) return;
        const RepeatSpec& repeat = *t->table_desc->repeat;
        const RowRange r = row_range(*t);
        ProjectTables tables;
        t->table_desc->collect(t->grid, tables);
        const RepeatRequest defaults{r.first - 1, r.count, 1, 1,
                                     repeat.block_length(tables, r.first - 1, r.count)};
        RepeatDialog dialog(
            ctx_, repeat.step_label, defaults,
            [&](const RepeatRequest& asked) {
                auto refusal = repeat.repeat(tables, asked, ctx_.texts);
                if (!refusal) t->table_desc->fill(t->grid, tables);
                return refusal;
            },
            this);
        dialog.exec();
        t->view->refresh();
    });
}

// ---- spreadsheet exchange of the table on screen ----

void RuleTableDialog::enable_exchange(int tab) {
    if (exchange_actions_.size() < tables_.size()) exchange_actions_.resize(tables_.size());
    GridView* v = view(tab);
    std::vector<QAction*> ex;
    const std::pair<const char*, QKeySequence> actions[] = {
        {"Act_Export_CSV", QKeySequence(Qt::CTRL | Qt::Key_E)},
        {"Act_Import_CSV", QKeySequence(Qt::CTRL | Qt::Key_I)},
        {"Act_Copy_Rows", QKeySequence(QKeySequence::Copy)},
        {"Act_Paste_Rows", QKeySequence(QKeySequence::Paste)},
    };
    // Copy and Paste are those of the row operations where the table has them.
    void (RuleTableDialog::*handlers[])() = {&RuleTableDialog::export_table, &RuleTableDialog::import_table,
                                             &RuleTableDialog::copy_shortcut,
                                             &RuleTableDialog::paste_shortcut};
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        auto* a = v->findChild<QAction*>(QString::fromLatin1(actions[i].first), Qt::FindDirectChildrenOnly);
        if (a == nullptr) a = add_view_action(v, actions[i].first, actions[i].second, this, handlers[i]);
        ex.push_back(a);
    }
    exchange_actions_[static_cast<size_t>(tab)] = std::move(ex);
    if (repeat_actions_.size() < tables_.size()) repeat_actions_.resize(tables_.size(), nullptr);
    if (tables_[static_cast<size_t>(tab)]->table_desc->repeat != nullptr) {
        // No shortcut: reached from the context menu only.
        auto* a = new QAction(v);
        a->setObjectName(QStringLiteral("Act_Repeat_Rows"));
        connect(a, &QAction::triggered, this, &RuleTableDialog::repeat_rows);
        repeat_actions_[static_cast<size_t>(tab)] = a;
    }
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(v, &QWidget::customContextMenuRequested, this,
            [this, tab](const QPoint& pos) { show_exchange_menu(tab, pos); });
}

void RuleTableDialog::show_exchange_menu(int tab, const QPoint& pos) {
    const auto& ex = exchange_actions_.at(static_cast<size_t>(tab));
    // Captions from the string table as it is now, so a change of language needs nothing more.
    const int entries[] = {exchange::Text_Menu_Export, exchange::Text_Menu_Import,
                           exchange::Text_Menu_Copy_Rows, exchange::Text_Menu_Paste_Rows};
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PM_Exchange"));
    for (std::size_t i = 0; i < ex.size(); ++i) {
        ex[i]->setText(to_q(ctx_.texts[entries[i]]));
        menu.addAction(ex[i]);
        if (i == 1) menu.addSeparator();
    }
    if (QAction* repeat = repeat_actions_.at(static_cast<size_t>(tab))) {
        repeat->setText(to_q(ctx_.texts[Text_Repeat_Command]));
        menu.addSeparator();
        menu.addAction(repeat);
    }
    GridView* v = view(tab);
    menu.exec(v->viewport()->mapToGlobal(pos));
}

void RuleTableDialog::set_file_chooser(FileChooser* chooser) { file_chooser_ = chooser; }

const TableSpec* RuleTableDialog::exchange_target() const {
    const int tab = current_tab();
    if (tab < 0 || tab >= static_cast<int>(tables_.size())) return nullptr;
    return tables_[static_cast<size_t>(tab)]->table_desc;
}

ProjectTables RuleTableDialog::collect_tables() const {
    ProjectTables t;
    for (const auto& table : tables_) table->table_desc->collect(table->grid, t);
    return t;
}

void RuleTableDialog::fill_tables(const ProjectTables& tables) {
    for (const auto& table : tables_) table->table_desc->fill(table->grid, tables);
}

void RuleTableDialog::fill_exchange(const exchange::ProjectTables& tables) {
    Table& t = *tables_.at(static_cast<size_t>(current_tab()));
    t.table_desc->fill(t.grid, tables);
    t.view->refresh();
    // Lists that follow the tables (the DALI dialog's Function list) are rebuilt as on a tab change.
    tab_changed();
}

void RuleTableDialog::export_table() {
    run_action([this] {
        const TableSpec* table_desc = exchange_target();
        if (table_desc == nullptr) return;
        const TableSpec& desc = *table_desc;
        if (!file_chooser_ && !file_dialog_) file_dialog_ = std::make_unique<FileDialogChooser>();
        FileChooser& chooser = file_chooser_ ? *file_chooser_ : *file_dialog_;
        const auto file = chooser.save_file(this, to_q(ctx_.texts[exchange::Text_Export_Title]),
                                            ctx_.state.Conf_Path / (std::string(desc.name) + ".csv"),
                                            to_q(ctx_.texts[exchange::Text_File_Filter]));
        if (!file) return;
        write_file_atomic(*file, exchange::export_csv(desc, collect_tables()), Durability::Flushed,
                          exchange::export_limits());
    });
}

void RuleTableDialog::import_table() {
    run_action([this] {
        const TableSpec* table_desc = exchange_target();
        if (table_desc == nullptr) return;
        const TableSpec& desc = *table_desc;
        if (!file_chooser_ && !file_dialog_) file_dialog_ = std::make_unique<FileDialogChooser>();
        FileChooser& chooser = file_chooser_ ? *file_chooser_ : *file_dialog_;
        const auto file =
            chooser.open_file(this, to_q(ctx_.texts[exchange::Text_Import_Title]), ctx_.state.Conf_Path,
                              to_q(ctx_.texts[exchange::Text_File_Filter]));
        if (!file) return;
        const exchange::ProjectTables current = collect_tables();
        const exchange::Imported got =
            exchange::import_csv_file(desc, *file, current, ctx_.texts, Get_Decimal_Separator());
        if (!got.tables) {
            ctx_.prompts.error(got.refusal);
            return;
        }
        const int in_use = exchange::rows_in_use(desc, current);
        if (in_use > 0 &&
            !ctx_.prompts.question(format_entry(ctx_.texts[exchange::Text_Replace_Question], {in_use})))
            return;
        fill_exchange(*got.tables);
    });
}

void RuleTableDialog::copy_rows_to_clipboard() {
    run_action([this] {
        const TableSpec* table_desc = exchange_target();
        if (table_desc == nullptr) return;
        GridView* v = view(current_tab());
        std::set<int> rows;
        for (const QModelIndex& i : v->selectionModel()->selectedIndexes()) rows.insert(i.row());
        if (rows.empty() && v->current_row() > 0) rows.insert(v->current_row() - 1);
        if (rows.empty()) return;
        const std::string tsv =
            exchange::rows_as_tsv(*table_desc, collect_tables(), std::vector<int>(rows.begin(), rows.end()));
        QGuiApplication::clipboard()->setText(to_q(tsv));
    });
}

void RuleTableDialog::paste_rows_from_clipboard() {
    run_action([this] {
        const TableSpec* table_desc = exchange_target();
        if (table_desc == nullptr) return;
        GridView* v = view(current_tab());
        exchange::PasteTarget at{std::max(v->current_row(), 1) - 1, 1, v->current_cell().col};
        // The rows of the selection holding the current cell, as a spreadsheet fills them.
        int low = at.first, high = at.first;
        bool holds_current = false;
        for (const QModelIndex& i : v->selectionModel()->selectedIndexes()) {
            low = std::min(low, i.row());
            high = std::max(high, i.row());
            holds_current = holds_current || i.row() == at.first;
        }
        if (holds_current) at = {low, high - low + 1, at.column};
        const exchange::Pasted got = exchange::paste_tsv(
            *table_desc, from_q(QGuiApplication::clipboard()->text()), at, collect_tables(), ctx_.texts);
        if (!got.tables) {
            ctx_.prompts.error(got.refusal);
            return;
        }
        const RowMoves moves = table_desc->references != nullptr
                                   ? table_desc->moves_between(collect_tables(), *got.tables)
                                   : rows_kept(table_desc->rows);
        if (!confirm_moves(*table_desc, moves, got.overwrites ? ctx_.texts[Text_Row_Already_Used] : ""))
            return;
        fill_exchange(*got.tables);
        follow_moves(*table_desc, moves);
    });
}

}  // namespace varnisto
