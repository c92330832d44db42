#pragma once
#include <string>
#include <vector>

namespace varnisto::default_texts {

// Each adds the built-in English texts of one owner's index ranges into a table whose
// entries are single blanks.
void add_main_window(std::vector<std::string>& t);    // 0-99
void add_configuration(std::vector<std::string>& t);  // 100-299
void add_options(std::vector<std::string>& t);        // 300-399
void add_parameters(std::vector<std::string>& t);     // 400-599, 1200-1299, 1800-1899
void add_dali(std::vector<std::string>& t);           // 600-799, 2500-2599
void add_update(std::vector<std::string>& t);         // 800-899
void add_tables(std::vector<std::string>& t);         // 900-910, 920-943, 790-792
void add_modbus(std::vector<std::string>& t);         // 1700-1799
void add_report(std::vector<std::string>& t);         // 2600-2649

}  // namespace varnisto::default_texts
