#include "exchange/table_exchange.h"

#include <algorithm>
#include <system_error>

#include "exchange/csv_text.h"
#include "lang/language_file.h"
#include "util/atomic_file.h"
#include "util/errors.h"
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
    if (!col.allowed.empty() && std::find(col.allowed.begin(), col.allowed.end(), cell) == col.allowed.end())
        return texts[Text_Cell_Not_Allowed] + join(col.allowed);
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

std::string export_csv(const TableSpec& desc, const ProjectTables& tables) {
    const std::vector<const ColumnDef*> cols = desc.exchanged();
    std::string out = "\xEF\xBB\xBF";
    Cells header;
    header = headers_of(cols);
    append_record(out, header, ',');
    for (int r = 0, n = desc.used_rows(tables); r < n; ++r) {
        Cells cells = desc.row_texts(tables, r);
        for (std::string& cell : cells) cell = guarded_cell(cell);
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

    // Which column of the table each column of the file is; -1 for a column without a name.
    const CsvRecord& head = parsed.records.front();
    std::vector<int> column_of(head.cells.size(), -1);
    std::vector<bool> seen(cols.size(), false);
    for (std::size_t i = 0; i < head.cells.size(); ++i) {
        const std::string key = header_key(head.cells[i]);
        if (key.empty()) continue;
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
    if (parsed.truncated) return refused(format_entry(texts[Text_Too_Many_Rows], {desc.rows}));

    TextRows rows;
    std::vector<int> lines;
    for (std::size_t k = 1; k < parsed.records.size(); ++k) {
        const CsvRecord& rec = parsed.records[k];
        Cells cells(cols.size());
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (!seen[c]) cells[c] = cols[c]->missing_text;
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
    for (int r : rows) {
        Cells cells = desc.row_texts(tables, r);
        for (std::string& cell : cells) cell = guarded_cell(cell);
        append_record(out, cells, '\t');
    }
    return out;
}

Pasted paste_tsv(const TableSpec& desc, std::string_view text, int first, const ProjectTables& current,
                 const StringTable& texts) {
    const std::vector<const ColumnDef*> cols = desc.exchanged();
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
        bool names = head.size() == cols.size();
        for (std::size_t c = 0; names && c < head.size(); ++c)
            names = header_key(head[c]) == header_key(cols[c]->exchange_name());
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
        if (rec.cells.size() != cols.size()) {
            const Cells names = headers_of(cols);
            result.refusal =
                format_entry(texts[Text_Rows_Do_Not_Fit], {static_cast<long long>(cols.size())}) +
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

}  // namespace varnisto::exchange
