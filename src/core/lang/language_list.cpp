/*
 * Collects the language files of one or more folders and works out what each page of the language
 * choice shows. The list holds file names with their extension; a page and slot, both counted from
 * 1, lead to an index in it, and the bare name found there leads to the picture. The single-folder
 * forms wrap their folder in a list, so both forms follow the same rules.
 */
#include "lang/language_list.h"

#include <algorithm>
#include <system_error>

#include "util/path_text.h"
#include "util/text.h"

namespace varnisto {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view lng_ext = ".lng";

// The error code form answers false for a path that cannot be examined, where the other form would
// throw.
bool is_plain_file(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}
}  // namespace

std::vector<std::string> Create_Lang_List(const fs::path& language_path) {
    return Create_Lang_List(std::vector<fs::path>{language_path});
}

std::vector<std::string> Create_Lang_List(const std::vector<fs::path>& language_folders) {
    std::vector<std::string> list;
    for (const fs::path& folder : language_folders) {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        // A folder that cannot be opened is passed over, and the others still count.
        if (ec) continue;
        for (const fs::directory_entry& entry : it) {
            const std::string name = entry.path().filename().string();
            // The length is tested first so that the subtraction cannot wrap. The comparison heeds
            // letter case, so "x.LNG" is not listed.
            if (name.size() < lng_ext.size() ||
                name.compare(name.size() - lng_ext.size(), lng_ext.size(), lng_ext) != 0)
                continue;
            std::error_code fec;
            if (!entry.is_regular_file(fec)) continue;
            // Names that differ only in letter case count as different and both stay.
            if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
        }
    }
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = to_upper_ascii(a);
        const std::string ub = to_upper_ascii(b);
        return ua != ub ? ua < ub : a < b;  // names equal but for case still get a fixed order
    });
    return list;
}

int lang_page_count(std::size_t count) {
    // Rounds up: 12 names give 17 / 6 = 2 pages, 13 give 18 / 6 = 3, and none give 5 / 6 = 0.
    return static_cast<int>((count + Lang_Slots_Per_Page - 1) / Lang_Slots_Per_Page);
}

std::string lang_name_at(const std::vector<std::string>& list, int page, int slot) {
    if (page < 1 || slot < 1 || slot > Lang_Slots_Per_Page) return {};
    // Slot 3 on page 2 is index 6 * 1 + 3 - 1 = 8. The test above keeps the value from being
    // negative before the cast.
    const std::size_t i = static_cast<std::size_t>(Lang_Slots_Per_Page * (page - 1) + slot - 1);
    if (i >= list.size()) return {};
    const std::string& file = list[i];
    // Relies on every name in the list ending in ".lng", as Create_Lang_List ensures.
    return file.substr(0, file.size() - lng_ext.size());
}

fs::path lang_picture(const fs::path& language_path, const std::string& name) {
    return lang_picture(std::vector<fs::path>{language_path}, name);
}

fs::path lang_picture(const std::vector<fs::path>& language_folders, const std::string& name) {
    for (const fs::path& folder : language_folders) {
        fs::path own = folder / utf8_path(name + ".bmp");
        if (is_plain_file(own)) return own;
    }
    // A second pass, so that a language's own picture in a later folder wins over a default one in
    // an earlier folder.
    for (const fs::path& folder : language_folders) {
        fs::path fallback = folder / "DefaultFlag.bmp";
        if (is_plain_file(fallback)) return fallback;
    }
    return {};
}

LangPage Update_Lang_Page(const std::vector<std::string>& list, int num_page, const StringTable& texts,
                          const fs::path& language_path, const std::string& language_in_use) {
    return Update_Lang_Page(list, num_page, texts, std::vector<fs::path>{language_path}, language_in_use);
}

LangPage Update_Lang_Page(const std::vector<std::string>& list, int num_page, const StringTable& texts,
                          const std::vector<fs::path>& language_folders, const std::string& language_in_use) {
    LangPage page;
    const int pages = lang_page_count(list.size());
    page.sel_lang_text = texts[304] + language_in_use;
    page.page_text = texts[305] + std::to_string(num_page) + texts[306] + std::to_string(pages);
    page.prev_visible = num_page != 1;
    page.next_visible = num_page != pages;
    // With 8 names, page 2 has 8 - 6 = 2 filled slots. The size is cast to int first, so a page
    // past the end gives a negative count and hides every slot instead of wrapping.
    const int n =
        std::min(static_cast<int>(list.size()) - Lang_Slots_Per_Page * (num_page - 1), Lang_Slots_Per_Page);
    for (int k = 1; k <= Lang_Slots_Per_Page; ++k) {
        LangSlot& slot = page.entries[static_cast<std::size_t>(k - 1)];
        slot.visible = k <= n;
        // Hidden slots keep their empty name and picture.
        if (!slot.visible) continue;
        slot.name = lang_name_at(list, num_page, k);
        slot.picture = lang_picture(language_folders, slot.name);
    }
    return page;
}

int Turn_Lang_Page(int show_page, std::size_t count, bool next) {
    const int pages = lang_page_count(count);
    if (next) {
        // On the last page this fails and the same page is returned, just as Previous stays on
        // page 1.
        if (pages >= show_page + 1) return show_page + 1;
    } else if (show_page - 1 > 0) {
        return show_page - 1;
    }
    return show_page;
}

std::string language_question(const StringTable& texts, const std::string& from, const std::string& to) {
    // No blanks are added here, so those around the two names must come from the entries
    // themselves.
    return texts[316] + from + texts[317] + to + texts[318];
}

}  // namespace varnisto
