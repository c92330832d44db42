#pragma once
#include <span>

#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "lang/string_table.h"
#include "tables/grid.h"
#include "tables/table_def.h"

namespace varnisto {

// Columns of the device grid ("Select Device"); column 0 holds the row labels.
enum DeviceColumn {
    Dev_Col_Device,
    Dev_Col_Enabled,
    Dev_Col_Min_Max,
    Dev_Col_Recall,
    Dev_Col_Dimming,
    Device_Column_Count
};

// The access and function rule grids' columns are AccessColumn and FunctionColumn (rule_tables.h).
// The grids' columns are their descriptions' (dali_table_specs.h); the grid makers and texts below
// are defined with the descriptions.

// The device grid: widths, editors, lists; the Dimming Mode column hidden.
Grid make_device_grid();
// The access rule grid: widths, editors, colours, lists (Type follows Dev/Sen).
Grid make_access_grid();
// The function rule grid: widths, editors, colours, lists.
Grid make_function_grid();

// Titles and hints of the three grids, and the device row labels, from the string table.
void set_dali_grid_texts(Grid& devices, Grid& access, Grid& functions, const StringTable& texts);

// Puts the device table into its grid ("Y"/"N" cells; Dimming Mode forced to "Normal").
void fill_device_grid(Grid& grid, const DeviceTable& table);
// The device table a grid holds; a yes/no cell is yes when it reads "Y" trimmed, in any case.
DeviceTable collect_device_grid(const Grid& grid);

// Puts the rules into their grid: row numbers, Enable check boxes, texts, every cell editable.
void fill_access_grid(Grid& grid, const std::vector<AccessRule>& rules);
void fill_function_grid(Grid& grid, const std::vector<FunctionRule>& rules);
// The rules a grid holds.
std::vector<AccessRule> collect_access_grid(const Grid& grid);
std::vector<FunctionRule> collect_function_grid(const Grid& grid);

// Sets the Condition of function-grid row `row` from the event chosen for it.
void SetConditionOnEvent(std::string_view event, Grid& functions, int row);

// Rebuilds the access grid's Function list from the function grid's Mnemonics.
void Compile_Function(const Grid& functions, Grid& access);

}  // namespace varnisto
