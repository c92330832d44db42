// DALI_Access.xml and DALI2_Access.xml as found on disk: any text must either be refused as
// not well-formed or read into tables that survive a save and a second reading unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dali/device_table.h"
#include "dali/rule_tables.h"
#include "util/errors.h"
#include "util/xml.h"

using namespace varnisto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pugi::xml_document doc;
    try {
        doc = load_xml_text(text, "fuzz");
    } catch (const VarnistoError&) {
        return 0;
    }
    const DeviceTable devices = device_table_from_document(doc);
    for (const DaliDevice& d : devices)
        if (Check_ReCall_Level(d.Recall_Level) != d.Recall_Level) std::abort();
    if (device_table_from_document(load_xml_text(device_table_xml(devices), "devices")) != devices)
        std::abort();

    RuleTables rules;
    const RuleReadReport report = rule_tables_from_document(doc, rules);
    if (report.surplus_access < 0 || report.surplus_functions < 0) std::abort();
    if (rules.access.size() != Access_Rule_Count || rules.functions.size() != Function_Rule_Count)
        std::abort();
    RuleTables back;
    rule_tables_from_document(load_xml_text(rule_tables_xml(rules), "rules"), back);
    // Only the rows in use travel; they must come back cell for cell.
    for (size_t i = 0; i < rules.functions.size() && rules.functions[i].in_use(); ++i)
        if (!(back.functions[i] == rules.functions[i])) std::abort();
    for (size_t i = 0; i < rules.access.size() && rules.access[i].in_use(); ++i)
        if (!(back.access[i] == rules.access[i])) std::abort();
    return 0;
}
