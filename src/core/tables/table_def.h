#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lang/string_table.h"
#include "tables/grid.h"

namespace varnisto {

// One column of a table, defined once: the attribute it is kept under in the project file,
// its header texts, how it is edited and drawn, and how a spreadsheet sees it. Reading,
// writing, checking, the grid, the exchange and the report of a table all go through its
// definitions. Column 0 is the row-number column (no attribute).
struct ColumnDef {
    const char* attribute = "";  // attribute name in the project file; "" when none
    int title_entry = 0;         // string-table entry of the header text; 0 for none
    int hint_entry = 0;          // string-table entry of the header tool tip; 0 for none
    int width = 64;              // pixels
    CellEditor editor = CellEditor::Text;
    std::optional<std::uint32_t> colour;  // 0xRRGGBB; none gives the grid's normal colour
    bool hidden = false;
    bool read_only = false;
    std::vector<std::string> items = {};  // list items when the list does not depend on the row
    ListProvider list_provider = {};      // the list of a row when it depends on the row
    // Element name without the device number, for a value kept in an element of its own.
    std::string element = {};
    bool key = false;                       // the exchange key: a file must have it, a row in use fill it
    std::string missing_text = {};          // the cell a spreadsheet file without this column gives
    std::vector<std::string> allowed = {};  // when not empty, the only texts a spreadsheet cell may hold
    bool allowed_any_case = false;          // `allowed` matched with blanks around and case ignored
    bool allowed_empty = false;             // the empty cell passes beside `allowed`

    // Whether a spreadsheet cell may hold `text` by `allowed` (any text when it is empty).
    bool allows(std::string_view text) const;

    // The name a spreadsheet knows the column by: its attribute, else its element; "" when
    // the column is not exchanged.
    std::string exchange_name() const { return *attribute != '\0' ? std::string(attribute) : element; }
};

// The cell colours the tables share, by what the columns hold.
inline constexpr std::uint32_t Colour_Enable = 0xFFD8B0;    // Enable, next rule
inline constexpr std::uint32_t Colour_Request = 0xE0FAFE;   // what is asked for
inline constexpr std::uint32_t Colour_Timing = 0xA8FFA8;    // when and under which condition
inline constexpr std::uint32_t Colour_Place = 0xFCD6F4;     // where the data goes
inline constexpr std::uint32_t Colour_Target = 0xFFFFA8;    // byte order, DALI target
inline constexpr std::uint32_t Colour_Function = 0xD5D5FF;  // the function a rule calls
inline constexpr std::uint32_t Colour_White = 0xFFFFFF;

// A column definition in one call, for the tables' definition lists.
ColumnDef column_def(const char* attribute, int title_entry, int hint_entry, int width, CellEditor editor,
                     std::optional<std::uint32_t> colour = std::nullopt, std::vector<std::string> items = {});

// A grid of `rows` data rows with one column per definition (titles left empty, per-row lists set).
Grid make_grid(int rows, std::span<const ColumnDef> columns);

// Sets the titles and hints of a grid's columns from the string table.
void set_grid_titles(Grid& grid, std::span<const ColumnDef> columns, const StringTable& texts);

}  // namespace varnisto
