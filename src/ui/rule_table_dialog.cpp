#include "ui/rule_table_dialog.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "ui/grid/grid_view.h"
#include "ui/message_box_prompts.h"
#include "ui/qt_text.h"

namespace varnisto {

namespace {

constexpr int Title_Height = 69;
constexpr int Bar_Height = 40;
constexpr QSize Button_Size(110, 28);
constexpr int Button_Top = 6;

}  // namespace

RuleTableDialog::RuleTableDialog(AppContext& ctx, const char* tabs_name, int page_margin,
                                 std::initializer_list<BarButton> extra, QWidget* parent)
    : QDialog(parent), ctx_(ctx), page_margin_(page_margin) {
    setFont(dialog_font());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    TitlePanel title = make_title_panel(this, to_q(ctx_.state.SW_Code));
    title.panel->setFixedHeight(Title_Height);
    L_SW_Code_ = title.code;
    L_SW_Desc_ = title.desc;
    layout->addWidget(title.panel);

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
    });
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

Grid& RuleTableDialog::add_table(Grid grid, const TableSpec& spec) {
    auto table = std::make_unique<Table>(Table{std::move(grid), spec, nullptr});
    // No tab change is reported while the dialog is still being built.
    const QSignalBlocker quiet(tabs_);
    table->view = add_grid_page(tabs_, spec.page_name, spec.view_name, &table->grid, page_margin_);
    tables_.push_back(std::move(table));
    order_tabs();
    return tables_.back()->grid;
}

void RuleTableDialog::order_tabs() {
    // The page list, the tables (only the shown one is reached), then the bar's buttons.
    QList<QWidget*> chain{tabs_->tabBar()};
    for (const auto& t : tables_) chain.push_back(t->view);
    for (QPushButton* b : bar_->panel()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly)) chain.push_back(b);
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
                      tables_[static_cast<size_t>(tab)]->spec.family != RowFamily::None;
    for (QPushButton* b : {Btn_Delete_Row_, Btn_Insert_Row_, Btn_Copy_Row_, Btn_Paste_Row_}) b->setVisible(rows);
}

void RuleTableDialog::commit_edits() {
    for (const auto& t : tables_) t->view->commit_edit();
}

void RuleTableDialog::report(const std::exception& e) { show_general_error(ctx_.prompts, e); }

bool RuleTableDialog::Show_Data() {
    loaded_ = false;
    prepared_ = false;
    try {
        load_tables();
    } catch (const std::exception& e) {
        report(e);
        return false;
    }
    loaded_ = true;
    prepared_ = true;
    shown_ = cell_values();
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
        // The dialog opens in the table of its page, where the work is.
        if (GridView* v = view(current_tab())) v->setFocus();
    }
    QDialog::setVisible(visible);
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
    for (int tab = 0; tab < static_cast<int>(tables_.size()); ++tab) {
        const int row = first_gap_row(tab);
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
        // A failed save throws: the old files are whole and the dialog stays open, so the
        // user may remove the cause and press OK again.
        save_tables();
        accept();
    });
}

RuleTableDialog::Table* RuleTableDialog::row_target() {
    const int tab = current_tab();
    if (tab < 0 || tab >= static_cast<int>(tables_.size())) return nullptr;
    Table* t = tables_[static_cast<size_t>(tab)].get();
    if (t->spec.family == RowFamily::None || t->view->current_row() < 1) return nullptr;
    return t;
}

void RuleTableDialog::delete_row() {
    run_action([this] {
        Table* t = row_target();
        if (t == nullptr) return;
        const int row = t->view->current_row();
        if (!ctx_.prompts.question(delete_question(row))) return;
        if (t->spec.family == RowFamily::CheckBox)
            Grid_Delete_Row_Chk(row, t->grid, t->spec.enable_new_rows);
        else
            Grid_Delete_Row(row, t->grid);
        t->view->refresh();
    });
}

void RuleTableDialog::insert_row() {
    run_action([this] {
        Table* t = row_target();
        if (t == nullptr) return;
        const int row = t->view->current_row();
        if (t->spec.family == RowFamily::CheckBox)
            Grid_Insert_Row_Chk(row, t->grid, t->spec.enable_new_rows);
        else
            Grid_Insert_Row(row, t->grid, t->spec.enable_new_rows);
        t->view->refresh();
    });
}

void RuleTableDialog::copy_row() {
    run_action([this] {
        Table* t = row_target();
        if (t == nullptr) return;
        const int row = t->view->current_row();
        if (t->spec.family == RowFamily::CheckBox)
            Grid_Copy_Row_Chk(ctx_.state.Row_Clipboard, t->grid, row);
        else
            Grid_Copy_Row(ctx_.state.Row_Clipboard, t->grid, row, t->spec.scope);
        if (one_copy_) {
            for (const auto& other : tables_)
                if (other->spec.copied != nullptr) *other->spec.copied = false;
        }
        if (t->spec.copied != nullptr) *t->spec.copied = true;
    });
}

void RuleTableDialog::paste_row() {
    run_action([this] {
        Table* t = row_target();
        if (t == nullptr) return;
        const int row = t->view->current_row();
        const bool copied = t->spec.copied != nullptr && *t->spec.copied;
        const bool pasted = t->spec.family == RowFamily::CheckBox
                                ? Grid_Paste_Row_Chk(paste_prompts(ctx_), ctx_.state.Row_Clipboard, t->grid, row, copied)
                                : Grid_Paste_Row(paste_prompts(ctx_), ctx_.state.Row_Clipboard, t->grid, row, copied, t->spec.scope);
        if (pasted) t->view->refresh();
    });
}

}  // namespace varnisto
