#pragma once
#include <filesystem>
#include <pugixml.hpp>

#include "formats/project_documents.h"
#include "modbus/modbus_rules.h"

namespace varnisto {

// What reading ModbusM_SetAccess.xml found beyond the tables themselves.
struct ModbusLoadReport {
    bool file_found = false;
    int read_rows_dropped = 0;   // row elements of Modbus_Read past the 512th, not loaded
    int write_rows_dropped = 0;  // the same for Modbus_Write
};

// Clears both tables, then fills them from a parsed document: the first top-level element is
// the root whatever its name; the children of its Modbus_Read and Modbus_Write fill rows 1..
// by position, whatever their names; a missing attribute gives an empty field (Enable "Y"), a
// missing section leaves its table cleared.
ModbusLoadReport modbus_tables_from_document(const pugi::xml_document& doc, ModbusTables& tables);

// Clears both tables, then fills them from the file when it exists: the first top-level
// element is the root whatever its name; the children of Modbus_Read and Modbus_Write fill
// rows 1.. by position, whatever their names; a missing attribute gives an empty field
// (Enable "Y"), a missing section leaves its table cleared. Throws VarnistoError when the file
// cannot be read or is not well-formed.
ModbusLoadReport Load_Modbus_Access(const std::filesystem::path& path, ModbusTables& tables);
// Load_Modbus_Access of a file already read.
ModbusLoadReport Load_Modbus_Access(const ParsedFile& file, ModbusTables& tables);
// Load_Modbus_Access of the documents' file, from the rows they found.
ModbusLoadReport Load_Modbus_Access(const ProjectDocuments& docs, ModbusTables& tables);

// The document text of both tables: root EtherNetIP_to_Modbus, the version comment, then
// Modbus_Read and Modbus_Write with one row per rule in use, every attribute in file order
// with the text as it stands.
std::string Modbus_Access_Xml(const ModbusTables& tables);

// Replaces the file atomically with Modbus_Access_Xml; throws VarnistoError on failure
// (the old file is then untouched).
void Save_Modbus_Access(const std::filesystem::path& path, const ModbusTables& tables);

}  // namespace varnisto
