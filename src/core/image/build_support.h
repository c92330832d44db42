#pragma once
// Pieces shared by the readers of the image build: no part of the public interface.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "formats/attribute_row.h"
#include "util/errors.h"
#include "util/int_text.h"

namespace varnisto::image::build {

// Keeps the low bits of an integer that fit the field type.
template <typename T>
T low_bits(std::int64_t v) {
    return static_cast<T>(static_cast<std::uint64_t>(v));
}

inline std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// A project file is read only when it is there; anything else that gets in the way (a folder
// of that name, no right to look) is left for the reader to report.
bool present(const std::filesystem::path& file);

// Where in a table file a value is read, for the messages that stop the build.
struct RowPlace {
    const std::string& file;
    const char* section;
    std::size_t row;  // 1-based position among the section's elements
};

// Stops the build with `what` at a row.
[[noreturn]] void stop(const RowPlace& at, const std::string& what);

// Stops the build: an element the file must hold is missing (`parent` null: at the top level).
[[noreturn]] void missing_element(const std::string& file, const char* name, const char* parent);

// The warning of rows left out because a table of the image is full.
std::string left_out(const std::string& file, std::size_t wanted, const char* what, std::size_t room,
                     const char* table);

// The value of an attribute that must be there: missing stops the build.
template <typename Names>
const char* required(const AttributeRow<Names>& row, typename Names::Name k, const RowPlace& at) {
    const char* v = row.value(k);
    if (!v) stop(at, "the attribute " + quoted(row.name(k)) + " is missing");
    return v;
}

// An integer attribute without fallback: missing or not a number stops the build.
template <typename Names>
std::int64_t required_integer(const AttributeRow<Names>& row, typename Names::Name k, const RowPlace& at) {
    const char* text = required(row, k, at);
    std::optional<std::int64_t> v = parse_integer(text);
    if (!v) stop(at, "the attribute " + quoted(row.name(k)) + " is not a number (" + quoted(text) + ")");
    return *v;
}

}  // namespace varnisto::image::build
