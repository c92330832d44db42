#include "formats/modbus_rows.h"

#include "util/xml.h"

namespace varnisto {

namespace {

void collect(pugi::xml_node section, std::vector<ModbusRows::Row>& rows) {
    rows.reserve(512);  // a full table's rows, without regrowing to them
    for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_element) rows.emplace_back(node);
}

}  // namespace

ModbusRows ModbusRows::of(const pugi::xml_document& doc) {
    ModbusRows r;
    r.root = document_root(doc);
    r.read_section = r.root.child(modbus_format::Read_Section);
    r.write_section = r.root.child(modbus_format::Write_Section);
    collect(r.read_section, r.read);
    collect(r.write_section, r.write);
    return r;
}

}  // namespace varnisto
