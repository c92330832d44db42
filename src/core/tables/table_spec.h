#pragma once
// A table (device table, DALI-2 access and function rules, Modbus read and write requests) is
// described once, by its TableSpec: its columns, its rows and how the row operations treat
// them, how its grid is filled from its typed rows and collected back, its project file, its
// check and its name in the exchange. The grid, the rule-table frame, the row operations, the
// exchange, the report and the CLI all take the description; nothing switches over the table.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/string_table.h"
#include "tables/grid.h"
#include "tables/repeat_rows.h"
#include "tables/row_moves.h"
#include "tables/row_operations.h"
#include "tables/table_def.h"

namespace varnisto {

struct ProjectTables;

// The five tables, in the order the dialogs show them.
enum class TableId { Devices, Access, Functions, Read, Write };

// Where a table's check failed: 0-based row of the table and exchanged column.
struct CellFailure {
    int row = 0;
    int column = 0;
    std::string text;  // the check's own message
};

// The grids a dialog shows, by table; nullptr for a table it does not show.
struct TableGrids {
    std::array<Grid*, 5> by_id{};
    Grid* operator[](TableId id) const { return by_id[static_cast<std::size_t>(id)]; }
};

// Rows (of any table) that name a table's rows by number, and what a move of those rows does
// to them. Declared by the table whose rows are named.
struct RowReferences {
    // Before the move: the rows whose reference it would leave without its row, as the user
    // is told of them; empty when none would.
    std::string (*lost)(const TableGrids& grids, const RowMoves& moves, const StringTable& texts);
    // After the move: every reference renumbered to where its row went; those left without
    // their row cleared.
    void (*follow)(TableGrids& grids, const RowMoves& moves);
    // The first reference pointing past the table's last row in use, as the message that
    // refuses such tables; nullopt when there is none.
    std::optional<std::string> (*past_last_row)(const ProjectTables& tables, const StringTable& texts);
};

// The column a spreadsheet row carries its place in, written first: the number of row r
// (0-based) is r + first. A required one places every row and must name each row once; an
// optional one places the rows when the file has it, else the rows follow in order.
struct RowKey {
    const char* name;
    int first;
    bool required;
};

// Repeat for slaves on a table's rows (tables/repeat_rows.h).
struct RepeatSpec {
    int step_label;  // string-table entry naming the slave step: Slave ID, Channel Number
    // The block's bytes in its data area: the default Position step.
    long long (*block_length)(const ProjectTables& tables, int first, int count);
    // Makes the copies in `tables`, or says why not and changes nothing.
    std::optional<std::string> (*repeat)(ProjectTables& tables, const RepeatRequest& request,
                                         const StringTable& texts);
};

// One table, described once.
struct TableSpec {
    TableId id;
    const char* name;                 // its name in the exchange and on the command line
    int rows;                         // rows the table holds
    std::vector<ColumnDef> columns;   // grid columns; column 0 the row numbers or labels
    std::optional<RowRule> row_rule;  // how the row operations treat its rows; none: it has none

    // Puts the table of `tables` into its grid: row numbers, texts, check states.
    void (*fill)(Grid& grid, const ProjectTables& tables);
    // Puts the rows `grid` holds into the table of `tables`.
    void (*collect)(const Grid& grid, ProjectTables& tables);
    // Reads the table's project file from a configuration folder into `tables` (a missing file
    // gives the cleared table). True when the file holds rows the table cannot take, which
    // saving would drop. Throws VarnistoError when the file cannot be read.
    bool (*load)(const std::filesystem::path& folder, ProjectTables& tables);
    // Saves the table's project file atomically; throws VarnistoError on failure.
    void (*save)(const std::filesystem::path& folder, const ProjectTables& tables);
    // The table's own check with the other tables as they are; nullopt when it passes.
    std::optional<CellFailure> (*check)(const ProjectTables& tables, const StringTable& texts,
                                        char separator);
    // The 1-based row of the first empty row with rows in use below it (they would be neither
    // checked nor written); 0 when there is none.
    int (*first_gap_row)(const ProjectTables& tables);

    // Number of rows a spreadsheet file holds: the rows in use (the device table: all 64).
    int (*used_rows)(const ProjectTables& tables);
    // The exchanged texts of row `row` (0-based), in column order.
    std::vector<std::string> (*row_texts)(const ProjectTables& tables, int row);
    // Puts one row's exchanged texts (already accepted) into row `row`, 0-based.
    void (*set_row)(ProjectTables& tables, int row, const std::vector<std::string>& cells);
    // Every row of the table back to a cleared row (device table: its defaults).
    void (*clear)(ProjectTables& tables);
    // Whether row `row` holds anything the user entered.
    bool (*row_in_use)(const ProjectTables& tables, int row);
    // What names this table's rows by number; nullptr when nothing does.
    const RowReferences* references = nullptr;
    // Repeat for slaves on its rows; nullptr when the table has no such command.
    const RepeatSpec* repeat = nullptr;

    // Columns only a CSV file carries, after the grid's: values the project file holds and no
    // dialog shows or keeps, which row_texts and set_row carry so that a file keeps them.
    // Rows on the clipboard, which go to a dialog, leave them out.
    std::vector<ColumnDef> exchange_only = {};
    // The key column of the exchange: the row number unless the description says otherwise.
    RowKey row_key = {"Row", 1, false};

    // The columns a spreadsheet sees, the key aside: the grid's with an exchange name, in
    // order, then exchange_only.
    std::vector<const ColumnDef*> exchanged() const;
    // The table's grid: its columns, lists and rows as a cleared table fills them; no titles.
    Grid make_grid() const;
    // Sets the titles and hints of the table's grid from the string table.
    void set_titles(Grid& grid, const StringTable& texts) const;
    // Where the rows went between two states of the table, by the cells of its rows in use
    // (see moves_by_content).
    RowMoves moves_between(const ProjectTables& before, const ProjectTables& after) const;
};

}  // namespace varnisto
