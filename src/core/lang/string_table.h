#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace varnisto {

// Number of entries of the string table; also the bound a language file's index stays below.
inline constexpr int String_Table_Size = 2700;

// Every text that a dialog shows, by fixed index: built-in English, replaced by index
// from a language file.
class StringTable {
public:
    StringTable();
    // Text of entry `index` (0..2699); a single blank for indexes outside the table.
    const std::string& operator[](int index) const;
    const std::string& text(int index) const { return (*this)[index]; }
    // Empties the table and fills it with the 2700 built-in entries.
    void Fill_Default_Texts();
    // Applies one language file (all rules of the .lng format). False when it cannot be read.
    bool Load_Language_File(const std::filesystem::path& path);
    // Stores `text` as entry `index`; ignored outside 0..2699.
    void set(int index, std::string text);
    // Locale of Qt's own translations for this table ("it", "pt_BR"): the language file's
    // LOCALE line, "en" for the built-in table; empty when the file names none.
    const std::string& locale() const { return locale_; }
    void set_locale(std::string locale) {
        locale_ = std::move(locale);
        built_in_ = false;
    }
    // All entries in index order.
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
    std::string locale_ = "en";
    // Nothing changed since the built-in texts were filled in: filling them again is a no-op.
    bool built_in_ = false;
};

// Rebuilds the table for `language_name`: built-in English, then
// `language_path`/<name>.lng; when that file is missing the name becomes "English" and
// English.lng is applied if present. A name that is not a plain file name is never used
// as a path (it falls back to English the same way).
void Load_Language(StringTable& table, const std::filesystem::path& language_path,
                   std::string& language_name);
// The same over several folders: the file is taken from the first folder that has it. A
// language file that is there but refused (a folder, a pipe, a device, far too large) is
// passed over like a missing one, and `refusal`, when given, gets the message naming it.
void Load_Language(StringTable& table, const std::vector<std::filesystem::path>& language_folders,
                   std::string& language_name, std::string* refusal = nullptr);

// Replaces "%d" placeholders in order with the given numbers.
std::string format_entry(const std::string& text, std::initializer_list<long long> numbers);

}  // namespace varnisto
