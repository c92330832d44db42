#pragma once
#include <QComboBox>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace varnisto {

class GridModel;

// Editor of list cells. Tells a choice from the open list apart from typed text, so that a
// table can react only to the former.
class GridListEditor : public QComboBox {
    Q_OBJECT
public:
    GridListEditor(bool editable, QWidget* parent = nullptr);
    // The open list is as wide as its longest item (within the screen), however narrow the cell.
    void showPopup() override;
    void hidePopup() override;

    QPersistentModelIndex index;

    // True when a fixed list's item was chosen by typing or the arrow keys since the editor
    // opened; it counts as a choice when the edit ends rather than at once, so that every
    // typed key of "10" reaches the list before the cell closes.
    bool typed_choice() const { return typed_choice_; }

signals:
    // An item was picked from the open list (not typed).
    void chosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool picked_from_popup_ = false;
    bool typed_choice_ = false;
    QString typed_;  // keys typed into a fixed list in quick succession
    QElapsedTimer last_key_;
};

// One delegate for every column of a grid: it looks at the column's editor kind.
// Check boxes are drawn centred and toggled by a click or the space bar without an editor;
// list cells get a GridListEditor filled for their row when it opens; text cells a line edit.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridDelegate(GridModel* model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // An item was chosen from a list cell's open list; the model already holds it.
    void itemChosen(const QModelIndex& index, const QString& text);

private:
    GridModel* model_;
};

}  // namespace varnisto
