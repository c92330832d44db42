// align_rows: which rows of two versions of a table are the same row.
#include <gtest/gtest.h>

#include "image/row_alignment.h"

using namespace varnisto::image;

namespace {

// Rows of three cells: "abc" is the row {"a", "b", "c"}; a Mnemonic after a colon.
std::vector<RowContent> rows(std::initializer_list<const char*> texts) {
    std::vector<RowContent> out;
    for (std::string t : texts) {
        RowContent r;
        const std::size_t colon = t.find(':');
        if (colon != std::string::npos) r.mnemonic = t.substr(colon + 1);
        for (char c : t.substr(0, colon)) r.cells.push_back(std::string(1, c));
        out.push_back(r);
    }
    return out;
}

// The alignment in one line: "=" same, "~" edited, "m" moved, "+" added, "-" removed, with
// the row on each side (1-based).
std::string shown(const std::vector<AlignedRow>& aligned) {
    std::string s;
    for (const AlignedRow& x : aligned) {
        const char* mark = x.match == RowMatch::Same     ? "="
                           : x.match == RowMatch::Edited ? "~"
                           : x.match == RowMatch::Moved  ? "m"
                           : x.match == RowMatch::Added  ? "+"
                                                         : "-";
        if (!s.empty()) s += " ";
        s += mark;
        s += x.a ? std::to_string(*x.a + 1) : "_";
        s += x.b ? std::to_string(*x.b + 1) : "_";
    }
    return s;
}

struct Case {
    const char* label;
    std::vector<RowContent> a, b;
    bool mnemonics;
    const char* want;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.label; }

class AlignRows : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(AlignRows, PairsRowsByContent) {
    const Case& c = GetParam();
    EXPECT_EQ(shown(align_rows(c.a, c.b, c.mnemonics)), c.want);
}

INSTANTIATE_TEST_SUITE_P(Cases, AlignRows,
                         ::testing::Values(Case{"both_empty", {}, {}, false, ""},
                                           Case{"all_added", {}, rows({"abc", "def"}), false, "+_1 +_2"},
                                           Case{"added_at_top", rows({"abc", "def", "ghi"}),
                                                rows({"xyz", "abc", "def", "ghi"}), false, "+_1 =12 =23 =34"},
                                           Case{"removed_in_the_middle", rows({"abc", "def", "ghi"}),
                                                rows({"abc", "ghi"}), false, "=11 -2_ =32"},
                                           Case{"moved_to_the_end", rows({"abc", "def", "ghi", "jkl"}),
                                                rows({"def", "ghi", "jkl", "abc"}), false, "=21 =32 =43 m14"},
                                           Case{"edited_below_an_added_row", rows({"abc", "def", "ghi"}),
                                                rows({"xyz", "abd", "def", "ghi"}), false, "+_1 ~12 =23 =34"},
                                           Case{"edited_picks_the_most_alike", rows({"abc", "zzz"}),
                                                rows({"xyc", "abd", "zzz"}), false, "+_1 ~12 =23"},
                                           Case{"mostly_changed_is_a_new_row", rows({"abc", "zzz"}),
                                                rows({"xyc", "zzz"}), false, "-1_ +_1 =22"},
                                           Case{"the_same_mnemonic_keeps_it_one_row",
                                                rows({"abc:pump", "zzz"}), rows({"xyc:pump", "zzz"}), true,
                                                "~11 =22"},
                                           Case{"mnemonics_only_between_folders", rows({"abc:pump", "zzz"}),
                                                rows({"xyc:pump", "zzz"}), false, "-1_ +_1 =22"},
                                           Case{"equal_rows_told_apart_by_mnemonic", rows({"abc:one", "def"}),
                                                rows({"abc:two", "abc:one", "def"}), true, "+_1 =12 =23"}),
                         [](const auto& p) { return std::string(p.param.label); });
