#include "lang/language_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>

#include "util/atomic_file.h"
#include "util/errors.h"
#include "util/int_text.h"
#include "util/names.h"
#include "util/path_text.h"
#include "util/text.h"
#include "util/utf8.h"

namespace varnisto {

namespace {

constexpr std::string_view pilcrow = "\xC2\xB6";
constexpr std::string_view remark_mark = "/#/";
constexpr std::string_view locale_key = "LOCALE";
constexpr char32_t replacement = 0xFFFD;

// Keeps valid sequences, replaces every broken byte with U+FFFD.
std::string sanitize_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t end = valid_utf8_end(s, i);
        out.append(s.substr(i, end - i));
        if (end == s.size()) break;
        append_utf8(out, replacement);
        i = end + 1;
    }
    return out;
}

std::string decode_utf16(std::string_view s, bool big_endian) {
    std::string out;
    out.reserve(s.size());
    auto unit = [&](size_t k) -> char32_t {
        auto a = static_cast<unsigned char>(s[k]);
        auto b = static_cast<unsigned char>(s[k + 1]);
        return big_endian ? static_cast<char32_t>((a << 8) | b) : static_cast<char32_t>((b << 8) | a);
    };
    size_t units = s.size() / 2;  // a lone last byte is not a character
    for (size_t u = 0; u < units; ++u) {
        char32_t c = unit(2 * u);
        if (c >= 0xD800 && c <= 0xDBFF && u + 1 < units) {
            char32_t d = unit(2 * (u + 1));
            if (d >= 0xDC00 && d <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00));
                ++u;
                continue;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = replacement;
        append_utf8(out, c);
    }
    return out;
}

// Windows-1252 at 0x80..0x9F; the five bytes it leaves unassigned map to the C1 controls,
// as Windows itself converts them.
constexpr char16_t cp1252_high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string decode_cp1252(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 2);
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F) {
            append_utf8(out, cp1252_high[c - 0x80]);
        } else {
            append_utf8(out, c);
        }
    }
    return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string decode_language_bytes(std::string_view bytes) {
    if (starts_with(bytes, "\xEF\xBB\xBF")) return sanitize_utf8(bytes.substr(3));
    if (starts_with(bytes, "\xFF\xFE")) return decode_utf16(bytes.substr(2), false);
    if (starts_with(bytes, "\xFE\xFF")) return decode_utf16(bytes.substr(2), true);
    if (valid_utf8(bytes)) return std::string(bytes);
    return decode_cp1252(bytes);
}

namespace {

// Calls `line` with each line of `text`, split at CR LF, LF or CR (the line ends are not kept).
// The next CR and the next LF are each looked for once, with memchr, not byte by byte.
template <class Line>
void for_each_language_line(std::string_view text, Line&& line) {
    const size_t size = text.size();
    auto next = [&](char c, size_t from) {
        const size_t at = text.find(c, from);
        return at == std::string_view::npos ? size : at;
    };
    size_t next_lf = next('\n', 0);
    size_t next_cr = next('\r', 0);
    size_t start = 0;
    while (start < size) {
        if (next_lf < start) next_lf = next('\n', start);
        if (next_cr < start) next_cr = next('\r', start);
        const size_t end = std::min(next_lf, next_cr);
        line(text.substr(start, end - start));
        start = end + 1;
        if (end < size && text[end] == '\r' && start < size && text[start] == '\n') ++start;
    }
}

}  // namespace

std::vector<std::string_view> split_language_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    for_each_language_line(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

std::optional<std::pair<int, std::string>> parse_language_line(std::string_view raw) {
    std::string_view line = trim_view(raw);
    if (!starts_with(line, "STR")) return std::nullopt;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;

    // The character just before "=" never belongs to the index (files put a blank there);
    // step back over a whole UTF-8 character, not one byte of it.
    size_t before = eq - 1;
    while (before > 0 && (static_cast<unsigned char>(line[before]) & 0xC0) == 0x80) --before;
    std::string_view index_text = before > 3 ? line.substr(3, before - 3) : std::string_view{};
    std::optional<std::int64_t> index = parse_integer(index_text);
    if (!index || *index < 0 || *index >= String_Table_Size) return std::nullopt;

    std::string_view text = trim_view(line.substr(eq + 1));
    if (text.empty()) return std::nullopt;
    size_t remark = text.find(remark_mark);
    if (remark != std::string_view::npos) {
        text = trim_view(text.substr(0, remark));
        if (text.empty()) return std::nullopt;
    }
    if (starts_with(text, pilcrow)) text.remove_prefix(pilcrow.size());
    size_t end = text.find(pilcrow);
    if (end != std::string_view::npos) text = text.substr(0, end);
    return std::make_pair(static_cast<int>(*index), std::string(text));
}

std::optional<std::string> parse_locale_line(std::string_view raw) {
    std::string_view line = trim_view(raw);
    if (!starts_with(line, locale_key)) return std::nullopt;
    line = trim_view(line.substr(locale_key.size()));
    if (!starts_with(line, "=")) return std::nullopt;
    std::string_view value = trim_view(line.substr(1));
    // A language and an optional territory or script, nothing that could lead to a path.
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto alnum = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    size_t lang = 0;
    while (lang < value.size() && lower(value[lang])) ++lang;
    if (lang < 2 || lang > 3) return std::nullopt;
    if (lang == value.size()) return std::string(value);
    if (value[lang] != '_') return std::nullopt;
    std::string_view rest = value.substr(lang + 1);
    if (rest.size() < 2 || rest.size() > 4) return std::nullopt;
    for (char c : rest) {
        if (!alnum(c)) return std::nullopt;
    }
    return std::string(value);
}

void apply_language_text(StringTable& table, std::string_view text) {
    for_each_language_line(text, [&table](std::string_view line) {
        if (auto entry = parse_language_line(line)) {
            table.set(entry->first, std::move(entry->second));
        } else if (auto locale = parse_locale_line(line)) {
            table.set_locale(std::move(*locale));
        }
    });
}

bool StringTable::Load_Language_File(const std::filesystem::path& path) {
    std::string bytes;
    try {
        bytes = read_file(path);
    } catch (const VarnistoError&) {
        return false;
    }
    // A file that names no locale leaves Qt's own texts in English.
    set_locale({});
    apply_language_text(*this, decode_language_bytes(bytes));
    return true;
}

void Load_Language(StringTable& table, const std::filesystem::path& language_path,
                   std::string& language_name) {
    Load_Language(table, std::vector<std::filesystem::path>{language_path}, language_name);
}

void Load_Language(StringTable& table, const std::vector<std::filesystem::path>& language_folders,
                   std::string& language_name, std::string* refusal) {
    table.Fill_Default_Texts();
    auto find = [&](const std::string& name) -> std::filesystem::path {
        for (const std::filesystem::path& folder : language_folders) {
            std::filesystem::path file = folder / utf8_path(name + ".lng");
            std::string why = read_refusal(file);
            std::error_code ec;
            if (why.empty() && std::filesystem::is_regular_file(file, ec)) return file;
            if (!why.empty() && refusal != nullptr && refusal->empty()) *refusal = std::move(why);
        }
        return {};
    };
    if (is_plain_name(language_name)) {
        const std::filesystem::path file = find(language_name);
        if (!file.empty()) {
            table.Load_Language_File(file);
            return;
        }
    }
    language_name = "English";
    const std::filesystem::path english = find("English");
    if (!english.empty()) table.Load_Language_File(english);
}

std::string encode_language_text(const std::string& text) {
    if (text.empty()) return std::string(pilcrow);
    if (trim_view(text).size() != text.size()) return std::string(pilcrow) + text + std::string(pilcrow);
    return text;
}

std::string language_file_text(const StringTable& table, const std::string& heading) {
    std::string out = "\xEF\xBB\xBF";
    out += heading;
    out += "\r\n\r\n";
    if (!table.locale().empty()) {
        out += locale_key;
        out += " = ";
        out += table.locale();
        out += "\r\n\r\n";
    }
    char index[16];
    for (int i = 0; i < String_Table_Size; ++i) {
        const std::string& t = table[i];
        if (t == " ") continue;
        std::snprintf(index, sizeof index, "%04d", i);
        out += "STR ";
        out += index;
        out += " = ";
        out += encode_language_text(t);
        out += "\r\n";
    }
    return out;
}

}  // namespace varnisto
