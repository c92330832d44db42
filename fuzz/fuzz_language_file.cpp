// Language files come from translators: any bytes must decode to valid UTF-8 and apply to the
// table without touching anything outside its 2700 entries.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lang/language_file.h"
#include "lang/string_table.h"

using namespace varnisto;

namespace {
bool valid_utf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = decode_language_bytes(bytes);
    if (!valid_utf8(text)) std::abort();
    for (std::string_view line : split_language_lines(text)) {
        if (line.find('\n') != std::string_view::npos || line.find('\r') != std::string_view::npos)
            std::abort();
        if (auto e = parse_language_line(line)) {
            if (e->first < 0 || e->first >= String_Table_Size) std::abort();
            if (e->second.empty() && line.find("\xC2\xB6") == std::string_view::npos) std::abort();
        }
    }
    static StringTable table;
    table.Fill_Default_Texts();
    apply_language_text(table, text);
    if (table.entries().size() != static_cast<size_t>(String_Table_Size)) std::abort();
    // The untouched bytes themselves, as if the file had no byte-order mark and was UTF-8.
    apply_language_text(table, bytes);
    if (table.entries().size() != static_cast<size_t>(String_Table_Size)) std::abort();
    return 0;
}
