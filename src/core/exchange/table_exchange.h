#pragma once
// Spreadsheet exchange of the five tables: CSV export and import, and rows as tab-separated
// text for the system clipboard, written once over a table's TableSpec (its exchanged columns
// under the names the project file uses, its size, how its typed rows turn into texts and
// back, its own check).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/string_table.h"
#include "tables/project_tables.h"
#include "tables/table_spec.h"
#include "tables/table_specs.h"
#include "util/atomic_file.h"

namespace varnisto::exchange {

using varnisto::CellFailure;
using varnisto::ProjectTables;
using varnisto::TableId;

// Rows of cell texts, cells in column order.
using TextRows = std::vector<std::vector<std::string>>;

// Upper bound of a file or clipboard text read for a table; larger ones are refused unread.
inline constexpr std::size_t Max_Exchange_Bytes = 8u << 20;

// What an exported file may be: no larger than an import takes back.
inline SaveLimits export_limits() { return SaveLimits{Max_Exchange_Bytes, {}}; }

// String-table entries of the exchange: menu, dialogs and messages.
enum ExchangeText {
    Text_Menu_Export = 720,
    Text_Menu_Import = 721,
    Text_Menu_Copy_Rows = 722,
    Text_Menu_Paste_Rows = 723,
    Text_File_Filter = 724,
    Text_Replace_Question = 725,
    Text_Unknown_Column = 726,
    Text_Duplicated_Column = 727,
    Text_Missing_Column = 728,
    Text_Too_Many_Rows = 729,
    Text_Cell_At = 730,
    Text_Cell_Empty = 731,
    Text_Cell_Not_Allowed = 732,
    Text_Cell_Control = 733,
    Text_Not_Csv = 734,
    Text_Too_Many_Cells = 735,
    Text_No_Header = 736,
    Text_Too_Large = 737,
    Text_Clipboard_Empty = 738,
    Text_Rows_Do_Not_Fit = 739,
    Text_Rows_Past_End = 740,
    Text_Export_Title = 741,
    Text_Import_Title = 742,
    Text_Mixed_Encoding = 743,
    Text_Check_At = 744,
    // A row's place in the file: its address or row number.
    Text_Key_Range = 790,
    Text_Key_Twice = 791,
    Text_Key_Missing = 792,
};

// Number of rows in use of a table (for the question before an import replaces them).
int rows_in_use(const TableSpec& desc, const ProjectTables& tables);

// The rows (0-based) a CSV file of the table holds: its used_rows, then any row in use below.
std::vector<int> exported_rows(const TableSpec& desc, const ProjectTables& tables);

// The CSV file of a table: UTF-8 with a byte-order mark, ',' as delimiter, a header row of
// the column names, then the exported rows, each first the number of its row_key column,
// then every cell exactly as the project file holds it (cells a spreadsheet would take for a
// formula guarded by an apostrophe), CR LF line ends.
std::string export_csv(const TableSpec& desc, const ProjectTables& tables);

// An import that was accepted, or the message of its refusal.
struct Imported {
    std::optional<ProjectTables> tables;  // the tables with this one replaced; none when refused
    std::string refusal;
    int rows = 0;  // rows the file gave
};

// Reads CSV bytes into the table, replacing its rows (rows behind the file's cleared). Takes
// UTF-8 with or without byte-order mark and Windows-1252, ',', ';' or tab as delimiter, CR LF
// or LF, quoted cells, columns in any order matched by name (case, blanks and underscores
// ignored), columns left out (their cleared text), rows in any order when the file has the
// row_key column (each row goes to the row its number names, rows it names none of stay
// cleared), else rows in order. Refuses, leaving `current` as it is, a file too large, not
// well-formed, without header, with an unknown, duplicated or missing required column, more
// rows than the table holds, a key that is empty, not a number of the table, given twice or
// (required key) left out, or a cell the table refuses; the message names the line and
// column of the file. Also refused: tables left with a row (of any table) naming a row of
// this one past its last row in use; the message names that row.
Imported import_csv(const TableSpec& desc, std::string_view bytes, const ProjectTables& current,
                    const StringTable& texts, char separator);

// import_csv on a file, refusing one larger than Max_Exchange_Bytes before reading it.
// Throws VarnistoError when the file cannot be read.
Imported import_csv_file(const TableSpec& desc, const std::filesystem::path& path,
                         const ProjectTables& current, const StringTable& texts, char separator);

// Rows of a table as tab-separated text, as a spreadsheet pastes it into cells: the cells in
// column order, quoted when they hold a tab, a quote or a line break; rows `rows` (0-based).
// No key column: pasted rows go where the user pastes them.
std::string rows_as_tsv(const TableSpec& desc, const ProjectTables& tables, const std::vector<int>& rows);

// Rows from a spreadsheet, pasted from row `first` (0-based) on.
struct Pasted {
    std::optional<ProjectTables> tables;  // with the rows written; none when refused
    std::string refusal;
    int rows = 0;             // rows pasted
    bool overwrites = false;  // some of the rows written were in use
};

// Reads tab-separated rows (cells in column order; a first row of column names is skipped,
// and when it names the key column first, as a CSV file's header does, that column of every
// row is left out) into rows first, first+1, ...: refused when a row has another number of
// cells than the table has columns, the rows run past the table's last row (the message
// counts every row given), or a cell is refused.
Pasted paste_tsv(const TableSpec& desc, std::string_view text, int first, const ProjectTables& current,
                 const StringTable& texts);

// Where a paste lands: the rows selected (0-based, `count` from `first`) and the grid column
// of the current cell.
struct PasteTarget {
    int first = 0;
    int count = 1;
    int column = 0;
};
// As above, with a spreadsheet's habits: one row given fills every selected row, and rows of
// one cell each (a single column copied) go into `column` of the rows from `first` on (one
// cell into every selected row), the other cells kept.
Pasted paste_tsv(const TableSpec& desc, std::string_view text, const PasteTarget& at,
                 const ProjectTables& current, const StringTable& texts);

}  // namespace varnisto::exchange
