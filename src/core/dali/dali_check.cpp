#include "dali/dali_check.h"

#include "tables/conversions.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

CheckFailure fail(const StringTable& texts, int entry, std::initializer_list<long long> numbers,
                  DaliTable table, int row, int column) {
    return {entry, format_entry(texts[entry], numbers), table, row, column};
}

CheckFailure function_fail(const StringTable& texts, int entry, std::initializer_list<long long> numbers,
                           int row, FunctionColumn t) {
    return fail(texts, entry, numbers, Dali_Functions_Table, row, t);
}

CheckFailure access_fail(const StringTable& texts, int entry, std::initializer_list<long long> numbers,
                         int row, AccessColumn t) {
    return fail(texts, entry, numbers, Dali_Access_Table, row, t);
}

bool contains_ignoring_case(std::span<const TextCode> list, std::string_view s) {
    for (const TextCode& e : list)
        if (iequals_ascii(e.text, s)) return true;
    return false;
}

// Entry of the message for a Condition that does not match its event's group.
int condition_message(std::string_view condition) {
    const auto code = code_of(dali2_access::condition_codes, condition);
    if (code == dali2_access::Condition_Equal) return 2564;
    if (code == dali2_access::Condition_Nand) return 2565;
    return 2566;
}

}  // namespace

int function_rules_in_use(const std::vector<FunctionRule>& functions) {
    int n = 0;
    while (n < static_cast<int>(functions.size()) && functions[static_cast<size_t>(n)].in_use()) ++n;
    return n;
}

std::optional<CheckFailure> Controllo_dati(const RuleTables& tables, const StringTable& texts,
                                           char separator) {
    const int n = function_rules_in_use(tables.functions);

    for (int i = 0; i < n; ++i) {
        const FunctionRule& r = tables.functions[static_cast<size_t>(i)];
        const int row = i + 1;
        if (trim_view(r[Fun_Condition]).empty()) return function_fail(texts, 2550, {row}, row, Fun_Condition);
        const std::string_view value = r[Fun_Value];
        if (auto needed = dali2_access::dialog_value_condition(value)) {
            if (r[Fun_Condition] != *needed)
                return function_fail(texts, condition_message(*needed), {row}, row, Fun_Condition);
        } else if (!Text_To_Float(trim_view(value), separator).valid) {
            return function_fail(texts, 2551, {row}, row, Fun_Value);
        }
    }

    for (int i = 0; i < n; ++i) {
        const std::string_view next = trim_view(tables.functions[static_cast<size_t>(i)][Fun_Next_Function]);
        if (!next.empty() && !integer_in_range(next, 0, n))
            return function_fail(texts, 2552, {i + 1, n}, i + 1, Fun_Next_Function);
    }

    for (size_t i = 0; i < tables.access.size() && tables.access[i].in_use(); ++i) {
        const AccessRule& r = tables.access[i];
        if (!r.Enable) continue;
        const int row = static_cast<int>(i) + 1;
        if (dali2_access::dialog_is_device(r[Acc_DeviceSensor])) {
            if (!contains_ignoring_case(dali2_access::gear_types, r[Acc_Type]))
                return access_fail(texts, 2529, {row}, row, Acc_Type);
        } else if (!contains_ignoring_case(dali2_access::sensor_types, r[Acc_Type])) {
            return access_fail(texts, 2530, {row}, row, Acc_Type);
        }
        if (!integer_in_range(r[Acc_ChannelNumber], 0, 63))
            return access_fail(texts, 2531, {row}, row, Acc_ChannelNumber);
        if (!integer_in_range(r[Acc_Instance], 0, 31))
            return access_fail(texts, 2532, {row}, row, Acc_Instance);
        if (!integer_in_range(r[Acc_Command], 0, 255))
            return access_fail(texts, 2536, {row}, row, Acc_Command);
        if (!integer_in_range(r[Acc_TimeSend], 0, 100000000))
            return access_fail(texts, 2533, {row}, row, Acc_TimeSend);
        if (!integer_in_range(r[Acc_TimeOut], 0, 100000000))
            return access_fail(texts, 2534, {row}, row, Acc_TimeOut);
        if (!trim_view(r[Acc_Function]).empty() &&
            !integer_in_range(dali2_access::dialog_function_number(r[Acc_Function]), 0, n))
            return access_fail(texts, 2553, {row, n}, row, Acc_Function);
        if (!integer_in_range(r[Acc_Position], 0, Max_Data_Position))
            return access_fail(texts, 2535, {row, Max_Data_Position}, row, Acc_Position);
    }
    return std::nullopt;
}

}  // namespace varnisto
