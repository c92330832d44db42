#include "modbus/modbus_table_specs.h"

#include <algorithm>
#include <charconv>

#include "formats/project_files.h"
#include "modbus/modbus_file.h"
#include "tables/project_tables.h"
#include "util/text.h"

namespace varnisto {

namespace {

namespace N = modbus_format;
using Cells = std::vector<std::string>;

std::vector<std::string> numbers(int from, int to) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(to - from + 1));
    // Made at every start (the write table lists 1540 places): written in place, without
    // std::to_string's own string for each.
    char digits[12];
    for (int i = from; i <= to; ++i)
        out.emplace_back(digits, std::to_chars(digits, digits + sizeof digits, i).ptr);
    return out;
}

ColumnDef col(const char* attribute, int title, int width, CellEditor editor, std::uint32_t colour,
              std::vector<std::string> items = {}) {
    return column_def(attribute, title, 0, width, editor, colour, std::move(items));
}

// A column kept under its attribute; the key (Slave ID) and the Enable a missing column gives.
ColumnDef field(N::Name name, int title, int width, CellEditor editor, std::uint32_t colour,
                std::vector<std::string> items = {}) {
    ColumnDef c = col(N::attribute(name), title, width, editor, colour, std::move(items));
    c.key = name == N::Names::Slave_ID;
    if (name == N::Names::Enable) c.missing_text = std::string(N::Cleared_Enable);
    if (editor == CellEditor::CheckBox) {
        // A yes/no cell holds Y or N: "TRUE", "1" or "yes" would read as no. Both readings
        // take Y and N with blanks and in either case, except Swap, which the build takes only
        // as "Y" exactly; an empty cell, which a row without the attribute gives, is no to both.
        c.allowed = {"Y", "N"};
        c.allowed_any_case = name != N::Names::Swap;
        c.allowed_empty = true;
    }
    return c;
}

std::vector<ColumnDef> read_spec_columns() {
    std::vector<ColumnDef> c(ReadColumnCount);
    auto set = [&](ReadColumn k, auto... args) { c[k] = field(read_field(k), args...); };
    c[RdN] = col("", 1710, 40, CellEditor::Text, Colour_White);
    c[RdN].read_only = true;
    set(RdEnable, 1711, 50, CellEditor::CheckBox, Colour_Enable);
    set(RdSlaveID, 1712, 60, CellEditor::Text, Colour_Request);
    set(RdType, 1713, 115, CellEditor::List, Colour_Request, texts_of(N::Read_Types));
    set(RdAddress, 1714, 60, CellEditor::Text, Colour_Request);
    set(RdNPoint, 1715, 64, CellEditor::Text, Colour_Request);
    set(RdPollTime, 1716, 64, CellEditor::Text, Colour_Timing);
    set(RdMaxError, 1717, 64, CellEditor::Text, Colour_Timing);
    set(RdPosition, 1718, 61, CellEditor::List, Colour_Place, numbers(0, NByte_IN - 1));
    set(RdBit, 1719, 64, CellEditor::List, Colour_Place, numbers(0, 7));
    set(RdSwap, 1720, 40, CellEditor::CheckBox, Colour_Target);
    set(RdMnemonic, 1721, 240, CellEditor::Text, Colour_White);
    return c;
}

std::vector<ColumnDef> write_spec_columns() {
    std::vector<ColumnDef> c(WriteColumnCount);
    auto set = [&](WriteColumn k, auto... args) { c[k] = field(write_field(k), args...); };
    c[WrN] = col("", 1722, 40, CellEditor::Text, Colour_White);
    c[WrN].read_only = true;
    set(WrEnable, 1723, 50, CellEditor::CheckBox, Colour_Enable);
    set(WrSlaveID, 1724, 60, CellEditor::Text, Colour_Request);
    set(WrType, 1725, 115, CellEditor::List, Colour_Request, texts_of(N::Write_Types));
    set(WrAddress, 1726, 60, CellEditor::Text, Colour_Request);
    set(WrNPoint, 1727, 64, CellEditor::Text, Colour_Request);
    set(WrPollTime, 1728, 64, CellEditor::Text, Colour_Timing);
    set(WrOnChange, 1729, 68, CellEditor::CheckBox, Colour_Timing);
    c[WrOnChange].hidden = true;
    c[WrOnChange].read_only = true;
    set(WrOnCMD, 1730, 56, CellEditor::CheckBox, Colour_Timing);
    c[WrOnCMD].hidden = true;
    c[WrOnCMD].read_only = true;
    set(WrMaxError, 1731, 64, CellEditor::Text, Colour_Timing);
    set(WrPosition, 1732, 64, CellEditor::List, Colour_Place, numbers(0, NByte_OUT - 1));
    set(WrBit, 1733, 64, CellEditor::List, Colour_Place, numbers(0, 7));
    set(WrSwap, 1734, 40, CellEditor::CheckBox, Colour_Target);
    set(WrMnemonic, 1735, 237, CellEditor::Text, Colour_White);
    return c;
}

bool load_modbus(const std::filesystem::path& folder, ProjectTables& t) {
    const ModbusLoadReport r =
        Load_Modbus_Access(ProjectFiles::in_folder(folder).ModbusM_SetAccess_File, t.modbus);
    return r.read_rows_dropped > 0 || r.write_rows_dropped > 0;
}

void save_modbus(const std::filesystem::path& folder, const ProjectTables& t) {
    Save_Modbus_Access(ProjectFiles::in_folder(folder).ModbusM_SetAccess_File, t.modbus);
}

// The two tables are checked apart: the other one stands cleared, which passes.
std::optional<CellFailure> check_one(const ModbusTables& m, const StringTable& texts) {
    auto failure = Controllo_dati(m, texts);
    if (!failure) return std::nullopt;
    return CellFailure{failure->row - 1, failure->column - 1, failure->text};
}

void fill_modbus_grid(Grid& g, const std::vector<ReadRule>& rules) { fill_read_grid(g, rules); }
void fill_modbus_grid(Grid& g, const std::vector<WriteRule>& rules) { fill_write_grid(g, rules); }
void collect_modbus_grid(const Grid& g, std::vector<ReadRule>& rules) { rules = collect_read_grid(g); }
void collect_modbus_grid(const Grid& g, std::vector<WriteRule>& rules) { rules = collect_write_grid(g); }

// Every column 1.. is a text kept under its attribute.
template <typename Rule>
Cells modbus_row(const std::vector<Rule>& rules, int row) {
    const Rule& r = rules.at(static_cast<size_t>(row));
    return {r.texts.begin() + 1, r.texts.end()};
}

template <typename Rule>
void set_modbus_row(std::vector<Rule>& rules, int row, const Cells& cells) {
    std::copy(cells.begin(), cells.end(), rules.at(static_cast<size_t>(row)).texts.begin() + 1);
}

// Both tables' descriptions, over the member of ModbusTables each one is.
template <auto Member>
const RepeatSpec modbus_repeat{
    Text_Repeat_Slave_Step,
    [](const ProjectTables& t, int first, int count) { return block_length(t.modbus.*Member, first, count); },
    [](ProjectTables& t, const RepeatRequest& q, const StringTable& texts) {
        return repeat_rows(t.modbus.*Member, q, texts);
    }};

template <auto Member>
TableSpec modbus_spec(TableId id, const char* name, std::vector<ColumnDef> columns) {
    TableSpec table_desc{
        id,
        name,
        Modbus_Rule_Rows,
        std::move(columns),
        RowRule{false, ColumnScope::All, false},
        [](Grid& g, const ProjectTables& t) { fill_modbus_grid(g, t.modbus.*Member); },
        [](const Grid& g, ProjectTables& t) { collect_modbus_grid(g, t.modbus.*Member); },
        load_modbus,
        save_modbus,
        [](const ProjectTables& t, const StringTable& texts, char) {
            ModbusTables m;
            m.*Member = t.modbus.*Member;
            return check_one(m, texts);
        },
        [](const ProjectTables& t) { return first_gap_row(t.modbus.*Member); },
        [](const ProjectTables& t) { return rows_in_use(t.modbus.*Member); },
        [](const ProjectTables& t, int row) { return modbus_row(t.modbus.*Member, row); },
        [](ProjectTables& t, int row, const Cells& c) { set_modbus_row(t.modbus.*Member, row, c); },
        [](ProjectTables& t) { t.modbus.*Member = ModbusTables{}.*Member; },
        [](const ProjectTables& t, int row) {
            return (t.modbus.*Member).at(static_cast<size_t>(row)).in_use();
        }};
    table_desc.repeat = &modbus_repeat<Member>;
    return table_desc;
}

}  // namespace

const TableSpec& read_table_spec() {
    static const TableSpec table_desc =
        modbus_spec<&ModbusTables::read>(TableId::Read, "modbus-read", read_spec_columns());
    return table_desc;
}

const TableSpec& write_table_spec() {
    static const TableSpec table_desc =
        modbus_spec<&ModbusTables::write>(TableId::Write, "modbus-write", write_spec_columns());
    return table_desc;
}

// The grid helpers of modbus_rules.h, over the descriptions.

void set_read_titles(Grid& read, const StringTable& texts) { read_table_spec().set_titles(read, texts); }

void set_write_titles(Grid& write, const StringTable& texts) { write_table_spec().set_titles(write, texts); }

Grid make_read_table(const StringTable& texts) {
    Grid g = read_table_spec().make_grid();
    set_read_titles(g, texts);
    return g;
}

Grid make_write_table(const StringTable& texts) {
    Grid g = write_table_spec().make_grid();
    set_write_titles(g, texts);
    return g;
}

}  // namespace varnisto
