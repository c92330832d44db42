#include "util/int_text.h"

#include <charconv>

#include "util/text.h"

namespace varnisto {

std::optional<std::int64_t> parse_integer(std::string_view text) {
    // Most texts carry no blanks: skip the trimming call for them.
    auto outer = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::string_view t =
        !text.empty() && !outer(text.front()) && !outer(text.back()) ? text : trim_view(text);
    if (t.empty()) return std::nullopt;
    bool negative = false;
    if (t.front() == '+' || t.front() == '-') {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return std::nullopt;
    // Up to 18 digits cannot overflow: the common short numbers are read in the same pass.
    const bool short_number = t.size() <= 18;
    std::int64_t small = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        if (short_number) small = small * 10 + (c - '0');
    }
    if (short_number) return negative ? -small : small;
    // Parse the magnitude as unsigned so that INT64_MIN is accepted.
    std::uint64_t mag = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), mag);
    if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
    constexpr std::uint64_t max_pos = static_cast<std::uint64_t>(INT64_MAX);
    if (negative) {
        if (mag > max_pos + 1) return std::nullopt;
        if (mag == max_pos + 1) return INT64_MIN;
        return -static_cast<std::int64_t>(mag);
    }
    if (mag > max_pos) return std::nullopt;
    return static_cast<std::int64_t>(mag);
}

}  // namespace varnisto
