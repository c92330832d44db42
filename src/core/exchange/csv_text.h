#pragma once
// CSV and tab-separated text as spreadsheets read and write it: parsing with libcsv (every
// record with the file line it starts on), the delimiter a file uses, and writing cells with
// RFC 4180 quoting. Cells are UTF-8 text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnisto::exchange {

// One record of a CSV text: its cells and the 1-based line of the text it starts on.
struct CsvRecord {
    std::vector<std::string> cells;
    int line = 0;
};

// What parsing gave: the records, in order. `error_line` is set
// when the text is not well-formed (an open or stray quote), `truncated` when more than the
// asked number of records was found (parsing stops there).
struct CsvParse {
    std::vector<CsvRecord> records;
    std::optional<int> error_line;
    bool truncated = false;
    std::size_t left_out = 0;  // records past max_records, counted when asked (count_all)
};

// The text of a CSV file's bytes, or the line where they stop being one encoding.
struct CsvDecoding {
    std::string text;
    int bad_line = 0;  // 1-based line of the first byte that is not UTF-8; 0 when decoded
};

// UTF-8 with or without byte-order mark, UTF-16 with one, or Windows-1252 for bytes that hold
// no UTF-8 sequence of two bytes or more. Bytes that are UTF-8 in part and not in part are
// refused: decoding the whole file as Windows-1252 for one stray byte would change every
// accented letter of it.
CsvDecoding decode_csv_bytes(std::string_view bytes);

// Parses `text` with `delimiter`. Cells are kept exactly as written (no blanks trimmed);
// quoted cells may hold delimiters, quotes and line breaks. Records whose every cell is empty
// (blank lines, rows of bare delimiters) are left out. Stops after `max_records` records.
// `strict` refuses a quote inside an unquoted cell (files); spreadsheets' clipboard text
// carries such cells as they stand, so it is read without. `keep_empty` keeps the records
// of empty cells too (rows pasted by position). `count_all` reads on past max_records,
// counting the records it leaves out, so that a refusal can say how many there were.
CsvParse parse_csv(std::string_view text, char delimiter, std::size_t max_records, bool strict = true,
                   bool keep_empty = false, bool count_all = false);

// The delimiter of a CSV text: the most frequent of ',', ';' and tab outside quotes on its
// first line; ',' when it has none.
char detect_delimiter(std::string_view text);

// Appends one record: cells joined by `delimiter`, a cell quoted (quotes doubled) when it
// holds the delimiter, a quote, a line break, ',', ';', a tab or outer blanks, and the record
// ended by CR LF.
void append_record(std::string& out, const std::vector<std::string>& cells, char delimiter);

// A spreadsheet takes a cell starting with '=', '+', '-', '@', a tab or a CR as a formula.
// Written cells that would start so get a leading apostrophe, and so does a cell that already
// starts with apostrophes followed by such a character, so that read_guarded_cell gives every
// cell back exactly.
std::string guarded_cell(std::string_view cell);
// The cell a written cell stands for: one leading apostrophe removed where guarded_cell put it.
std::string read_guarded_cell(std::string_view cell);

}  // namespace varnisto::exchange
