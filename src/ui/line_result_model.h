#pragma once
// The line test's results as a read-only grid: one line per row sent (or refused), in the
// order they came, in the string table's language.
#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "line/line_test.h"

namespace varnisto {

// What became of a row, as the grid's Result column says it ("Exception 2: illegal data address").
std::string result_text(const RowResult& r, const StringTable& texts);
// The values a row got (registers or bits, Swap applied) or wrote, blank-separated.
std::string values_text(const RowResult& r);
// The name of a Modbus exception code in the table's language ("illegal data address").
std::string exception_text(int code, const StringTable& texts);

class LineResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColRow, ColSlave, ColFunction, ColAddress, ColResult, ColValues, ColResponse, ColumnCount };

    explicit LineResultModel(const StringTable& texts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void clear();
    void add(RowResult result);
    const std::vector<RowResult>& results() const { return results_; }
    // The texts changed language: every title and cell is read again.
    void retranslate();

private:
    QString cell(const RowResult& r, int column) const;

    const StringTable& texts_;
    std::vector<RowResult> results_;
};

}  // namespace varnisto
