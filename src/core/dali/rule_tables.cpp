#include "dali/rule_tables.h"

#include <algorithm>
#include <pugixml.hpp>

#include "formats/attribute_row.h"
#include "util/text.h"
#include "util/xml.h"

namespace varnisto {

namespace {

using AccessRow = AttributeRow<dali2_access::AccessRuleNames>;
using FunctionRow = AttributeRow<dali2_access::FunctionRuleNames>;

// Fills rows from the element children of a section, by position, and clears the rest (all of
// them without a section); returns the surplus. The rows are overwritten where they stand: new
// tables would be fresh memory, each of its pages touched for the first time.
template <class Row, class Fill>
int read_section(pugi::xml_node section, std::vector<Row>& rows, int count, Fill fill) {
    rows.resize(static_cast<std::size_t>(count));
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
    for (; k < rows.size(); ++k) rows[k] = Row();
    return surplus;
}

void fill_function(pugi::xml_node node, FunctionRule& r) {
    const FunctionRow row(node);
    for (int t = 0; t < Function_Text_Count; ++t) {
        const auto k = function_text_column(t);
        r[k] = row.text(function_attribute(k));
    }
}

void fill_access(pugi::xml_node node, AccessRule& r) {
    const AccessRow row(node);
    r.Enable = dali2_access::dialog_rule_enabled(row.text(dali2_access::AccessRuleNames::Enable));
    for (int t = 0; t < Access_Text_Count; ++t) {
        const auto k = access_text_column(t);
        r[k] = row.text(access_attribute(k));
    }
    r.Event = row.text(dali2_access::AccessRuleNames::Event);
}

// Both tables cleared, in place.
void clear_tables(RuleTables& tables) {
    read_section(pugi::xml_node(), tables.functions, Function_Rule_Count, fill_function);
    read_section(pugi::xml_node(), tables.access, Access_Rule_Count, fill_access);
}

template <class Rule>
int gap_above_rules(const std::vector<Rule>& rules) {
    const auto gap = std::find_if(rules.begin(), rules.end(), [](const Rule& r) { return !r.in_use(); });
    if (std::any_of(gap, rules.end(), [](const Rule& r) { return r.in_use(); }))
        return static_cast<int>(gap - rules.begin()) + 1;
    return 0;
}

pugi::xml_document rule_tables_document(const RuleTables& tables) {
    pugi::xml_document doc;
    pugi::xml_node root = start_project_document(doc, dali2_access::Root_Name);
    pugi::xml_node fun = root.append_child(dali2_access::Functions_Section);
    for (const FunctionRule& r : tables.functions) {
        if (!r.in_use()) break;
        pugi::xml_node row = fun.append_child(dali2_access::Row_Name);
        for (int t = 0; t < Function_Text_Count; ++t) {
            const auto k = function_text_column(t);
            row.append_attribute(FunctionRow::name(function_attribute(k))).set_value(r[k].c_str());
        }
    }
    pugi::xml_node acc = root.append_child(dali2_access::Access_Section);
    for (const AccessRule& r : tables.access) {
        if (!r.in_use()) break;
        pugi::xml_node row = acc.append_child(dali2_access::Row_Name);
        row.append_attribute(AccessRow::name(dali2_access::AccessRuleNames::Enable))
            .set_value(std::string(dali2_access::yes_no(r.Enable)).c_str());
        for (int t = 0; t < Access_Text_Count; ++t) {
            const auto k = access_text_column(t);
            row.append_attribute(AccessRow::name(access_attribute(k))).set_value(r[k].c_str());
        }
        if (!r.Event.empty())
            row.append_attribute(AccessRow::name(dali2_access::AccessRuleNames::Event))
                .set_value(r.Event.c_str());
    }
    return doc;
}

}  // namespace

bool AccessRule::in_use() const { return !trim_view((*this)[Acc_DeviceSensor]).empty(); }

bool FunctionRule::in_use() const { return !trim_view((*this)[Fun_Function]).empty(); }

int first_gap_row(const std::vector<AccessRule>& rules) { return gap_above_rules(rules); }
int first_gap_row(const std::vector<FunctionRule>& rules) { return gap_above_rules(rules); }

const std::vector<std::string>& Channel_Names() {
    static const std::vector<std::string> names = texts_of(dali2_access::channel_codes());
    return names;
}

std::optional<std::string_view> condition_for_event(std::string_view event) {
    return dali2_access::event_condition(event);
}

void SetConditionOnEvent(std::string_view event, FunctionRule& row) {
    if (auto c = condition_for_event(event)) row[Fun_Condition] = std::string(*c);
}

std::vector<std::string> Compile_Function(const std::vector<FunctionRule>& functions) {
    std::vector<std::string> list;
    list.reserve(Function_Rule_Count + 1);
    list.emplace_back(dali2_access::Function_None);
    for (int k = 1; k <= Function_Rule_Count; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        list.push_back(dali2_access::function_entry(
            k, i < functions.size() ? functions[i][Fun_Mnemonic] : std::string()));
    }
    return list;
}

RuleReadReport read_rule_tables(const std::filesystem::path& path, RuleTables& tables) {
    return read_rule_tables(ParsedFile::read(path), tables);
}

RuleReadReport read_rule_tables(const ParsedFile& file, RuleTables& tables) {
    const pugi::xml_document* doc = file.for_dialog_or_cleared([&tables] { clear_tables(tables); });
    if (!doc) return RuleReadReport{};
    return rule_tables_from_document(*doc, tables);
}

RuleReadReport rule_tables_from_document(const pugi::xml_document& doc, RuleTables& tables) {
    RuleReadReport report;
    // Without the root or a section, its table is cleared.
    pugi::xml_node root = top_level_element(doc, dali2_access::Root_Name);
    report.surplus_functions = read_section(root.child(dali2_access::Functions_Section), tables.functions,
                                            Function_Rule_Count, fill_function);
    report.surplus_access =
        read_section(root.child(dali2_access::Access_Section), tables.access, Access_Rule_Count, fill_access);
    return report;
}

std::string rule_tables_xml(const RuleTables& tables) { return xml_to_string(rule_tables_document(tables)); }

void write_rule_tables(const RuleTables& tables, const std::filesystem::path& path) {
    save_project_xml(rule_tables_document(tables), path);
}

}  // namespace varnisto
