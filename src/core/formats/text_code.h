#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace varnisto {

// A text of a project file's list and the code the device knows it by.
struct TextCode {
    std::string_view text;
    std::uint8_t code;
};

// The code of an exact text, nullopt when the table does not hold it.
inline std::optional<std::uint8_t> code_of(std::span<const TextCode> table, std::string_view text) {
    for (const TextCode& e : table) {
        if (e.text == text) return e.code;
    }
    return std::nullopt;
}

// The first text of a code, empty when the table does not hold it.
inline std::string_view text_of(std::span<const TextCode> table, std::uint8_t code) {
    for (const TextCode& e : table) {
        if (e.code == code) return e.text;
    }
    return {};
}

// The texts of a table in its order: the items a list offers.
inline std::vector<std::string> texts_of(std::span<const TextCode> table) {
    std::vector<std::string> out;
    out.reserve(table.size());
    for (const TextCode& e : table) out.emplace_back(e.text);
    return out;
}

}  // namespace varnisto
