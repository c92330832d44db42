#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_tables(std::vector<std::string>& t) {
    t[900] = "Row Already used. Do you want to overwrite the values?";
    t[901] = "Error in the Copy values!!! Copy a valid row before Paste it";
    t[902] = "Error!!! Copy a valid row before Paste it";
    // Several rows at once.
    t[903] = "Error!!! The copied rows go past the last row of the table";
    t[904] = "Are you sure to delete the %d rows from row number %d";
    // The find bar of the table dialogs. 900-904 are full, so the texts shared by the DALI and
    // Modbus tables take free entries of the DALI range.
    t[705] = "Find";
    t[706] = "%d of %d";
    t[707] = "No match";
    t[708] = "Next match (Enter)";
    t[709] = "Previous match (Shift+Enter)";
    t[710] = "Close the find bar (Esc)";

    // Spreadsheet exchange of the tables: CSV files and rows on the system clipboard.
    t[720] = "Export to CSV File...";
    t[721] = "Import from CSV File...";
    t[722] = "Copy Rows for a Spreadsheet";
    t[723] = "Paste Rows from a Spreadsheet";
    t[724] = "CSV files (*.csv *.txt)";
    t[725] = "The import replaces the %d rows in use of this table. Do you want to continue?";
    t[726] = "Error!!! Line %d: unknown column ";
    t[727] = "Error!!! Line %d: column given twice: ";
    t[728] = "Error!!! Line %d: the required column is missing: ";
    t[729] = "Error!!! The file holds more rows than the table, which has %d";
    t[730] = "Error!!! Line %d, column ";
    t[731] = "the cell cannot be empty in a row in use";
    t[732] = "the cell must be one of: ";
    t[733] = "the cell holds a control character that the project file cannot keep";
    t[734] = "Error!!! Line %d: the text is not well-formed CSV (check the quotes)";
    t[735] = "Error!!! Line %d: the row has more cells than the header";
    t[736] = "Error!!! The file is empty: the first row must name the columns";
    t[737] = "Error!!! The text is larger than %d bytes";
    t[738] = "Error!!! The clipboard holds no rows to paste";
    t[743] =
        "Error!!! Line %d: a byte that is not UTF-8 in a file that is UTF-8 elsewhere; save the file as "
        "UTF-8";
    t[739] = "Error!!! The rows do not fit the table: each row must have %d cells, in this order: ";
    t[740] = "Error!!! The %d rows from row %d go past the last row of the table, %d";
    t[741] = "Export the Table to a CSV File";
    t[742] = "Import a CSV File into the Table";
    // The table's own check names its row: both numbers, each said for what it is.
    t[744] = "Error!!! File line %d (table row %d), column ";
    // Where a file's row goes: its device address or row number (numbers of the DALI range).
    t[790] = "the number must be a whole number from %d to %d";
    t[791] = "the number is given twice, first on line %d";
    t[792] = "Error!!! No row of the file has the number %d in the column ";
}

}  // namespace varnisto::default_texts
