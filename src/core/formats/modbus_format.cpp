#include "formats/modbus_format.h"

#include "util/text.h"

namespace varnisto::modbus_format {

std::optional<std::uint8_t> type_code(std::span<const TextCode> table, std::string_view type) {
    const std::string_view t = trim_view(type);
    for (const TextCode& e : table) {
        if (t.size() == e.text.size() && iequals_ascii(t, e.text)) return e.code;
    }
    return std::nullopt;
}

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

bool builder_takes_row(const char* enable) { return !enable || is_yes_text(enable); }

bool builder_yes(std::string_view text) { return is_yes_text(text); }

bool builder_swap(std::string_view text) { return text == "Y"; }

std::uint8_t builder_read_function(std::string_view type) {
    return type_code(Read_Types, type).value_or(*code_of(Read_Types, Input_Register));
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
