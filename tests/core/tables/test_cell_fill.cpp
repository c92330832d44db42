#include <gtest/gtest.h>

#include "tables/cell_fill.h"

using namespace varnisto;

namespace {

// Column 1 a check box, 2 and 3 texts, 3 read-only in row 3.
Grid small_grid() {
    std::vector<GridColumn> cols(4);
    cols[1].editor = CellEditor::CheckBox;
    Grid g(4, cols);
    for (int r = 1; r <= 4; ++r) {
        g.cell(r, 1).has_check = true;
        g.cell(r, 1).checked = r == 1;
        g.set_text(r, 2, std::string("b").append(std::to_string(r)));
        g.set_text(r, 3, std::string("c").append(std::to_string(r)));
    }
    g.cell(3, 3).read_only = true;
    return g;
}

}  // namespace

TEST(CellFill, ClearPutsTheSelectedCellsBackAsTheClearedTableHoldsThem) {
    Grid g = small_grid();
    std::vector<GridColumn> cols(4);
    Grid cleared(4, cols);
    for (int r = 1; r <= 4; ++r) cleared.set_text(r, 2, "none");
    EXPECT_TRUE(Grid_Clear_Cells(g, cleared, {{1, 1}, {1, 2}, {2, 2}, {3, 3}}));
    EXPECT_FALSE(g.cell(1, 1).checked);
    EXPECT_TRUE(g.cell(1, 1).has_check);
    EXPECT_EQ(g.text(1, 2), "none");
    EXPECT_EQ(g.text(2, 2), "none");
    EXPECT_EQ(g.text(3, 2), "b3");
    EXPECT_EQ(g.text(1, 3), "c1");
    EXPECT_EQ(g.text(3, 3), "c3");  // read-only: kept
    EXPECT_FALSE(Grid_Clear_Cells(g, cleared, {{1, 2}}));
}

TEST(CellFill, FillDownCopiesTheFirstRowOfEachColumnOfTheSelection) {
    Grid g = small_grid();
    EXPECT_TRUE(Grid_Fill_Down(g, {{4, 2}, {2, 2}, {3, 2}, {2, 1}, {4, 1}, {2, 3}, {3, 3}, {4, 3}}));
    EXPECT_EQ(g.text(3, 2), "b2");
    EXPECT_EQ(g.text(4, 2), "b2");
    EXPECT_EQ(g.text(1, 2), "b1");
    EXPECT_FALSE(g.cell(4, 1).checked);
    EXPECT_EQ(g.text(3, 3), "c3");  // read-only: kept
    EXPECT_EQ(g.text(4, 3), "c2");
    // From a checked first row.
    EXPECT_TRUE(Grid_Fill_Down(g, {{1, 1}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(g.cell(3, 1).checked);
    EXPECT_FALSE(g.cell(4, 1).checked);
    // One row: nothing to fill.
    EXPECT_FALSE(Grid_Fill_Down(g, {{1, 2}, {1, 3}}));
}
