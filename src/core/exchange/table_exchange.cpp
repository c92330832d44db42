#include "exchange/table_exchange.h"

#include <algorithm>
#include <system_error>

#include "exchange/csv_text.h"
#include "lang/language_file.h"
#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/int_text.h"
#include "util/text.h"
#include "util/utf8.h"

namespace varnisto::exchange {

namespace {

using Cells = std::vector<std::string>;

// The names of the exchanged columns.
Cells headers_of(const std::vector<const ColumnDef*>& columns) {
    Cells names;
    for (const ColumnDef* c : columns) names.push_back(c->exchange_name());
    return names;
}

// The columns rows on the clipboard carry: the grid's, for the dialog that pastes them.
std::vector<const ColumnDef*> clipboard_columns(const TableSpec& desc) {
    std::vector<const ColumnDef*> cols = desc.exchanged();
    cols.resize(cols.size() - desc.exchange_only.size());
    return cols;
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
std::optional<std::string> refuse_cell(const ColumnDef& col, const std::string& cell, bool in_file,
                                       const StringTable& texts) {
    if (!valid_xml_text(cell)) return texts[Text_Cell_Control];
    if (!col.allows(cell)) return texts[Text_Cell_Not_Allowed] + join(col.allowed);
    // Rows behind one with an empty key would silently drop out of the project file.
    if (in_file && col.key && trim_view(cell).empty()) return texts[Text_Cell_Empty];
    return std::nullopt;
}

// Checks every cell of the rows; the first refusal names its line and column.
std::optional<std::string> refuse_rows(const TableSpec& desc, const TextRows& rows,
                                       const std::vector<int>& lines, bool in_file,
                                       const StringTable& texts) {
    const std::vector<const ColumnDef*> cols = desc.exchanged();
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (auto why = refuse_cell(*cols[c], rows[r][c], in_file, texts))
                return at_cell(texts, lines[r], cols[c]->exchange_name(), *why);
    return std::nullopt;
}

Imported refused(std::string text) {
    Imported i;
    i.refusal = std::move(text);
    return i;
}

}  // namespace

int rows_in_use(const TableSpec& desc, const ProjectTables& tables) {
    int n = 0;
    for (int r = 0; r < desc.rows; ++r)
        if (desc.row_in_use(tables, r)) ++n;
    return n;
}

std::vector<int> exported_rows(const TableSpec& desc, const ProjectTables& tables) {
    std::vector<int> rows;
    const int used = desc.used_rows(tables);
    for (int r = 0; r < desc.rows; ++r)
        if (r < used || desc.row_in_use(tables, r)) rows.push_back(r);
    return rows;
}

std::string export_csv(const TableSpec& desc, const ProjectTables& tables) {
    const std::vector<const ColumnDef*> cols = desc.exchanged();
    std::string out = "\xEF\xBB\xBF";
    Cells header{desc.row_key.name};
    for (std::string& name : headers_of(cols)) header.push_back(std::move(name));
    append_record(out, header, ',');
    for (int r : exported_rows(desc, tables)) {
        Cells cells{std::to_string(r + desc.row_key.first)};
        for (const std::string& cell : desc.row_texts(tables, r)) cells.push_back(guarded_cell(cell));
        append_record(out, cells, ',');
    }
    return out;
}

Imported import_csv(const TableSpec& desc, std::string_view bytes, const ProjectTables& current,
                    const StringTable& texts, char separator) {
    const std::vector<const ColumnDef*> cols = desc.exchanged();
    if (bytes.size() > Max_Exchange_Bytes)
        return refused(format_entry(texts[Text_Too_Large], {static_cast<long long>(Max_Exchange_Bytes)}));
    const CsvDecoding decoded = decode_csv_bytes(bytes);
    if (decoded.bad_line) return refused(format_entry(texts[Text_Mixed_Encoding], {decoded.bad_line}));
    const std::string& text = decoded.text;
    const CsvParse parsed = parse_csv(text, detect_delimiter(text), static_cast<size_t>(desc.rows) + 1);
    if (parsed.error_line) return refused(format_entry(texts[Text_Not_Csv], {*parsed.error_line}));
    if (parsed.records.empty()) return refused(texts[Text_No_Header]);

    // Which column of the table each column of the file is; -1 for a column without a name,
    // Key_Column for the row key.
    constexpr int Key_Column = -2;
    const RowKey& row_key = desc.row_key;
    const CsvRecord& head = parsed.records.front();
    std::vector<int> column_of(head.cells.size(), -1);
    std::vector<bool> seen(cols.size(), false);
    std::optional<std::size_t> key_at;  // the file's column of the row key
    for (std::size_t i = 0; i < head.cells.size(); ++i) {
        const std::string key = header_key(head.cells[i]);
        if (key.empty()) continue;
        if (key == header_key(row_key.name)) {
            if (key_at)
                return refused(format_entry(texts[Text_Duplicated_Column], {head.line}) + head.cells[i]);
            key_at = i;
            column_of[i] = Key_Column;
            continue;
        }
        auto it = std::find_if(cols.begin(), cols.end(),
                               [&](const ColumnDef* c) { return header_key(c->exchange_name()) == key; });
        if (it == cols.end())
            return refused(format_entry(texts[Text_Unknown_Column], {head.line}) + head.cells[i]);
        const auto c = static_cast<size_t>(it - cols.begin());
        if (seen[c]) return refused(format_entry(texts[Text_Duplicated_Column], {head.line}) + head.cells[i]);
        seen[c] = true;
        column_of[i] = static_cast<int>(c);
    }
    for (std::size_t c = 0; c < cols.size(); ++c)
        if (cols[c]->key && !seen[c])
            return refused(format_entry(texts[Text_Missing_Column], {head.line}) + cols[c]->exchange_name());
    if (row_key.required && !key_at)
        return refused(format_entry(texts[Text_Missing_Column], {head.line}) + row_key.name);
    if (parsed.truncated) return refused(format_entry(texts[Text_Too_Many_Rows], {desc.rows}));

    TextRows rows;
    std::vector<int> lines;
    // The table row each row of the file goes to, and the line that fills each table row.
    std::vector<int> places;
    std::vector<int> line_of_row(static_cast<size_t>(desc.rows), 0);
    const int last_key = row_key.first + desc.rows - 1;
    for (std::size_t k = 1; k < parsed.records.size(); ++k) {
        const CsvRecord& rec = parsed.records[k];
        Cells cells(cols.size());
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (!seen[c]) cells[c] = cols[c]->missing_text;
        for (std::size_t i = 0; i < rec.cells.size(); ++i) {
            if (rec.cells[i].empty()) continue;
            if (i >= column_of.size()) return refused(format_entry(texts[Text_Too_Many_Cells], {rec.line}));
            if (column_of[i] == Key_Column) continue;
            if (column_of[i] < 0)
                return refused(format_entry(texts[Text_Unknown_Column], {rec.line}) + "\"\"");
            cells[static_cast<size_t>(column_of[i])] = read_guarded_cell(rec.cells[i]);
        }
        int place = static_cast<int>(rows.size());
        if (key_at) {
            const std::string_view key = *key_at < rec.cells.size() ? trim_view(rec.cells[*key_at]) : "";
            if (key.empty()) return refused(at_cell(texts, rec.line, row_key.name, texts[Text_Cell_Empty]));
            const std::optional<std::int64_t> n = parse_integer(key);
            if (!n || *n < row_key.first || *n > last_key)
                return refused(at_cell(texts, rec.line, row_key.name,
                                       format_entry(texts[Text_Key_Range], {row_key.first, last_key})));
            place = static_cast<int>(*n - row_key.first);
            if (const int earlier = line_of_row[static_cast<size_t>(place)]; earlier != 0)
                return refused(
                    at_cell(texts, rec.line, row_key.name, format_entry(texts[Text_Key_Twice], {earlier})));
        }
        line_of_row[static_cast<size_t>(place)] = rec.line;
        rows.push_back(std::move(cells));
        lines.push_back(rec.line);
        places.push_back(place);
    }
    if (auto why = refuse_rows(desc, rows, lines, true, texts)) return refused(*why);
    if (row_key.required) {
        for (int r = 0; r < desc.rows; ++r)
            if (line_of_row[static_cast<size_t>(r)] == 0)
                return refused(format_entry(texts[Text_Key_Missing], {r + row_key.first}) + row_key.name);
    }

    Imported result;
    result.tables = current;
    desc.clear(*result.tables);
    for (std::size_t r = 0; r < rows.size(); ++r) desc.set_row(*result.tables, places[r], rows[r]);
    if (desc.check != nullptr) {
        if (auto failure = desc.check(*result.tables, texts, separator)) {
            const std::size_t r = static_cast<size_t>(failure->row);
            const int line = r < line_of_row.size() && line_of_row[r] != 0 ? line_of_row[r] : head.line;
            const std::size_t c =
                std::min(static_cast<size_t>(std::max(failure->column, 0)), cols.size() - 1);
            return refused(format_entry(texts[Text_Check_At], {line, static_cast<long long>(r) + 1}) +
                           cols[c]->exchange_name() + ": " + failure->text);
        }
    }
    // Rows of other tables naming rows this file no longer fills would run something else.
    if (desc.references != nullptr && desc.references->past_last_row != nullptr) {
        if (auto why = desc.references->past_last_row(*result.tables, texts)) return refused(*why);
    }
    result.rows = static_cast<int>(rows.size());
    return result;
}

Imported import_csv_file(const TableSpec& desc, const std::filesystem::path& path,
                         const ProjectTables& current, const StringTable& texts, char separator) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec && size > Max_Exchange_Bytes)
        return refused(format_entry(texts[Text_Too_Large], {static_cast<long long>(Max_Exchange_Bytes)}));
    return import_csv(desc, read_file(path), current, texts, separator);
}

std::string rows_as_tsv(const TableSpec& desc, const ProjectTables& tables, const std::vector<int>& rows) {
    std::string out;
    const std::size_t n = clipboard_columns(desc).size();
    for (int r : rows) {
        Cells cells = desc.row_texts(tables, r);
        cells.resize(n);
        for (std::string& cell : cells) cell = guarded_cell(cell);
        append_record(out, cells, '\t');
    }
    return out;
}

Pasted paste_tsv(const TableSpec& desc, std::string_view text, int first, const ProjectTables& current,
                 const StringTable& texts) {
    return paste_tsv(desc, text, PasteTarget{first, 1, 0}, current, texts);
}

Pasted paste_tsv(const TableSpec& desc, std::string_view text, const PasteTarget& at,
                 const ProjectTables& current, const StringTable& texts) {
    const int first = at.first;
    const std::vector<const ColumnDef*> cols = clipboard_columns(desc);
    // The place of the current column among the clipboard's; none for a column it leaves out.
    std::optional<std::size_t> one_column;
    if (at.column > 0 && static_cast<std::size_t>(at.column) < desc.columns.size() && cols.size() > 1) {
        const auto it =
            std::find(cols.begin(), cols.end(), &desc.columns[static_cast<std::size_t>(at.column)]);
        if (it != cols.end()) one_column = static_cast<std::size_t>(it - cols.begin());
    }
    Pasted result;
    if (text.size() > Max_Exchange_Bytes) {
        result.refusal = format_entry(texts[Text_Too_Large], {static_cast<long long>(Max_Exchange_Bytes)});
        return result;
    }
    // A header row and one row more than fits are enough to tell that too many were given;
    // the rows past them are only counted, for the message.
    const CsvParse parsed = parse_csv(text, '\t', static_cast<size_t>(desc.rows) + 2, false, true, true);
    if (parsed.error_line) {
        result.refusal = format_entry(texts[Text_Not_Csv], {*parsed.error_line});
        return result;
    }
    std::size_t start = 0;
    std::size_t skip = 0;  // leading cells of each row left out: a CSV file's key column
    if (!parsed.records.empty()) {
        const Cells& head = parsed.records.front().cells;
        auto names_columns = [&](std::size_t from) {
            bool names = head.size() == cols.size() + from;
            for (std::size_t c = 0; names && c < cols.size(); ++c)
                names = header_key(head[c + from]) == header_key(cols[c]->exchange_name());
            return names;
        };
        if (names_columns(0)) {
            start = 1;
        } else if (!head.empty() && header_key(head[0]) == header_key(desc.row_key.name) &&
                   names_columns(1)) {
            start = 1;
            skip = 1;
        }
    }
    if (parsed.records.size() <= start) {
        result.refusal = texts[Text_Clipboard_Empty];
        return result;
    }
    // A single column: every row one cell, going into the current column.
    bool column_only = one_column.has_value() && skip == 0;
    for (std::size_t k = start; column_only && k < parsed.records.size(); ++k)
        column_only = parsed.records[k].cells.size() == 1;
    TextRows rows;
    std::vector<int> lines;
    for (std::size_t k = start; k < parsed.records.size(); ++k) {
        const CsvRecord& rec = parsed.records[k];
        if (column_only) {
            rows.push_back({read_guarded_cell(rec.cells[0])});
            lines.push_back(rec.line);
            continue;
        }
        if (rec.cells.size() != cols.size() + skip) {
            const Cells names = headers_of(cols);
            result.refusal =
                format_entry(texts[Text_Rows_Do_Not_Fit], {static_cast<long long>(cols.size())}) +
                join(names);
            return result;
        }
        Cells cells;
        for (std::size_t i = skip; i < rec.cells.size(); ++i)
            cells.push_back(read_guarded_cell(rec.cells[i]));
        for (const ColumnDef& c : desc.exchange_only) cells.push_back(c.missing_text);
        rows.push_back(std::move(cells));
        lines.push_back(rec.line);
    }
    // One row given into several selected: each of them gets it.
    if (rows.size() == 1 && at.count > 1 && !parsed.truncated) {
        rows.assign(static_cast<std::size_t>(at.count), rows.front());
        lines.assign(static_cast<std::size_t>(at.count), lines.front());
    }
    const int count = static_cast<int>(rows.size());
    if (parsed.truncated || first < 0 || first + count > desc.rows) {
        const auto given = static_cast<long long>(rows.size() + parsed.left_out);
        result.refusal = format_entry(texts[Text_Rows_Past_End], {given, first + 1, desc.rows});
        return result;
    }
    if (column_only) {
        // The other cells of each row stay as they are.
        for (int r = 0; r < count; ++r) {
            Cells cells = desc.row_texts(current, first + r);
            cells[*one_column] = rows[static_cast<size_t>(r)][0];
            rows[static_cast<size_t>(r)] = std::move(cells);
        }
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

}  // namespace varnisto::exchange
