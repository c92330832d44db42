#pragma once
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "lang/string_table.h"

namespace varnisto {

// Languages offered per page of the options dialog.
inline constexpr int Lang_Slots_Per_Page = 6;

// File names (with ".lng") of the plain files "*.lng" in `language_path`, sorted without
// regard to letter case; empty when the folder cannot be read.
std::vector<std::string> Create_Lang_List(const std::filesystem::path& language_path);
// The same over several folders: every name once (a folder's file hides the same name in
// the folders after it), sorted the same way.
std::vector<std::string> Create_Lang_List(const std::vector<std::filesystem::path>& language_folders);

// Number of pages of six for `count` languages (0 for none).
int lang_page_count(std::size_t count);

// Language name of slot `slot` (1..6) on page `page` (from 1): its file name without ".lng";
// empty when there is no such entry.
std::string lang_name_at(const std::vector<std::string>& list, int page, int slot);

// Picture of language `name`: its own <name>.bmp, else DefaultFlag.bmp, else none (empty path).
std::filesystem::path lang_picture(const std::filesystem::path& language_path, const std::string& name);
// The same over several folders: the first own picture, else the first DefaultFlag.bmp.
std::filesystem::path lang_picture(const std::vector<std::filesystem::path>& language_folders,
                                   const std::string& name);

// One language slot as drawn.
struct LangSlot {
    bool visible = false;
    std::string name;
    std::filesystem::path picture;  // empty: the picture is hidden, the name stays
};

// Everything one language page shows.
struct LangPage {
    std::string sel_lang_text;  // entry 304 + language in use
    std::string page_text;      // entry 305 + page + entry 306 + pages
    bool prev_visible = false;
    bool next_visible = false;
    std::array<LangSlot, Lang_Slots_Per_Page> entries;  // the six slots, in order
};

// Contents of page `num_page` of `list` (Update_Lang_Page).
LangPage Update_Lang_Page(const std::vector<std::string>& list, int num_page, const StringTable& texts,
                          const std::filesystem::path& language_path, const std::string& language_in_use);
LangPage Update_Lang_Page(const std::vector<std::string>& list, int num_page, const StringTable& texts,
                          const std::vector<std::filesystem::path>& language_folders,
                          const std::string& language_in_use);

// Page shown after Next (`next` true) or Previous from `show_page`; stays within 1..pages.
int Turn_Lang_Page(int show_page, std::size_t count, bool next);

// Question asked before switching from `from` to `to`.
std::string language_question(const StringTable& texts, const std::string& from, const std::string& to);

}  // namespace varnisto
