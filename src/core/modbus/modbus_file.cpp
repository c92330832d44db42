#include "modbus/modbus_file.h"

#include "formats/attribute_row.h"
#include "formats/modbus_format.h"
#include "util/atomic_file.h"
#include "util/xml.h"

namespace varnisto {

namespace {

namespace N = modbus_format;

constexpr N::Name field(ReadColumn c) { return read_field(c); }
constexpr N::Name field(WriteColumn c) { return write_field(c); }

template <typename Column, int Count>
int load_section(pugi::xml_node section, std::vector<ModbusRule<Column, Count>>& rules) {
    if (!section) return 0;
    size_t row = 0;
    int dropped = 0;
    for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (row == rules.size()) {
            ++dropped;
            continue;
        }
        const AttributeRow<N::Names> attributes(child);
        ModbusRule<Column, Count>& rule = rules[row++];
        for (int c = 1; c < Count; ++c) {
            const N::Name name = field(static_cast<Column>(c));
            const char* value = attributes.value(name);
            rule.texts[static_cast<size_t>(c)] =
                value ? std::string_view(value) : N::dialog_missing_text(name);
        }
    }
    return dropped;
}

template <typename Column, int Count>
void save_section(pugi::xml_node root, const char* name,
                  const std::vector<ModbusRule<Column, Count>>& rules) {
    pugi::xml_node section = root.append_child(name);
    const int n = rows_in_use(rules);
    for (int r = 0; r < n; ++r) {
        pugi::xml_node row = section.append_child(N::Row_Element);
        const ModbusRule<Column, Count>& rule = rules[static_cast<size_t>(r)];
        for (int c = 1; c < Count; ++c) {
            row.append_attribute(N::attribute(field(static_cast<Column>(c))))
                .set_value(rule.texts[static_cast<size_t>(c)].c_str());
        }
    }
}

}  // namespace

ModbusLoadReport Load_Modbus_Access(const std::filesystem::path& path, ModbusTables& tables) {
    return Load_Modbus_Access(ParsedFile::read(path), tables);
}

ModbusLoadReport Load_Modbus_Access(const ParsedFile& file, ModbusTables& tables) {
    ModbusLoadReport report;
    tables = ModbusTables();
    const pugi::xml_document* doc = file.for_dialog();
    if (!doc) return report;
    report = modbus_tables_from_document(*doc, tables);
    report.file_found = true;
    return report;
}

ModbusLoadReport modbus_tables_from_document(const pugi::xml_document& doc, ModbusTables& tables) {
    ModbusLoadReport report;
    tables = ModbusTables();
    pugi::xml_node root = document_root(doc);
    if (!root) return report;
    report.read_rows_dropped = load_section(root.child(N::Read_Section), tables.read);
    report.write_rows_dropped = load_section(root.child(N::Write_Section), tables.write);
    return report;
}

std::string Modbus_Access_Xml(const ModbusTables& tables) {
    pugi::xml_document doc;
    pugi::xml_node root = start_project_document(doc, N::Root_Element);
    save_section(root, N::Read_Section, tables.read);
    save_section(root, N::Write_Section, tables.write);
    return xml_to_string(doc);
}

void Save_Modbus_Access(const std::filesystem::path& path, const ModbusTables& tables) {
    write_file_atomic(path, Modbus_Access_Xml(tables), Durability::Flushed, project_file_limits(path));
}

}  // namespace varnisto
