/*
 * Tests the grid that lays pictures out on a page. It covers reading the merge text into rows and
 * columns, shrinking a picture into a box without changing its aspect, and splitting the page into
 * equal cells inside the margin. It also covers closing the grid up around the placed pictures and
 * anchoring the block at one of nine positions. Place fits a picture into a cell and centres it,
 * as the loader does, and PlacedBoxes gathers the rectangles of filled cells in row order, so a
 * whole layout can be compared at once.
 */
#include "convert/PageGrid.h"
#include "convert/PageGeometry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

using convert::PageGrid;
using convert::TGridShape;

struct TMergeCase
{
    const char* name;
    const char* text;
    TGridShape shape;
};
void PrintTo(const TMergeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseMergeTextTest : public testing::TestWithParam<TMergeCase>
{
};

TEST_P(ParseMergeTextTest, RowsAndColumns)
{
    EXPECT_EQ(convert::ParseMergeText(GetParam().text), GetParam().shape);
}

// "2 x 3" reads as 2 rows and 3 columns. Only the first digit after the separator counts, so "1 x
// 12" gives 1 x 1. An unreadable, zero or negative count becomes 1. An upper-case X is not a
// separator, so that text falls back to 1 x 1.
const TMergeCase kMergeCases[] = {
    {"None", "None", {1, 1}},
    {"TwoByThree", "2 x 3", {2, 3}},
    {"FourByOne", "4 x 1", {4, 1}},
    {"NoBlanks", "3x4", {3, 4}},
    // The translated form: rows before the row separator, the first digit after it.
    {"RowSeparator", "2\xE8\xA1\x8C 3\xE5\x88\x97", {2, 3}},
    {"RowSeparatorWinsOverX", "2\xE8\xA1\x8C x 3", {2, 1}},
    {"OnlyFirstColumnDigitCounts", "1 x 12", {1, 1}},
    {"UnreadableRows", "a x 2", {1, 2}},
    {"UnreadableColumns", "2 x b", {2, 1}},
    {"ZeroCountsAsOne", "0 x 0", {1, 1}},
    {"NegativeCountsAsOne", "-2 x 2", {1, 2}},
    {"UpperCaseXIsNoSeparator", "2 X 3", {1, 1}},
};

INSTANTIATE_TEST_SUITE_P(PageGrid, ParseMergeTextTest, testing::ValuesIn(kMergeCases),
                         testsupport::TCaseName());

struct TFitCase
{
    const char* name;
    int boxWidth, boxHeight, width, height;
    int fittedWidth, fittedHeight;
    double factor;
};
void PrintTo(const TFitCase& c, std::ostream* os)
{
    *os << c.name;
}

class FitInsideTest : public testing::TestWithParam<TFitCase>
{
};

// FitInside changes the size in place and returns the factor it used; it never enlarges.
TEST_P(FitInsideTest, ShrinksOnlyAndKeepsTheAspect)
{
    const TFitCase& c = GetParam();
    int width = c.width;
    int height = c.height;
    const double factor = convert::FitInside(c.boxWidth, c.boxHeight, width, height);
    EXPECT_EQ(width, c.fittedWidth);
    EXPECT_EQ(height, c.fittedHeight);
    EXPECT_DOUBLE_EQ(factor, c.factor);
}

// 3000 x 2000 in 555 x 770 takes the smaller factor 555/3000 and becomes 555 x 370. 2000 x 3000
// takes 770/3000 and becomes 513.3, so 513. A zero or negative box still sets the size to the
// scaled value, which is not clamped to zero.
const TFitCase kFitCases[] = {
    {"SmallerStaysAsItIs", 500, 400, 300, 200, 300, 200, 1.0},
    {"ExactFitStays", 300, 200, 300, 200, 300, 200, 1.0},
    {"WiderIsShrunkByWidth", 300, 400, 600, 300, 300, 150, 0.5},
    {"TallerIsShrunkByHeight", 555, 770, 2000, 3000, 513, 770, 770.0 / 3000},
    {"PhotoInCell", 555, 770, 3000, 2000, 555, 370, 555.0 / 3000},
    // 7 x 0.5 = 3.5 rounds to 4, 5 x 0.5 = 2.5 rounds to 2.
    {"HalvesRoundToEven", 4, 10, 8, 5, 4, 2, 0.5},
    {"NoRoomGivesNothing", 0, 100, 50, 50, 0, 0, 0.0},
    {"NegativeBox", -14, -14, 40, 40, -14, -14, -14.0 / 40},
};

INSTANTIATE_TEST_SUITE_P(PageGrid, FitInsideTest, testing::ValuesIn(kFitCases),
                         testsupport::TCaseName());

// Puts a picture of the given placed size into cell k, as the loader would.
void Place(PageGrid& grid, int k, int width, int height)
{
    convert::PageCell& cell = grid.Cell(k);
    int w = width;
    int h = height;
    // The returned factor is not needed here; only the fitted size is used.
    convert::FitInside(cell.cellWidth, cell.cellHeight, w, h);
    cell.placedWidth = w;
    cell.placedHeight = h;
    // Halving with integers puts an odd spare point on the right or bottom side.
    cell.placedX = cell.cellX + (cell.cellWidth - w) / 2;
    cell.placedY = cell.cellY + (cell.cellHeight - h) / 2;
}

struct TBox
{
    int x, y, width, height;
    friend bool operator==(const TBox&, const TBox&) = default;
    friend std::ostream& operator<<(std::ostream& os, const TBox& b)
    {
        return os << "(" << b.x << ", " << b.y << ") " << b.width << " x " << b.height;
    }
};

// An empty cell has placedWidth 0 and is skipped, so the result lists only placed pictures, in
// row-major order.
std::vector<TBox> PlacedBoxes(const PageGrid& grid)
{
    std::vector<TBox> boxes;
    for (const auto& row : grid.rows)
        for (const auto& cell : row)
            if (cell.placedWidth > 0)
                boxes.push_back({cell.placedX, cell.placedY, cell.placedWidth, cell.placedHeight});
    return boxes;
}

TEST(StartPageGrid, EqualCellsInsideTheMargin)
{
    PageGrid grid;
    // 600 x 800 with a margin of 10 leaves 580 x 780. 580 / 3 truncates to 193 and 780 / 2 is 390,
    // so cell 5 (row 1, column 2) starts at 10 + 386, 10 + 390.
    convert::StartPageGrid(grid, 600, 800, 10, 2, 3);
    ASSERT_EQ(grid.RowCount(), 2);
    ASSERT_EQ(grid.ColumnCount(), 3);
    const convert::PageCell& last = grid.Cell(5);
    EXPECT_EQ(last.cellX, 10 + 193 * 2);
    EXPECT_EQ(last.cellY, 10 + 390);
    EXPECT_EQ(last.cellWidth, 193);
    EXPECT_EQ(last.cellHeight, 390);
    EXPECT_EQ(last.placedWidth, 0);

    // A new page frees the old cells with their pictures.
    grid.Cell(0).bitmap.Allocate(4, 4, imaging::TPixelFormat::Rgb24);
    // Starting again must release the bitmap put into cell 0, which IsEmpty on the new cell 0
    // confirms.
    convert::StartPageGrid(grid, 100, 100, 0, 1, 1);
    ASSERT_EQ(grid.RowCount(), 1);
    EXPECT_TRUE(grid.Cell(0).bitmap.IsEmpty());
    EXPECT_EQ(grid.Cell(0).cellWidth, 100);
}

struct TAnchorCase
{
    const char* name;
    int position;
    std::vector<TBox> placed;
};
void PrintTo(const TAnchorCase& c, std::ostream* os)
{
    *os << c.name;
}

class PackAndAnchorTest : public testing::TestWithParam<TAnchorCase>
{
};

// A 600 x 800 page without margin, "2 x 2", pictures 600 x 300, 200 x 200 and 100 x 400.
TEST_P(PackAndAnchorTest, ThreePicturesOnTwoByTwo)
{
    PageGrid grid;
    convert::StartPageGrid(grid, 600, 800, 0, 2, 2);
    // The 600 x 300 picture shrinks to 300 x 150 in its 300 x 400 cell; the other two fit
    // unchanged.
    Place(grid, 0, 600, 300);
    Place(grid, 1, 200, 200);
    Place(grid, 2, 100, 400);
    convert::PackAndAnchor(grid, GetParam().position);
    EXPECT_EQ(PlacedBoxes(grid), GetParam().placed);
    // The grid has closed up: rows 200 and 400 high, columns 300 and 200 wide.
    EXPECT_EQ(grid.Cell(0).cellHeight, 200);
    EXPECT_EQ(grid.Cell(3).cellHeight, 400);
    EXPECT_EQ(grid.Cell(2).cellWidth, 300);
    EXPECT_EQ(grid.Cell(3).cellWidth, 200);
    EXPECT_EQ(grid.Cell(3).cellX - grid.Cell(0).cellX, 300);
}

// Positions run 0 to 8 over a 3 by 3 layout, from top-left to bottom-right. The closed-up block is
// 500 x 600, so on the 600 x 800 page the centre shifts it by 50, 100 and bottom-right by 100,
// 200. In its 300 x 200 cell, the 150-high first picture sits 25 lower.
const TAnchorCase kAnchorCases[] = {
    {"TopLeft", 0, {{0, 25, 300, 150}, {300, 0, 200, 200}, {100, 200, 100, 400}}},
    {"Top", 1, {{50, 25, 300, 150}, {350, 0, 200, 200}, {150, 200, 100, 400}}},
    {"Left", 3, {{0, 125, 300, 150}, {300, 100, 200, 200}, {100, 300, 100, 400}}},
    {"Centre", 4, {{50, 125, 300, 150}, {350, 100, 200, 200}, {150, 300, 100, 400}}},
    {"Right", 5, {{100, 125, 300, 150}, {400, 100, 200, 200}, {200, 300, 100, 400}}},
    {"BottomLeft", 6, {{0, 225, 300, 150}, {300, 200, 200, 200}, {100, 400, 100, 400}}},
    {"BottomRight", 8, {{100, 225, 300, 150}, {400, 200, 200, 200}, {200, 400, 100, 400}}},
};

INSTANTIATE_TEST_SUITE_P(PageGrid, PackAndAnchorTest, testing::ValuesIn(kAnchorCases),
                         testsupport::TCaseName());

TEST(PackAndAnchor, NoneOnA4WithOneCentimetre)
{
    PageGrid grid;
    // MarginInPoints(1.0) is 28, which leaves a 539 x 786 cell on the 595 x 842 page.
    const int margin = convert::MarginInPoints(1.0);
    convert::StartPageGrid(grid, 595, 842, margin, 1, 1);
    EXPECT_EQ((TBox{grid.Cell(0).cellX, grid.Cell(0).cellY, grid.Cell(0).cellWidth,
                    grid.Cell(0).cellHeight}),
              (TBox{28, 28, 539, 786}));
    Place(grid, 0, 300, 200);
    convert::PackAndAnchor(grid, 4);
    // 28 + (539 - 300) / 2 = 147 and 28 + (786 - 200) / 2 = 321.
    EXPECT_EQ(PlacedBoxes(grid), (std::vector<TBox>{{147, 321, 300, 200}}));
}

TEST(PackAndAnchor, TruncatedCellsLeaveTheRightEdgeShort)
{
    PageGrid grid;
    // 599 / 4 truncates to 149, so four cells span 596, and a right-anchored block ends 3 points
    // short of the edge.
    convert::StartPageGrid(grid, 599, 100, 0, 1, 4);
    EXPECT_EQ(grid.Cell(3).cellWidth, 149);
    for (int k = 0; k < 4; ++k)
        Place(grid, k, 149, 100);
    convert::PackAndAnchor(grid, 5);
    const convert::PageCell& last = grid.Cell(3);
    EXPECT_EQ(last.placedX + last.placedWidth, 596);
}

TEST(PackAndAnchor, EmptyCellsTakeNoRoomOnAPartlyFilledPage)
{
    PageGrid grid;
    convert::StartPageGrid(grid, 600, 800, 0, 2, 2);
    Place(grid, 0, 100, 100);
    convert::PackAndAnchor(grid, 4);
    // Empty rows and columns shrink to nothing, so the 100 x 100 block is centred on the whole
    // page at 250, 350, not in its top-left quarter.
    EXPECT_EQ(PlacedBoxes(grid), (std::vector<TBox>{{250, 350, 100, 100}}));
}

} // namespace
