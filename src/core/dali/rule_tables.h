#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dali2_access_format.h"

namespace varnisto {

// Rows of the access rule table and of the function rule table.
inline constexpr int Access_Rule_Count = 256;
inline constexpr int Function_Rule_Count = 250;

// Text cells of an access rule, in column order; grid column = index + 2 (column 1 is Enable).
enum AccessText {
    Acc_DeviceSensor,
    Acc_Type,
    Acc_ChannelNumber,
    Acc_Instance,
    Acc_Command,
    Acc_TimeSend,
    Acc_TimeOut,
    Acc_Function,
    Acc_Position,
    Acc_NumBytes,
    Acc_Mnemonic,
    Access_Text_Count
};

// Cells of a function rule, in column order; grid column = index + 1.
enum FunctionText {
    Fun_Function,
    Fun_Condition,
    Fun_Value,
    Fun_Channel,
    Fun_Val,
    Fun_Next_Function,
    Fun_Mnemonic,
    Function_Text_Count
};

// The file attribute of an access rule text: the texts follow Enable in the file's order.
constexpr dali2_access::AccessRuleNames::Name access_attribute(AccessText t) {
    return static_cast<dali2_access::AccessRuleNames::Name>(static_cast<int>(t) + 1);
}
static_assert(access_attribute(Acc_DeviceSensor) == dali2_access::AccessRuleNames::DeviceSensor);
static_assert(access_attribute(Acc_Mnemonic) == dali2_access::AccessRuleNames::Mnemonic);
static_assert(Access_Text_Count + 1 == dali2_access::Access_Written_Count);
// The file attribute of a function rule text: the same order.
constexpr dali2_access::FunctionRuleNames::Name function_attribute(FunctionText t) {
    return static_cast<dali2_access::FunctionRuleNames::Name>(t);
}
static_assert(function_attribute(Fun_Mnemonic) == dali2_access::FunctionRuleNames::Mnemonic);
static_assert(Function_Text_Count == dali2_access::Function_Written_Count);

// One access rule: what to read from a DALI device or sensor and where to keep it.
struct AccessRule {
    bool Enable = dali2_access::Default_Enable;
    std::array<std::string, Access_Text_Count> texts;

    std::string& operator[](AccessText t) { return texts[static_cast<size_t>(t)]; }
    const std::string& operator[](AccessText t) const { return texts[static_cast<size_t>(t)]; }
    // In use when Dev/Sen is not empty after trimming.
    bool in_use() const;
    bool operator==(const AccessRule&) const = default;
};

// One function rule of a chain acting on DALI channels, groups or broadcast.
struct FunctionRule {
    std::array<std::string, Function_Text_Count> texts;

    std::string& operator[](FunctionText t) { return texts[static_cast<size_t>(t)]; }
    const std::string& operator[](FunctionText t) const { return texts[static_cast<size_t>(t)]; }
    // In use when Function is not empty after trimming.
    bool in_use() const;
    bool operator==(const FunctionRule&) const = default;
};

// The 1-based row of the first rule not in use when a rule in use stands below it (those
// rules would be neither checked nor written); 0 when the rules in use are one block at the top.
int first_gap_row(const std::vector<AccessRule>& rules);
int first_gap_row(const std::vector<FunctionRule>& rules);

// Both rule tables at their fixed sizes; cleared rows are Enable yes, all texts empty.
struct RuleTables {
    std::vector<AccessRule> access = std::vector<AccessRule>(Access_Rule_Count);
    std::vector<FunctionRule> functions = std::vector<FunctionRule>(Function_Rule_Count);
};

// Choice lists of the rule tables, each in the order the lists show them.
inline constexpr auto DevSen = dali2_access::list_texts(dali2_access::device_sensor);
inline constexpr auto SenType = dali2_access::list_texts(dali2_access::sensor_types);
inline constexpr auto DevType = dali2_access::list_texts(dali2_access::gear_types);
inline constexpr auto NumBytes = dali2_access::list_texts(dali2_access::num_bytes);
inline constexpr auto Function_Names = dali2_access::list_texts(dali2_access::function_codes);
inline constexpr auto Condition_Names = dali2_access::list_texts(dali2_access::condition_codes);
inline constexpr auto Event_Names = dali2_access::list_texts(dali2_access::value_events);

// The 81 channel names: "DALI Channel 0".."63", "DALI Group 1".."16", "DALI Broadcast".
const std::vector<std::string>& Channel_Names();

// The Condition that goes with an event name (exact match); nullopt for any other text.
std::optional<std::string_view> condition_for_event(std::string_view event);

// Sets the rule's Condition from its event group; a text in no group changes nothing.
void SetConditionOnEvent(std::string_view event, FunctionRule& row);

// The function choice list: "0 - None", then "<k> - <Mnemonic of row k>" for rows 1..250.
std::vector<std::string> Compile_Function(const std::vector<FunctionRule>& functions);

// What reading DALI2_Access.xml gave beside the tables: rows beyond a table's size, which
// are not loaded (and so would be dropped by the next save).
struct RuleReadReport {
    int surplus_functions = 0;
    int surplus_access = 0;
    bool has_surplus() const { return surplus_functions > 0 || surplus_access > 0; }
};

// Reads DALI2_Access.xml into cleared tables, by position. A missing file, root element or
// section leaves that table cleared. Throws VarnistoError when the file is not well-formed.
RuleReadReport read_rule_tables(const std::filesystem::path& path, RuleTables& tables);

// read_rule_tables on an already parsed document.
RuleReadReport rule_tables_from_document(const pugi::xml_document& doc, RuleTables& tables);

// The DALI2_Access.xml text: the rows in use of each table (up to the first unused row).
std::string rule_tables_xml(const RuleTables& tables);

// Replaces DALI2_Access.xml atomically; throws VarnistoError naming the file on failure.
void write_rule_tables(const RuleTables& tables, const std::filesystem::path& path);

}  // namespace varnisto
