/*
 * Checks the language chooser from the folder scan to the page shown. Create_Lang_List gives
 * sorted file names that keep their .lng ending. Update_Lang_Page cuts that list into pages of six
 * slots, drops the ending and finds a picture for each name, while Turn_Lang_Page moves the page
 * number within its limits. Pages count from 1, and the page count follows from the number of
 * languages.
 */
#include <gtest/gtest.h>

#include "lang/language_list.h"
#include "test_files.h"

using namespace varnisto;
namespace fs = std::filesystem;

namespace {

// A LANGUAGE folder with the given .lng files (and nothing else unless added).
void make_languages(const test::TempDir& dir, const std::vector<std::string>& names) {
    // One short STR line is enough, as the tests here look at file names and not at texts.
    for (const auto& n : names) test::write_text(dir / (n + ".lng"), "STR 0300 = x\r\n");
}

// Out of order and in mixed case, so the order seen on the pages has to come from
// Create_Lang_List. Sorted without case, deutsch falls between Dansk and English, and suomi comes
// before Svenska.
std::vector<std::string> thirteen() {
    return {"Nederlands", "deutsch", "English", "Italiano", "espanol", "Francais", "Polski",
            "Portugues",  "suomi",   "Svenska", "Cestina",  "Dansk",   "Magyar"};
}

}  // namespace

// Only the last ending of a name counts, so Old.lng.bak is left out.
TEST(CreateLangList, TakesPlainLngFilesSortedWithoutRegardToCase) {
    test::TempDir dir;
    make_languages(dir, {"italiano", "English", "Deutsch", "español"});
    test::write_text(dir / "notes.txt", "x");
    test::write_text(dir / "English.bmp", "x");
    test::write_text(dir / "Old.lng.bak", "x");
    fs::create_directories(dir / "Folder.lng");  // a folder, however named, is skipped
    EXPECT_EQ(Create_Lang_List(dir.path()),
              (std::vector<std::string>{"Deutsch.lng", "English.lng", "español.lng", "italiano.lng"}));
}

// An absent folder is treated like an empty one and raises no error.
TEST(CreateLangList, AMissingFolderGivesNoLanguages) {
    test::TempDir dir;
    EXPECT_TRUE(Create_Lang_List(dir / "none").empty());
}

TEST(LangPage, ThirteenLanguagesGivePagesOfSixSixAndOne) {
    test::TempDir dir;
    make_languages(dir, thirteen());
    const auto list = Create_Lang_List(dir.path());
    ASSERT_EQ(list.size(), 13u);
    StringTable texts;

    struct Expect {
        int page;
        int shown;
        bool prev;
        bool next;
        const char* label;
        const char* first;
    };
    // Italiano opens page 2 only if case is ignored. Sorted by byte value, the lower-case names
    // would all come last and Nederlands would be the seventh.
    for (const Expect& e : {Expect{1, 6, false, true, "Page 1 / 3", "Cestina"},
                            Expect{2, 6, true, true, "Page 2 / 3", "Italiano"},
                            Expect{3, 1, true, false, "Page 3 / 3", "Svenska"}}) {
        const LangPage p = Update_Lang_Page(list, e.page, texts, dir.path(), "English");
        int shown = 0;
        for (const auto& s : p.entries) shown += s.visible ? 1 : 0;
        EXPECT_EQ(shown, e.shown) << e.page;
        // Together with the count above, this shows that the filled slots come first and leave no
        // gap.
        for (int k = 0; k < e.shown; ++k) EXPECT_TRUE(p.entries[static_cast<size_t>(k)].visible) << e.page;
        EXPECT_EQ(p.prev_visible, e.prev) << e.page;
        EXPECT_EQ(p.next_visible, e.next) << e.page;
        EXPECT_EQ(p.page_text, e.label);
        EXPECT_EQ(p.entries[0].name, e.first);
        EXPECT_EQ(p.sel_lang_text, "Selected Language : English");
    }
    // Page 2 lists entries 7 to 12 in order.
    const LangPage p2 = Update_Lang_Page(list, 2, texts, dir.path(), "English");
    // Slots in `entries` count from 0, so this is name (2 - 1) * 6 + 6 = 12.
    EXPECT_EQ(p2.entries[5].name, "suomi");
    // lang_name_at counts slots from 1: page 3, slot 1 is name 2 * 6 + 1 = 13. Slot 2 lies past
    // the end of the list and gives an empty name.
    EXPECT_EQ(lang_name_at(list, 3, 1), "Svenska");
    EXPECT_EQ(lang_name_at(list, 3, 2), "");
}

TEST(LangPage, NoLanguagesShowNoSlotAndPageOneOfZero) {
    test::TempDir dir;
    StringTable texts;
    const LangPage p = Update_Lang_Page({}, 1, texts, dir.path(), "English");
    EXPECT_EQ(p.page_text, "Page 1 / 0");
    EXPECT_FALSE(p.prev_visible);
    EXPECT_TRUE(p.next_visible);  // 1 differs from 0 pages, as the paging rule says
    for (const auto& s : p.entries) EXPECT_FALSE(s.visible);
    // The second argument is the number of languages, not of pages.
    EXPECT_EQ(Turn_Lang_Page(1, 0, true), 1);  // but there is nowhere to go
}

TEST(LangPage, PicturesFallBackToTheDefaultFlagThenToNone) {
    test::TempDir dir;
    make_languages(dir, {"English", "Italiano"});
    test::write_text(dir / "Italiano.bmp", "BM");
    StringTable texts;
    const auto list = Create_Lang_List(dir.path());

    LangPage p = Update_Lang_Page(list, 1, texts, dir.path(), "English");
    EXPECT_EQ(p.entries[0].picture, fs::path());  // English: neither picture, name alone
    EXPECT_EQ(p.entries[0].name, "English");
    EXPECT_EQ(p.entries[1].picture, dir / "Italiano.bmp");

    // The list stays the same, but pictures are looked up on disk again at each Update_Lang_Page
    // call, so the new default flag shows at once.
    test::write_text(dir / "DefaultFlag.bmp", "BM");
    p = Update_Lang_Page(list, 1, texts, dir.path(), "English");
    EXPECT_EQ(p.entries[0].picture, dir / "DefaultFlag.bmp");
    EXPECT_EQ(p.entries[1].picture, dir / "Italiano.bmp");

    fs::create_directories(dir / "English.bmp");  // a folder is no picture
    EXPECT_EQ(lang_picture(dir.path(), "English"), dir / "DefaultFlag.bmp");
}

// Thirteen languages make three pages, and a step past either end returns the same page. Six fill
// page 1 exactly, so no empty second page follows.
TEST(LangPaging, NextAndPreviousStayWithinThePages) {
    EXPECT_EQ(Turn_Lang_Page(1, 13, true), 2);
    EXPECT_EQ(Turn_Lang_Page(2, 13, true), 3);
    EXPECT_EQ(Turn_Lang_Page(3, 13, true), 3);
    EXPECT_EQ(Turn_Lang_Page(3, 13, false), 2);
    EXPECT_EQ(Turn_Lang_Page(1, 13, false), 1);
    EXPECT_EQ(Turn_Lang_Page(1, 6, true), 1);
}

// The current language goes in first and the new one second; swapped, the sentence would still
// read well but ask the wrong question.
TEST(LanguageQuestion, JoinsItsThreeEntries) {
    StringTable texts;
    EXPECT_EQ(language_question(texts, "English", "Italiano"),
              "Do you want to change the Language from English to Italiano?");
}

namespace {

// The .lng of Italiano is in both folders but its picture only in the shipped one, so the picture
// search goes on past the first folder that has the language file.
TEST(CreateLangList, OverTwoFoldersListsEveryNameOnceAndPicturesFromTheFirstThatHasOne) {
    test::TempDir user;
    test::TempDir shipped;
    make_languages(user, {"Italiano", "Klingon"});
    make_languages(shipped, {"English", "Italiano"});
    test::write_text(shipped / "Italiano.bmp", "BM");
    test::write_text(shipped / "DefaultFlag.bmp", "BM");
    test::write_text(user / "Klingon.bmp", "BM");
    const std::vector<fs::path> folders{user.path(), shipped.path()};
    EXPECT_EQ(Create_Lang_List(folders),
              (std::vector<std::string>{"English.lng", "Italiano.lng", "Klingon.lng"}));
    EXPECT_EQ(lang_picture(folders, "Italiano"), shipped / "Italiano.bmp");
    EXPECT_EQ(lang_picture(folders, "Klingon"), user / "Klingon.bmp");
    EXPECT_EQ(lang_picture(folders, "English"), shipped / "DefaultFlag.bmp");
    // A user folder that does not exist yet hides nothing.
    EXPECT_EQ(Create_Lang_List(std::vector<fs::path>{user / "missing", shipped.path()}),
              (std::vector<std::string>{"English.lng", "Italiano.lng"}));
}

}  // namespace
