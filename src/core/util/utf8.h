#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace varnisto {

// Appends the UTF-8 encoding of the code point `c`.
void append_utf8(std::string& out, char32_t c);

// Length of the well-formed UTF-8 sequence starting at `i`, or 0 (no overlong forms,
// no surrogates, nothing above U+10FFFF).
std::size_t utf8_sequence_length(std::string_view s, std::size_t i);

// End of the run of well-formed UTF-8 sequences that starts at `i`: the first byte from
// `i` on that starts no well-formed sequence, or the size of `s`.
std::size_t valid_utf8_end(std::string_view s, std::size_t i);

// True when every byte belongs to a well-formed UTF-8 sequence.
bool valid_utf8(std::string_view s);

// True when the text can stand as XML 1.0 character data: valid UTF-8 without the control
// characters XML forbids (all below U+0020 but tab, line feed and carriage return).
bool valid_xml_text(std::string_view s);

}  // namespace varnisto
