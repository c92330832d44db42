#include "ui/grid/grid_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "ui/grid/grid_model.h"
#include "ui/qt_text.h"

namespace varnisto {

GridListEditor::GridListEditor(bool editable, QWidget* parent) : QComboBox(parent) {
    setEditable(editable);
    if (editable) connect(lineEdit(), &QLineEdit::textEdited, this, [this] { picked_from_popup_ = false; });
    connect(this, &QComboBox::activated, this, [this](int) {
        // Only a pick from the open list is a choice at once. A fixed list's item reached by
        // typing is one when the edit ends; in a list that takes typed text it is just text
        // (Enter after typing also activates).
        if (picked_from_popup_)
            emit chosen();
        else if (!isEditable())
            typed_choice_ = true;
        picked_from_popup_ = false;
    });
}

void GridListEditor::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool typing = !text.isEmpty() && text.at(0).isPrint() &&
                        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (isEditable() || !typing) {
        QComboBox::keyPressEvent(event);
        return;
    }
    // Keys typed in quick succession spell one item, found from the top of the list: "10" is
    // item 10, not the next item after the current one that begins with "1".
    if (!last_key_.isValid() || last_key_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
    last_key_.start();
    typed_ += text;
    int i = findText(typed_, Qt::MatchFixedString);
    if (i < 0) i = findText(typed_, Qt::MatchStartsWith);
    if (i >= 0) {
        setCurrentIndex(i);
        typed_choice_ = true;
    }
    event->accept();
}

void GridListEditor::showPopup() {
    QComboBox::showPopup();
    // Qt widens the list to its items only for styles that open it as a menu; the plain list
    // this editor opens would stay as narrow as the cell and cut its items short.
    QAbstractItemView* list = view();
    QWidget* popup = list->window();
    if (popup == window() || !popup->isVisible()) return;
    const int around = popup->width() - list->viewport()->width();  // frames and scroll bar
    const int needed = list->sizeHintForColumn(0) + around;
    if (needed <= popup->width()) return;
    QRect area = screen() != nullptr ? screen()->availableGeometry() : QRect();
    QRect g = popup->geometry();
    g.setWidth(area.isValid() ? std::min(needed, area.width()) : needed);
    if (area.isValid() && g.right() > area.right()) g.moveRight(area.right());
    if (area.isValid() && g.left() < area.left()) g.moveLeft(area.left());
    popup->setGeometry(g);
}

void GridListEditor::hidePopup() {
    // The list closes just before a picked item is reported as activated.
    picked_from_popup_ = true;
    QComboBox::hidePopup();
}

GridDelegate::GridDelegate(GridModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

namespace {
QRect centred_check_rect(const QStyleOptionViewItem& option, const QWidget* widget) {
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(w, h), option.rect);
}
}  // namespace

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    if (!model_->is_check_cell(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const Qt::CheckState state = opt.checkState;
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QStyleOptionViewItem box = option;
    box.rect = centred_check_rect(option, widget);
    box.state = box.state & ~QStyle::State_HasFocus;
    box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    if (!(index.flags() & Qt::ItemIsUserCheckable)) box.state &= ~QStyle::State_Enabled;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    const GridColumn& column = model_->grid().column(index.column());
    if (column.editor != CellEditor::List && column.editor != CellEditor::EditableList)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new GridListEditor(column.editor == CellEditor::EditableList, parent);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMaxVisibleItems(20);
    // Styles that open the list as a menu over the cell ignore the count and open long lists
    // as tall as the screen; a plain list popup keeps it.
    combo->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    combo->index = QPersistentModelIndex(index);
    QStringList items;
    for (const std::string& s : model_->grid().list_items(GridModel::grid_row(index), index.column()))
        items << to_q(s);
    combo->addItems(items);
    auto* self = const_cast<GridDelegate*>(this);
    connect(combo, &GridListEditor::chosen, self, [self, combo] {
        const QPersistentModelIndex idx = combo->index;
        emit self->commitData(combo);
        emit self->closeEditor(combo, QAbstractItemDelegate::NoHint);
        if (idx.isValid()) emit self->itemChosen(idx, idx.data(Qt::EditRole).toString());
    });
    return combo;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = qobject_cast<GridListEditor*>(editor);
    if (combo == nullptr) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString text = index.data(Qt::EditRole).toString();
    const int i = combo->findText(text, Qt::MatchFixedString);
    if (combo->isEditable()) {
        if (i >= 0) combo->setCurrentIndex(i);
        combo->setEditText(text);
    } else {
        combo->setCurrentIndex(i);
    }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
    auto* combo = qobject_cast<GridListEditor*>(editor);
    if (combo == nullptr) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // A fixed list left without a choice keeps the cell as it was.
    if (!combo->isEditable() && combo->currentIndex() < 0) return;
    const QString text = combo->currentText();
    if (!model->setData(index, text, Qt::EditRole)) return;
    // An item reached by typing is reported like one picked from the open list.
    if (combo->typed_choice()) emit const_cast<GridDelegate*>(this)->itemChosen(index, text);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index) {
    if (!model_->is_check_cell(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (!(index.flags() & Qt::ItemIsUserCheckable)) return false;
    bool toggle = false;
    switch (event->type()) {
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            toggle = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
            break;
        }
        case QEvent::MouseButtonDblClick:
            return true;  // no editor for a check box
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(event);
            toggle = ke->key() == Qt::Key_Space || ke->key() == Qt::Key_Select;
            break;
        }
        default:
            break;
    }
    if (!toggle) return false;
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace varnisto
