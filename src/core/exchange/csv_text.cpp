#include "exchange/csv_text.h"

#include <csv.h>

#include <algorithm>
#include <memory>

#include "lang/language_file.h"
#include "util/utf8.h"

namespace varnisto::exchange {

namespace {

// Collects the records libcsv reports, with the line each starts on.
struct Collector {
    std::size_t max_records = 0;
    int line = 1;              // line of the chunk being fed
    int breaks_in_record = 0;  // line breaks inside the quoted cells of the open record
    CsvRecord open;
    std::vector<CsvRecord> records;
    bool truncated = false;
    bool keep_empty = false;
    bool count_all = false;
    std::size_t left_out = 0;

    bool stopped() const { return truncated && !count_all; }
};

// Line breaks in a cell: CR LF, CR or LF each count once.
int line_breaks(std::string_view s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n')
            ++n;
        else if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))
            ++n;
    }
    return n;
}

void on_cell(void* data, std::size_t len, void* user) {
    auto* c = static_cast<Collector*>(user);
    std::string_view cell(data == nullptr ? "" : static_cast<const char*>(data), data == nullptr ? 0 : len);
    c->breaks_in_record += line_breaks(cell);
    c->open.cells.emplace_back(cell);
}

void on_record(int, void* user) {
    auto* c = static_cast<Collector*>(user);
    const bool empty = std::all_of(c->open.cells.begin(), c->open.cells.end(),
                                   [](const std::string& s) { return s.empty(); });
    c->open.line = c->line - c->breaks_in_record;
    if (!empty || c->keep_empty) {
        if (c->records.size() >= c->max_records) {
            c->truncated = true;
            ++c->left_out;
        } else
            c->records.push_back(std::move(c->open));
    }
    c->open = CsvRecord{};
    c->breaks_in_record = 0;
}

// Keeps every character of an unquoted cell: blanks and tabs belong to the cell.
int no_space(unsigned char) { return 0; }

// Length of the line starting at `pos`, its line end (CR LF, CR or LF) included.
std::size_t line_length(std::string_view text, std::size_t pos) {
    std::size_t i = pos;
    while (i < text.size() && text[i] != '\n' && text[i] != '\r') ++i;
    if (i < text.size()) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
    }
    return i - pos;
}

bool starts_formula(char c) { return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r'; }

bool needs_guard(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == '\'') ++i;
    return i < s.size() && starts_formula(s[i]);
}

// Where UTF-8 decoding of `s` first fails: its byte, or npos when all of it is UTF-8; and
// whether a sequence of two bytes or more came before or after.
struct Utf8Scan {
    std::size_t first_bad = std::string_view::npos;
    bool multibyte = false;
};

Utf8Scan scan_utf8(std::string_view s) {
    Utf8Scan r;
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = utf8_sequence_length(s, i);
        if (n == 0) {
            if (r.first_bad == std::string_view::npos) r.first_bad = i;
            ++i;
        } else {
            r.multibyte = true;
            i += n;
        }
    }
    return r;
}

// 1-based line of byte `pos`: CR LF, CR and LF each end one.
int line_of(std::string_view s, std::size_t pos) {
    int line = 1;
    for (std::size_t i = 0; i < pos && i < s.size(); ++i) {
        if (s[i] == '\n' || (s[i] == '\r' && (i + 1 >= s.size() || s[i + 1] != '\n'))) ++line;
    }
    return line;
}

}  // namespace

CsvDecoding decode_csv_bytes(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    const bool utf8_bom = bytes.substr(0, bom.size()) == bom;
    const bool utf16_bom = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
    if (utf16_bom) return {decode_language_bytes(bytes), 0};
    const std::string_view body = utf8_bom ? bytes.substr(bom.size()) : bytes;
    const Utf8Scan scan = scan_utf8(body);
    if (scan.first_bad == std::string_view::npos) return {std::string(body), 0};
    // A mark or a sequence says the file is UTF-8: the stray byte is an error, not a hint.
    if (utf8_bom || scan.multibyte) return {std::string(), line_of(body, scan.first_bad)};
    return {decode_language_bytes(bytes), 0};
}

CsvParse parse_csv(std::string_view text, char delimiter, std::size_t max_records, bool strict,
                   bool keep_empty, bool count_all) {
    csv_parser parser;
    unsigned char options = CSV_STRICT_FINI;
    if (strict) options |= CSV_STRICT;
    if (csv_init(&parser, options) != 0) return {{}, 1, false};
    const std::unique_ptr<csv_parser, void (*)(csv_parser*)> guard(&parser, csv_free);
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
    csv_set_space_func(&parser, no_space);

    Collector c;
    c.max_records = max_records;
    c.keep_empty = keep_empty;
    c.count_all = count_all;
    CsvParse result;
    // Fed line by line, so that a record knows the line it ends on.
    for (std::size_t pos = 0; pos < text.size() && !c.stopped();) {
        const std::size_t len = line_length(text, pos);
        if (csv_parse(&parser, text.data() + pos, len, on_cell, on_record, &c) != len) {
            result.error_line = c.line - c.breaks_in_record;
            return result;
        }
        pos += len;
        ++c.line;
    }
    if (!c.stopped()) {
        --c.line;  // a last record without a line end ends on the last line
        if (csv_fini(&parser, on_cell, on_record, &c) != 0) {
            result.error_line = c.line - c.breaks_in_record;
            return result;
        }
    }
    result.records = std::move(c.records);
    result.truncated = c.truncated;
    result.left_out = c.count_all ? c.left_out : 0;
    return result;
}

char detect_delimiter(std::string_view text) {
    int commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char ch : text) {
        if (ch == '"') quoted = !quoted;
        if (quoted) continue;
        if (ch == '\r' || ch == '\n') break;
        if (ch == ',') ++commas;
        if (ch == ';') ++semicolons;
        if (ch == '\t') ++tabs;
    }
    if (tabs > commas && tabs >= semicolons) return '\t';
    if (semicolons > commas) return ';';
    return ',';
}

void append_record(std::string& out, const std::vector<std::string>& cells, char delimiter) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += delimiter;
        const std::string& cell = cells[i];
        const bool quote = cell.find_first_of(std::string{'"', '\r', '\n', ',', ';', '\t', delimiter}) !=
                               std::string::npos ||
                           (!cell.empty() && (cell.front() == ' ' || cell.back() == ' '));
        if (!quote) {
            out += cell;
            continue;
        }
        out += '"';
        for (char ch : cell) {
            if (ch == '"') out += '"';
            out += ch;
        }
        out += '"';
    }
    out += "\r\n";
}

std::string guarded_cell(std::string_view cell) {
    std::string out;
    if (needs_guard(cell)) out.push_back('\'');
    out.append(cell);
    return out;
}

std::string read_guarded_cell(std::string_view cell) {
    if (!cell.empty() && cell.front() == '\'' && needs_guard(cell.substr(1)))
        return std::string(cell.substr(1));
    return std::string(cell);
}

}  // namespace varnisto::exchange
