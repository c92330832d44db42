#include "modbus/modbus_file.h"

#include "modbus/modbus_rules.h"
#include "util/atomic_file.h"
#include "util/xml.h"

namespace varnisto {

namespace {

int load_section(pugi::xml_node section, Grid& table, const char* const* attributes, int columns) {
    if (!section) return 0;
    if (columns > table.column_total()) columns = table.column_total();
    int row = 0;
    int dropped = 0;
    for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (row == table.data_rows()) {
            ++dropped;
            continue;
        }
        ++row;
        for (int c = 1; c < columns; ++c) {
            pugi::xml_attribute a = child.attribute(attributes[c]);
            // A row without Enable is one the image build takes: show it enabled, so that
            // saving it again does not silently drop it from the device.
            if (!a && c == 1) {
                table.set_text(row, c, "Y");
                continue;
            }
            table.set_text(row, c, a ? std::string(a.value()) : std::string());
        }
    }
    return dropped;
}

void save_section(pugi::xml_node root, const char* name, const Grid& table, const char* const* attributes,
                  int columns) {
    pugi::xml_node section = root.append_child(name);
    const int n = rows_in_use(table);
    for (int r = 1; r <= n; ++r) {
        pugi::xml_node row = section.append_child("row");
        for (int c = 1; c < columns; ++c) row.append_attribute(attributes[c]).set_value(table.text(r, c).c_str());
    }
}

}  // namespace

ModbusLoadReport Load_Modbus_Access(const std::filesystem::path& path, Grid& read, Grid& write) {
    ModbusLoadReport report;
    clear_rule_table(read);
    clear_rule_table(write);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return report;
    const pugi::xml_document doc = load_xml_file(path);
    report = modbus_tables_from_document(doc, read, write);
    report.file_found = true;
    return report;
}

ModbusLoadReport modbus_tables_from_document(const pugi::xml_document& doc, Grid& read, Grid& write) {
    ModbusLoadReport report;
    clear_rule_table(read);
    clear_rule_table(write);
    pugi::xml_node root = document_root(doc);
    if (!root) return report;
    report.read_rows_dropped = load_section(root.child("Modbus_Read"), read, Read_Attributes, ReadColumnCount);
    report.write_rows_dropped = load_section(root.child("Modbus_Write"), write, Write_Attributes, WriteColumnCount);
    return report;
}

std::string Modbus_Access_Xml(const Grid& read, const Grid& write) {
    pugi::xml_document doc;
    pugi::xml_node root = start_project_document(doc, "EtherNetIP_to_Modbus");
    save_section(root, "Modbus_Read", read, Read_Attributes, ReadColumnCount);
    save_section(root, "Modbus_Write", write, Write_Attributes, WriteColumnCount);
    return xml_to_string(doc);
}

void Save_Modbus_Access(const std::filesystem::path& path, const Grid& read, const Grid& write) {
    write_file_atomic(path, Modbus_Access_Xml(read, write));
}

}  // namespace varnisto
