#include <gtest/gtest.h>

#include <map>

#include "lang/language_file.h"
#include "lang/string_table.h"
#include "test_files.h"

using namespace varnisto;

namespace {

// Bytes of `text` (ASCII plus \u escapes given as UTF-8) as UTF-16 with a byte-order mark.
std::string utf16(const std::u16string& text, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        char hi = static_cast<char>(c >> 8);
        char lo = static_cast<char>(c & 0xFF);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

struct LngCase {
    const char* name;
    std::string file;                    // bytes of the language file
    std::map<int, std::string> changed;  // every entry that must differ from built-in English
};

void PrintTo(const LngCase& c, std::ostream* os) { *os << c.name; }

class LanguageFileRules : public ::testing::TestWithParam<LngCase> {};

TEST_P(LanguageFileRules, ChangesExactlyTheNamedEntries) {
    const LngCase& c = GetParam();
    test::TempDir dir;
    auto file = dir / "Test.lng";
    test::write_text(file, c.file);

    StringTable table;
    ASSERT_TRUE(table.Load_Language_File(file));
    const StringTable english;
    for (int i = 0; i < String_Table_Size; ++i) {
        auto it = c.changed.find(i);
        const std::string& expected = it == c.changed.end() ? english[i] : it->second;
        EXPECT_EQ(table[i], expected) << "entry " << i;
    }
}

const std::string P = "\xC2\xB6";  // pilcrow in UTF-8

INSTANTIATE_TEST_SUITE_P(
    Cases, LanguageFileRules,
    ::testing::Values(
        LngCase{"Utf8WithoutMark",
                "STR 0001 = Schritt 1\r\nSTR 0002 = \xC3\x9C"
                "bung\r\n",
                {{1, "Schritt 1"},
                 {2,
                  "\xC3\x9C"
                  "bung"}}},
        LngCase{"Utf8WithMark", "\xEF\xBB\xBFSTR 0001 = \xC3\x89tape 1\r\n", {{1, "\xC3\x89tape 1"}}},
        LngCase{"Utf8MarkWithBrokenByte",
                "\xEF\xBB\xBFSTR 0001 = a\xFF"
                "b\r\n",
                {{1,
                  "a\xEF\xBF\xBD"
                  "b"}}},
        LngCase{"Utf16LittleEndian",
                utf16(u"STR 0001 = \u00C9tape\r\nSTR 0002 = \u4E8C \U0001F600\r\n", false),
                {{1, "\xC3\x89tape"}, {2, "\xE4\xBA\x8C \xF0\x9F\x98\x80"}}},
        LngCase{"Utf16BigEndian",
                utf16(u"STR 0001 = \u00C9tape\nSTR 0003 = \u00B6 x \u00B6", true),
                {{1, "\xC3\x89tape"}, {3, " x "}}},
        LngCase{"Utf16LoneLastByteIgnored", utf16(u"STR 0001 = ab", false) + "x", {{1, "ab"}}},
        LngCase{"Windows1252WhenNotUtf8",
                "STR 0001 = \xB6\xC9tape \x80 \x9C\x8A\x9F \xB6 \r\nSTR 0002 = \x81\x8D\r\n",
                {{1, "\xC3\x89tape \xE2\x82\xAC \xC5\x93\xC5\xA0\xC5\xB8 "}, {2, "\xC2\x81\xC2\x8D"}}},
        LngCase{"LineEndsCrLfLfCr",
                "STR 0001 = a\rSTR 0002 = b\nSTR 0003 = c\r\nSTR 0004 = d",
                {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}},
        LngCase{"LineEndsLfCrIsTwoEndsAndBlankLinesCount",
                "STR 0001 = a\n\rSTR 0002 = b\r\rSTR 0003 = c\n\nSTR 0004 = d\r",
                {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}},
        LngCase{"LineEndsChangingLateInTheFile",
                "STR 0001 = a\nSTR 0002 = b\nSTR 0003 = c\nSTR 0004 = d\rSTR 0005 = e\r\nSTR 0006 = f\r",
                {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}, {5, "e"}, {6, "f"}}},
        LngCase{"TrimsBlanksAndControls", "  \t\x01STR 0001 =   a  b \t\x02\r\n", {{1, "a  b"}}},
        LngCase{
            "PrefixCapitalsOnly", "str 0001 = x\nStr 0002 = x\n STR 0003 = y\n; STR 0004 = z\n", {{3, "y"}}},
        LngCase{"IndexTouchingEqualsLosesLastDigit",
                "STR12=twelve\nSTR 345= x\nSTR 5\xC3\xA9=e\n",
                {{1, "twelve"}, {34, "x"}, {5, "e"}}},
        LngCase{"IndexLeadingZerosAndBlanks", "STR    0000000012    = z\n", {{12, "z"}}},
        LngCase{
            "IndexNotANumber", "STR abc = x\nSTR 1.5 = x\nSTR = x\nSTR= x\nSTR 1 2 = x\nSTR 0x1 = x\n", {}},
        LngCase{"NoEquals", "STR 0001 text\n", {}},
        LngCase{"Range",
                "STR 2700 = x\nSTR -1 = x\nSTR 99999999999999999999 = x\nSTR 2699 = last\nSTR 0 = first\n",
                {{2699, "last"}, {0, "first"}}},
        LngCase{"FirstEqualsSeparates", "STR 0001 = a = b\n", {{1, "a = b"}}},
        LngCase{"EmptyTextLeavesEntry", "STR 0001 =\nSTR 0002 =   \t\n", {}},
        LngCase{"Remark",
                "STR 0001 = Passo 1 /#/ to check\nSTR 0002 = /#/ only a remark\nSTR 0003 = a/#/\n",
                {{1, "Passo 1"}, {3, "a"}}},
        LngCase{"Pilcrows",
                "STR 0001 = " + P + "\nSTR 0009 = " + P + "Nessuna configurazione " + P +
                    "\nSTR 0011 = " + P + P + "x\nSTR 0012 = a" + P + "b\nSTR 0013 = " + P + " a" + P + "b" +
                    P + "\nSTR 0014 = " + P + " x " + P + " /#/ note\n",
                {{1, ""}, {9, "Nessuna configurazione "}, {11, ""}, {12, "a"}, {13, " a"}, {14, " x "}}},
        LngCase{"LastLineWins", "STR 0001 = a\nSTR 0001 = b\nSTR 0001 =\n", {{1, "b"}}},
        LngCase{"EmptyFile", "", {}}, LngCase{"OnlyHeadings", "Language: Italiano\r\n\r\n[texts]\r\n", {}}),
    [](const ::testing::TestParamInfo<LngCase>& p) { return std::string(p.param.name); });

// A broken or multi-byte sequence at every place of a long ASCII line: UTF-8 is read eight
// bytes at a time while they are ASCII, so each place falls differently in those words.
TEST(LanguageFile, OddBytesAnywhereInALongLine) {
    const std::string ascii = "STR 0001 = abcdefghijklmnopqrstuvwxyz";
    struct Odd {
        const char* bytes;
        const char* with_mark;     // read as UTF-8 (byte-order mark): broken bytes become U+FFFD
        const char* without_mark;  // no mark: UTF-8 when valid, Windows-1252 otherwise
    };
    const Odd odds[] = {
        {"\xFF", "\xEF\xBF\xBD", "\xC3\xBF"},
        {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
        {"\xE2\x82\xAC", "\xE2\x82\xAC", "\xE2\x82\xAC"},
        {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD", "\xC3\xA2\xE2\x80\x9A"},
        {"\x80", "\xEF\xBF\xBD", "\xE2\x82\xAC"},
    };
    for (const Odd& odd : odds) {
        for (size_t at = 11; at <= ascii.size(); ++at) {
            const std::string line = ascii.substr(0, at) + odd.bytes + ascii.substr(at);
            for (const bool mark : {true, false}) {
                StringTable table;
                apply_language_text(table,
                                    decode_language_bytes((mark ? "\xEF\xBB\xBF" : "") + line + "\r\n"));
                const std::string expected =
                    ascii.substr(11, at - 11) + (mark ? odd.with_mark : odd.without_mark) + ascii.substr(at);
                EXPECT_EQ(table[1], expected) << "at " << at << (mark ? " with" : " without") << " mark";
            }
        }
    }
}

// Filling in the built-in texts puts back every change, however the table was changed.
TEST(LanguageFile, FillingTheBuiltInTextsAgainUndoesEveryChange) {
    const StringTable english;
    StringTable set;
    set.set(1, "Passo 1");
    StringTable located;
    located.set_locale("it");
    StringTable moved_from;
    StringTable moved_to = std::move(moved_from);
    for (StringTable* table : {&set, &located, &moved_from}) {
        table->Fill_Default_Texts();
        EXPECT_EQ(table->entries(), english.entries());
        EXPECT_EQ(table->locale(), "en");
        EXPECT_EQ((*table)[1], "Step 1");
    }
    EXPECT_EQ(moved_to.entries(), english.entries());
}

TEST(LanguageFile, UnreadableFileLeavesTable) {
    test::TempDir dir;
    std::filesystem::create_directory(dir / "Dir.lng");
    StringTable table;
    table.set(1, "kept");
    EXPECT_FALSE(table.Load_Language_File(dir / "Dir.lng"));
    EXPECT_FALSE(table.Load_Language_File(dir / "Missing.lng"));
    EXPECT_EQ(table[1], "kept");
}

// Load_Language: the file of the named language, else English.lng, else the built-in texts.
struct LoadCase {
    const char* name;
    std::string language;                      // Language_Name before
    std::map<std::string, std::string> files;  // files under the program folder
    std::string expected_language;             // Language_Name after
    std::string expected_entry_1;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadLanguage : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadLanguage, PicksFileAndName) {
    const LoadCase& c = GetParam();
    test::TempDir dir;
    for (const auto& [path, body] : c.files) test::write_text(dir / path, body);
    StringTable table;
    table.set(2, "left over from an earlier language");
    std::string name = c.language;
    Load_Language(table, dir / "LANGUAGE", name);
    EXPECT_EQ(name, c.expected_language);
    EXPECT_EQ(table[1], c.expected_entry_1);
    EXPECT_EQ(table[2], "Step 2");  // rebuilt from the built-in texts first
}

const std::map<std::string, std::string> both = {{"LANGUAGE/Italiano.lng", "STR 0001 = Passo 1\n"},
                                                 {"LANGUAGE/English.lng", "STR 0001 = First step\n"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadLanguage,
    ::testing::Values(
        LoadCase{"NamedFile", "Italiano", both, "Italiano", "Passo 1"},
        LoadCase{"MissingFallsBackToEnglishFile", "Deutsch", both, "English", "First step"},
        LoadCase{"NoEnglishFileKeepsBuiltIn", "Deutsch", {}, "English", "Step 1"},
        LoadCase{"FolderNamedLikeFileIsNoFile", "Dir", {{"LANGUAGE/Dir.lng/x", ""}}, "English", "Step 1"},
        LoadCase{"EmptyName", "", both, "English", "First step"},
        LoadCase{
            "ParentFolderNameNotUsed", "../Evil", {{"Evil.lng", "STR 0001 = evil\n"}}, "English", "Step 1"},
        LoadCase{"AbsoluteNameNotUsed", "/tmp/Evil", {}, "English", "Step 1"},
        LoadCase{"DotDotNotUsed", "..", {{".lng", "STR 0001 = evil\n"}}, "English", "Step 1"},
        LoadCase{"SeparatorNotUsed",
                 "sub\\x",
                 {{"LANGUAGE/sub\\x.lng", "STR 0001 = evil\n"}},
                 "English",
                 "Step 1"}),
    [](const ::testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

TEST(LoadLanguage, PartialFileAfterFullOneShowsEnglishForTheRest) {
    test::TempDir dir;
    test::write_text(dir / "LANGUAGE/Full.lng", "STR 0000 = Inizio\nSTR 0001 = Passo 1\n");
    test::write_text(dir / "LANGUAGE/Few.lng", "STR 0001 = Schritt 1\n");
    StringTable table;
    std::string name = "Full";
    Load_Language(table, dir / "LANGUAGE", name);
    EXPECT_EQ(table[0], "Inizio");
    name = "Few";
    Load_Language(table, dir / "LANGUAGE", name);
    EXPECT_EQ(table[0], "Begin");
    EXPECT_EQ(table[1], "Schritt 1");
}

TEST(LanguageTemplate, LoadsBackToTheSameTable) {
    StringTable source;
    // Texts that only survive with pilcrows, beside the built-in ones.
    source.set(2000, "ends in a blank ");
    source.set(2001, "  leading");
    source.set(2002, "");
    source.set(2003, "%d of %d \xC3\xA9");
    std::string file = language_file_text(source, "heading");

    StringTable loaded;
    loaded.set(7, "junk that the file must not fix");
    loaded.Fill_Default_Texts();
    apply_language_text(loaded, decode_language_bytes(file));
    EXPECT_EQ(loaded.entries(), source.entries());
}

}  // namespace

namespace {

struct LocaleCase {
    const char* line;
    const char* locale;  // nullptr: the line names none
};

TEST(LocaleLine, NamesAPlainLocaleAndNothingElse) {
    const LocaleCase cases[] = {
        {"LOCALE = it", "it"},           {"LOCALE=pt_BR", "pt_BR"},    {"  LOCALE  =  de  ", "de"},
        {"LOCALE = sr_Latn", "sr_Latn"}, {"LOCALE = fil", "fil"},      {"LOCALE = ", nullptr},
        {"LOCALE = i", nullptr},         {"LOCALE = IT", nullptr},     {"LOCALE = it.qm", nullptr},
        {"LOCALE = ../it", nullptr},     {"LOCALE = /usr/x", nullptr}, {"LOCALE = it_", nullptr},
        {"LOCALE = it_BR_x", nullptr},   {"LOCALE it", nullptr},       {"STR 0001 = LOCALE = it", nullptr},
        {"LOCALES = it", nullptr},
    };
    for (const LocaleCase& c : cases) {
        const auto got = parse_locale_line(c.line);
        if (c.locale == nullptr) {
            EXPECT_FALSE(got.has_value()) << c.line;
        } else {
            EXPECT_EQ(got.value_or("<none>"), c.locale) << c.line;
        }
    }
}

TEST(LocaleLine, AFileNamesItsLocaleAndAnOlderFileNone) {
    test::TempDir dir;
    test::write_text(dir / "New.lng", "heading\r\n\r\nLOCALE = it\r\n\r\nSTR 0000 = Inizio\r\n");
    test::write_text(dir / "Old.lng", "heading\r\n\r\nSTR 0000 = Anfang\r\n");
    StringTable table;
    EXPECT_EQ(table.locale(), "en");  // the built-in table
    ASSERT_TRUE(table.Load_Language_File(dir / "New.lng"));
    EXPECT_EQ(table.locale(), "it");
    EXPECT_EQ(table[0], "Inizio");
    ASSERT_TRUE(table.Load_Language_File(dir / "Old.lng"));
    EXPECT_EQ(table.locale(), "");  // nothing left over from the file before
    EXPECT_EQ(table[0], "Anfang");
    table.Fill_Default_Texts();
    EXPECT_EQ(table.locale(), "en");
}

TEST(LocaleLine, SurvivesTheTemplateRoundTrip) {
    StringTable source;
    source.set_locale("pt_BR");
    const std::string file = language_file_text(source, "heading");
    EXPECT_NE(file.find("\r\nLOCALE = pt_BR\r\n"), std::string::npos);
    StringTable loaded;
    loaded.set_locale({});
    apply_language_text(loaded, decode_language_bytes(file));
    EXPECT_EQ(loaded.locale(), "pt_BR");
    EXPECT_EQ(loaded.entries(), source.entries());
}

TEST(LoadLanguage, TakesTheFileFromTheFirstFolderThatHasIt) {
    test::TempDir dir;
    test::write_text(dir / "user" / "Italiano.lng", "STR 0000 = Mio\r\n");
    test::write_text(dir / "shipped" / "Italiano.lng", "STR 0000 = Inizio\r\n");
    test::write_text(dir / "shipped" / "Deutsch.lng", "STR 0000 = Anfang\r\n");
    test::write_text(dir / "shipped" / "English.lng", "STR 0000 = Start\r\n");
    const std::vector<std::filesystem::path> folders{dir / "user", dir / "shipped"};
    StringTable table;
    std::string name = "Italiano";
    Load_Language(table, folders, name);
    EXPECT_EQ(table[0], "Mio");
    name = "Deutsch";
    Load_Language(table, folders, name);
    EXPECT_EQ(table[0], "Anfang");
    name = "Klingon";
    Load_Language(table, folders, name);
    EXPECT_EQ(name, "English");
    EXPECT_EQ(table[0], "Start");  // English.lng from the shipped folder
}

}  // namespace
