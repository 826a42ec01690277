/*
 * Checks the page-size arithmetic: rounding half to even into whole points, the paper table and
 * its landscape turn, centimetre margins in points, the first page of the picture-size choice, how
 * a paper choice fills the settings, and whether a margin leaves room on the page. Plain TEST
 * cases check the single functions. The margin check runs through a parameterised fixture whose
 * cases are named by the shared case-name helper.
 */
#include "convert/PageGeometry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{

using convert::ConversionSettings;
using convert::TPageSize;

// Halves go to the even neighbour for both signs, and values just off a half round normally. A
// value beyond the int range saturates at 2147483647 instead of wrapping.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    EXPECT_EQ(convert::RoundHalfEven(0.5), 0);
    EXPECT_EQ(convert::RoundHalfEven(1.5), 2);
    EXPECT_EQ(convert::RoundHalfEven(2.5), 2);
    EXPECT_EQ(convert::RoundHalfEven(-2.5), -2);
    EXPECT_EQ(convert::RoundHalfEven(-3.5), -4);
    EXPECT_EQ(convert::RoundHalfEven(2.4999), 2);
    EXPECT_EQ(convert::RoundHalfEven(2.5001), 3);
    EXPECT_EQ(convert::RoundHalfEven(1e300), 2147483647);
}

// Row 4 gives 595 x 842, and landscape swaps the pair. Rows 12 and -1 throw std::out_of_range, so
// 0 to 11 are the valid rows.
TEST(PaperPageSize, RowsAndLandscape)
{
    EXPECT_EQ(convert::PaperPageSize(4, false), (TPageSize{595, 842}));
    EXPECT_EQ(convert::PaperPageSize(4, true), (TPageSize{842, 595}));
    EXPECT_EQ(convert::PaperPageSize(7, false), (TPageSize{501, 709}));
    // Ledger is stored wide; turned, it is the Tabloid sheet.
    EXPECT_EQ(convert::PaperPageSize(10, false), (TPageSize{1224, 792}));
    EXPECT_EQ(convert::PaperPageSize(10, true), convert::PaperPageSize(11, false));
    EXPECT_THROW(convert::PaperPageSize(12, false), std::out_of_range);
    EXPECT_THROW(convert::PaperPageSize(-1, false), std::out_of_range);
}

// At 72 points per 2.54 cm, rounded half-even: 0.5 cm is about 14.17, so 14, and 1.5 cm is about
// 42.52, so 43.
TEST(Margin, PointsForTheHalfCentimetreSteps)
{
    const int expected[] = {0, 14, 28, 43, 57, 71, 85, 99, 113, 128, 142};
    for (int step = 0; step <= 10; ++step)
        EXPECT_EQ(convert::MarginInPoints(step * 0.5), expected[step]) << step * 0.5 << " cm";
}

// 0.3 cm is about 8.50 points. Doubled before rounding it is 17.01, so 17, while doubling the
// rounded 9 gives 18. 10 cm is about 283.46 points, doubled 566.9, so 567.
TEST(Margin, DoubledMarginIsRoundedOnce)
{
    EXPECT_EQ(convert::DoubledMargin(0.3), 17);
    EXPECT_EQ(2 * convert::MarginInPoints(0.3), 18);
    EXPECT_EQ(convert::DoubledMargin(1.0), 57);
    EXPECT_EQ(convert::DoubledMargin(10.0), 567);
}

TEST(FirstPicturePageSize, ScaleMarginAndTurn)
{
    // 1000 x 500 at a scale of 50 percent is 500 x 250, and a 1 cm margin on both sides adds 57,
    // giving 557 x 307. A rotation of 90 swaps the sides and 180 does not. Without the flag the
    // page is 1 x 1.
    EXPECT_EQ(convert::FirstPicturePageSize(true, 1000, 500, 0, 50, 1.0), (TPageSize{557, 307}));
    EXPECT_EQ(convert::FirstPicturePageSize(true, 1000, 500, 90, 50, 1.0), (TPageSize{307, 557}));
    EXPECT_EQ(convert::FirstPicturePageSize(true, 1000, 500, 180, 50, 1.0), (TPageSize{557, 307}));
    EXPECT_EQ(convert::FirstPicturePageSize(false, 1000, 500, 0, 50, 1.0), (TPageSize{1, 1}));
    // 5 x 50 / 100 = 2.5 rounds to even.
    EXPECT_EQ(convert::FirstPicturePageSize(true, 5, 7, 0, 50, 0), (TPageSize{2, 4}));
}

TEST(PicturePageSize, PixelsAsPointsTurnedForQuarterTurns)
{
    EXPECT_EQ(convert::PicturePageSize(1000, 500, 0), (TPageSize{1000, 500}));
    EXPECT_EQ(convert::PicturePageSize(1000, 500, 270), (TPageSize{500, 1000}));
}

TEST(ApplyPaperChoice, FillsThePageSizeFromTheChoice)
{
    // A paper row ignores the size passed in. The custom choice clamps 20000 to 10000 and 0 to 1.
    // The picture-size choice takes its size from the extra argument.
    ConversionSettings settings;
    settings.paperChoice = 4;
    settings.landscape = true;
    convert::ApplyPaperChoice(settings, 300, 400);
    EXPECT_EQ(settings.pageWidth, 842);
    EXPECT_EQ(settings.pageHeight, 595);

    settings.paperChoice = convert::kCustomChoice;
    convert::ApplyPaperChoice(settings, 20000, 0);
    EXPECT_EQ(settings.pageWidth, 10000);
    EXPECT_EQ(settings.pageHeight, 1);

    settings.paperChoice = convert::kPictureSizeChoice;
    convert::ApplyPaperChoice(settings, 300, 400, {557, 307});
    EXPECT_EQ(settings.pageWidth, 557);
    EXPECT_EQ(settings.pageHeight, 307);
}

struct TMarginCase
{
    const char* name;
    int paperChoice;
    bool landscape;
    int width, height;
    double margin;
    bool fits;
};
// gtest calls PrintTo to show a parameter, so a failure names the case instead of dumping its
// bytes.
void PrintTo(const TMarginCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarginFitsTest : public testing::TestWithParam<TMarginCase>
{
};

TEST_P(MarginFitsTest, Result)
{
    const TMarginCase& c = GetParam();
    ConversionSettings settings;
    settings.paperChoice = c.paperChoice;
    settings.landscape = c.landscape;
    settings.pageWidth = c.width;
    settings.pageHeight = c.height;
    settings.margin = c.margin;
    EXPECT_EQ(convert::MarginFits(settings), c.fits);
}

// With 1 cm the doubled margin is 57 points, so the smaller custom side decides: 107 leaves
// exactly 50 and passes, while 106 leaves 49 and fails. A6 turned with 4.5 cm (255 doubled) leaves
// 297 - 255 = 42 on its stored width, so it fails, although the landscape width 421 would leave
// room.
const TMarginCase kMarginCases[] = {
    {"Custom100With1cmFails", convert::kCustomChoice, false, 100, 100, 1.0, false},
    {"Custom100WithHalfCmPasses", convert::kCustomChoice, false, 100, 100, 0.5, true},
    {"CustomUsesSmallerSide", convert::kCustomChoice, false, 1000, 106, 1.0, false},
    {"CustomExactly50Left", convert::kCustomChoice, false, 1000, 107, 1.0, true},
    {"A6With10cmFails", 6, false, 297, 421, 10.0, false},
    // A paper row is checked against its stored width, landscape or not.
    {"A6LandscapeStillUsesStoredWidth", 6, true, 421, 297, 4.5, false},
    {"A4With5cmPasses", 4, false, 595, 842, 5.0, true},
    {"PictureSizeIsNeverRefused", convert::kPictureSizeChoice, false, 40, 40, 10.0, true},
};

// TCaseName makes each case's name the test name gtest shows.
INSTANTIATE_TEST_SUITE_P(PageGeometry, MarginFitsTest, testing::ValuesIn(kMarginCases),
                         testsupport::TCaseName());

} // namespace
