#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dali2_access_format.h"
#include "formats/project_documents.h"

namespace varnisto {

// Rows of the access rule table and of the function rule table.
inline constexpr int Access_Rule_Count = 256;
inline constexpr int Function_Rule_Count = 250;

// Columns of the access rule grid: 0 the row number, 1 Enable, then the rule's texts in the
// file's order (the rule is indexed by its text columns).
enum AccessColumn {
    Acc_N,
    Acc_Enable,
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
    Access_Column_Count
};
// Number of texts of an access rule: the columns from Dev/Sen on.
inline constexpr int Access_Text_Count = Access_Column_Count - Acc_DeviceSensor;
// The text column of the k-th text of an access rule (k from 0).
constexpr AccessColumn access_text_column(int k) { return static_cast<AccessColumn>(k + Acc_DeviceSensor); }

// Columns of the function rule grid: 0 the row number, then the rule's texts in the file's order.
enum FunctionColumn {
    Fun_N,
    Fun_Function,
    Fun_Condition,
    Fun_Value,
    Fun_Channel,
    Fun_Val,
    Fun_Next_Function,
    Fun_Mnemonic,
    Function_Column_Count
};
// Number of texts of a function rule.
inline constexpr int Function_Text_Count = Function_Column_Count - Fun_Function;
// The column of the k-th text of a function rule (k from 0).
constexpr FunctionColumn function_text_column(int k) { return static_cast<FunctionColumn>(k + Fun_Function); }

// The file attribute of an access rule column: Enable, then the texts in the file's order.
constexpr dali2_access::AccessRuleNames::Name access_attribute(AccessColumn c) {
    return static_cast<dali2_access::AccessRuleNames::Name>(static_cast<int>(c) - Acc_Enable);
}
static_assert(access_attribute(Acc_Enable) == dali2_access::AccessRuleNames::Enable);
static_assert(access_attribute(Acc_DeviceSensor) == dali2_access::AccessRuleNames::DeviceSensor);
static_assert(access_attribute(Acc_Mnemonic) == dali2_access::AccessRuleNames::Mnemonic);
static_assert(Access_Text_Count + 1 == dali2_access::Access_Written_Count);
// The file attribute of a function rule column: the same order.
constexpr dali2_access::FunctionRuleNames::Name function_attribute(FunctionColumn c) {
    return static_cast<dali2_access::FunctionRuleNames::Name>(static_cast<int>(c) - Fun_Function);
}
static_assert(function_attribute(Fun_Mnemonic) == dali2_access::FunctionRuleNames::Mnemonic);
static_assert(Function_Text_Count == dali2_access::Function_Written_Count);

// One access rule: what to read from a DALI device or sensor and where to keep it.
struct AccessRule {
    bool Enable = dali2_access::Default_Enable;
    std::array<std::string, Access_Text_Count> texts;
    // The file's Event attribute, empty when it has none: the grid never shows it and a row
    // the dialog collects has none, but a table saved without the dialog keeps it.
    std::string Event;

    // The text of a text column (Dev/Sen and after; Enable is `Enable`).
    std::string& operator[](AccessColumn c) { return texts[static_cast<size_t>(c - Acc_DeviceSensor)]; }
    const std::string& operator[](AccessColumn c) const {
        return texts[static_cast<size_t>(c - Acc_DeviceSensor)];
    }
    // In use when Dev/Sen is not empty after trimming.
    bool in_use() const;
    bool operator==(const AccessRule&) const = default;
};

// One function rule of a chain acting on DALI channels, groups or broadcast.
struct FunctionRule {
    std::array<std::string, Function_Text_Count> texts;

    std::string& operator[](FunctionColumn c) { return texts[static_cast<size_t>(c - Fun_Function)]; }
    const std::string& operator[](FunctionColumn c) const {
        return texts[static_cast<size_t>(c - Fun_Function)];
    }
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
// read_rule_tables of a file already read.
RuleReadReport read_rule_tables(const ParsedFile& file, RuleTables& tables);

// read_rule_tables on an already parsed document.
RuleReadReport rule_tables_from_document(const pugi::xml_document& doc, RuleTables& tables);

// The DALI2_Access.xml text: the rows in use of each table (up to the first unused row).
std::string rule_tables_xml(const RuleTables& tables);

// Replaces DALI2_Access.xml atomically; throws VarnistoError naming the file on failure.
void write_rule_tables(const RuleTables& tables, const std::filesystem::path& path);

}  // namespace varnisto
