#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace varnisto {

// Removes blanks and control characters (bytes 0..32) from both ends.
std::string_view trim_view(std::string_view s);
// Copying form of trim_view.
std::string trim(std::string_view s);
// ASCII letters a-z to A-Z; other bytes unchanged.
std::string to_upper_ascii(std::string_view s);
// Equality ignoring the case of ASCII letters only.
bool iequals_ascii(std::string_view a, std::string_view b);
// A yes/no text read leniently: yes when it is "Y" in either case, blanks around it ignored.
inline bool is_yes_text(std::string_view s) { return iequals_ascii(trim_view(s), "Y"); }
// Replaces every occurrence of `from` (non-empty) by `to`.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);
// Replaces the "%s" placeholders of `text` by `values` in order; placeholders beyond the values
// stay as they are.
std::string fill_placeholders(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace varnisto
