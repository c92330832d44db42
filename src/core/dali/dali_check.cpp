#include "dali/dali_check.h"

#include "tables/conversions.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

DaliCheckFailure fail(const StringTable& texts, int entry, std::initializer_list<long long> numbers) {
    return {entry, format_entry(texts[entry], numbers)};
}

template <size_t N>
bool contains_ignoring_case(const std::array<std::string_view, N>& list, std::string_view s) {
    for (std::string_view e : list)
        if (iequals_ascii(e, s)) return true;
    return false;
}

// Entry of the message for a Condition that does not match its event's group.
int condition_message(std::string_view condition) {
    if (condition == Condition_Names[1]) return 2564;
    if (condition == Condition_Names[7]) return 2565;
    return 2566;
}

}  // namespace

int function_rules_in_use(const std::vector<FunctionRule>& functions) {
    int n = 0;
    while (n < static_cast<int>(functions.size()) && functions[static_cast<size_t>(n)].in_use()) ++n;
    return n;
}

std::optional<DaliCheckFailure> Controllo_dati(const RuleTables& tables, const StringTable& texts, char separator) {
    const int n = function_rules_in_use(tables.functions);

    for (int i = 0; i < n; ++i) {
        const FunctionRule& r = tables.functions[static_cast<size_t>(i)];
        const long long row = i + 1;
        if (trim_view(r[Fun_Condition]).empty()) return fail(texts, 2550, {row});
        const std::string_view value = trim_view(r[Fun_Value]);
        if (auto needed = condition_for_event(value)) {
            if (r[Fun_Condition] != *needed) return fail(texts, condition_message(*needed), {row});
        } else if (!Text_To_Float(value, separator).valid) {
            return fail(texts, 2551, {row});
        }
    }

    for (int i = 0; i < n; ++i) {
        const std::string_view next = trim_view(tables.functions[static_cast<size_t>(i)][Fun_Next_Function]);
        if (!next.empty() && !integer_in_range(next, 0, n)) return fail(texts, 2552, {i + 1, n});
    }

    for (size_t i = 0; i < tables.access.size() && tables.access[i].in_use(); ++i) {
        const AccessRule& r = tables.access[i];
        if (!r.Enable) continue;
        const long long row = static_cast<long long>(i) + 1;
        if (trim_view(r[Acc_DeviceSensor]) == DevSen[0]) {
            if (!contains_ignoring_case(DevType, r[Acc_Type])) return fail(texts, 2529, {row});
        } else if (!contains_ignoring_case(SenType, r[Acc_Type])) {
            return fail(texts, 2530, {row});
        }
        if (!integer_in_range(r[Acc_ChannelNumber], 0, 63)) return fail(texts, 2531, {row});
        if (!integer_in_range(r[Acc_Instance], 0, 31)) return fail(texts, 2532, {row});
        if (!integer_in_range(r[Acc_Command], 0, 255)) return fail(texts, 2536, {row});
        if (!integer_in_range(r[Acc_TimeSend], 0, 100000000)) return fail(texts, 2533, {row});
        if (!integer_in_range(r[Acc_TimeOut], 0, 100000000)) return fail(texts, 2534, {row});
        const std::string_view function = trim_view(r[Acc_Function]);
        if (!function.empty() && !integer_in_range(function.substr(0, function.find(' ')), 0, n))
            return fail(texts, 2553, {row, n});
        if (!integer_in_range(r[Acc_Position], 0, Max_Data_Position)) return fail(texts, 2535, {row, Max_Data_Position});
    }
    return std::nullopt;
}

}  // namespace varnisto
