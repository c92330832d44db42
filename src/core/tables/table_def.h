#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lang/string_table.h"
#include "tables/grid.h"

namespace varnisto {

// One column of a table, defined once: the attribute it is kept under in the project file,
// its header texts and how it is edited and drawn. Reading, writing, checking and the grid of
// a table all go through its definitions. Column 0 is the row-number column (no attribute).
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

// A grid of `rows` data rows with one column per definition (titles left empty).
Grid make_grid(int rows, std::span<const ColumnDef> columns);

// Sets the titles and hints of a grid's columns from the string table.
void set_grid_titles(Grid& grid, std::span<const ColumnDef> columns, const StringTable& texts);

}  // namespace varnisto
