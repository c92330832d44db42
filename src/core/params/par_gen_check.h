#pragma once
#include <optional>
#include <string>

#include "lang/string_table.h"
#include "params/par_gen.h"

namespace varnisto {

// The first rule of the parameters' data check that fails: its string-table entry and the
// message to show.
struct ParGenFailure {
    int entry = 0;
    std::string text;
    bool operator==(const ParGenFailure&) const = default;
};

// The data check of the parameters: the 17 rules in order (address, mask, gateway bytes while
// the gateway is used, stop bits with parity, Modbus time-out and cyclic delay, console port,
// DALI time-out while switch-off is set). Returns the first failure, or nothing when all hold.
std::optional<ParGenFailure> Controllo_Dati(const ParGen& p, const StringTable& texts);

}  // namespace varnisto
