#include "modbus/modbus_rules.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

namespace N = modbus_format;

// Columns 1.. are the attributes of a row in file order: the reader, the writer and the
// column definitions rely on it.
static_assert(std::size(N::Read_Row) == ReadColumnCount - 1 &&
              std::size(N::Write_Row) == WriteColumnCount - 1);
static_assert(read_field(RdEnable) == N::Names::Enable && read_field(RdSlaveID) == N::Names::Slave_ID &&
              read_field(RdType) == N::Names::Type && read_field(RdAddress) == N::Names::Address &&
              read_field(RdNPoint) == N::Names::NPoint && read_field(RdPollTime) == N::Names::PollTime &&
              read_field(RdMaxError) == N::Names::MaxError && read_field(RdPosition) == N::Names::Position &&
              read_field(RdBit) == N::Names::Bit && read_field(RdSwap) == N::Names::Swap &&
              read_field(RdMnemonic) == N::Names::Mnemonic);
static_assert(write_field(WrEnable) == N::Names::Enable && write_field(WrSlaveID) == N::Names::Slave_ID &&
              write_field(WrType) == N::Names::Type && write_field(WrAddress) == N::Names::Address &&
              write_field(WrNPoint) == N::Names::NPoint && write_field(WrPollTime) == N::Names::PollTime &&
              write_field(WrOnChange) == N::Names::OnChange && write_field(WrOnCMD) == N::Names::OnCMD &&
              write_field(WrMaxError) == N::Names::MaxError &&
              write_field(WrPosition) == N::Names::Position && write_field(WrBit) == N::Names::Bit &&
              write_field(WrSwap) == N::Names::Swap && write_field(WrMnemonic) == N::Names::Mnemonic);
// Enable and Slave ID have the same columns in both tables.
static_assert(RdEnable == 1 && WrEnable == 1 && RdSlaveID == 2 && WrSlaveID == 2);

namespace {

template <typename Rule>
void fill_grid(Grid& grid, const std::vector<Rule>& rules) {
    grid.number_rows();
    const Rule cleared;
    const int columns = std::min(grid.column_total(), static_cast<int>(cleared.texts.size()));
    for (int r = 1; r <= grid.data_rows(); ++r) {
        const Rule& rule =
            static_cast<size_t>(r - 1) < rules.size() ? rules[static_cast<size_t>(r - 1)] : cleared;
        for (int c = 1; c < columns; ++c) grid.cell(r, c).text = rule.texts[static_cast<size_t>(c)];
    }
}

template <typename Rule>
std::vector<Rule> collect_grid(const Grid& grid) {
    std::vector<Rule> rules(static_cast<size_t>(grid.data_rows()));
    for (int r = 1; r <= grid.data_rows(); ++r) {
        Rule& rule = rules[static_cast<size_t>(r - 1)];
        const int columns = std::min(grid.column_total(), static_cast<int>(rule.texts.size()));
        for (int c = 1; c < columns; ++c) rule.texts[static_cast<size_t>(c)] = grid.text(r, c);
    }
    return rules;
}

template <typename Rule>
int count_in_use(const std::vector<Rule>& rules) {
    int n = 0;
    while (n < static_cast<int>(rules.size()) && rules[static_cast<size_t>(n)].in_use()) ++n;
    return n;
}

template <typename Rule>
int gap_above_rules(const std::vector<Rule>& rules) {
    const int n = count_in_use(rules);
    const auto below = rules.begin() + n;
    if (std::any_of(below, rules.end(), [](const Rule& r) { return r.in_use(); })) return n + 1;
    return 0;
}

constexpr int Messages_Read[] = {1737, 1738, 1739, 1740, 1741, 1742, 1743, 1744, 1745};
constexpr int Messages_Write[] = {1746, 1747, 1748, 1749, 1750, 1751, 1752, 1753, 1754};

struct RowFields {
    const std::string& slave;
    const std::string& type;
    const std::string& address;
    const std::string& npoint;
    const std::string& poll;
    const std::string& max_error;
    const std::string& position;
    const std::string& bit;
};

struct TableRules {
    long long poll_min;
    int area;  // bytes of the data area
    bool write;
};

// Order of the rules: Slave ID, Type, Address, NPoint, Poll Time, Max Error, Position, Start
// Bit, last byte. Returns the rule index that fails and the number appended to its message.
std::optional<std::pair<int, std::string>> check_row(const RowFields& f, const TableRules& t) {
    if (!integer_in_range(f.slave, 1, 247)) return std::pair{0, std::string()};
    if (trim_view(f.type).empty()) return std::pair{1, std::string()};
    if (!integer_in_range(f.address, 0, 65535)) return std::pair{2, std::string()};
    // Writes address bits only with "Coil Status", as the image builder codes them.
    const bool bits = t.write ? N::write_type_is_bits(f.type) : N::read_type_is_bits(f.type);
    const long long npoint_max =
        t.write ? (bits ? Max_Write_Bits : Max_Write_Registers) : (bits ? Max_Read_Bits : Max_Read_Registers);
    if (!integer_in_range(f.npoint, 1, npoint_max)) return std::pair{3, std::to_string(npoint_max)};
    if (!integer_in_range(f.poll, t.poll_min, 100000000)) return std::pair{4, std::string()};
    if (!integer_in_range(f.max_error, 0, 100000000)) return std::pair{5, std::string()};
    if (!integer_in_range(f.position, 0, t.area - 1)) return std::pair{6, std::to_string(t.area - 1)};
    if (bits && trim_view(f.bit).empty()) return std::pair{7, std::string()};
    const long long last =
        last_byte_occupied(bits, *parse_integer(f.position), *parse_integer(f.npoint), f.bit);
    if (last >= t.area) return std::pair{8, std::string()};
    return std::nullopt;
}

}  // namespace

template <typename Column, int Count>
bool ModbusRule<Column, Count>::in_use() const {
    return !trim_view(texts[2]).empty();
}
template struct ModbusRule<ReadColumn, ReadColumnCount>;
template struct ModbusRule<WriteColumn, WriteColumnCount>;

void clear_rule_table(Grid& table) {
    table.number_rows();
    for (int r = 1; r <= table.data_rows(); ++r) {
        for (int c = 1; c < table.column_total(); ++c) table.cell(r, c).text.clear();
        table.cell(r, 1).text = std::string(N::Cleared_Enable);
    }
}

void fill_read_grid(Grid& grid, const std::vector<ReadRule>& rules) { fill_grid(grid, rules); }
void fill_write_grid(Grid& grid, const std::vector<WriteRule>& rules) { fill_grid(grid, rules); }
std::vector<ReadRule> collect_read_grid(const Grid& grid) { return collect_grid<ReadRule>(grid); }
std::vector<WriteRule> collect_write_grid(const Grid& grid) { return collect_grid<WriteRule>(grid); }

int rows_in_use(const std::vector<ReadRule>& rules) { return count_in_use(rules); }
int rows_in_use(const std::vector<WriteRule>& rules) { return count_in_use(rules); }

int first_gap_row(const std::vector<ReadRule>& rules) { return gap_above_rules(rules); }
int first_gap_row(const std::vector<WriteRule>& rules) { return gap_above_rules(rules); }

long long last_byte_occupied(bool bit_type, long long position, long long npoint,
                             const std::string& start_bit) {
    if (!bit_type) return position + 2 * npoint - 1;
    const long long s = parse_integer_or(start_bit, 0);
    // A start bit far beyond 7 is still a number; saturate rather than overflow.
    if (s > 0 && s > std::numeric_limits<long long>::max() - npoint)
        return std::numeric_limits<long long>::max();
    return position + (s + npoint - 1) / 8;
}

std::optional<CheckFailure> Controllo_dati(const ModbusTables& tables, const StringTable& texts) {
    // The column each rule of check_row is about; the last-byte rule counts from the Position.
    static constexpr int read_columns_checked[] = {RdSlaveID,  RdType,     RdAddress, RdNPoint,  RdPollTime,
                                                   RdMaxError, RdPosition, RdBit,     RdPosition};
    static constexpr int write_columns_checked[] = {WrSlaveID,  WrType,     WrAddress, WrNPoint,  WrPollTime,
                                                    WrMaxError, WrPosition, WrBit,     WrPosition};
    auto report = [&](int table, int row, int entry, int column, const std::string& number) {
        CheckFailure f;
        f.entry = entry;
        f.table = table;
        f.row = row;
        f.column = column;
        f.text = texts[1736] + std::to_string(row) + texts[entry] + number;
        return f;
    };
    const TableRules read_rules{1, NByte_IN, false};
    for (int i = 0, n = rows_in_use(tables.read); i < n; ++i) {
        const ReadRule& r = tables.read[static_cast<size_t>(i)];
        if (!N::dialog_yes(r[RdEnable])) continue;
        RowFields f{r[RdSlaveID],  r[RdType],     r[RdAddress],  r[RdNPoint],
                    r[RdPollTime], r[RdMaxError], r[RdPosition], r[RdBit]};
        if (auto bad = check_row(f, read_rules))
            return report(0, i + 1, Messages_Read[bad->first], read_columns_checked[bad->first], bad->second);
    }
    const TableRules write_rules{0, NByte_OUT, true};
    for (int i = 0, n = rows_in_use(tables.write); i < n; ++i) {
        const WriteRule& r = tables.write[static_cast<size_t>(i)];
        if (!N::dialog_yes(r[WrEnable])) continue;
        RowFields f{r[WrSlaveID],  r[WrType],     r[WrAddress],  r[WrNPoint],
                    r[WrPollTime], r[WrMaxError], r[WrPosition], r[WrBit]};
        if (auto bad = check_row(f, write_rules))
            return report(1, i + 1, Messages_Write[bad->first], write_columns_checked[bad->first],
                          bad->second);
    }
    return std::nullopt;
}

}  // namespace varnisto
