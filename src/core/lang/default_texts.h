#pragma once
#include <string>
#include <vector>

namespace varnisto::default_texts {

// Each adds the built-in English texts of one owner's index ranges into a table whose
// entries are single blanks. Entries reserved for other converter models' editors (31-38,
// 905-999, 1000-1199, 1300-1699, 1900-2499, 2600-2699) stay blank; the find bar and the
// spreadsheet exchange, shared by the DALI and Modbus tables, take free DALI entries (700-757),
// the report and the data map, opened from the main window, its free entries 50-89.
void add_main_window(std::vector<std::string>& t);    // 0-49
void add_configuration(std::vector<std::string>& t);  // 100-299
void add_options(std::vector<std::string>& t);        // 300-399
void add_parameters(std::vector<std::string>& t);     // 400-599, 1200-1299, 1800-1899
void add_dali(std::vector<std::string>& t);           // 600-799, 2500-2599
void add_update(std::vector<std::string>& t);         // 800-899
void add_tables(std::vector<std::string>& t);         // 900-904, 705-710, 720-744, 790-792
void add_modbus(std::vector<std::string>& t);         // 1700-1799
void add_report(std::vector<std::string>& t);         // 50-89

}  // namespace varnisto::default_texts
