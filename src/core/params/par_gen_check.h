#pragma once
#include <optional>
#include <string>

#include "lang/string_table.h"
#include "params/par_gen.h"
#include "util/check_failure.h"

namespace varnisto {

// The data check of the parameters: the 17 rules in order (address, mask, gateway bytes while
// the gateway is used, stop bits with parity, Modbus time-out and cyclic delay, console port,
// DALI time-out while switch-off is set). Returns the first failure (its entry and text; it
// names no table, row or column), or nothing when all hold.
std::optional<CheckFailure> Controllo_Dati(const ParGen& p, const StringTable& texts);

}  // namespace varnisto
