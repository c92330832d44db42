#include "ui/grid/grid_view.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <utility>

#include "tables/row_operations.h"
#include "ui/grid/grid_delegate.h"
#include "ui/grid/grid_model.h"
#include "ui/qt_text.h"
#include "ui/widget_kit.h"

namespace varnisto {

namespace {
constexpr int Fit_Margin = 8;

// The row numbers stand in a header of fixed width and row height, so there is nothing to
// measure: the stock header sizes itself from the texts of up to 200 rows each time the model
// or a column changes, which made creating the table dialogs slow.
class RowNumberHeader : public QHeaderView {
public:
    explicit RowNumberHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true);  // a click on a row number selects the row
        setHighlightSections(true);
    }
    QSize sizeHint() const override { return {minimumWidth(), defaultSectionSize()}; }
};
}  // namespace

GridView::GridView(QWidget* parent) : SteadyView<QTableView>(parent) {
    setFont(dialog_font());
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    horizontalHeader()->setMinimumSectionSize(8);
    connect(horizontalHeader(), &QHeaderView::customContextMenuRequested, this, &GridView::on_header_menu);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int col) {
        if (dbl_click_rule_ && Grid_Header_Dbl_Click(dbl_click_rule_(), 0, col)) fit_column(col);
    });
    // The corner above the row numbers carries column 0's title.
    corner_ = findChild<QAbstractButton*>();
    if (corner_ != nullptr) corner_->installEventFilter(this);
}

void GridView::set_grid(Grid* grid) {
    grid_ = grid;
    make_model();
}

void GridView::set_grid_when_shown(Grid* grid) {
    if (model_ != nullptr) {
        set_grid(grid);
        return;
    }
    grid_ = grid;
}

GridModel* GridView::grid_model() const {
    // Asked for, the model is made: what asks may go on to use the view as shown.
    if (model_ == nullptr && grid_ != nullptr) const_cast<GridView*>(this)->make_model();
    return model_;
}

void GridView::make_model_now() {
    if (model_ == nullptr && grid_ != nullptr) make_model();
}

void GridView::with_model(std::function<void(GridModel&)> f) {
    if (model_ != nullptr)
        f(*model_);
    else
        model_users_.push_back(std::move(f));
}

void GridView::replace_rows(Grid rows) {
    if (model_ != nullptr)
        model_->replace_rows(std::move(rows));
    else if (grid_ != nullptr)
        *grid_ = std::move(rows);
}

void GridView::refresh_rows(int first, int last) {
    if (model_ != nullptr) model_->refresh_rows(first, last);
}

void GridView::set_refused(CellPos cell, const QString& why) {
    if (model_ == nullptr) {
        waiting_refused_ = cell;
        waiting_refused_why_ = why;
        return;
    }
    model_->set_refused(cell, why);
    viewport()->update();
}

void GridView::showEvent(QShowEvent* event) {
    if (model_ == nullptr && grid_ != nullptr) make_model();
    QTableView::showEvent(event);
}

void GridView::make_model() {
    // The row numbers' header comes with the first model: a grid never shown needs none.
    if (!row_header_made_) {
        row_header_made_ = true;
        setVerticalHeader(new RowNumberHeader(this));
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
        verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    }
    QAbstractItemModel* old_model = model();
    model_ = new GridModel(grid_, this);
    model_->set_row_format(fixed_column_ ? row_format_ : QString());
    auto* old_delegate = delegate_;
    delegate_ = new GridDelegate(model_, this);
    connect(delegate_, &GridDelegate::itemChosen, this,
            [this](const QModelIndex& index, const QString& text) {
                emit itemChosen(GridModel::grid_row(index), index.column(), text);
            });
    setModel(model_);
    setItemDelegate(delegate_);
    delete old_delegate;
    if (old_model != nullptr && old_model->parent() == this) delete old_model;
    apply_columns();
    model_->set_refused(waiting_refused_, waiting_refused_why_);
    if (!waiting_widths_.empty()) set_column_widths(std::exchange(waiting_widths_, {}));
    for (auto& f : std::exchange(model_users_, {})) f(*model_);
    if (const std::optional<CellPos> current = std::exchange(waiting_current_, std::nullopt))
        set_current_cell(*current);
    if (const std::optional<Place> kept = std::exchange(waiting_place_, std::nullopt)) restore_place(*kept);
}

std::vector<int> GridView::column_widths() const {
    if (model_ == nullptr || grid_ == nullptr) return waiting_widths_;
    std::vector<int> widths;
    for (int c = 0; c < grid_->column_total(); ++c) widths.push_back(isColumnHidden(c) ? -1 : columnWidth(c));
    return widths;
}

void GridView::set_column_widths(const std::vector<int>& widths) {
    if (model_ == nullptr || grid_ == nullptr) {
        waiting_widths_ = widths;
        return;
    }
    for (int c = 0; c < grid_->column_total() && c < static_cast<int>(widths.size()); ++c)
        if (widths[c] >= 0 && !isColumnHidden(c)) setColumnWidth(c, widths[c]);
}

void GridView::set_fixed_column(bool fixed) {
    fixed_column_ = fixed;
    set_row_format(row_format_);
    apply_columns();
}

int GridView::title_width(int col) const {
    // A title longer than the column's own width (another language's) widens the column.
    const int margin =
        horizontalHeader()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, horizontalHeader());
    const QFontMetrics fm(horizontalHeader()->font());
    int widest = 0;
    for (const QString& line : to_q(grid_->column(col).title).split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest == 0 ? 0 : widest + 2 * margin + 2;
}

void GridView::apply_columns() {
    if (model_ == nullptr) return;  // applied when the model is made
    verticalHeader()->setVisible(fixed_column_);
    if (fixed_column_) verticalHeader()->setFixedWidth(grid_->column(0).width);
    for (int c = 0; c < grid_->column_total(); ++c) {
        const GridColumn& col = grid_->column(c);
        const bool hide = (c == 0 && fixed_column_) || col.hidden;
        setColumnHidden(c, hide);
        if (!hide) setColumnWidth(c, std::max(col.width, title_width(c)));
    }
    model_->refresh();
    if (corner_ != nullptr) corner_->update();
}

void GridView::refresh() {
    if (model_ != nullptr) model_->refresh();
    viewport()->update();
}

CellPos GridView::current_cell() const {
    if (model_ == nullptr) return waiting_current_.value_or(CellPos{});
    const QModelIndex i = currentIndex();
    if (!i.isValid()) return {};
    return {GridModel::grid_row(i), i.column()};
}

GridView::Place GridView::place() const {
    if (model_ == nullptr) {
        // A place waiting for the model is still where the user was.
        if (!waiting_place_) return Place{current_cell(), {}, 0, 0};
        Place p = *waiting_place_;
        p.current = current_cell();
        return p;
    }
    Place p{current_cell(), {}, horizontalScrollBar()->value(), verticalScrollBar()->value()};
    // Never shown since it was restored: the scrolling it is to take.
    if (unpainted_scroll_) {
        p.across = unpainted_scroll_->x();
        p.down = unpainted_scroll_->y();
    }
    if (selectionModel() != nullptr)
        for (const QItemSelectionRange& r : selectionModel()->selection())
            p.selected.push_back({{r.top() + 1, r.left()}, {r.bottom() + 1, r.right()}});
    return p;
}

void GridView::restore_place(const Place& place) {
    if (grid_ == nullptr) return;
    if (model_ == nullptr) {
        // Selection and scrolling wait for the model, made when the view is first shown.
        waiting_place_ = place;
        set_current_cell(place.current);
        return;
    }
    if (grid_->valid_cell(place.current.row, place.current.col)) {
        selectionModel()->setCurrentIndex(model_->index(place.current.row - 1, place.current.col),
                                          QItemSelectionModel::NoUpdate);
    }
    QItemSelection selection;
    for (const auto& [from, to] : place.selected) {
        if (!grid_->valid_cell(from.row, from.col) || !grid_->valid_cell(to.row, to.col)) continue;
        selection.select(model_->index(from.row - 1, from.col), model_->index(to.row - 1, to.col));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // A view never painted gets its size only when shown: scrolled before, it would be scrolled
    // against a size it does not keep (and the window around it laid out around that).
    if (!painted_) {
        unpainted_scroll_ = QPoint(place.across, place.down);
        return;
    }
    // The scroll bars' ranges follow the rows only once the layout is done.
    executeDelayedItemsLayout();
    updateGeometries();
    horizontalScrollBar()->setValue(place.across);
    verticalScrollBar()->setValue(place.down);
}

void GridView::apply_pending_place() {
    if (!unpainted_scroll_) return;
    const QPoint scroll = *std::exchange(unpainted_scroll_, std::nullopt);
    // Shown, the view has its size; unscrolled, nothing is laid out or painted again.
    if (scroll.isNull() && horizontalScrollBar()->value() == 0 && verticalScrollBar()->value() == 0) return;
    executeDelayedItemsLayout();
    horizontalScrollBar()->setValue(scroll.x());
    verticalScrollBar()->setValue(scroll.y());
}

bool GridView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Paint) painted_ = true;
    return SteadyView<QTableView>::viewportEvent(event);
}

void GridView::set_current_cell(CellPos pos) {
    if (grid_ == nullptr || !grid_->valid_cell(pos.row, pos.col)) return;
    if (model_ == nullptr) {
        waiting_current_ = pos;
        return;
    }
    const QModelIndex i = model_->index(pos.row - 1, pos.col);
    setCurrentIndex(i);
    scrollTo(i);
}

void GridView::select_grid_row(int row) {
    if (grid_ == nullptr || row < 1 || row > grid_->data_rows()) return;
    if (model_ == nullptr) make_model();
    selectRow(row - 1);
}

void GridView::fit_column(int col) {
    if (grid_ == nullptr || col < 0 || col >= grid_->column_total()) return;
    if (model_ == nullptr) make_model();
    resizeColumnToContents(col);
    setColumnWidth(col, columnWidth(col) + Fit_Margin);
}

void GridView::commit_edit() {
    QWidget* editor = indexWidget(currentIndex());
    if (editor == nullptr) return;
    commitData(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::set_header_menu(int col, QMenu* menu) {
    if (menu == nullptr)
        header_menus_.remove(col);
    else
        header_menus_.insert(col, menu);
}

void GridView::set_enter_key_rule(std::function<bool()> enabled) { enter_rule_ = std::move(enabled); }

void GridView::set_header_double_click_rule(std::function<bool()> enabled) {
    dbl_click_rule_ = std::move(enabled);
}

void GridView::set_row_format(const QString& format) {
    row_format_ = format;
    // Without the row-number column, column 0 labels the row itself.
    if (model_ != nullptr) model_->set_row_format(fixed_column_ ? format : QString());
}

void GridView::on_header_menu(const QPoint& pos) {
    const int col = horizontalHeader()->logicalIndexAt(pos);
    if (col < 0) return;
    const QPoint global = horizontalHeader()->viewport()->mapToGlobal(pos);
    emit headerMenuRequested(col, global);
    auto it = header_menus_.constFind(col);
    if (it != header_menus_.constEnd() && !it->isNull()) (*it)->popup(global);
}

bool GridView::apply_enter_rule() {
    if (!enter_rule_ || grid_ == nullptr) return false;
    EnterKeyResult r = Grid_Enter_Key(*grid_, current_cell(), Key_Enter, enter_rule_());
    if (!r.consumed) return false;
    if (!(r.next == current_cell())) set_current_cell(r.next);
    return true;
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A click on a fixed list opens its list at once, as a drop-down cell is expected to. A
    // click on the selected cell opens the editor later (after the double-click time), through
    // another call, so the wish is kept until the editor exists.
    if (trigger == SelectedClicked || trigger == DoubleClicked) popup_for_ = index;
    const bool started = QTableView::edit(index, trigger, event);
    if (started) watch_editor(index);
    if (started && popup_for_.isValid() && popup_for_ == index) {
        if (auto* combo = qobject_cast<GridListEditor*>(indexWidget(index))) {
            popup_for_ = QPersistentModelIndex();
            if (!combo->isEditable())
                QMetaObject::invokeMethod(combo, &QComboBox::showPopup, Qt::QueuedConnection);
        }
    } else if (trigger != SelectedClicked) {
        popup_for_ = QPersistentModelIndex();
    }
    return started;
}

bool GridView::type_into_current_cell(QKeyEvent* event) {
    constexpr Qt::KeyboardModifiers typing = Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier;
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (event->modifiers() & ~typing)) return false;
    const QModelIndex i = currentIndex();
    if (!i.isValid() || model_ == nullptr || model_->is_check_cell(i) ||
        !(model()->flags(i) & Qt::ItemIsEditable))
        return false;
    // Qt keeps a click on the current cell waiting for the double-click time before it opens
    // the editor, and drops the keys typed meanwhile; a double-click edit opens it now and
    // cancels that wait. Typing chooses from a list without popping it.
    popup_for_ = QPersistentModelIndex();
    if (!QTableView::edit(i, DoubleClicked, nullptr)) return false;
    watch_editor(i);
    QWidget* editor = indexWidget(i);
    if (editor == nullptr) return false;
    QWidget* target = editor;
    if (auto* combo = qobject_cast<GridListEditor*>(editor); combo != nullptr && combo->isEditable()) {
        combo->lineEdit()->selectAll();  // typing replaces the cell, as in a text cell
        target = combo->lineEdit();
    } else if (editor->focusProxy() != nullptr) {
        target = editor->focusProxy();
    }
    QCoreApplication::sendEvent(target, event);
    return true;
}

bool GridView::at_tab_end(bool forward) const {
    const QModelIndex i = currentIndex();
    if (!i.isValid() || model_ == nullptr) return false;
    const int last_row = model_->rowCount() - 1;
    if (forward ? i.row() < last_row : i.row() > 0) return false;
    for (int c = forward ? i.column() + 1 : i.column() - 1; c >= 0 && c < model_->columnCount();
         c += forward ? 1 : -1)
        if (!isColumnHidden(c)) return false;
    return true;
}

void GridView::leave(bool forward) {
    // The scroll area's own step, not the item view's, which would move to another cell.
    QAbstractScrollArea::focusNextPrevChild(forward);
}

void GridView::watch_editor(const QModelIndex& index) {
    QWidget* editor = indexWidget(index);
    if (editor == nullptr) return;
    editor->installEventFilter(this);
    QLineEdit* line = qobject_cast<QLineEdit*>(editor);
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo != nullptr && combo->lineEdit() != nullptr) {
        combo->lineEdit()->installEventFilter(this);
        line = combo->lineEdit();
    }
    if (line == nullptr || !cell_check_ || line->property("varnisto_checked").toBool()) return;
    line->setProperty("varnisto_checked", true);
    const CellPos cell{GridModel::grid_row(index), index.column()};
    const QPalette normal = line->palette();
    connect(line, &QLineEdit::textChanged, line, [this, line, cell, normal](const QString& text) {
        const QString why = cell_check_ ? cell_check_(cell, text) : QString();
        QPalette p = normal;
        if (!why.isEmpty()) p.setColor(QPalette::Text, Qt::red);
        line->setPalette(p);
        line->setToolTip(why);
    });
}

namespace {
// Ctrl+Tab (forward) or Ctrl+Shift+Tab (backward); nothing else.
std::optional<bool> ctrl_tab(const QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) return std::nullopt;
    if (event->key() == Qt::Key_Backtab) return false;
    if (event->key() == Qt::Key_Tab) return !(event->modifiers() & Qt::ShiftModifier);
    return std::nullopt;
}
}  // namespace

void GridView::keyPressEvent(QKeyEvent* event) {
    if (const std::optional<bool> forward = ctrl_tab(event)) {
        event->accept();
        leave(*forward);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) && mods == Qt::ControlModifier) {
        event->ignore();  // the pages of the tab control
        return;
    }
    // Past the last cell (or before the first) Tab goes on to the next control: the item
    // view leaves when the key is not taken.
    if (event->key() == Qt::Key_Tab && !(mods & ~Qt::ShiftModifier) &&
        at_tab_end(!(mods & Qt::ShiftModifier))) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Backtab && !(mods & ~Qt::ShiftModifier) && at_tab_end(false)) {
        event->ignore();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState &&
        apply_enter_rule()) {
        event->accept();
        return;
    }
    if (state() != EditingState && type_into_current_cell(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab in the editor of the last cell (Shift+Tab in the first) ends the edit and leaves.
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    if ((forward || hint == QAbstractItemDelegate::EditPreviousItem) && at_tab_end(forward)) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        leave(forward);
        return;
    }
    QTableView::closeEditor(editor, hint);
    // Enter in an editor ends the edit; under the Enter-key rule it also moves on.
    if (hint == QAbstractItemDelegate::SubmitModelCache) apply_enter_rule();
}

bool GridView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched != corner_) {
        if (const std::optional<bool> forward = ctrl_tab(static_cast<QKeyEvent*>(event))) {
            commit_edit();
            leave(*forward);
            return true;
        }
    }
    if (watched == corner_ && event->type() == QEvent::Paint && grid_ != nullptr) {
        QPainter p(corner_);
        QStyleOptionHeader opt;
        opt.initFrom(corner_);
        opt.rect = corner_->rect();
        opt.position = QStyleOptionHeader::OnlyOneSection;
        opt.orientation = Qt::Horizontal;
        opt.text = to_q(grid_->column(0).title);
        opt.textAlignment = Qt::AlignCenter;
        style()->drawControl(QStyle::CE_Header, &opt, &p, corner_);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

GridView* add_grid_page(QTabWidget* tabs, const char* page_name, const char* view_name, Grid* grid,
                        int margin) {
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(page_name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(margin, margin, margin, margin);
    auto* view = new GridView(page);
    view->setObjectName(QString::fromLatin1(view_name));
    view->set_grid_when_shown(grid);
    layout->addWidget(view);
    tabs->addTab(page, QString());
    return view;
}

}  // namespace varnisto
