#include "dali/function_references.h"

#include <limits>

#include "dali/dali_check.h"
#include "formats/dali2_access_format.h"
#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

namespace {

// How many rows the question names before it only counts them.
constexpr std::size_t Listed_Rows = 5;

// An entry with its numbers, then each "%s" in turn replaced by one of `words` (typed texts
// are put in after the numbers, so a "%d" in them stays as typed).
std::string fill(const std::string& entry, std::initializer_list<long long> numbers,
                 std::initializer_list<std::string_view> words) {
    return fill_placeholders(format_entry(entry, numbers), words);
}

std::string_view ltrim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// The Mnemonic a Function text carries after "n - "; nullopt when it has no such part.
std::optional<std::string_view> carried_mnemonic(std::string_view function) {
    const std::string_view t = ltrim(function);
    const size_t space = t.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view rest = t.substr(space);
    if (!rest.starts_with(dali2_access::Function_Separator)) return std::nullopt;
    return rest.substr(dali2_access::Function_Separator.size());
}

bool access_in_use(const Grid& access, int row) {
    return !trim_view(access.text(row, Acc_DeviceSensor)).empty();
}

bool function_in_use(const Grid& functions, int row) {
    return !trim_view(functions.text(row, Fun_Function)).empty();
}

}  // namespace

std::optional<int> function_reference(std::string_view function) {
    const auto k = parse_integer(dali2_access::dialog_function_number(function));
    if (!k || *k < 1 || *k > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*k);
}

std::optional<int> next_function_reference(std::string_view next) {
    const auto k = parse_integer(next);
    if (!k || *k < 1 || *k > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(*k);
}

std::string lost_function_references(const Grid* access, const Grid& functions, const RowMoves& moves,
                                     const StringTable& texts) {
    std::vector<std::string> rows;
    if (access != nullptr) {
        for (int r = 1; r <= access->data_rows(); ++r) {
            const auto k = function_reference(access->text(r, Acc_Function));
            if (k && access_in_use(*access, r) && moves.row_of(*k) == 0)
                rows.push_back(fill(texts[Text_Lost_Access_Row], {r}, {access->text(r, Acc_Mnemonic)}));
        }
    }
    for (int r = 1; r <= functions.data_rows(); ++r) {
        const auto k = next_function_reference(functions.text(r, Fun_Next_Function));
        // A row that goes takes its own reference with it.
        if (k && function_in_use(functions, r) && moves.row_of(r) != 0 && moves.row_of(*k) == 0)
            rows.push_back(fill(texts[Text_Lost_Function_Row], {r, *k}, {functions.text(r, Fun_Mnemonic)}));
    }
    if (rows.empty()) return {};
    std::string text = texts[Text_References_Lost];
    for (size_t i = 0; i < rows.size() && i < Listed_Rows; ++i) {
        text += '\n';
        text += rows[i];
    }
    if (rows.size() > Listed_Rows)
        text.append(1, '\n').append(
            format_entry(texts[Text_More_Rows], {static_cast<long long>(rows.size() - Listed_Rows)}));
    return text.append(2, '\n').append(texts[Text_References_Go_On]);
}

void follow_function_moves(Grid* access, Grid& functions, const RowMoves& moves) {
    if (access != nullptr) {
        for (int r = 1; r <= access->data_rows(); ++r) {
            const auto k = function_reference(access->text(r, Acc_Function));
            if (!k) continue;
            const int to = moves.row_of(*k);
            if (to == *k) continue;
            access->set_text(r, Acc_Function,
                             to == 0 ? std::string(dali2_access::Function_None)
                                     : dali2_access::function_entry(to, functions.text(to, Fun_Mnemonic)));
        }
    }
    for (int r = 1; r <= functions.data_rows(); ++r) {
        const auto k = next_function_reference(functions.text(r, Fun_Next_Function));
        if (!k) continue;
        const int to = moves.row_of(*k);
        // 0 is "no next function", as the column's hint tells.
        if (to != *k) functions.set_text(r, Fun_Next_Function, std::to_string(to));
    }
}

std::vector<std::string> function_reference_warnings(const RuleTables& rules, const StringTable& texts) {
    std::vector<std::string> out;
    const int n = function_rules_in_use(rules.functions);
    for (size_t i = 0; i < rules.access.size() && rules.access[i].in_use(); ++i) {
        const std::string& function = rules.access[i][Acc_Function];
        const auto k = function_reference(function);
        const auto carried = carried_mnemonic(function);
        // A number past the rows in use is the check's error, not a renaming.
        if (!k || *k > n || !carried) continue;
        const std::string& now = rules.functions[static_cast<size_t>(*k - 1)][Fun_Mnemonic];
        if (*carried != now)
            out.push_back(
                fill(texts[Text_Reference_Renamed], {static_cast<long long>(i) + 1, *k}, {function, now}));
    }
    return out;
}

std::optional<std::string> reference_past_last_function(const RuleTables& rules, const StringTable& texts) {
    const int n = function_rules_in_use(rules.functions);
    for (size_t i = 0; i < rules.access.size() && rules.access[i].in_use(); ++i) {
        const std::string& function = rules.access[i][Acc_Function];
        if (const auto k = function_reference(function); k && *k > n)
            return fill(texts[Text_Function_Past_Last], {static_cast<long long>(i) + 1, n}, {function});
    }
    for (int r = 0; r < n; ++r) {
        const std::string& next = rules.functions[static_cast<size_t>(r)][Fun_Next_Function];
        if (const auto k = next_function_reference(next); k && *k > n)
            return fill(texts[Text_Next_Past_Last], {r + 1, n}, {next});
    }
    return std::nullopt;
}

std::string joined_warnings(const std::vector<std::string>& warnings, const StringTable& texts,
                            std::size_t limit) {
    std::string text;
    for (size_t i = 0; i < warnings.size() && i < limit; ++i) {
        if (i > 0) text += '\n';
        text += warnings[i];
    }
    if (warnings.size() > limit)
        text.append(1, '\n').append(
            format_entry(texts[Text_More_Rows], {static_cast<long long>(warnings.size() - limit)}));
    return text;
}

}  // namespace varnisto
