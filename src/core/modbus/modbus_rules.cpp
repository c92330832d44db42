#include "modbus/modbus_rules.h"

#include <limits>

#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

const char* const Read_Attributes[ReadColumnCount] = {
    "", "Enable", "Slave_ID", "Type", "Address", "NPoint", "PollTime", "MaxError", "Position", "Bit", "Swap",
    "Mnemonic"};
const char* const Write_Attributes[WriteColumnCount] = {
    "", "Enable", "Slave_ID", "Type", "Address", "NPoint", "PollTime", "OnChange", "OnCMD", "MaxError",
    "Position", "Bit", "Swap", "Mnemonic"};
const int Read_Titles[ReadColumnCount] = {1710, 1711, 1712, 1713, 1714, 1715, 1716, 1717, 1718, 1719, 1720, 1721};
const int Write_Titles[WriteColumnCount] = {1722, 1723, 1724, 1725, 1726, 1727, 1728,
                                            1729, 1730, 1731, 1732, 1733, 1734, 1735};

namespace {

constexpr std::uint32_t Colour_Enable = 0xFFD8B0;
constexpr std::uint32_t Colour_Request = 0xE0FAFE;
constexpr std::uint32_t Colour_Timing = 0xA8FFA8;
constexpr std::uint32_t Colour_Place = 0xFCD6F4;
constexpr std::uint32_t Colour_Swap = 0xFFFFA8;
constexpr std::uint32_t Colour_White = 0xFFFFFF;

std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(to - from + 1));
    for (int i = from; i <= to; ++i) out.push_back(std::to_string(i));
    return out;
}

GridColumn col(int width, CellEditor editor, std::uint32_t colour, std::vector<std::string> items = {}) {
    GridColumn c;
    c.width = width;
    c.editor = editor;
    c.background = colour;
    c.items = std::move(items);
    return c;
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
    const bool bits = t.write ? iequals_ascii(trim_view(f.type), "Coil Status") : is_bit_type(f.type);
    const long long npoint_max = t.write ? (bits ? 1968 : 123) : (bits ? 2000 : 125);
    if (!integer_in_range(f.npoint, 1, npoint_max)) return std::pair{3, std::to_string(npoint_max)};
    if (!integer_in_range(f.poll, t.poll_min, 100000000)) return std::pair{4, std::string()};
    if (!integer_in_range(f.max_error, 0, 100000000)) return std::pair{5, std::string()};
    if (!integer_in_range(f.position, 0, t.area - 1)) return std::pair{6, std::to_string(t.area - 1)};
    if (bits && trim_view(f.bit).empty()) return std::pair{7, std::string()};
    const long long last = last_byte_occupied(bits, *parse_integer(f.position), *parse_integer(f.npoint), f.bit);
    if (last >= t.area) return std::pair{8, std::string()};
    return std::nullopt;
}

}  // namespace

void set_read_titles(Grid& read, const StringTable& texts) {
    for (int c = 0; c < ReadColumnCount; ++c) read.column(c).title = texts[Read_Titles[c]];
}

void set_write_titles(Grid& write, const StringTable& texts) {
    for (int c = 0; c < WriteColumnCount; ++c) write.column(c).title = texts[Write_Titles[c]];
}

Grid make_read_table(const StringTable& texts) {
    std::vector<GridColumn> cols(ReadColumnCount);
    cols[RdN] = col(40, CellEditor::Text, Colour_White);
    cols[RdN].read_only = true;
    cols[RdEnable] = col(50, CellEditor::CheckBox, Colour_Enable);
    cols[RdSlaveID] = col(60, CellEditor::Text, Colour_Request);
    cols[RdType] = col(115, CellEditor::List, Colour_Request,
                       {"Coil Status", "Input Status", "Holding Register", "Input Register"});
    cols[RdAddress] = col(60, CellEditor::Text, Colour_Request);
    cols[RdNPoint] = col(64, CellEditor::Text, Colour_Request);
    cols[RdPollTime] = col(64, CellEditor::Text, Colour_Timing);
    cols[RdMaxError] = col(64, CellEditor::Text, Colour_Timing);
    cols[RdPosition] = col(61, CellEditor::List, Colour_Place, numbers(0, NByte_IN - 1));
    cols[RdBit] = col(64, CellEditor::List, Colour_Place, numbers(0, 7));
    cols[RdSwap] = col(40, CellEditor::CheckBox, Colour_Swap);
    cols[RdMnemonic] = col(240, CellEditor::Text, Colour_White);
    Grid g(Modbus_Rule_Rows, std::move(cols));
    set_read_titles(g, texts);
    clear_rule_table(g);
    return g;
}

Grid make_write_table(const StringTable& texts) {
    std::vector<GridColumn> cols(WriteColumnCount);
    cols[WrN] = col(40, CellEditor::Text, Colour_White);
    cols[WrN].read_only = true;
    cols[WrEnable] = col(50, CellEditor::CheckBox, Colour_Enable);
    cols[WrSlaveID] = col(60, CellEditor::Text, Colour_Request);
    cols[WrType] = col(115, CellEditor::List, Colour_Request, {"Coil Status", "Holding Register"});
    cols[WrAddress] = col(60, CellEditor::Text, Colour_Request);
    cols[WrNPoint] = col(64, CellEditor::Text, Colour_Request);
    cols[WrPollTime] = col(64, CellEditor::Text, Colour_Timing);
    cols[WrOnChange] = col(68, CellEditor::CheckBox, Colour_Timing);
    cols[WrOnChange].hidden = true;
    cols[WrOnChange].read_only = true;
    cols[WrOnCMD] = col(56, CellEditor::CheckBox, Colour_Timing);
    cols[WrOnCMD].hidden = true;
    cols[WrOnCMD].read_only = true;
    cols[WrMaxError] = col(64, CellEditor::Text, Colour_Timing);
    cols[WrPosition] = col(64, CellEditor::List, Colour_Place, numbers(0, NByte_OUT - 1));
    cols[WrBit] = col(64, CellEditor::List, Colour_Place, numbers(0, 7));
    cols[WrSwap] = col(40, CellEditor::CheckBox, Colour_Swap);
    cols[WrMnemonic] = col(237, CellEditor::Text, Colour_White);
    Grid g(Modbus_Rule_Rows, std::move(cols));
    set_write_titles(g, texts);
    clear_rule_table(g);
    return g;
}

void clear_rule_table(Grid& table) {
    table.number_rows();
    for (int r = 1; r <= table.data_rows(); ++r) {
        for (int c = 1; c < table.column_total(); ++c) table.cell(r, c).text.clear();
        table.cell(r, 1).text.assign(1, 'Y');
    }
}

int rows_in_use(const Grid& table) {
    int n = 0;
    while (n < table.data_rows() && !trim_view(table.text(n + 1, 2)).empty()) ++n;
    return n;
}

bool rule_enabled(const std::string& enable) { return is_yes_text(enable); }

bool is_bit_type(const std::string& type) {
    std::string_view t = trim_view(type);
    return iequals_ascii(t, "Coil Status") || iequals_ascii(t, "Input Status");
}

long long last_byte_occupied(bool bit_type, long long position, long long npoint, const std::string& start_bit) {
    if (!bit_type) return position + 2 * npoint - 1;
    const long long s = parse_integer_or(start_bit, 0);
    // A start bit far beyond 7 is still a number; saturate rather than overflow.
    if (s > 0 && s > std::numeric_limits<long long>::max() - npoint) return std::numeric_limits<long long>::max();
    return position + (s + npoint - 1) / 8;
}

std::optional<ModbusCheckFailure> Controllo_dati(const Grid& read, const Grid& write, const StringTable& texts) {
    auto report = [&](int row, bool is_write, int entry, const std::string& number) {
        ModbusCheckFailure f;
        f.entry = entry;
        f.row = row;
        f.write_table = is_write;
        f.text = texts[1736] + std::to_string(row) + texts[entry] + number;
        return f;
    };
    const TableRules read_rules{1, NByte_IN, false};
    for (int r = 1, n = rows_in_use(read); r <= n; ++r) {
        if (!rule_enabled(read.text(r, RdEnable))) continue;
        RowFields f{read.text(r, RdSlaveID), read.text(r, RdType), read.text(r, RdAddress), read.text(r, RdNPoint),
                    read.text(r, RdPollTime), read.text(r, RdMaxError), read.text(r, RdPosition), read.text(r, RdBit)};
        if (auto bad = check_row(f, read_rules)) return report(r, false, Messages_Read[bad->first], bad->second);
    }
    const TableRules write_rules{0, NByte_OUT, true};
    for (int r = 1, n = rows_in_use(write); r <= n; ++r) {
        if (!rule_enabled(write.text(r, WrEnable))) continue;
        RowFields f{write.text(r, WrSlaveID),  write.text(r, WrType),     write.text(r, WrAddress),
                    write.text(r, WrNPoint),   write.text(r, WrPollTime), write.text(r, WrMaxError),
                    write.text(r, WrPosition), write.text(r, WrBit)};
        if (auto bad = check_row(f, write_rules)) return report(r, true, Messages_Write[bad->first], bad->second);
    }
    return std::nullopt;
}

}  // namespace varnisto
