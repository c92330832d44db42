/*
 * Turns typed text into checked values, dotted addresses and decimal numbers, and finds the
 * system's decimal separator. One address reader splits the text and hands back trimmed parts even
 * when it refuses the address; the other gives a single normalized string or nothing. The number
 * reader brings both separators to the caller's one, checks the grammar itself and rewrites the
 * number with a dot before std::from_chars converts it. The functions share no state.
 */
#include "tables/conversions.h"

#ifndef _WIN32  // Get_Decimal_Separator for Windows is in platform/decimal_separator_win.cpp
#include <langinfo.h>
#include <locale.h>
#endif

#include <charconv>
#include <cmath>
#include <limits>

#include "util/int_text.h"
#include "util/text.h"

namespace varnisto {

IpCheck Check_IP_Address(std::string_view text) {
    IpCheck r;
    std::string_view rest = trim_view(text);
    // With fewer than three dots the result stays invalid but keeps the parts split off so far:
    // "1.2" returns with only parts[0] = "1". A fourth dot ends up inside parts[3].
    for (int i = 0; i < 3; ++i) {
        size_t dot = rest.find('.');
        if (dot == std::string_view::npos) return r;
        r.parts[static_cast<size_t>(i)] = trim(rest.substr(0, dot));
        rest = trim_view(rest.substr(dot + 1));
    }
    r.parts[3] = std::string(rest);
    bool ok = true;
    for (const std::string& p : r.parts) {
        // The fallback 1000 lies outside 0..255, so a part that yields it fails the same range
        // test.
        std::int64_t v = parse_integer_or(p, 1000);
        if (v < 0 || v > 255) ok = false;
    }
    r.valid = ok;
    return r;
}

std::optional<std::string> canonical_ipv4(std::string_view text) {
    std::string out;
    std::size_t part = 0;
    while (true) {
        int value = 0;
        std::size_t digits = 0;
        while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            value = value * 10 + (text.front() - '0');
            // Testing after each digit bounds value at 255 * 10 + 9 = 2559, so a long run of
            // digits cannot overflow the int.
            if (value > 255) return std::nullopt;
            text.remove_prefix(1);
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        out += std::to_string(value);
        if (++part == 4) break;
        if (text.empty() || text.front() != '.') return std::nullopt;
        text.remove_prefix(1);
        out += '.';
    }
    if (!text.empty()) return std::nullopt;
    return out;
}

#ifndef _WIN32
char Get_Decimal_Separator() {
    char sep = ',';
    locale_t loc = ::newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (loc != static_cast<locale_t>(nullptr)) {
        // The separate locale object leaves the process's global locale unchanged. Its radix text
        // must be read before freelocale, which may end its lifetime.
        const char* radix = ::nl_langinfo_l(RADIXCHAR, loc);
        if (radix != nullptr && (radix[0] == ',' || radix[0] == '.')) sep = radix[0];
        ::freelocale(loc);
    }
    return sep;
}
#endif

FloatRead Text_To_Float(std::string_view text, char separator) {
    FloatRead r;
    std::string t = trim(text);
    // With ',' as separator "1.5" becomes "1,5" and is accepted, while "1.234,5" becomes "1,234,5"
    // and fails at the end check, because the scan stops at the second separator.
    for (char& c : t) {
        if (c == ',' || c == '.') c = separator;
    }
    // Grammar: [sign] digits [sep digits] [e [sign] digits], at least one mantissa digit.
    size_t i = 0;
    std::string normal;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
        normal += t[i++];
        ++digits;
    }
    if (i < t.size() && t[i] == separator) {
        normal += '.';
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            normal += t[i++];
            ++digits;
        }
    }
    if (digits == 0) return r;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        normal += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) normal += t[i++];
        size_t exp_digits = 0;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
            normal += t[i++];
            ++exp_digits;
        }
        if (exp_digits == 0) return r;
    }
    if (i != t.size()) return r;
    const char* b = normal.data();
    if (*b == '+') ++b;  // from_chars takes no plus sign
    double v = 0;
    auto [ptr, ec] = std::from_chars(b, normal.data() + normal.size(), v);
    if (ec != std::errc() || ptr != normal.data() + normal.size()) return r;
    // The double holds more than a float can: 1e39 converts but exceeds the float maximum of about
    // 3.4e38, so it is refused before the cast.
    if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max())) return r;
    r.valid = true;
    r.value = static_cast<float>(v);
    return r;
}

}  // namespace varnisto
