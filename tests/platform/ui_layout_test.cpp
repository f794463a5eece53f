// Horizontal and vertical layouts: order, padding, spacing, and rows that make a grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/ui_test_support.h"

namespace {

using rf::SceneObject;
using rf::UiRect;
using rf::test::near;
using rf::test::UiTest;

TEST_F(UiTest, HorizontalLayoutPlacesChildrenLeftToRightWithPaddingAndSpacing) {
    SceneObject& row = ui("Row", UiRect::anchored({0, 0}, {0, 0}, {1000, 200}, {0, 0}));
    auto& layout = row.add<rf::UiHorizontalLayout>();
    layout.padding = {20, 30, 10, 10};  // inner: x 20..970, y 10..190
    layout.spacing = 10;
    layout.childAlignment = {0.0f, 0.5f};
    SceneObject& a = ui("A", UiRect::anchored({0.5f, 0.5f}, {999, 999}, {100, 50}), &row);  // position ignored
    SceneObject& b = ui("B", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 50}), &row);
    b.add<rf::UiLayoutElement>(200.0f, 100.0f);
    SceneObject& hidden = ui("Hidden", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {100, 50}), &row);
    hidden.setActive(false);
    SceneObject& free = ui("Free", UiRect::anchored({1, 1}, {-10, -10}, {40, 40}), &row);
    free.add<rf::UiLayoutElement>().ignoreLayout = true;
    SceneObject& c = ui("C", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {80, 60}), &row);

    EXPECT_TRUE(near(a.get<UiRect>()->rectInCanvas(), {{20, 75}, {120, 125}}));
    EXPECT_TRUE(near(b.get<UiRect>()->rectInCanvas(), {{130, 50}, {330, 150}}));
    EXPECT_TRUE(near(c.get<UiRect>()->rectInCanvas(), {{340, 70}, {420, 130}})) << "the inactive child takes no room";
    EXPECT_TRUE(near(free.get<UiRect>()->rectInCanvas(), {{970, 170}, {1010, 210}})) << "placed by its own anchors";

    // Centred block, children filling the row's thickness, the free length shared by those without a width.
    layout.childAlignment = {0.5f, 0.5f};
    layout.fillAcross = true;
    layout.shareFreeSpace = true;
    // free length: 950 - 2 * 10 spacing - 200 (B) = 730, shared by A and C
    EXPECT_TRUE(near(a.get<UiRect>()->rectInCanvas(), {{20, 10}, {385, 190}}));
    EXPECT_TRUE(near(b.get<UiRect>()->rectInCanvas(), {{395, 50}, {595, 150}})) << "B keeps its preferred height";
    EXPECT_TRUE(near(c.get<UiRect>()->rectInCanvas(), {{605, 10}, {970, 190}}));

    layout.shareFreeSpace = false;
    layout.fillAcross = false;
    // block 100 + 200 + 80 + 20 = 400 wide, centred in 950: starts at 20 + 275
    EXPECT_TRUE(near(a.get<UiRect>()->rectInCanvas().min, {295, 75}));
}

TEST_F(UiTest, VerticalLayoutsOfRowsMakeAGrid) {
    // A shop grid: a column of rows, each row three cells sharing its width.
    SceneObject& grid = ui("Grid", UiRect::anchored({0, 0}, {0, 0}, {640, 440}, {0, 0}));
    auto& column = grid.add<rf::UiVerticalLayout>();
    column.padding = rf::UiMargins::all(20);
    column.spacing = 20;
    column.fillAcross = true;
    column.shareFreeSpace = true;
    std::vector<SceneObject*> cells;
    for (int r = 0; r < 2; ++r) {
        SceneObject& row = ui("Row", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {10, 10}), &grid);
        auto& h = row.add<rf::UiHorizontalLayout>();
        h.spacing = 20;
        h.fillAcross = true;
        h.shareFreeSpace = true;
        for (int c = 0; c < 3; ++c) cells.push_back(&ui("Cell", UiRect::anchored({0.5f, 0.5f}, {0, 0}, {1, 1}), &row));
    }
    // inner 600 x 400; rows 190 tall from the top; cells (600 - 40) / 3 wide
    const float w = 560.0f / 3.0f;
    EXPECT_TRUE(near(cells[0]->get<UiRect>()->rectInCanvas(), {{20, 230}, {20 + w, 420}}));
    EXPECT_TRUE(near(cells[2]->get<UiRect>()->rectInCanvas(), {{620 - w, 230}, {620, 420}}));
    EXPECT_TRUE(near(cells[4]->get<UiRect>()->rectInCanvas(), {{40 + w, 20}, {40 + 2 * w, 210}}));
}

}  // namespace
