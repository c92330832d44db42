/*
 * Checks the language files and flags in share/LANGUAGE against the built-in English table. The
 * Italian file is read in two ways: as raw text through indexes_of, which sees missing and
 * repeated lines, and through Load_Language_File, which gives the final texts. Both are needed,
 * because a loaded table shows English where a line is missing and keeps only the last of two
 * lines for one entry.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <sstream>

#include "lang/string_table.h"
#include "test_files.h"
#include "util/int_text.h"
#include "util/text.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// tests/fixtures -> the source tree's share/LANGUAGE (worked out by name: the fixtures folder may not exist).
fs::path shipped_languages() {
    // Each parent_path drops one name, from tests/fixtures to tests to the source tree. A trailing
    // slash on fixtures_dir would use up one of the two steps.
    return test::fixtures_dir().parent_path().parent_path() / "share" / "LANGUAGE";
}

// Index of every counting line, in file order.
std::vector<int> indexes_of(const std::string& file) {
    std::vector<int> out;
    std::istringstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string t = trim(line);
        if (t.rfind("STR", 0) != 0) continue;
        const size_t eq = t.find('=');
        // "STR=x" has its equals sign at 3, and eq - 4 below would wrap round to a huge length.
        if (eq == std::string::npos || eq < 4) continue;
        // Leaves out the character before the equals sign, as the loader does. In "STR 0012 = x"
        // the sign is at 9, so 5 characters from position 3 give " 0012".
        if (auto v = parse_integer(t.substr(3, eq - 4))) out.push_back(static_cast<int>(*v));
    }
    return out;
}

int placeholders(const std::string& s) {
    int n = 0;
    // Steps over both characters of a match, so "%d of %d" counts 2.
    for (size_t p = s.find("%d"); p != std::string::npos; p = s.find("%d", p + 2)) ++n;
    return n;
}

bool starts_blank(const std::string& s) { return !s.empty() && s.front() == ' '; }
bool ends_blank(const std::string& s) { return !s.empty() && s.back() == ' '; }

}  // namespace

TEST(ShippedItalian, TranslatesEveryBuiltInTextOnce) {
    const std::string file = test::read_text(shipped_languages() / "Italiano.lng");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file.substr(0, 3), "\xEF\xBB\xBF");
    const StringTable english;
    std::map<int, int> seen;
    for (int i : indexes_of(file)) ++seen[i];

    std::vector<int> missing, extra, doubled;
    // A single blank marks an entry without a built-in text. The file must name every other entry
    // and none of these.
    for (int i = 0; i < String_Table_Size; ++i)
        if (english[i] != " " && !seen.count(i)) missing.push_back(i);
    for (const auto& [i, n] : seen) {
        if (english[i] == " ") extra.push_back(i);
        if (n > 1) doubled.push_back(i);
    }
    EXPECT_TRUE(missing.empty()) << "untranslated entries, first " << (missing.empty() ? -1 : missing.front())
                                 << ", " << missing.size() << " in all";
    EXPECT_TRUE(extra.empty()) << "entries without an English text, first "
                               << (extra.empty() ? -1 : extra.front());
    EXPECT_TRUE(doubled.empty()) << "entries named twice, first " << (doubled.empty() ? -1 : doubled.front());
}

TEST(ShippedItalian, KeepsPlaceholdersAndOuterBlanks) {
    const StringTable english;
    StringTable italian;
    // The table starts out English, so an entry the file leaves out passes these checks; the test
    // above is the one that finds it.
    ASSERT_TRUE(italian.Load_Language_File(shipped_languages() / "Italiano.lng"));
    int differ = 0;
    for (int i = 0; i < String_Table_Size; ++i) {
        const std::string& en = english[i];
        const std::string& it = italian[i];
        if (en == " ") continue;
        EXPECT_EQ(placeholders(it), placeholders(en)) << i << ": " << it;
        // Outer blanks come through loading only between pilcrows, so a translation that lacks
        // them fails here.
        EXPECT_EQ(starts_blank(it), starts_blank(en)) << i << ": [" << it << "]";
        EXPECT_EQ(ends_blank(it), ends_blank(en)) << i << ": [" << it << "]";
        EXPECT_EQ(it.empty(), en.empty()) << i;
        if (it != en) ++differ;
    }
    // Most texts really are translated (codes, units and names such as "OK" stay as they are).
    EXPECT_GT(differ, 0);
}

TEST(ShippedFlags, AreBitmapsOfFortyEightPixels) {
    for (const char* name : {"Italiano.bmp", "English.bmp", "DefaultFlag.bmp"}) {
        const std::string bmp = test::read_text(shipped_languages() / name);
        ASSERT_GE(bmp.size(), 26u) << name;
        EXPECT_EQ(bmp.substr(0, 2), "BM") << name;
        // Reads four bytes from the highest down, so 30 00 00 00 gives 48. The cast to unsigned
        // char stops bytes from 80 up from being sign-extended into the higher bits.
        auto le32 = [&](size_t at) {
            std::uint32_t v = 0;
            for (int k = 3; k >= 0; --k)
                v = (v << 8) | static_cast<unsigned char>(bmp[at + static_cast<size_t>(k)]);
            return v;
        };
        // A BMP header has the width at byte 18 and the height at byte 22, hence the minimum of 26
        // bytes. A bitmap stored top-down has a negative height and would fail.
        EXPECT_EQ(le32(18), 48u) << name;
        EXPECT_EQ(le32(22), 48u) << name;
    }
}

TEST(ShippedItalian, NamesTheLocaleOfQtsOwnTexts) {
    StringTable italian;
    ASSERT_TRUE(italian.Load_Language_File(shipped_languages() / "Italiano.lng"));
    // A new table has "en", so "it" can only come from the LOCALE line of the file.
    EXPECT_EQ(italian.locale(), "it");
}
