#include "formats/modbus_format.h"

#include <cstring>

#include "util/text.h"

namespace varnisto::modbus_format {

std::optional<std::uint8_t> type_code(std::span<const TextCode> table, std::string_view type) {
    const std::string_view t = trim_view(type);
    for (const TextCode& e : table) {
        if (t.size() == e.text.size() && iequals_ascii(t, e.text)) return e.code;
    }
    return std::nullopt;
}

namespace {

// The attribute values of a row as the program writes them ("Y", "N", a list's text) are told
// on the value itself, without measuring, trimming or comparing it letter by letter first; any
// other text takes the general reading. 1 yes, 0 no, -1 neither "Y" nor "N".
int plain_yes_no(const char* v) {
    if ((v[0] == 'Y' || v[0] == 'N') && v[1] == '\0') return v[0] == 'Y' ? 1 : 0;
    return -1;
}

std::optional<std::uint8_t> plain_code(std::span<const TextCode> table, const char* text) {
    for (const TextCode& e : table)
        if (std::strncmp(text, e.text.data(), e.text.size()) == 0 && text[e.text.size()] == '\0')
            return e.code;
    return std::nullopt;
}

}  // namespace

std::string_view type_of_function(std::uint8_t function) {
    for (std::span<const TextCode> table :
         {std::span<const TextCode>(Read_Types), std::span<const TextCode>(Write_Types),
          std::span<const TextCode>(Write_Types_Several)}) {
        std::string_view t = text_of(table, function);
        if (!t.empty()) return t;
    }
    return {};
}

std::string_view dialog_missing_text(Name n) { return cleared_text(n); }

bool dialog_yes(std::string_view text) { return is_yes_text(text); }

bool builder_takes_row(const char* enable) {
    if (!enable) return true;
    const int plain = plain_yes_no(enable);
    return plain >= 0 ? plain == 1 : is_yes_text(enable);
}

bool builder_yes(std::string_view text) { return is_yes_text(text); }

bool builder_yes(const char* value) {
    if (!value) return false;
    const int plain = plain_yes_no(value);
    return plain >= 0 ? plain == 1 : is_yes_text(value);
}

bool builder_swap(std::string_view text) { return text == "Y"; }

bool builder_swap(const char* value) { return value && value[0] == 'Y' && value[1] == '\0'; }

std::uint8_t builder_read_function(std::string_view type) {
    return type_code(Read_Types, type).value_or(*code_of(Read_Types, Input_Register));
}

std::uint8_t builder_read_function(const char* type) {
    if (const std::optional<std::uint8_t> code = plain_code(Read_Types, type)) return *code;
    return builder_read_function(std::string_view(type));
}

std::uint8_t builder_write_function(const char* type, std::uint16_t npoint) {
    if (const std::optional<std::uint8_t> code = plain_code(Write_Types, type))
        return npoint == 1 ? *code : *code_of(Write_Types_Several, text_of(Write_Types, *code));
    return builder_write_function(std::string_view(type), npoint);
}

std::uint8_t builder_write_function(std::string_view type, std::uint16_t npoint) {
    const std::optional<std::uint8_t> one = type_code(Write_Types, type);
    const std::string_view kind = one ? text_of(Write_Types, *one) : Holding_Register;
    return *code_of(
        npoint == 1 ? std::span<const TextCode>(Write_Types) : std::span<const TextCode>(Write_Types_Several),
        kind);
}

bool read_type_is_bits(std::string_view type) { return is_bit_function(builder_read_function(type)); }

bool write_type_is_bits(std::string_view type) { return is_bit_function(builder_write_function(type, 1)); }

}  // namespace varnisto::modbus_format
