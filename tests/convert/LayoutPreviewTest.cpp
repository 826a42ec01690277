#include "convert/LayoutPreview.h"

#include "support/PreviewRequests.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

using convert::TPictureItem;
using convert::TPreviewLayout;
using convert::TPreviewRequest;

struct TBox
{
    int x, y, width, height;
    friend bool operator==(const TBox&, const TBox&) = default;
    friend std::ostream& operator<<(std::ostream& os, const TBox& b)
    {
        return os << "(" << b.x << ", " << b.y << ") " << b.width << " x " << b.height;
    }
};

TPictureItem Picture(int width, int height, int rotation = 0)
{
    TPictureItem item;
    item.path = "picture.png";
    item.width = width;
    item.height = height;
    item.rotation = rotation;
    return item;
}

using testsupport::A4PreviewRequest;

// The placed boxes of the cells that show a picture, in row-major order.
std::vector<TBox> PlacedBoxes(const TPreviewLayout& layout)
{
    std::vector<TBox> boxes;
    for (const auto& cell : layout.cells)
        if (cell.image >= 0)
            boxes.push_back({cell.placedX, cell.placedY, cell.placedWidth, cell.placedHeight});
    return boxes;
}

TEST(LayOutPreview, A4WithOneCentimetre)
{
    const TPreviewLayout layout = convert::LayOutPreview(A4PreviewRequest({Picture(300, 200)}));
    EXPECT_EQ(layout.pageWidth, 353);
    EXPECT_EQ(layout.pageHeight, 500);
    EXPECT_DOUBLE_EQ(layout.factor, 500.0 / 842);
    EXPECT_EQ(layout.margin, 17);
    EXPECT_EQ(layout.cellWidth, 319);
    EXPECT_EQ(layout.cellHeight, 466);
    EXPECT_EQ(layout.pageCellWidth, 538);
    EXPECT_EQ(layout.pageCellHeight, 785);
    // Smaller than its real cell, the picture keeps its real proportion to the cell, centred
    // in the grid area: 17 + (319 - 178) div 2, 17 + (466 - 119) div 2.
    EXPECT_EQ(PlacedBoxes(layout), (std::vector<TBox>{{87, 190, 178, 119}}));
    EXPECT_TRUE(layout.pageNumber);
    EXPECT_EQ(layout.numberSize, 7);
    EXPECT_EQ(layout.numberX, 176);
    EXPECT_EQ(layout.numberY, 483);
}

TEST(LayOutPreview, SmallPageAtFullScale)
{
    TPreviewRequest request;
    request.pageWidth = 400;
    request.pageHeight = 300;
    request.pageNumbers = true;
    const TPreviewLayout layout = convert::LayOutPreview(request);
    EXPECT_EQ(layout.pageWidth, 400);
    EXPECT_EQ(layout.pageHeight, 300);
    EXPECT_DOUBLE_EQ(layout.factor, 1.0);
    EXPECT_EQ(layout.cellWidth, 400);
    // Round(18 x 300 / 842) = 6 is raised to 8; Round(8 x 400 / 400) = 8.
    EXPECT_EQ(layout.numberSize, 8);
    EXPECT_EQ(layout.numberX, 200);
    EXPECT_EQ(layout.numberY, 282);
    EXPECT_TRUE(PlacedBoxes(layout).empty());
}

// The picture-size choice with a 10 x 10 first picture at 1 % and 1.5 cm gives an 85 x 85
// page whose margins leave no room: e = 43, cells -1 x -1, real cells 0 x 0.
TEST(LayOutPreview, PageWithoutRoomShowsNoPicture)
{
    for (const TPictureItem& picture : {Picture(10, 10), Picture(0, 0), Picture(10, 10, 90)})
    {
        TPreviewRequest request;
        request.pageWidth = 85;
        request.pageHeight = 85;
        request.marginTenths = 15;
        request.pageNumbers = true;
        request.pictures = {picture};
        const TPreviewLayout layout = convert::LayOutPreview(request);
        EXPECT_EQ(layout.pageWidth, 85);
        EXPECT_EQ(layout.margin, 43);
        EXPECT_EQ(layout.cellWidth, -1);
        EXPECT_EQ(layout.pageCellWidth, 0);
        EXPECT_TRUE(PlacedBoxes(layout).empty());
        EXPECT_EQ(layout.cells.at(0).placedWidth, 0);
        EXPECT_EQ(layout.numberSize, 8);
        EXPECT_EQ(layout.numberX, 42);
        EXPECT_EQ(layout.numberY, 67);
    }
}

struct TSizeCase
{
    const char* name;
    int rows, columns;
    TPictureItem picture;
    int placedWidth, placedHeight;
    bool shown; // false: the cell stays blank
};
void PrintTo(const TSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreviewPictureSizeTest : public testing::TestWithParam<TSizeCase>
{
};

// One picture in the first cell of A4 with 1.0 cm.
TEST_P(PreviewPictureSizeTest, SizedAgainstItsCell)
{
    const TSizeCase& c = GetParam();
    TPreviewRequest request = A4PreviewRequest({c.picture});
    request.rows = c.rows;
    request.columns = c.columns;
    const TPreviewLayout layout = convert::LayOutPreview(request);
    const auto& cell = layout.cells.at(0);
    EXPECT_EQ(cell.placedWidth, c.placedWidth);
    EXPECT_EQ(cell.placedHeight, c.placedHeight);
    EXPECT_EQ(cell.image, c.shown ? 0 : -1);
    EXPECT_EQ(cell.rotation, c.shown ? c.picture.rotation : 0);
}

const TSizeCase kSizeCases[] = {
    {"SmallerThanRealCell", 1, 1, Picture(300, 200), 178, 119, true},
    // Turned a quarter, width and height swap before the sizing; a half turn swaps nothing.
    {"TurnedQuarter", 1, 1, Picture(200, 300, 90), 178, 119, true},
    {"TurnedThreeQuarters", 1, 1, Picture(200, 300, 270), 178, 119, true},
    {"TurnedHalf", 1, 1, Picture(200, 300, 180), 119, 178, true},
    // As wide as the real cell: fitted into the preview cell instead, 319 / 538 of it.
    {"AsWideAsRealCell", 1, 1, Picture(538, 100), 319, 59, true},
    {"LargerIsFitted", 1, 1, Picture(3000, 2000), 319, 213, true},
    // "2 x 2": cells 159 x 233, real cells 269 x 392.
    {"TwoByTwoFitted", 2, 2, Picture(300, 200), 159, 106, true},
    {"TwoByTwoSmaller", 2, 2, Picture(100, 100), 59, 59, true},
    {"UnreadableStaysBlank", 1, 1, Picture(0, 0), 0, 0, false},
    {"TinyStaysVisible", 1, 1, Picture(1, 1), 1, 1, true},
    // "4 x 4": cells 79 x 116; the height rounds away, the picture still takes its column.
    {"TooThinToDraw", 4, 4, Picture(300, 1), 79, 0, true},
};

INSTANTIATE_TEST_SUITE_P(LayOutPreview, PreviewPictureSizeTest, testing::ValuesIn(kSizeCases),
                         testsupport::TCaseName());

struct TPositionCase
{
    const char* name;
    int position;
    std::vector<TBox> placed;
};
void PrintTo(const TPositionCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreviewPositionTest : public testing::TestWithParam<TPositionCase>
{
};

// A 400 x 300 page without margin, "2 x 2" (cells 200 x 150 both on the page and in the
// preview), pictures 100 x 50, 400 x 100 (fitted to 200 x 50) and 60 x 120 turned a quarter
// (120 x 60): rows close up to 50 and 60, columns to 120 and 200, a block of 320 x 110.
TEST_P(PreviewPositionTest, BlockMovesToTheAnchor)
{
    TPreviewRequest request;
    request.pageWidth = 400;
    request.pageHeight = 300;
    request.rows = 2;
    request.columns = 2;
    request.position = GetParam().position;
    request.pictures = {Picture(100, 50), Picture(400, 100), Picture(60, 120, 90)};
    const TPreviewLayout layout = convert::LayOutPreview(request);
    EXPECT_EQ(PlacedBoxes(layout), GetParam().placed);
    EXPECT_EQ(layout.Cell(1, 0).cellHeight, 60);
    EXPECT_EQ(layout.Cell(1, 1).cellWidth, 200);
    EXPECT_EQ(layout.Cell(1, 1).image, -1);
    EXPECT_EQ(layout.Cell(1, 0).rotation, 90);
}

const TPositionCase kPositionCases[] = {
    {"TopLeft", 0, {{10, 0, 100, 50}, {120, 0, 200, 50}, {0, 50, 120, 60}}},
    {"Top", 1, {{50, 0, 100, 50}, {160, 0, 200, 50}, {40, 50, 120, 60}}},
    {"Centre", 4, {{50, 95, 100, 50}, {160, 95, 200, 50}, {40, 145, 120, 60}}},
    {"Right", 5, {{90, 95, 100, 50}, {200, 95, 200, 50}, {80, 145, 120, 60}}},
    {"BottomLeft", 6, {{10, 190, 100, 50}, {120, 190, 200, 50}, {0, 240, 120, 60}}},
    {"BottomRight", 8, {{90, 190, 100, 50}, {200, 190, 200, 50}, {80, 240, 120, 60}}},
};

INSTANTIATE_TEST_SUITE_P(LayOutPreview, PreviewPositionTest, testing::ValuesIn(kPositionCases),
                         testsupport::TCaseName());

TEST(LayOutPreview, GridClosesUpAroundABlankCell)
{
    // "1 x 2" on a 400 x 300 page: the unreadable first picture takes no room, so the second
    // one alone is centred in the whole grid area.
    TPreviewRequest request;
    request.pageWidth = 400;
    request.pageHeight = 300;
    request.columns = 2;
    request.pictures = {Picture(0, 0), Picture(100, 100), Picture(50, 50)};
    const TPreviewLayout layout = convert::LayOutPreview(request);
    EXPECT_EQ(PlacedBoxes(layout), (std::vector<TBox>{{150, 100, 100, 100}}));
    EXPECT_EQ(layout.Cell(0, 1).image, 1);
    // Pictures beyond the grid are not on the first page.
    EXPECT_EQ(layout.cells.size(), 2u);
}

TEST(LayOutPreview, PageSidesAndCountsBelowOneCountAsOne)
{
    TPreviewRequest request;
    request.pageWidth = 0;
    request.pageHeight = -5;
    request.rows = 0;
    request.columns = -1;
    request.pageNumbers = true;
    const TPreviewLayout layout = convert::LayOutPreview(request);
    EXPECT_EQ(layout.pageWidth, 1);
    EXPECT_EQ(layout.pageHeight, 1);
    EXPECT_EQ(layout.cells.size(), 1u);
    EXPECT_EQ(layout.numberSize, 8);
}

// The preview of a conversion's settings: the page size in force, the grid of the pages, the
// position (centred for the picture-size choice, whose position list is hidden), the margin in
// tenths rounded half to even, and as many pictures as one page holds.
struct TRequestCase
{
    const char* name;
    int paperChoice;
    std::string merge;
    int position;
    double margin;
    int pictures; // in the list
    // what the preview is asked to show
    int rows, columns, shownPosition, marginTenths, shownPictures;
};
void PrintTo(const TRequestCase& c, std::ostream* os)
{
    *os << c.name;
}

const TRequestCase kRequestCases[] = {
    {"a4_2x3_ten_pictures", 4, "2 x 3", 0, 1.0, 10, 2, 3, 0, 10, 6},
    {"grid_longer_than_list", 4, "3 x 3", 8, 0.25, 4, 3, 3, 8, 2, 4},
    {"no_grid", 4, "None", 5, 1.35, 3, 1, 1, 5, 14, 1},
    {"half_tenth_to_even", 4, "None", 4, 0.45, 1, 1, 1, 4, 4, 1},
    {"picture_size_ignores_grid_and_position", convert::kPictureSizeChoice, "2 x 2", 0, 1.0, 5, 1,
     1, convert::kCentrePosition, 10, 1},
    {"custom_keeps_grid", convert::kCustomChoice, "1 x 2", 2, 0, 0, 1, 2, 2, 0, 0},
};

class PreviewRequestTest : public testing::TestWithParam<TRequestCase>
{
};

TEST_P(PreviewRequestTest, ShowsWhatTheJobLaysOut)
{
    const TRequestCase& c = GetParam();
    convert::ConversionSettings settings;
    settings.paperChoice = c.paperChoice;
    settings.merge = c.merge;
    settings.position = c.position;
    settings.margin = c.margin;
    settings.pageNumbers = true;
    settings.pageWidth = 611;
    settings.pageHeight = 377;
    std::vector<TPictureItem> pictures;
    for (int i = 0; i < c.pictures; ++i)
        pictures.push_back(Picture(10 + i, 20));

    const TPreviewRequest request = convert::PreviewRequestOf(settings, pictures);
    EXPECT_EQ(request.rows, c.rows);
    EXPECT_EQ(request.columns, c.columns);
    EXPECT_EQ(request.position, c.shownPosition);
    EXPECT_EQ(request.marginTenths, c.marginTenths);
    EXPECT_TRUE(request.pageNumbers);
    EXPECT_EQ(request.pageWidth, 611);
    EXPECT_EQ(request.pageHeight, 377);
    ASSERT_EQ(request.pictures.size(), static_cast<std::size_t>(c.shownPictures));
    for (std::size_t i = 0; i < request.pictures.size(); ++i)
        EXPECT_EQ(request.pictures[i].width, 10 + static_cast<int>(i));
    // The job's pages have the same grid.
    EXPECT_EQ(convert::GridShapeOf(settings), (convert::TGridShape{c.rows, c.columns}));
}

INSTANTIATE_TEST_SUITE_P(PreviewRequestOf, PreviewRequestTest, testing::ValuesIn(kRequestCases),
                         testsupport::TCaseName());

struct TPlaceCase
{
    const char* name;
    convert::TWindowRect screen;
    int mainLeft;
    int left;
    int mainWidth = 962;
    convert::TPreviewPlaceRule rule = {};
};
void PrintTo(const TPlaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PreviewWindowPlaceTest : public testing::TestWithParam<TPlaceCase>
{
};

// The main window is 962 (or the row's width) x 575 at y 212.
TEST_P(PreviewWindowPlaceTest, BesideTheMainWindow)
{
    const TPlaceCase& c = GetParam();
    const convert::TWindowPlace place = convert::PreviewWindowPlace(
        c.screen, convert::TWindowRect{c.mainLeft, 212, c.mainWidth, 575}, c.rule);
    EXPECT_EQ(place, (convert::TWindowPlace{c.left, 212}));
}

const TPlaceCase kPlaceCases[] = {
    {"LeftEdgeOpensRight", {0, 0, 1600, 1000}, 0, 962},
    {"RightEdgeOpensLeft", {0, 0, 1600, 1000}, 638, 68},
    {"CentredOpensAtScreenEdge", {0, 0, 1600, 1000}, 319, 0},
    // 570 pixels free on the right are enough, 569 are not.
    {"JustEnoughRoomRight", {0, 0, 1600, 1000}, 68, 1030},
    {"JustTooLittleRoomRight", {0, 0, 1600, 1000}, 69, 0},
    {"JustEnoughRoomLeft", {0, 0, 1600, 1000}, 570, 0},
    {"JustTooLittleRoomLeft", {0, 0, 1600, 1000}, 569, 0},
    // A second screen to the right: the rule works in that screen's coordinates.
    {"SecondScreenOpensRight", {1600, 0, 1920, 1080}, 1600, 2562},
    {"SecondScreenOpensLeft", {1600, 0, 1920, 1080}, 2300, 1730},
    {"SecondScreenEdge", {1600, 0, 1920, 1080}, 2000, 1600},
    // A rule that falls back to a place measured from the screen's right edge (an 812-wide
    // main window needing 449 free pixels, stepping 434 to the left, else 450 from the right).
    {"FromRightOpensRight", {0, 0, 1600, 1000}, 0, 812, 812, {449, 434, 450}},
    {"FromRightOpensLeft", {0, 0, 1600, 1000}, 700, 266, 812, {449, 434, 450}},
    {"FromRightFallsBack", {0, 0, 1600, 1000}, 394, 1150, 812, {449, 434, 450}},
    {"FromRightOnSecondScreen", {1600, 0, 1280, 1024}, 1834, 2430, 812, {449, 434, 450}},
};

INSTANTIATE_TEST_SUITE_P(LayOutPreview, PreviewWindowPlaceTest, testing::ValuesIn(kPlaceCases),
                         testsupport::TCaseName());

} // namespace
