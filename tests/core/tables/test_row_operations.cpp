#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "app/app_context.h"
#include "lang/string_table.h"
#include "scripted_prompts.h"
#include "tables/row_operations.h"

using namespace varnisto;

namespace {

// A text-family table: Enable check box, two texts, a hidden text.
Grid text_grid(int rows = 4) {
    std::vector<GridColumn> cols(5);
    cols[1].editor = CellEditor::CheckBox;
    cols[4].hidden = true;
    return Grid(rows, cols);
}

// A check-box family table: column 1 a check-box cell in every row, column 2 text, column 3
// a check box too.
Grid chk_grid(int rows = 4) {
    std::vector<GridColumn> cols(4);
    cols[1].editor = CellEditor::CheckBox;
    cols[3].editor = CellEditor::CheckBox;
    Grid g(rows, cols);
    for (int r = 1; r <= rows; ++r) {
        g.cell(r, 1).has_check = true;
        g.cell(r, 3).has_check = true;
    }
    return g;
}

void fill_row(Grid& g, int row, const std::string& tag) {
    for (int c = 1; c < g.column_total(); ++c) g.set_text(row, c, std::string(tag).append(std::to_string(c)));
}

// "r<row>c", the tag of a row filled by fill_row.
std::string row_tag(int r) { return std::string("r").append(std::to_string(r)).append("c"); }

// The row rules under test: every cell a text (over the visible or all columns), or check
// states kept apart from the texts.
RowRule texts_rule(bool enable = false, ColumnScope scope = ColumnScope::Visible) {
    return {false, scope, enable};
}
RowRule chk_rule(bool enable = false) { return {true, ColumnScope::All, enable}; }

struct Fixture : ::testing::Test {
    SharedState state;
    StringTable texts;
    test::ScriptedPrompts prompts;
    AppContext ctx{state, texts, prompts};
};

}  // namespace

TEST(TextRowOps, DeleteMovesAllColumnsUpAndEmptiesLastRow) {
    Grid g = text_grid();
    for (int r = 1; r <= 4; ++r) fill_row(g, r, row_tag(r));
    Grid_Delete_Row(2, g);
    EXPECT_EQ(g.text(1, 2), "r1c2");
    EXPECT_EQ(g.text(2, 2), "r3c2");
    EXPECT_EQ(g.text(2, 4), "r3c4");  // hidden column moves too
    EXPECT_EQ(g.text(3, 1), "r4c1");
    for (int c = 1; c < 5; ++c) EXPECT_EQ(g.text(4, c), "");
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(g.text(r, 0), std::to_string(r));
    EXPECT_EQ(g.RowCount(), 5);
}

TEST(TextRowOps, DeleteLastRowOnlyEmptiesIt) {
    Grid g = text_grid();
    for (int r = 1; r <= 4; ++r) fill_row(g, r, row_tag(r));
    Grid_Delete_Row(4, g);
    EXPECT_EQ(g.text(3, 3), "r3c3");
    EXPECT_EQ(g.text(4, 3), "");
    EXPECT_EQ(g.text(4, 0), "4");
}

TEST(TextRowOps, InsertDropsLastRowAndEmptiesRow) {
    Grid g = text_grid();
    for (int r = 1; r <= 4; ++r) fill_row(g, r, row_tag(r));
    Grid_Insert_Row(2, g, texts_rule(false));
    EXPECT_EQ(g.text(1, 2), "r1c2");
    for (int c = 1; c < 5; ++c) EXPECT_EQ(g.text(2, c), "");
    EXPECT_EQ(g.text(3, 4), "r2c4");
    EXPECT_EQ(g.text(4, 2), "r3c2");  // r4 is lost
    Grid_Insert_Row(1, g, texts_rule(true));
    EXPECT_EQ(g.text(1, 1), "Y");
    EXPECT_EQ(g.text(1, 2), "");
    EXPECT_EQ(g.text(4, 0), "4");
}

TEST(TextRowOps, InsertAtLastRowOnlyEmptiesIt) {
    Grid g = text_grid();
    for (int r = 1; r <= 4; ++r) fill_row(g, r, row_tag(r));
    Grid_Insert_Row(4, g, texts_rule(false));
    EXPECT_EQ(g.text(3, 2), "r3c2");
    EXPECT_EQ(g.text(4, 2), "");
}

TEST(TextRowOps, OutOfRangeRowChangesNothing) {
    Grid g = text_grid();
    fill_row(g, 1, "a");
    Grid_Delete_Row(0, g);
    Grid_Insert_Row(5, g, texts_rule(true));
    EXPECT_EQ(g.text(1, 2), "a2");
    RowClipboard clip;
    clip.texts = {"keep"};
    Grid_Copy_Row(clip, g, 0);
    EXPECT_EQ(clip.texts, std::vector<std::string>{"keep"});
}

TEST_F(Fixture, CopyPasteVisibleColumnsIntoEmptyRowNeedsNoQuestion) {
    Grid g = text_grid();
    fill_row(g, 1, "a");
    Grid_Copy_Row(state.Row_Clipboard, g, 1);
    EXPECT_EQ(state.Row_Clipboard.texts, (std::vector<std::string>{"a1", "a2", "a3"}));
    g.set_text(3, 1, "N");  // only the check box holds something: not in use
    EXPECT_TRUE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 3, true));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(g.text(3, 1), "a1");
    EXPECT_EQ(g.text(3, 3), "a3");
    EXPECT_EQ(g.text(3, 4), "");  // hidden column not copied
}

TEST_F(Fixture, PasteAllScopeCarriesHiddenColumns) {
    Grid g = text_grid();
    fill_row(g, 1, "a");
    Grid_Copy_Row(state.Row_Clipboard, g, 1, texts_rule(false, ColumnScope::All));
    ASSERT_EQ(state.Row_Clipboard.texts.size(), 4u);
    EXPECT_TRUE(
        Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 2, true, texts_rule(false, ColumnScope::All)));
    EXPECT_EQ(g.text(2, 4), "a4");
    // A clipboard of all columns does not fit the visible scope.
    EXPECT_FALSE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 3, true));
    EXPECT_EQ(prompts.errors(), std::vector<std::string>{texts[901]});
}

TEST_F(Fixture, PasteOverRowInUseAsksAndNoKeepsIt) {
    Grid g = text_grid();
    fill_row(g, 1, "a");
    g.set_text(2, 3, "old");
    Grid_Copy_Row(state.Row_Clipboard, g, 1);
    prompts.answers = {false, true};
    EXPECT_FALSE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 2, true));
    EXPECT_EQ(g.text(2, 3), "old");
    EXPECT_TRUE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 2, true));
    EXPECT_EQ(g.text(2, 3), "a3");
    EXPECT_EQ(prompts.questions(),
              (std::vector<std::string>{"Row Already used. Do you want to overwrite the values?",
                                        "Row Already used. Do you want to overwrite the values?"}));
}

TEST_F(Fixture, BlankTextIsNotInUseInTextFamily) {
    Grid g = text_grid();
    fill_row(g, 1, "a");
    g.set_text(2, 2, "   ");
    Grid_Copy_Row(state.Row_Clipboard, g, 1);
    EXPECT_TRUE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 2, true));
    EXPECT_TRUE(prompts.questions().empty());
}

TEST_F(Fixture, PasteWithoutCopyInThisTableShows902EvenWithClipboardFull) {
    Grid g = text_grid();
    fill_row(g, 1, "a");
    Grid_Copy_Row(state.Row_Clipboard, g, 1);
    EXPECT_FALSE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 2, false));
    EXPECT_EQ(prompts.errors(), std::vector<std::string>{"Error!!! Copy a valid row before Paste it"});
    EXPECT_EQ(g.text(2, 2), "");
}

TEST_F(Fixture, PasteFromTableWithOtherColumnCountShows901) {
    std::vector<GridColumn> cols(3);
    Grid other(2, cols);
    fill_row(other, 1, "x");
    Grid_Copy_Row(state.Row_Clipboard, other, 1);
    Grid g = text_grid();
    EXPECT_FALSE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 1, true));
    EXPECT_EQ(prompts.errors(),
              std::vector<std::string>{"Error in the Copy values!!! Copy a valid row before Paste it"});
}

TEST_F(Fixture, ChkCopyPasteCarriesCheckStates) {
    Grid g = chk_grid();
    g.cell(1, 1).checked = true;
    g.cell(1, 3).checked = false;
    g.set_text(1, 2, "t");
    Grid_Copy_Row(state.Row_Clipboard, g, 1, chk_rule());
    EXPECT_EQ(state.Row_Clipboard.texts, (std::vector<std::string>{"Y", "t", "N"}));
    EXPECT_EQ(state.Row_Clipboard.check_flags, (std::vector<bool>{true, false, true}));
    g.cell(2, 3).checked = true;  // check boxes alone do not make the row in use
    EXPECT_TRUE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 2, true, chk_rule()));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(g.cell(2, 1).checked);
    EXPECT_FALSE(g.cell(2, 3).checked);
    EXPECT_EQ(g.text(2, 2), "t");
}

TEST_F(Fixture, ChkPasteCountsBlankTextAsInUse) {
    Grid g = chk_grid();
    Grid_Copy_Row(state.Row_Clipboard, g, 1, chk_rule());
    g.set_text(2, 2, " ");
    prompts.answers = {false};
    EXPECT_FALSE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 2, true, chk_rule()));
    EXPECT_EQ(g.text(2, 2), " ");
    EXPECT_EQ(prompts.questions().size(), 1u);
}

TEST_F(Fixture, ChkPasteErrors) {
    Grid g = chk_grid();
    EXPECT_FALSE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 1, false, chk_rule()));
    std::vector<GridColumn> cols(6);
    Grid other(2, cols);
    Grid_Copy_Row(state.Row_Clipboard, other, 1, chk_rule());
    EXPECT_FALSE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 1, true, chk_rule()));
    EXPECT_EQ(prompts.errors(), (std::vector<std::string>{texts[902], texts[901]}));
}

TEST_F(Fixture, ChkPasteAfterTextCopyWritesTexts) {
    // A text-family copy leaves no flags; the paste must not read stale ones.
    Grid g = chk_grid();
    Grid big = chk_grid();
    Grid_Copy_Row(state.Row_Clipboard, big, 1, chk_rule());
    std::vector<GridColumn> cols(4);
    Grid plain(2, cols);
    fill_row(plain, 1, "p");
    Grid_Copy_Row(state.Row_Clipboard, plain, 1);
    EXPECT_TRUE(state.Row_Clipboard.check_flags.empty());
    EXPECT_TRUE(Grid_Paste_Row(prompts, texts, state.Row_Clipboard, g, 1, true, chk_rule()));
    EXPECT_EQ(g.text(1, 1), "p1");
}

TEST(ChkRowOps, DeleteMovesStatesAndLeavesLastRowReadOnly) {
    Grid g = chk_grid();
    for (int r = 1; r <= 4; ++r) {
        g.cell(r, 1).checked = r % 2 == 0;
        g.set_text(r, 2, std::string("t").append(std::to_string(r)));
        g.cell(r, 2).read_only = r == 3;
    }
    g.set_text(3, 1, "text under a check box stays");
    Grid_Delete_Row(1, g, chk_rule(true));
    EXPECT_TRUE(g.cell(1, 1).checked);  // from row 2
    EXPECT_EQ(g.text(1, 2), "t2");
    EXPECT_TRUE(g.cell(2, 2).read_only);  // from row 3
    EXPECT_EQ(g.text(2, 1), "");          // a check-box source gives only its state
    EXPECT_TRUE(g.cell(4, 1).checked);    // enable, column 1
    EXPECT_FALSE(g.cell(4, 3).checked);
    EXPECT_EQ(g.text(4, 2), "");
    for (int c = 1; c < 4; ++c) EXPECT_TRUE(g.cell(4, c).read_only);
    Grid_Delete_Row(4, g, chk_rule(false));
    EXPECT_FALSE(g.cell(4, 1).checked);
}

TEST(ChkRowOps, InsertMovesDownAndLeavesRowEditable) {
    Grid g = chk_grid();
    for (int r = 1; r <= 4; ++r) {
        g.cell(r, 3).checked = true;
        g.set_text(r, 2, std::string("t").append(std::to_string(r)));
        for (int c = 1; c < 4; ++c) g.cell(r, c).read_only = true;
    }
    Grid_Insert_Row(2, g, chk_rule(true));
    EXPECT_EQ(g.text(3, 2), "t2");
    EXPECT_EQ(g.text(4, 2), "t3");
    EXPECT_TRUE(g.cell(3, 2).read_only);
    EXPECT_EQ(g.text(2, 2), "");
    EXPECT_TRUE(g.cell(2, 1).checked);
    EXPECT_FALSE(g.cell(2, 3).checked);
    for (int c = 1; c < 4; ++c) EXPECT_FALSE(g.cell(2, c).read_only);
    EXPECT_EQ(g.text(2, 0), "2");
}

struct EnterCase {
    bool option;
    int key;
    CellPos from;
    bool consumed;
    CellPos to;
};

class EnterKey : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterKey, Moves) {
    const EnterCase& c = GetParam();
    Grid g = text_grid(3);  // data columns 1..3 visible, 4 hidden
    EnterKeyResult r = Grid_Enter_Key(g, c.from, c.key, c.option);
    EXPECT_EQ(r.consumed, c.consumed);
    EXPECT_EQ(r.next.row, c.to.row);
    EXPECT_EQ(r.next.col, c.to.col);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnterKey,
    ::testing::Values(EnterCase{true, 13, {1, 1}, true, {1, 2}},
                      EnterCase{true, 13, {2, 3}, true, {3, 1}},  // hidden column skipped
                      EnterCase{true, 13, {3, 3}, true, {1, 1}}, EnterCase{true, 13, {0, 2}, true, {0, 2}},
                      EnterCase{true, 13, {2, 0}, true, {2, 0}}, EnterCase{false, 13, {1, 1}, false, {1, 1}},
                      EnterCase{true, 9, {1, 1}, false, {1, 1}}));

TEST(HeaderDblClick, FitsOnlyTitleRowWithOption) {
    EXPECT_TRUE(Grid_Header_Dbl_Click(true, 0, 3));
    EXPECT_FALSE(Grid_Header_Dbl_Click(true, 1, 3));
    EXPECT_FALSE(Grid_Header_Dbl_Click(false, 0, 3));
}

TEST(GridModel, ColumnCountsAndLists) {
    std::vector<GridColumn> cols(4);
    cols[2].hidden = true;
    cols[1].items = {"a", "b"};
    cols[3].list_provider = [](const Grid& g, int row) { return std::vector<std::string>{g.text(row, 1)}; };
    Grid g(3, cols);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.visible_data_columns(), (std::vector<int>{1, 3}));
    g.set_text(2, 1, "x");
    EXPECT_EQ(g.list_items(2, 3), std::vector<std::string>{"x"});
    EXPECT_EQ(g.list_items(1, 1), (std::vector<std::string>{"a", "b"}));
    EXPECT_THROW(g.cell(4, 0), std::out_of_range);
}

// ---- several rows at once ----

namespace {

// Every cell of a grid, for comparing two grids after the same operation.
std::vector<std::tuple<std::string, bool, bool>> cells_of(const Grid& g) {
    std::vector<std::tuple<std::string, bool, bool>> out;
    for (int r = 1; r <= g.data_rows(); ++r)
        for (int c = 0; c < g.column_total(); ++c)
            out.emplace_back(g.cell(r, c).text, g.cell(r, c).checked, g.cell(r, c).read_only);
    return out;
}

// Distinct contents in every row, check states and read-only flags varying by row.
void fill_varied(Grid& g) {
    for (int r = 1; r <= g.data_rows(); ++r) {
        fill_row(g, r, row_tag(r));
        for (int c = 1; c < g.column_total(); ++c) {
            g.cell(r, c).checked = (r + c) % 2 == 0;
            g.cell(r, c).read_only = r % 3 == 0;
        }
    }
}

}  // namespace

// A range operation is the single-row operation repeated at the range's first row, in every
// position of the range: the first rows, the middle, the end, and a range running past the end.
TEST(RowRangeOps, DeleteAndInsertOfARangeEqualRepeatedSingleRows) {
    const std::pair<int, int> ranges[] = {{1, 1}, {1, 3}, {2, 2}, {3, 4}, {5, 2}, {6, 1}, {4, 9}, {1, 6}};
    for (const auto& [first, count] : ranges) {
        SCOPED_TRACE(testing::Message() << "first " << first << " count " << count);
        for (const bool enable : {false, true}) {
            Grid a = text_grid(6), b = text_grid(6);
            fill_varied(a);
            fill_varied(b);
            Grid_Delete_Rows(first, count, a);
            for (int i = 0; i < std::min(count, 6 - first + 1); ++i) Grid_Delete_Row(first, b);
            EXPECT_EQ(cells_of(a), cells_of(b));
            Grid_Insert_Rows(first, count, a, texts_rule(enable));
            for (int i = 0; i < std::min(count, 6 - first + 1); ++i)
                Grid_Insert_Row(first, b, texts_rule(enable));
            EXPECT_EQ(cells_of(a), cells_of(b));

            Grid c = chk_grid(6), d = chk_grid(6);
            fill_varied(c);
            fill_varied(d);
            Grid_Delete_Rows(first, count, c, chk_rule(enable));
            for (int i = 0; i < std::min(count, 6 - first + 1); ++i)
                Grid_Delete_Row(first, d, chk_rule(enable));
            EXPECT_EQ(cells_of(c), cells_of(d));
            Grid_Insert_Rows(first, count, c, chk_rule(enable));
            for (int i = 0; i < std::min(count, 6 - first + 1); ++i)
                Grid_Insert_Row(first, d, chk_rule(enable));
            EXPECT_EQ(cells_of(c), cells_of(d));
        }
    }
    Grid g = text_grid();
    fill_row(g, 2, "a");
    Grid_Delete_Rows(0, 2, g);
    Grid_Delete_Rows(2, 0, g);
    Grid_Insert_Rows(5, 1, g, texts_rule(true));
    EXPECT_EQ(g.text(2, 2), "a2");
}

TEST_F(Fixture, CopyAndPasteOfSeveralRowsAskOnceAndKeepTheirOrder) {
    Grid g = text_grid(8);
    for (int r = 1; r <= 3; ++r) fill_row(g, r, row_tag(r));
    g.set_text(6, 2, "old");
    Grid_Copy_Rows(state.Row_Clipboard, g, 1, 3, texts_rule(false, ColumnScope::All));
    EXPECT_EQ(state.Row_Clipboard.row_count(), 3);
    EXPECT_EQ(state.Row_Clipboard.more_rows.at(1).at(3), "r3c4");

    // Rows 5 to 7, row 6 in use: one question; No keeps all three as they were.
    prompts.answers = {false};
    EXPECT_FALSE(Grid_Paste_Rows(prompts, texts, state.Row_Clipboard, g, 5, true,
                                 texts_rule(false, ColumnScope::All)));
    EXPECT_EQ(g.text(5, 2), "");
    EXPECT_EQ(g.text(6, 2), "old");
    EXPECT_TRUE(Grid_Paste_Rows(prompts, texts, state.Row_Clipboard, g, 5, true,
                                texts_rule(false, ColumnScope::All)));
    EXPECT_EQ(prompts.questions().size(), 2u);
    for (int r = 5; r <= 7; ++r) EXPECT_EQ(g.text(r, 4), row_tag(r - 4) + "4");
    EXPECT_EQ(g.text(8, 2), "");

    // Past the last row, without a copy in this table, or with another column count: refused.
    prompts.clear();
    EXPECT_FALSE(Grid_Paste_Rows(prompts, texts, state.Row_Clipboard, g, 7, true,
                                 texts_rule(false, ColumnScope::All)));
    EXPECT_FALSE(Grid_Paste_Rows(prompts, texts, state.Row_Clipboard, g, 1, false,
                                 texts_rule(false, ColumnScope::All)));
    EXPECT_FALSE(Grid_Paste_Rows(prompts, texts, state.Row_Clipboard, g, 1, true,
                                 texts_rule(false, ColumnScope::Visible)));
    EXPECT_EQ(prompts.errors(), (std::vector<std::string>{texts[903], texts[902], texts[901]}));
    EXPECT_TRUE(prompts.questions().empty());
    EXPECT_EQ(g.text(8, 2), "");

    // Rows 6 to 8 end exactly on the last row: pasted (rows 6 and 7 in use, one question).
    prompts.clear();
    EXPECT_TRUE(Grid_Paste_Rows(prompts, texts, state.Row_Clipboard, g, 6, true,
                                texts_rule(false, ColumnScope::All)));
    EXPECT_TRUE(prompts.errors().empty());
    EXPECT_EQ(prompts.questions().size(), 1u);
    for (int r = 6; r <= 8; ++r) EXPECT_EQ(g.text(r, 4), row_tag(r - 5) + "4");

    // A copy of one row replaces the whole range.
    state.Row_Clipboard.system_text = "tsv";
    Grid_Copy_Row(state.Row_Clipboard, g, 2);
    EXPECT_EQ(state.Row_Clipboard.row_count(), 1);
    EXPECT_EQ(state.Row_Clipboard.system_text, "");
}

TEST_F(Fixture, ChkPasteOfSeveralRowsCarriesEveryRowsCheckStates) {
    Grid g = chk_grid(6);
    for (int r = 1; r <= 2; ++r) {
        g.set_text(r, 2, row_tag(r));
        g.cell(r, 1).checked = r == 2;
        g.cell(r, 3).checked = r == 1;
    }
    Grid_Copy_Rows(state.Row_Clipboard, g, 1, 2, chk_rule());
    EXPECT_TRUE(Grid_Paste_Rows(prompts, texts, state.Row_Clipboard, g, 4, true, chk_rule()));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(g.text(4, 2), "r1c");
    EXPECT_EQ(g.text(5, 2), "r2c");
    EXPECT_FALSE(g.cell(4, 1).checked);
    EXPECT_TRUE(g.cell(4, 3).checked);
    EXPECT_TRUE(g.cell(5, 1).checked);
    EXPECT_FALSE(g.cell(5, 3).checked);
    EXPECT_EQ(g.text(4, 1), "");  // check boxes take the state, not the "Y" / "N"
    EXPECT_FALSE(Grid_Paste_Rows(prompts, texts, state.Row_Clipboard, g, 6, true, chk_rule()));
    EXPECT_EQ(prompts.errors(), std::vector<std::string>{texts[903]});
}
