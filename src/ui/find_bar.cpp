#include "ui/find_bar.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

#include "ui/grid/grid_model.h"
#include "ui/grid/grid_view.h"
#include "ui/icons.h"
#include "ui/qt_text.h"

namespace varnisto {

namespace {

// String-table entries of the bar.
constexpr int Text_Find = 705;
constexpr int Text_Match_Of = 706;
constexpr int Text_No_Match = 707;
constexpr int Text_Next = 708;
constexpr int Text_Previous = 709;
constexpr int Text_Close = 710;

bool before(const CellPos& a, const CellPos& b) { return a.row < b.row || (a.row == b.row && a.col < b.col); }

}  // namespace

std::vector<CellPos> find_cells(const GridView& view, const QString& needle) {
    std::vector<CellPos> found;
    const Grid* grid = view.grid();
    if (grid == nullptr || needle.isEmpty()) return found;
    std::vector<int> cols;
    for (int c = 0; c < grid->column_total(); ++c)
        if (!view.isColumnHidden(c) && grid->column(c).editor != CellEditor::CheckBox) cols.push_back(c);
    for (int r = 1; r <= grid->data_rows(); ++r)
        for (int c : cols) {
            const GridCell& cell = grid->cell(r, c);
            if (cell.has_check || cell.text.empty()) continue;
            if (QString::fromStdString(cell.text).contains(needle, Qt::CaseInsensitive))
                found.push_back({r, c});
        }
    return found;
}

FindBar::FindBar(const StringTable& texts, QWidget* parent) : QFrame(parent), texts_(texts) {
    setObjectName(QStringLiteral("P_Find"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->setSpacing(4);
    L_Find_ = new QLabel(this);
    L_Find_->setObjectName(QStringLiteral("L_Find"));
    E_Find_ = new QLineEdit(this);
    E_Find_->setObjectName(QStringLiteral("E_Find"));
    E_Find_->setMinimumWidth(180);
    E_Find_->installEventFilter(this);
    L_Find_->setBuddy(E_Find_);
    L_Find_Count_ = new QLabel(this);
    L_Find_Count_->setObjectName(QStringLiteral("L_Find_Count"));
    L_Find_Count_->setMinimumWidth(110);
    auto tool = [this](const char* name, const QIcon& icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(icon);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);  // the focus stays in the field
        return b;
    };
    Btn_Find_Previous_ = tool("Btn_Find_Previous", previous_icon());
    Btn_Find_Next_ = tool("Btn_Find_Next", next_icon());
    Btn_Find_Close_ = tool("Btn_Find_Close", dismiss_icon());
    for (QWidget* w : std::initializer_list<QWidget*>{L_Find_, E_Find_, L_Find_Count_, Btn_Find_Previous_,
                                                      Btn_Find_Next_, Btn_Find_Close_})
        layout->addWidget(w);
    connect(E_Find_, &QLineEdit::textEdited, this, [this] { search(true); });
    connect(Btn_Find_Next_, &QToolButton::clicked, this, [this] { step(true); });
    connect(Btn_Find_Previous_, &QToolButton::clicked, this, [this] { step(false); });
    connect(Btn_Find_Close_, &QToolButton::clicked, this, &FindBar::close_bar);
    Set_Lang();
    hide();
}

QString FindBar::text() const { return E_Find_->text(); }

void FindBar::set_text(const QString& text) { E_Find_->setText(text); }

void FindBar::Set_Lang() {
    L_Find_->setText(to_q(texts_[Text_Find]));
    E_Find_->setAccessibleName(to_q(texts_[Text_Find]));
    Btn_Find_Next_->setToolTip(to_q(texts_[Text_Next]));
    Btn_Find_Previous_->setToolTip(to_q(texts_[Text_Previous]));
    Btn_Find_Close_->setToolTip(to_q(texts_[Text_Close]));
    // Room for the longest thing the count can say, so that the bar never cuts it.
    const QFontMetrics fm = L_Find_Count_->fontMetrics();
    const int widest =
        std::max(fm.horizontalAdvance(to_q(texts_[Text_No_Match])),
                 fm.horizontalAdvance(to_q(format_entry(texts_[Text_Match_Of], {9999, 9999}))));
    L_Find_Count_->setMinimumWidth(std::max(110, widest + 4));
    show_count();
    adjustSize();
}

void FindBar::place_over(const QRect& cells) {
    cells_ = cells;
    place();
}

void FindBar::place() {
    if (cells_.isEmpty()) return;
    const QSize size = sizeHint().boundedTo(cells_.size());
    const int left = cells_.left() + 4;
    const int right = std::max(cells_.right() - size.width() - 4, cells_.left());
    const int top = cells_.top() + 4;
    const int bottom = std::max(cells_.bottom() - size.height() - 4, cells_.top());
    QRect match;
    if (view_ && current_ >= 0 && current_ < static_cast<int>(matches_.size()) && parentWidget() != nullptr) {
        const CellPos m = matches_[static_cast<size_t>(current_)];
        const QRect on_port = view_->visualRect(view_->grid_model()->index(m.row - 1, m.col));
        match = QRect(view_->viewport()->mapTo(parentWidget(), on_port.topLeft()), on_port.size());
    }
    // Top right first, where it stays unless it would hide the match.
    QRect chosen;
    for (const QPoint at :
         {QPoint(right, top), QPoint(right, bottom), QPoint(left, top), QPoint(left, bottom)}) {
        const QRect r(at, size);
        if (chosen.isNull()) chosen = r;
        if (match.isEmpty() || !r.intersects(match)) {
            chosen = r;
            break;
        }
    }
    setGeometry(chosen);
    raise();
}

void FindBar::open_on(GridView* view) {
    view_ = view;
    show();
    raise();
    E_Find_->setFocus(Qt::ShortcutFocusReason);
    E_Find_->selectAll();
    search(true);
}

void FindBar::set_view(GridView* view) {
    view_ = view;
    if (isVisible()) search(true);
}

void FindBar::close_bar() {
    hide();
    if (view_) view_->setFocus(Qt::OtherFocusReason);
}

void FindBar::search(bool from_current) {
    matches_ = view_ ? find_cells(*view_, E_Find_->text()) : std::vector<CellPos>{};
    current_ = -1;
    if (from_current && !matches_.empty()) {
        const CellPos at = view_->current_cell();
        const auto it =
            std::find_if(matches_.begin(), matches_.end(), [&](const CellPos& m) { return !before(m, at); });
        go_to(it == matches_.end() ? 0 : static_cast<int>(it - matches_.begin()));
    }
    show_count();
}

void FindBar::step(bool forward) {
    // Found again each time: the table may have changed since.
    search(false);
    if (matches_.empty()) return;
    const CellPos at = view_->current_cell();
    const int n = static_cast<int>(matches_.size());
    int next;
    if (forward) {
        const auto it = std::upper_bound(matches_.begin(), matches_.end(), at, before);
        next = it == matches_.end() ? 0 : static_cast<int>(it - matches_.begin());
    } else {
        const auto it = std::lower_bound(matches_.begin(), matches_.end(), at, before);
        next = it == matches_.begin() ? n - 1 : static_cast<int>(it - matches_.begin()) - 1;
    }
    go_to(next);
    show_count();
}

void FindBar::go_to(int match) {
    current_ = match;
    const CellPos m = matches_.at(static_cast<size_t>(match));
    view_->set_current_cell(m);
    // In the middle where the table scrolls; the bar then moves off it where it still covers it
    // (a match in the first rows).
    view_->scrollTo(view_->grid_model()->index(m.row - 1, m.col), QAbstractItemView::PositionAtCenter);
    if (isVisible()) place();
}

void FindBar::show_count() {
    if (E_Find_->text().isEmpty())
        L_Find_Count_->clear();
    else if (matches_.empty())
        L_Find_Count_->setText(to_q(texts_[Text_No_Match]));
    else
        L_Find_Count_->setText(to_q(
            format_entry(texts_[Text_Match_Of], {current_ + 1, static_cast<long long>(matches_.size())})));
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == E_Find_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                step(!(key->modifiers() & Qt::ShiftModifier));
                return true;
            case Qt::Key_Escape:
                close_bar();
                return true;
            default:
                break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace varnisto
