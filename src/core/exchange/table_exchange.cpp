#include "exchange/table_exchange.h"

#include <algorithm>
#include <system_error>

#include "dali/dali_check.h"
#include "dali/dali_grids.h"
#include "exchange/csv_text.h"
#include "formats/project_files.h"
#include "lang/language_file.h"
#include "modbus/modbus_file.h"
#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/text.h"
#include "util/utf8.h"

namespace varnisto::exchange {

namespace {

using Cells = std::vector<std::string>;

// ---- the five descriptions ----

// Columns 1.. of a table's column definitions, by the attribute each is kept under.
std::vector<Column> columns_of(std::span<const ColumnDef> defs, std::string_view key) {
    std::vector<Column> out;
    for (std::size_t c = 1; c < defs.size(); ++c) {
        Column col;
        col.header = defs[c].attribute;
        col.required = col.header == key;
        out.push_back(std::move(col));
    }
    return out;
}

// Device table: its file keeps each value in an element `DALI_ID_DEVICE_<n><suffix>`; a column
// is named by that element name without the device number, and row k is device k.
std::string device_header(dali_access::DeviceElement e) {
    std::string_view prefix = dali_access::Device_Prefix;
    prefix.remove_suffix(1);  // the "_" before the number
    return std::string(prefix) + std::string(dali_access::Device_Suffixes[e]);
}

enum DeviceCell { Dc_Enabled, Dc_Min_Max, Dc_Recall };

std::vector<Column> device_exchange_columns() {
    const std::vector<std::string> yes_no = {std::string(dali_access::Yes_Text),
                                             std::string(dali_access::No_Text)};
    std::vector<std::string> levels(Recall_Level_Names.begin(), Recall_Level_Names.end());
    return {
        {device_header(dali_access::Enabled), true, std::string(dali_access::yes_no(false)), yes_no},
        {device_header(dali_access::Min_Max_Value), false,
         std::string(dali_access::yes_no(Default_Min_Max_Value)), yes_no},
        {device_header(dali_access::Recall_Level), false, std::string(Default_Recall_Level), levels},
    };
}

Cells device_row(const ProjectTables& t, int row) {
    const DaliDevice& d = t.devices.at(static_cast<size_t>(row));
    return {std::string(dali_access::yes_no(d.Enabled)), std::string(dali_access::yes_no(d.Min_Max_Value)),
            d.Recall_Level};
}

void set_device_row(ProjectTables& t, int row, const Cells& cells) {
    DaliDevice& d = t.devices.at(static_cast<size_t>(row));
    d.Enabled = dali_access::is_yes(cells[Dc_Enabled]);
    d.Min_Max_Value = dali_access::is_yes(cells[Dc_Min_Max]);
    d.Recall_Level = cells[Dc_Recall];
}

// Access rules: Enable, then the texts in file order.
std::vector<Column> access_exchange_columns() {
    std::vector<Column> c = columns_of(
        access_columns(), dali2_access::AccessRuleNames::names[access_attribute(Acc_DeviceSensor)]);
    c[0].missing_text = std::string(dali2_access::yes_no(dali2_access::Default_Enable));
    c[0].allowed = {std::string(dali2_access::Yes_Text), std::string(dali2_access::No_Text)};
    return c;
}

Cells access_row(const ProjectTables& t, int row) {
    const AccessRule& r = t.rules.access.at(static_cast<size_t>(row));
    Cells cells{std::string(dali2_access::yes_no(r.Enable))};
    cells.insert(cells.end(), r.texts.begin(), r.texts.end());
    return cells;
}

void set_access_row(ProjectTables& t, int row, const Cells& cells) {
    AccessRule& r = t.rules.access.at(static_cast<size_t>(row));
    r.Enable = cells[0] == dali2_access::Yes_Text;
    std::copy(cells.begin() + 1, cells.end(), r.texts.begin());
}

// The access rules' check asks of the function rules only how many are in use; rules that
// pass every test stand in for them, so a fault of the function table hides none of these.
std::optional<CellFailure> check_access(const ProjectTables& t, const StringTable& texts, char separator) {
    RuleTables rules;
    rules.access = t.rules.access;
    const int n = function_rules_in_use(t.rules.functions);
    for (int i = 0; i < n; ++i) {
        FunctionRule& f = rules.functions[static_cast<size_t>(i)];
        f[Fun_Function] = Function_Names[0];
        f[Fun_Condition] = Condition_Names[0];
        f[Fun_Value] = "0";
    }
    auto failure = Controllo_dati(rules, texts, separator);
    if (!failure) return std::nullopt;
    return CellFailure{failure->row - 1, failure->column - 1, failure->text};
}

std::vector<Column> function_exchange_columns() {
    return columns_of(function_columns(),
                      dali2_access::FunctionRuleNames::names[function_attribute(Fun_Function)]);
}

Cells function_row(const ProjectTables& t, int row) {
    const FunctionRule& r = t.rules.functions.at(static_cast<size_t>(row));
    return {r.texts.begin(), r.texts.end()};
}

void set_function_row(ProjectTables& t, int row, const Cells& cells) {
    std::copy(cells.begin(), cells.end(), t.rules.functions.at(static_cast<size_t>(row)).texts.begin());
}

// Function rules are checked first and alone: the access rules do not count.
std::optional<CellFailure> check_functions(const ProjectTables& t, const StringTable& texts, char separator) {
    RuleTables rules;
    rules.functions = t.rules.functions;
    auto failure = Controllo_dati(rules, texts, separator);
    if (!failure) return std::nullopt;
    return CellFailure{failure->row - 1, failure->column - 1, failure->text};
}

// Modbus tables: every column 1.. is a text kept under its attribute.
template <typename Rule>
std::vector<Column> modbus_exchange_columns(std::span<const ColumnDef> defs) {
    std::vector<Column> c = columns_of(defs, modbus_format::attribute(modbus_format::Names::Slave_ID));
    for (Column& col : c)
        if (col.header == modbus_format::attribute(modbus_format::Names::Enable))
            col.missing_text = std::string(modbus_format::Cleared_Enable);
    return c;
}

template <typename Rule>
Cells modbus_row(const std::vector<Rule>& rules, int row) {
    const Rule& r = rules.at(static_cast<size_t>(row));
    return {r.texts.begin() + 1, r.texts.end()};
}

template <typename Rule>
void set_modbus_row(std::vector<Rule>& rules, int row, const Cells& cells) {
    std::copy(cells.begin(), cells.end(), rules.at(static_cast<size_t>(row)).texts.begin() + 1);
}

// The two Modbus tables are checked apart: the other one stands cleared, which passes.
std::optional<CellFailure> check_read(const ProjectTables& t, const StringTable& texts, char) {
    ModbusTables m;
    m.read = t.modbus.read;
    auto failure = Controllo_dati(m, texts);
    if (!failure) return std::nullopt;
    return CellFailure{failure->row - 1, failure->column - 1, failure->text};
}

std::optional<CellFailure> check_write(const ProjectTables& t, const StringTable& texts, char) {
    ModbusTables m;
    m.write = t.modbus.write;
    auto failure = Controllo_dati(m, texts);
    if (!failure) return std::nullopt;
    return CellFailure{failure->row - 1, failure->column - 1, failure->text};
}

template <typename Rule>
int used(const std::vector<Rule>& rules) {
    int n = 0;
    while (n < static_cast<int>(rules.size()) && rules[static_cast<size_t>(n)].in_use()) ++n;
    return n;
}

std::vector<TableDesc> make_tables() {
    std::vector<TableDesc> d;
    d.push_back({TableId::Devices, "devices", DALI_Device_Count, device_exchange_columns(),
                 [](const ProjectTables&) { return DALI_Device_Count; }, device_row, set_device_row,
                 [](ProjectTables& t) { t.devices = default_device_table(); },
                 [](const ProjectTables& t, int row) {
                     return t.devices.at(static_cast<size_t>(row)) != DaliDevice{};
                 },
                 nullptr});
    d.push_back(
        {TableId::Access, "access", Access_Rule_Count, access_exchange_columns(),
         [](const ProjectTables& t) { return used(t.rules.access); }, access_row, set_access_row,
         [](ProjectTables& t) { t.rules.access = RuleTables{}.access; },
         [](const ProjectTables& t, int row) { return t.rules.access.at(static_cast<size_t>(row)).in_use(); },
         check_access});
    d.push_back({TableId::Functions, "functions", Function_Rule_Count, function_exchange_columns(),
                 [](const ProjectTables& t) { return used(t.rules.functions); }, function_row,
                 set_function_row, [](ProjectTables& t) { t.rules.functions = RuleTables{}.functions; },
                 [](const ProjectTables& t, int row) {
                     return t.rules.functions.at(static_cast<size_t>(row)).in_use();
                 },
                 check_functions});
    d.push_back(
        {TableId::Read, "modbus-read", Modbus_Rule_Rows, modbus_exchange_columns<ReadRule>(read_columns()),
         [](const ProjectTables& t) { return used(t.modbus.read); },
         [](const ProjectTables& t, int row) { return modbus_row(t.modbus.read, row); },
         [](ProjectTables& t, int row, const Cells& c) { set_modbus_row(t.modbus.read, row, c); },
         [](ProjectTables& t) { t.modbus.read = ModbusTables{}.read; },
         [](const ProjectTables& t, int row) { return t.modbus.read.at(static_cast<size_t>(row)).in_use(); },
         check_read});
    d.push_back(
        {TableId::Write, "modbus-write", Modbus_Rule_Rows,
         modbus_exchange_columns<WriteRule>(write_columns()),
         [](const ProjectTables& t) { return used(t.modbus.write); },
         [](const ProjectTables& t, int row) { return modbus_row(t.modbus.write, row); },
         [](ProjectTables& t, int row, const Cells& c) { set_modbus_row(t.modbus.write, row, c); },
         [](ProjectTables& t) { t.modbus.write = ModbusTables{}.write; },
         [](const ProjectTables& t, int row) { return t.modbus.write.at(static_cast<size_t>(row)).in_use(); },
         check_write});
    return d;
}

// ---- reading cells ----

// A column name as it is matched: without blanks and underscores, in lower case.
std::string header_key(std::string_view name) {
    std::string key;
    for (char ch : name) {
        if (ch == ' ' || ch == '\t' || ch == '_') continue;
        key += (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    }
    return key;
}

std::string join(const std::vector<std::string>& items) {
    std::string s;
    for (const std::string& i : items) {
        if (!s.empty()) s += ", ";
        s += i;
    }
    return s;
}

std::string at_cell(const StringTable& texts, int line, const std::string& header, const std::string& what) {
    return format_entry(texts[Text_Cell_At], {line}) + header + ": " + what;
}

// Why a cell cannot go into its column, or nothing.
std::optional<std::string> refuse_cell(const Column& col, const std::string& cell, bool in_file,
                                       const StringTable& texts) {
    if (!valid_xml_text(cell)) return texts[Text_Cell_Control];
    if (!col.allowed.empty() && std::find(col.allowed.begin(), col.allowed.end(), cell) == col.allowed.end())
        return texts[Text_Cell_Not_Allowed] + join(col.allowed);
    // Rows behind one with an empty key would silently drop out of the project file.
    if (in_file && col.required && trim_view(cell).empty()) return texts[Text_Cell_Empty];
    return std::nullopt;
}

// Checks every cell of the rows; the first refusal names its line and column.
std::optional<std::string> refuse_rows(const TableDesc& desc, const TextRows& rows,
                                       const std::vector<int>& lines, bool in_file,
                                       const StringTable& texts) {
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < desc.columns.size(); ++c)
            if (auto why = refuse_cell(desc.columns[c], rows[r][c], in_file, texts))
                return at_cell(texts, lines[r], desc.columns[c].header, *why);
    return std::nullopt;
}

Imported refused(std::string text) {
    Imported i;
    i.refusal = std::move(text);
    return i;
}

}  // namespace

std::span<const TableDesc> tables() {
    static const std::vector<TableDesc> all = make_tables();
    return all;
}

const TableDesc& table(TableId id) { return tables()[static_cast<size_t>(id)]; }

const TableDesc* table_named(std::string_view name) {
    for (const TableDesc& d : tables())
        if (name == d.name) return &d;
    return nullptr;
}

int rows_in_use(const TableDesc& desc, const ProjectTables& tables) {
    int n = 0;
    for (int r = 0; r < desc.rows; ++r)
        if (desc.row_in_use(tables, r)) ++n;
    return n;
}

std::string export_csv(const TableDesc& desc, const ProjectTables& tables) {
    std::string out = "\xEF\xBB\xBF";
    Cells header;
    for (const Column& c : desc.columns) header.push_back(c.header);
    append_record(out, header, ',');
    for (int r = 0, n = desc.used_rows(tables); r < n; ++r) {
        Cells cells = desc.row_texts(tables, r);
        for (std::string& cell : cells) cell = guarded_cell(cell);
        append_record(out, cells, ',');
    }
    return out;
}

Imported import_csv(const TableDesc& desc, std::string_view bytes, const ProjectTables& current,
                    const StringTable& texts, char separator) {
    if (bytes.size() > Max_Exchange_Bytes)
        return refused(format_entry(texts[Text_Too_Large], {static_cast<long long>(Max_Exchange_Bytes)}));
    const CsvDecoding decoded = decode_csv_bytes(bytes);
    if (decoded.bad_line) return refused(format_entry(texts[Text_Mixed_Encoding], {decoded.bad_line}));
    const std::string& text = decoded.text;
    const CsvParse parsed = parse_csv(text, detect_delimiter(text), static_cast<size_t>(desc.rows) + 1);
    if (parsed.error_line) return refused(format_entry(texts[Text_Not_Csv], {*parsed.error_line}));
    if (parsed.records.empty()) return refused(texts[Text_No_Header]);

    // Which column of the table each column of the file is; -1 for a column without a name.
    const CsvRecord& head = parsed.records.front();
    std::vector<int> column_of(head.cells.size(), -1);
    std::vector<bool> seen(desc.columns.size(), false);
    for (std::size_t i = 0; i < head.cells.size(); ++i) {
        const std::string key = header_key(head.cells[i]);
        if (key.empty()) continue;
        auto it = std::find_if(desc.columns.begin(), desc.columns.end(),
                               [&](const Column& c) { return header_key(c.header) == key; });
        if (it == desc.columns.end())
            return refused(format_entry(texts[Text_Unknown_Column], {head.line}) + head.cells[i]);
        const auto c = static_cast<size_t>(it - desc.columns.begin());
        if (seen[c]) return refused(format_entry(texts[Text_Duplicated_Column], {head.line}) + head.cells[i]);
        seen[c] = true;
        column_of[i] = static_cast<int>(c);
    }
    for (std::size_t c = 0; c < desc.columns.size(); ++c)
        if (desc.columns[c].required && !seen[c])
            return refused(format_entry(texts[Text_Missing_Column], {head.line}) + desc.columns[c].header);
    if (parsed.truncated) return refused(format_entry(texts[Text_Too_Many_Rows], {desc.rows}));

    TextRows rows;
    std::vector<int> lines;
    for (std::size_t k = 1; k < parsed.records.size(); ++k) {
        const CsvRecord& rec = parsed.records[k];
        Cells cells(desc.columns.size());
        for (std::size_t c = 0; c < desc.columns.size(); ++c)
            if (!seen[c]) cells[c] = desc.columns[c].missing_text;
        for (std::size_t i = 0; i < rec.cells.size(); ++i) {
            if (rec.cells[i].empty()) continue;
            if (i >= column_of.size()) return refused(format_entry(texts[Text_Too_Many_Cells], {rec.line}));
            if (column_of[i] < 0)
                return refused(format_entry(texts[Text_Unknown_Column], {rec.line}) + "\"\"");
            cells[static_cast<size_t>(column_of[i])] = read_guarded_cell(rec.cells[i]);
        }
        rows.push_back(std::move(cells));
        lines.push_back(rec.line);
    }
    if (auto why = refuse_rows(desc, rows, lines, true, texts)) return refused(*why);

    Imported result;
    result.tables = current;
    desc.clear(*result.tables);
    for (std::size_t r = 0; r < rows.size(); ++r) desc.set_row(*result.tables, static_cast<int>(r), rows[r]);
    if (desc.check != nullptr) {
        if (auto failure = desc.check(*result.tables, texts, separator)) {
            const std::size_t r = static_cast<size_t>(failure->row);
            const int line = r < lines.size() ? lines[r] : head.line;
            const std::size_t c =
                std::min(static_cast<size_t>(std::max(failure->column, 0)), desc.columns.size() - 1);
            return refused(at_cell(texts, line, desc.columns[c].header, failure->text));
        }
    }
    result.rows = static_cast<int>(rows.size());
    return result;
}

Imported import_csv_file(const TableDesc& desc, const std::filesystem::path& path,
                         const ProjectTables& current, const StringTable& texts, char separator) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > Max_Exchange_Bytes)
        return refused(format_entry(texts[Text_Too_Large], {static_cast<long long>(Max_Exchange_Bytes)}));
    return import_csv(desc, read_file(path), current, texts, separator);
}

std::string rows_as_tsv(const TableDesc& desc, const ProjectTables& tables, const std::vector<int>& rows) {
    std::string out;
    for (int r : rows) {
        Cells cells = desc.row_texts(tables, r);
        for (std::string& cell : cells) cell = guarded_cell(cell);
        append_record(out, cells, '\t');
    }
    return out;
}

Pasted paste_tsv(const TableDesc& desc, std::string_view text, int first, const ProjectTables& current,
                 const StringTable& texts) {
    Pasted result;
    if (text.size() > Max_Exchange_Bytes) {
        result.refusal = format_entry(texts[Text_Too_Large], {static_cast<long long>(Max_Exchange_Bytes)});
        return result;
    }
    // A header row and one row more than fits are enough to tell that too many were given.
    const CsvParse parsed = parse_csv(text, '\t', static_cast<size_t>(desc.rows) + 2, false, true);
    if (parsed.error_line) {
        result.refusal = format_entry(texts[Text_Not_Csv], {*parsed.error_line});
        return result;
    }
    std::size_t start = 0;
    if (!parsed.records.empty()) {
        const Cells& head = parsed.records.front().cells;
        bool names = head.size() == desc.columns.size();
        for (std::size_t c = 0; names && c < head.size(); ++c)
            names = header_key(head[c]) == header_key(desc.columns[c].header);
        if (names) start = 1;
    }
    if (parsed.records.size() <= start) {
        result.refusal = texts[Text_Clipboard_Empty];
        return result;
    }
    TextRows rows;
    std::vector<int> lines;
    for (std::size_t k = start; k < parsed.records.size(); ++k) {
        const CsvRecord& rec = parsed.records[k];
        if (rec.cells.size() != desc.columns.size()) {
            Cells names;
            for (const Column& c : desc.columns) names.push_back(c.header);
            result.refusal =
                format_entry(texts[Text_Rows_Do_Not_Fit], {static_cast<long long>(desc.columns.size())}) +
                join(names);
            return result;
        }
        Cells cells;
        for (const std::string& cell : rec.cells) cells.push_back(read_guarded_cell(cell));
        rows.push_back(std::move(cells));
        lines.push_back(rec.line);
    }
    const int count = static_cast<int>(rows.size());
    if (parsed.truncated || first < 0 || first + count > desc.rows) {
        result.refusal = format_entry(texts[Text_Rows_Past_End], {count, first + 1, desc.rows});
        return result;
    }
    if (auto why = refuse_rows(desc, rows, lines, false, texts)) {
        result.refusal = *why;
        return result;
    }
    result.tables = current;
    for (int r = 0; r < count; ++r) {
        result.overwrites = result.overwrites || desc.row_in_use(current, first + r);
        desc.set_row(*result.tables, first + r, rows[static_cast<size_t>(r)]);
    }
    result.rows = count;
    return result;
}

bool load_table_file(TableId id, const std::filesystem::path& folder, ProjectTables& tables) {
    const ProjectFiles files = ProjectFiles::in_folder(folder);
    switch (id) {
        case TableId::Devices:
            tables.devices = read_device_table(files.DALI_Access_File);
            return false;
        case TableId::Access:
        case TableId::Functions:
            tables.rules = RuleTables{};
            return read_rule_tables(files.DALI2_Access_File, tables.rules).has_surplus();
        case TableId::Read:
        case TableId::Write: {
            const ModbusLoadReport r = Load_Modbus_Access(files.ModbusM_SetAccess_File, tables.modbus);
            return r.read_rows_dropped > 0 || r.write_rows_dropped > 0;
        }
    }
    return false;
}

void save_table_file(TableId id, const std::filesystem::path& folder, const ProjectTables& tables) {
    const ProjectFiles files = ProjectFiles::in_folder(folder);
    switch (id) {
        case TableId::Devices:
            write_device_table(tables.devices, files.DALI_Access_File);
            return;
        case TableId::Access:
        case TableId::Functions:
            write_rule_tables(tables.rules, files.DALI2_Access_File);
            return;
        case TableId::Read:
        case TableId::Write:
            Save_Modbus_Access(files.ModbusM_SetAccess_File, tables.modbus);
            return;
    }
}

}  // namespace varnisto::exchange
