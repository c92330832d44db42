#include "ui/grid/grid_model.h"

#include <QColor>
#include <algorithm>

#include "ui/qt_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

QColor to_color(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// A cell shows at most this many bytes of its text: far more than any column is wide, and
// few enough that eliding a text of megabytes cannot hold the window for seconds a frame.
constexpr std::size_t Shown_Bytes = 1024;

// The text a cell shows: the whole of a short one, else its start (cut between characters)
// with an ellipsis, so the view elides it as it would the whole.
QString shown_text(const std::string& text) {
    if (text.size() <= Shown_Bytes) return to_q(text);
    std::size_t cut = Shown_Bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return to_q(text.substr(0, cut)) + QChar(0x2026);
}
}  // namespace

GridModel::GridModel(Grid* grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_->data_rows(); }

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->column_total();
}

bool GridModel::is_check_cell(const QModelIndex& index) const {
    if (!index.isValid() || index.column() == 0) return false;
    return grid_->column(index.column()).editor == CellEditor::CheckBox ||
           grid_->cell(grid_row(index), index.column()).has_check;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int row = grid_row(index);
    const int col = index.column();
    const GridCell& cell = grid_->cell(row, col);
    const bool check = is_check_cell(index);
    switch (role) {
        case Qt::DisplayRole:
            if (check) return {};
            return shown_text(cell.text);
        case Qt::EditRole:
            return to_q(cell.text);
        case Qt::CheckStateRole:
            if (!check) return {};
            return (cell.has_check ? cell.checked : is_yes_text(cell.text)) ? Qt::Checked : Qt::Unchecked;
        case Qt::AccessibleTextRole:
            return accessible_text(index);
        case Qt::AccessibleDescriptionRole:
            if (grid_->column(col).hint.empty()) return {};
            return to_q(grid_->column(col).hint);
        case Qt::ForegroundRole:
            if (refused_.row != 0 && refused_ == CellPos{row, col}) return QColor(Qt::red);
            return {};
        case Qt::ToolTipRole:
            if (refused_.row != 0 && refused_ == CellPos{row, col}) return refused_why_;
            return {};
        case Qt::BackgroundRole: {
            auto bg = grid_->background(row, col);
            if (!bg) return {};
            return to_color(*bg);
        }
        default:
            return {};
    }
}

void GridModel::set_refused(CellPos cell, const QString& why) {
    refused_ = cell;
    refused_why_ = why;
}

QString GridModel::accessible_text(const QModelIndex& index) const {
    const int row = grid_row(index);
    const int col = index.column();
    const QString text = is_check_cell(index) ? QString() : shown_text(grid_->text(row, col));
    // Column 0 is the row's own label.
    if (col == 0) return text;
    QString name = to_q(grid_->column(col).title).trimmed();
    const QString row_label = row_format_.isEmpty()
                                  ? to_q(grid_->text(row, 0)).trimmed()
                                  : QString(row_format_).replace(QStringLiteral("%d"), QString::number(row));
    if (!row_label.isEmpty()) name += QStringLiteral(", ") + row_label;
    // A check box's state is read from the cell's state, not from its text.
    if (!text.isEmpty()) name += QStringLiteral(": ") + text;
    return name;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !grid_->editable(grid_row(index), index.column())) return false;
    GridCell& cell = grid_->cell(grid_row(index), index.column());
    if (role == Qt::CheckStateRole) {
        if (!is_check_cell(index)) return false;
        const bool on = value.toInt() == Qt::Checked;
        if (cell.has_check)
            cell.checked = on;
        else
            cell.text.assign(1, on ? 'Y' : 'N');
    } else if (role == Qt::EditRole) {
        cell.text = from_q(value.toString());
    } else {
        return false;
    }
    emit dataChanged(index, index, {role, Qt::DisplayRole, Qt::EditRole, Qt::CheckStateRole});
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= grid_->column_total()) return {};
        const GridColumn& c = grid_->column(section);
        if (role == Qt::DisplayRole) return to_q(c.title);
        if (role == Qt::ToolTipRole && !c.hint.empty()) return to_q(c.hint);
        return {};
    }
    if (section < 0 || section >= grid_->data_rows()) return {};
    if (role == Qt::DisplayRole) return to_q(grid_->text(section + 1, 0));
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!grid_->editable(grid_row(index), index.column())) return f;
    if (is_check_cell(index))
        f |= Qt::ItemIsUserCheckable;
    else
        f |= Qt::ItemIsEditable;
    return f;
}

void GridModel::refresh_rows(int first, int last) {
    first = std::max(first, 1);
    last = std::min(last, grid_->data_rows());
    if (first > last) return;
    emit dataChanged(index(first - 1, 0), index(last - 1, columnCount() - 1));
}

void GridModel::replace_rows(Grid rows) {
    const int before = grid_->data_rows();
    const int after = rows.data_rows();
    if (after < before) {
        beginRemoveRows(QModelIndex(), after, before - 1);
        *grid_ = std::move(rows);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows(QModelIndex(), before, after - 1);
        *grid_ = std::move(rows);
        endInsertRows();
    } else {
        *grid_ = std::move(rows);
        refresh();
    }
}

void GridModel::refresh() {
    if (grid_->data_rows() == 0) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

}  // namespace varnisto
