/*
 * Turns the outcomes of a line test into the rows and texts of a Qt table. The model keeps the raw
 * RowResult objects and builds each cell's text when a view asks for it, so data passes through
 * cell to result_text, exception_text and values_text. No translated text is stored, which is why
 * a change of language needs no more than signals. Results come in one at a time through add and
 * leave together through clear, both wrapped in the calls that tell attached views.
 */
#include "ui/line_result_model.h"

#include <array>
#include <utility>

#include "ui/qt_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

// Entries of the string table. The enum is unscoped so that its values convert to the table's
// index by themselves.
enum Text {
    Title_Function = 1779,
    Title_Result = 1795,
    Title_Values = 1796,
    Title_Response = 1797,
    Answered = 1798,
    Timeout = 1799,
    Bad_Crc = 1850,
    Exception_Named = 1851,
    Exception_Unnamed = 1852,
    Io_Error = 1853,
    Not_Sent = 1854,
    Stopped = 1881,
    Title_Row = 1710,
    Title_Slave = 1712,
    Title_Address = 1714,
};

// The exception codes of the Modbus application protocol and their names' entries.
constexpr std::array<std::pair<int, int>, 10> Exception_Names{{{1, 1855},
                                                               {2, 1856},
                                                               {3, 1857},
                                                               {4, 1858},
                                                               {5, 1859},
                                                               {6, 1860},
                                                               {7, 1861},
                                                               {8, 1862},
                                                               {10, 1863},
                                                               {11, 1864}}};

// Tells whether the row has a response time to show. Timeout, BadCrc, IoError and Stopped count as
// sent here.
bool was_sent(const RowResult& r) {
    return r.outcome != RowOutcome::Invalid && r.outcome != RowOutcome::Skipped;
}

}  // namespace

// Gives an empty string for a code outside the list, such as 9; result_text relies on that to
// choose its wording.
std::string exception_text(int code, const StringTable& texts) {
    for (const auto& [c, entry] : Exception_Names)
        if (c == code) return texts[entry];
    return {};
}

std::string result_text(const RowResult& r, const StringTable& texts) {
    switch (r.outcome) {
        case RowOutcome::Answered:
            return texts[Answered];
        case RowOutcome::Exception: {
            // Code 2 finds entry 1856 and fills Exception_Named with "2" and that name. Code 9 has
            // no name, so Exception_Unnamed gets the number alone.
            const std::string name = exception_text(r.exception, texts);
            const std::string code = std::to_string(r.exception);
            return name.empty() ? fill_placeholders(texts[Exception_Unnamed], {code})
                                : fill_placeholders(texts[Exception_Named], {code, name});
        }
        case RowOutcome::Timeout:
            return texts[Timeout];
        case RowOutcome::BadCrc:
            return texts[Bad_Crc];
        case RowOutcome::IoError:
            return fill_placeholders(texts[Io_Error], {r.message});
        case RowOutcome::Stopped:
            return texts[Stopped];
        case RowOutcome::Invalid:
        case RowOutcome::Skipped:
            break;
    }
    // Invalid and Skipped rows leave the switch and come here, their message giving the reason.
    return fill_placeholders(texts[Not_Sent], {r.message});
}

std::string values_text(const RowResult& r) {
    // Without an answer the cell stays blank, even for a write whose value is known.
    if (r.outcome != RowOutcome::Answered) return {};
    std::string out;
    // Taking long long makes an 8-bit bit print as a number, not as a character. Registers are
    // unsigned: 0xFFFF gives "65535". Values 1, 0, 1 give "1 0 1".
    auto add = [&out](long long v) {
        if (!out.empty()) out.push_back(' ');
        out.append(std::to_string(v));
    };
    if (r.request.write()) {
        if (r.value) add(*r.value);
    } else if (r.request.bits()) {
        for (std::uint8_t b : r.bits) add(b);
    } else {
        for (std::uint16_t v : r.registers) add(v);
    }
    return out;
}

LineResultModel::LineResultModel(const StringTable& texts, QObject* parent)
    : QAbstractTableModel(parent), texts_(texts) {}

// The table is flat: a valid parent is a cell, and cells have no children.
int LineResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(results_.size());
}

int LineResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString LineResultModel::cell(const RowResult& r, int column) const {
    const PlannedRequest& p = r.request;
    switch (column) {
        case ColRow:
            return QString::number(p.id.row);
        case ColSlave:
            return p.slave > 0 ? QString::number(p.slave) : QString();
        case ColFunction:
            return p.function > 0 ? QString::number(p.function) : QString();
        // Address 0 is a real address, so the planned problem decides whether the cell is blank,
        // not the number as for slave and function.
        case ColAddress:
            return p.problem.empty() ? QString::number(p.address) : QString();
        case ColResult:
            return to_q(result_text(r, texts_));
        case ColValues:
            return to_q(values_text(r));
        case ColResponse:
            // One decimal, so 12.34 shows as "12.3".
            return was_sent(r) ? QString::number(r.response_ms, 'f', 1) : QString();
        default:
            return {};
    }
}

QVariant LineResultModel::data(const QModelIndex& index, int role) const {
    // An index kept from before a clear may point past the end, hence the check against the
    // present row count.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount) return {};
    const RowResult& r = results_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return cell(r, index.column());
        case Qt::ToolTipRole:
            // A long list of values or a long error is cut in its cell.
            if (index.column() == ColResult || index.column() == ColValues) return cell(r, index.column());
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == ColResult || index.column() == ColValues)
                return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant LineResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return {};
    // Must stay in the order of the Column enum, which indexes it. A column added there without a
    // title here would get a zero and so show entry 0.
    static constexpr std::array<int, ColumnCount> Titles{
        Title_Row, Title_Slave, Title_Function, Title_Address, Title_Result, Title_Values, Title_Response};
    return to_q(texts_[Titles[static_cast<std::size_t>(section)]]);
}

void LineResultModel::clear() {
    beginResetModel();
    results_.clear();
    endResetModel();
}

void LineResultModel::add(RowResult result) {
    // Taken before the push: with three results the new row is 3, and views must hear of it before
    // the vector grows.
    const int row = rowCount();
    beginInsertRows({}, row, row);
    results_.push_back(std::move(result));
    endInsertRows();
}

void LineResultModel::retranslate() {
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // The views read the cells again through data. With no results the last row would be -1, which
    // makes no valid index.
    if (!results_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

}  // namespace varnisto
