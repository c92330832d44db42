#include "check_warnings.h"

#include <exception>
#include <ostream>

#include "modbus/modbus_file.h"
#include "report/data_map.h"

namespace varnisto::cli {

void print_overlap_warnings(const ProjectFiles& files, const StringTable& texts, std::ostream& out) {
    ModbusTables tables;
    try {
        Load_Modbus_Access(files.ModbusM_SetAccess_File, tables);
    } catch (const std::exception&) {
        return;
    }
    for (const std::string& w : report::read_overlap_warnings(tables.read, texts)) out << "Modbus: " << w << "\n";
}

}  // namespace varnisto::cli
