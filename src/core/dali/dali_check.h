#pragma once
#include <optional>
#include <string>

#include "dali/rule_tables.h"
#include "lang/string_table.h"

namespace varnisto {

// First failure of the DALI data check: the string-table entry and the finished message.
struct DaliCheckFailure {
    int entry = 0;
    std::string text;
};

// Highest index of the converter's internal data array an access rule may name.
inline constexpr int Max_Data_Position = 1440;

// Number of function rules in use: rows before the first one whose Function is empty.
int function_rules_in_use(const std::vector<FunctionRule>& functions);

// The three-pass check of the rule tables (function rules, their Next Function links, then
// the enabled access rules in use). `separator` is the system's decimal separator, used to
// read typed Event / Value numbers. Returns the first failure, or nullopt when all pass.
std::optional<DaliCheckFailure> Controllo_dati(const RuleTables& tables, const StringTable& texts, char separator);

}  // namespace varnisto
