#pragma once
#include <pugixml.hpp>
#include <vector>

#include "formats/attribute_row.h"
#include "formats/modbus_format.h"

namespace varnisto {

// The rows of a parsed ModbusM_SetAccess.xml with their attributes found once, so that the
// dialog's tables and the image build of one command read them in one pass over the document
// (the values stay the document's: it must outlive them).
struct ModbusRows {
    using Row = AttributeRow<modbus_format::Names>;
    pugi::xml_node root;  // the first top-level element, whatever its name; null when none
    pugi::xml_node read_section, write_section;  // null when missing
    std::vector<Row> read, write;                // every element child of each section, in order

    static ModbusRows of(const pugi::xml_document& doc);
};

}  // namespace varnisto
