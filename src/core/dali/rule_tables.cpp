#include "dali/rule_tables.h"

#include <pugixml.hpp>

#include "util/text.h"
#include "util/xml.h"

namespace varnisto {

namespace {

constexpr std::array<std::string_view, 9> Equal_Events = {
    "Button Released", "Button Pressed", "Short Press", "Double Press", "Long Press Start",
    "Long Press Repeat", "Long Press Stop", "Button Free", "Button Stuck"};
constexpr std::array<std::string_view, 3> Nand_Events = {"No Movement", "Vacant", "Presence Sensor"};
constexpr std::array<std::string_view, 5> And_Events = {
    "Movement", "Still Vacant", "Occupied", "Still Occupied", "Movement Sensor"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view s) {
    for (std::string_view e : list)
        if (e == s) return true;
    return false;
}

std::string attribute_or_empty(pugi::xml_node row, const char* name) {
    pugi::xml_attribute a = row.attribute(name);
    return a ? std::string(a.value()) : std::string();
}

// Fills rows from the element children of a section, by position; returns the surplus.
template <class Row, class Fill>
int read_section(pugi::xml_node section, std::vector<Row>& rows, Fill fill) {
    int surplus = 0;
    size_t k = 0;
    for (pugi::xml_node child = section.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        if (k < rows.size()) {
            fill(child, rows[k]);
            ++k;
        } else {
            ++surplus;
        }
    }
    return surplus;
}

pugi::xml_document rule_tables_document(const RuleTables& tables) {
    pugi::xml_document doc;
    pugi::xml_node root = start_project_document(doc, "DALI2_Access");
    pugi::xml_node fun = root.append_child("DALI2_Functions_Rules");
    for (const FunctionRule& r : tables.functions) {
        if (!r.in_use()) break;
        pugi::xml_node row = fun.append_child("row");
        for (size_t i = 0; i < Function_Attributes.size(); ++i)
            row.append_attribute(Function_Attributes[i]).set_value(r.texts[i].c_str());
    }
    pugi::xml_node acc = root.append_child("DALI2_SetAccess_Rules");
    for (const AccessRule& r : tables.access) {
        if (!r.in_use()) break;
        pugi::xml_node row = acc.append_child("row");
        row.append_attribute("Enable").set_value(r.Enable ? "Y" : "N");
        for (size_t i = 0; i < Access_Attributes.size(); ++i)
            row.append_attribute(Access_Attributes[i]).set_value(r.texts[i].c_str());
    }
    return doc;
}

}  // namespace

bool AccessRule::in_use() const { return !trim_view((*this)[Acc_DeviceSensor]).empty(); }

bool FunctionRule::in_use() const { return !trim_view((*this)[Fun_Function]).empty(); }

const std::vector<std::string>& Channel_Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        v.reserve(81);
        for (int i = 0; i <= 63; ++i) v.push_back("DALI Channel " + std::to_string(i));
        for (int i = 1; i <= 16; ++i) v.push_back("DALI Group " + std::to_string(i));
        v.emplace_back("DALI Broadcast");
        return v;
    }();
    return names;
}

std::optional<std::string_view> condition_for_event(std::string_view event) {
    if (contains(Equal_Events, event)) return Condition_Names[1];
    if (contains(Nand_Events, event)) return Condition_Names[7];
    if (contains(And_Events, event)) return Condition_Names[4];
    return std::nullopt;
}

void SetConditionOnEvent(std::string_view event, FunctionRule& row) {
    if (auto c = condition_for_event(event)) row[Fun_Condition] = std::string(*c);
}

std::vector<std::string> Compile_Function(const std::vector<FunctionRule>& functions) {
    std::vector<std::string> list;
    list.reserve(Function_Rule_Count + 1);
    list.emplace_back("0 - None");
    for (int k = 1; k <= Function_Rule_Count; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        list.push_back(std::to_string(k) + " - " + (i < functions.size() ? functions[i][Fun_Mnemonic] : std::string()));
    }
    return list;
}

RuleReadReport read_rule_tables(const std::filesystem::path& path, RuleTables& tables) {
    tables = RuleTables{};
    RuleReadReport report;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return report;
    return rule_tables_from_document(load_xml_file(path), tables);
}

RuleReadReport rule_tables_from_document(const pugi::xml_document& doc, RuleTables& tables) {
    tables = RuleTables{};
    RuleReadReport report;
    pugi::xml_node root = top_level_element(doc, "DALI2_Access");
    if (!root) return report;
    if (pugi::xml_node fun = root.child("DALI2_Functions_Rules")) {
        report.surplus_functions = read_section(fun, tables.functions, [](pugi::xml_node row, FunctionRule& r) {
            for (size_t i = 0; i < Function_Attributes.size(); ++i) r.texts[i] = attribute_or_empty(row, Function_Attributes[i]);
        });
    }
    if (pugi::xml_node acc = root.child("DALI2_SetAccess_Rules")) {
        report.surplus_access = read_section(acc, tables.access, [](pugi::xml_node row, AccessRule& r) {
            pugi::xml_attribute en = row.attribute("Enable");
            r.Enable = !(en && std::string_view(en.value()) == "N");
            for (size_t i = 0; i < Access_Attributes.size(); ++i) r.texts[i] = attribute_or_empty(row, Access_Attributes[i]);
        });
    }
    return report;
}

std::string rule_tables_xml(const RuleTables& tables) { return xml_to_string(rule_tables_document(tables)); }

void write_rule_tables(const RuleTables& tables, const std::filesystem::path& path) {
    save_xml_atomic(rule_tables_document(tables), path);
}

}  // namespace varnisto
