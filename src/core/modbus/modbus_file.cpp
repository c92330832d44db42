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

using Row = ModbusRows::Row;

// Calls `take` with each element child of `section`, in order (none without a section).
auto rows_of(pugi::xml_node section) {
    return [section](auto&& take) {
        for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element) take(Row(child));
    };
}

// Calls `take` with each row already found.
auto rows_of(const std::vector<Row>& rows) {
    return [&rows](auto&& take) {
        for (const Row& row : rows) take(row);
    };
}

// Fills the rules from a section's rows by position and clears the rest (all of them without
// a section). The rules are overwritten where they stand: a new table would be fresh memory,
// each of its pages touched for the first time.
template <typename Column, int Count, typename Rows>
int load_section(Rows each_row, std::vector<ModbusRule<Column, Count>>& rules) {
    using Rule = ModbusRule<Column, Count>;
    rules.resize(static_cast<size_t>(Modbus_Rule_Rows));
    size_t row = 0;
    int dropped = 0;
    each_row([&](const Row& attributes) {
        if (row == rules.size()) {
            ++dropped;
            return;
        }
        Rule& rule = rules[row++];
        rule.texts[0].clear();
        for (int c = 1; c < Count; ++c) {
            const N::Name name = field(static_cast<Column>(c));
            const char* value = attributes.value(name);
            rule.texts[static_cast<size_t>(c)] =
                value ? std::string_view(value) : N::dialog_missing_text(name);
        }
    });
    for (; row < rules.size(); ++row) rules[row] = Rule();
    return dropped;
}

void clear_tables(ModbusTables& tables) {
    load_section(rows_of(pugi::xml_node()), tables.read);
    load_section(rows_of(pugi::xml_node()), tables.write);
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
    const pugi::xml_document* doc = file.for_dialog_or_cleared([&tables] { clear_tables(tables); });
    if (!doc) return report;
    report = modbus_tables_from_document(*doc, tables);
    report.file_found = true;
    return report;
}

ModbusLoadReport Load_Modbus_Access(const ProjectDocuments& docs, ModbusTables& tables) {
    if (!docs.modbus_rows || !docs.ModbusM_SetAccess.for_dialog())
        return Load_Modbus_Access(docs.ModbusM_SetAccess, tables);
    const ModbusRows& rows = *docs.modbus_rows;
    ModbusLoadReport report;
    report.read_rows_dropped = load_section(rows_of(rows.read), tables.read);
    report.write_rows_dropped = load_section(rows_of(rows.write), tables.write);
    report.file_found = true;
    return report;
}

ModbusLoadReport modbus_tables_from_document(const pugi::xml_document& doc, ModbusTables& tables) {
    ModbusLoadReport report;
    // A null root has null sections: both tables are cleared.
    pugi::xml_node root = document_root(doc);
    report.read_rows_dropped = load_section(rows_of(root.child(N::Read_Section)), tables.read);
    report.write_rows_dropped = load_section(rows_of(root.child(N::Write_Section)), tables.write);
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
