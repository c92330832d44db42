/*
 * Checks the parameters in a fixed order and returns the first rule that fails, with its
 * string-table entry and text.
 */
#include "params/par_gen_check.h"

#include "util/int_text.h"

namespace varnisto {

namespace {

// A text that is not a number counts as -1 and so fails every range here.
bool in_range(const std::string& text, std::int64_t lo, std::int64_t hi) {
    std::int64_t v = parse_integer_or(text, -1);
    return v >= lo && v <= hi;
}

}  // namespace

std::optional<CheckFailure> Controllo_Dati(const ParGen& p, const StringTable& texts) {
    auto fail = [&](int entry) { return std::optional<CheckFailure>(CheckFailure{entry, texts[entry]}); };
    for (int i = 0; i < 4; ++i) {
        // Each byte has its own entry: a bad third address byte reports 469 + 2 = 471.
        if (!in_range(p.MTCPs_IP[static_cast<size_t>(i)], 0, 255)) return fail(469 + i);
    }
    for (int i = 0; i < 4; ++i) {
        if (!in_range(p.MTCPs_SUB[static_cast<size_t>(i)], 0, 255)) return fail(473 + i);
    }
    // While the gateway is off its bytes are not checked, so they may hold any text.
    if (p.MTCPs_EN_GAT) {
        for (int i = 0; i < 4; ++i) {
            if (!in_range(p.MTCPs_GAT[static_cast<size_t>(i)], 0, 255)) return fail(477 + i);
        }
    }
    // List index 0 is the first item of each list; only a later choice in both lists at once is
    // refused.
    if (p.ModbusM_STOPBITS > 0 && p.ModbusM_PARITY > 0) return fail(1286);
    if (!in_range(p.ModbusM_TIMEOUT, 0, 100000)) return fail(1287);
    if (!in_range(p.ModbusM_CYCLIC, 0, 10000)) return fail(1288);
    // Port 10000 lies inside the range but is refused, with the same entry.
    if (!in_range(p.DALI_CONSOLE_PORT, 0, 65535) || parse_integer_or(p.DALI_CONSOLE_PORT, -1) == 10000)
        return fail(466);
    if (p.DALI_SWITCH_OFF && !in_range(p.DALI_TIMEOUT, 0, 3600000)) return fail(557);
    return std::nullopt;
}

}  // namespace varnisto
