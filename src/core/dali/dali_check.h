#pragma once
#include <optional>
#include <string>

#include "dali/dali_grids.h"
#include "dali/rule_tables.h"
#include "lang/string_table.h"
#include "util/check_failure.h"

namespace varnisto {

// The tables of the DALI dialog in its tab order, as a CheckFailure names them.
enum DaliTable { Dali_Devices_Table, Dali_Access_Table, Dali_Functions_Table };

// Highest index of the converter's internal data array an access rule may name.
inline constexpr int Max_Data_Position = 1440;

// Number of function rules in use: rows before the first one whose Function is empty.
int function_rules_in_use(const std::vector<FunctionRule>& functions);

// The three-pass check of the rule tables (function rules, their Next Function links, then
// the enabled access rules in use). `separator` is the system's decimal separator, used to
// read typed Event / Value numbers. Returns the first failure (its table, 1-based row and
// grid column), or nullopt when all pass.
std::optional<CheckFailure> Controllo_dati(const RuleTables& tables, const StringTable& texts,
                                           char separator);

}  // namespace varnisto
