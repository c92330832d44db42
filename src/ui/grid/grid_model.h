#pragma once
#include <QAbstractTableModel>

#include "tables/grid.h"

namespace varnisto {

// Adapts a core Grid to Qt's model/view: model row r is grid row r + 1, model column c is
// grid column c (column 0, the row numbers, is normally shown as the vertical header).
// The grid stays owned by the dialog; after changing it directly call refresh().
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(Grid* grid, QObject* parent = nullptr);

    Grid& grid() { return *grid_; }
    const Grid& grid() const { return *grid_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // True when the cell shows a check box (check-box column or a cell carrying one).
    bool is_check_cell(const QModelIndex& index) const;
    // Tells the views that any cell or title may have changed.
    void refresh();
    // How a screen reader names a cell's row: `format` with "%d" for the row number, or,
    // when empty, the text of column 0 (a row label such as "DALI ID Device 5").
    void set_row_format(const QString& format) { row_format_ = format; }
    // Puts `rows` (the same columns, any number of rows) in place of the grid's, telling the
    // views of the rows that went or came (no cell change is told when the number differs):
    // their columns stay as they are, unlike a reset.
    void replace_rows(Grid rows);
    // Tells the views that cells of grid rows first..last may have changed.
    void refresh_rows(int first, int last);

    static int grid_row(const QModelIndex& index) { return index.row() + 1; }

    // The cell the table's check refuses, shown in red with `why` as its tool tip; row 0: none.
    // Only repaints: no dataChanged, which would count as an edit.
    void set_refused(CellPos cell, const QString& why);

private:
    // "Title, Row 3: text": the cell read with its column title and row.
    QString accessible_text(const QModelIndex& index) const;

    Grid* grid_;
    QString row_format_;
    CellPos refused_;
    QString refused_why_;
};

}  // namespace varnisto
