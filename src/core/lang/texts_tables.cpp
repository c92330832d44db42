#include "lang/default_texts.h"

namespace varnisto::default_texts {

void add_tables(std::vector<std::string>& t) {
    t[900] = "Row Already used. Do you want to overwrite the values?";
    t[901] = "Error in the Copy values!!! Copy a valid row before Paste it";
    t[902] = "Error!!! Copy a valid row before Paste it";
    // Several rows at once, and the find bar of the table dialogs.
    t[903] = "Error!!! The copied rows go past the last row of the table";
    t[904] = "Are you sure to delete the %d rows from row number %d";
    t[905] = "Find";
    t[906] = "%d of %d";
    t[907] = "No match";
    t[908] = "Next match (Enter)";
    t[909] = "Previous match (Shift+Enter)";
    t[910] = "Close the find bar (Esc)";

    // Spreadsheet exchange of the tables: CSV files and rows on the system clipboard.
    t[920] = "Export to CSV File...";
    t[921] = "Import from CSV File...";
    t[922] = "Copy Rows for a Spreadsheet";
    t[923] = "Paste Rows from a Spreadsheet";
    t[924] = "CSV files (*.csv *.txt)";
    t[925] = "The import replaces the %d rows in use of this table. Do you want to continue?";
    t[926] = "Error!!! Line %d: unknown column ";
    t[927] = "Error!!! Line %d: column given twice: ";
    t[928] = "Error!!! Line %d: the required column is missing: ";
    t[929] = "Error!!! The file holds more rows than the table, which has %d";
    t[930] = "Error!!! Line %d, column ";
    t[931] = "the cell cannot be empty in a row in use";
    t[932] = "the cell must be one of: ";
    t[933] = "the cell holds a control character that the project file cannot keep";
    t[934] = "Error!!! Line %d: the text is not well-formed CSV (check the quotes)";
    t[935] = "Error!!! Line %d: the row has more cells than the header";
    t[936] = "Error!!! The file is empty: the first row must name the columns";
    t[937] = "Error!!! The text is larger than %d bytes";
    t[938] = "Error!!! The clipboard holds no rows to paste";
    t[943] =
        "Error!!! Line %d: a byte that is not UTF-8 in a file that is UTF-8 elsewhere; save the file as "
        "UTF-8";
    t[939] = "Error!!! The rows do not fit the table: each row must have %d cells, in this order: ";
    t[940] = "Error!!! The %d rows from row %d go past the last row of the table, %d";
    t[941] = "Export the Table to a CSV File";
    t[942] = "Import a CSV File into the Table";
    // Where a file's row goes: its device address or row number (numbers of the DALI range).
    t[790] = "the number must be a whole number from %d to %d";
    t[791] = "the number is given twice, first on line %d";
    t[792] = "Error!!! No row of the file has the number %d in the column ";
}

}  // namespace varnisto::default_texts
