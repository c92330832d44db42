#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace varnisto {

// The one reader of integer texts of the program: a whole decimal number with an optional
// "+" or "-", blanks (and control characters) around it accepted; anything else, or a number
// that does not fit in 64 bits, is not a number.
std::optional<std::int64_t> parse_integer(std::string_view text);

// parse_integer of a C string (null: no text, not a number). A plain short number is read in
// one pass without measuring the text first; anything else takes the reading above.
inline std::optional<std::int64_t> parse_integer(const char* text) {
    if (!text) return std::nullopt;
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    std::int64_t v = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9' && digits < 18; ++p, ++digits) v = v * 10 + (*p - '0');
    if (digits > 0 && *p == '\0') return negative ? -v : v;
    return parse_integer(std::string_view(text));
}

// parse_integer, or `fallback` when the text is not a number.
inline std::int64_t parse_integer_or(std::string_view text, std::int64_t fallback) {
    auto v = parse_integer(text);
    return v ? *v : fallback;
}
inline std::int64_t parse_integer_or(const char* text, std::int64_t fallback) {
    auto v = parse_integer(text);
    return v ? *v : fallback;
}

// True when the text is a number within [lo, hi].
inline bool integer_in_range(std::string_view text, std::int64_t lo, std::int64_t hi) {
    auto v = parse_integer(text);
    return v && *v >= lo && *v <= hi;
}

}  // namespace varnisto
