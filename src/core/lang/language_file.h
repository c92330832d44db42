#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/string_table.h"

namespace varnisto {

// Turns the bytes of a language file into UTF-8 text: a UTF-8, UTF-16 LE or UTF-16 BE
// byte-order mark names the encoding; without one the bytes are taken as UTF-8 when they
// are valid UTF-8 and as Windows-1252 otherwise. Undecodable sequences become U+FFFD.
std::string decode_language_bytes(std::string_view bytes);

// Splits text into lines at CR LF, LF or CR (the line ends are not kept).
std::vector<std::string_view> split_language_lines(std::string_view text);

// Reads one line of a language file: the entry index and its text, or nothing when the
// line counts for nothing (not an "STR" line, no "=", index not a number or outside
// 0..2699, text empty after trimming or after its remark is cut).
std::optional<std::pair<int, std::string>> parse_language_line(std::string_view line);

// Reads the optional line "LOCALE = it" that names the locale of Qt's own translations
// for the language: a language code of two or three small letters, optionally "_" and a
// territory or script of two to four letters or digits ("pt_BR"). Nothing for any other
// line or value, so a file naming a path names nothing. Older readers skip the line: it
// does not start with "STR".
std::optional<std::string> parse_locale_line(std::string_view line);

// Applies the lines of decoded language text to `table`, in order (last line wins).
void apply_language_text(StringTable& table, std::string_view text);

// Writes a text so that a language line gives it back: between pilcrows when it has outer
// blanks or is empty, as it stands otherwise.
std::string encode_language_text(const std::string& text);

// The whole table as a language file (UTF-8 with byte-order mark, CR LF): a heading, the
// LOCALE line when the table has a locale, and one "STR nnnn = text" line for every entry
// that is not a single blank.
std::string language_file_text(const StringTable& table, const std::string& heading);

}  // namespace varnisto
