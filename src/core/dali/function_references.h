#pragma once
// The function rows are named by number: an access rule's Function ("n - Mnemonic", the
// Mnemonic as it was when chosen) and a function's Next Function. When function rows move,
// those numbers follow them; what no longer matches is told, never silently changed.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dali/rule_tables.h"
#include "lang/string_table.h"
#include "tables/grid.h"
#include "tables/row_moves.h"

namespace varnisto {

// String-table entries of the function references.
inline constexpr int Text_Reference_Renamed = 773;   // "%d", "%s", "%d", "%s"
inline constexpr int Text_References_Lost = 774;     // heading of the rows that lose theirs
inline constexpr int Text_More_Rows = 775;           // "%d"
inline constexpr int Text_Function_Past_Last = 776;  // "%d", "%s", "%d"
inline constexpr int Text_Next_Past_Last = 777;      // "%d", "%s", "%d"
inline constexpr int Text_Lost_Access_Row = 778;     // "%d", "%s"
inline constexpr int Text_Lost_Function_Row = 779;   // "%d", "%s", "%d"
inline constexpr int Text_References_Go_On = 780;    // the question after the list

// The function row an access rule's Function names: its number (1 and up, past the table
// too); nullopt for an empty text, "0 - None" or a text without a number.
std::optional<int> function_reference(std::string_view function);
// The function row a Next Function names (1 and up); nullopt for empty, 0 or not a number.
std::optional<int> next_function_reference(std::string_view next);

// Before function rows move: the rows whose Function or Next Function would be left without
// its row, as the question before the move lists them (a few, then how many more); empty
// when none would. `access` may be nullptr.
std::string lost_function_references(const Grid* access, const Grid& functions, const RowMoves& moves,
                                     const StringTable& texts);
// After function rows moved: each Function names its row's new number with that row's
// Mnemonic, each Next Function its new number; those left without their row become
// "0 - None" and 0. References to rows that stayed are left as they are.
void follow_function_moves(Grid* access, Grid& functions, const RowMoves& moves);

// One warning per access rule in use whose Function carries another Mnemonic than the row it
// names holds now.
std::vector<std::string> function_reference_warnings(const RuleTables& rules, const StringTable& texts);
// The first access rule in use, else function in use, naming a function past the last one in
// use, as the refusal of such tables; nullopt when there is none.
std::optional<std::string> reference_past_last_function(const RuleTables& rules, const StringTable& texts);

// The warnings in one message: the first `limit`, then how many more.
std::string joined_warnings(const std::vector<std::string>& warnings, const StringTable& texts,
                            std::size_t limit = 10);

}  // namespace varnisto
