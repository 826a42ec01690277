/*
 * Tests TIEBitmap's turning, allocation and alpha flattening. A numbered 3 x 2 picture lets each
 * turn be checked as a grid of pixel numbers, and Numbers also verifies that the colour channels
 * and alpha travelled with every pixel. A 1-bit picture is turned alongside its 24-bit copy so the
 * two code paths are compared. Flattening is checked against worked blends onto white, including
 * 1-bit pictures that either keep their format or become Rgb24. Each parameterised suite pairs a
 * case table with a PrintTo overload so that gtest prints the case name.
 */
#include "imaging/TIEBitmap.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using imaging::TIEBitmap;
using imaging::TPixelFormat;
using testsupport::PixelAt;

namespace
{

// A 3 x 2 picture whose pixels carry their number 1..6 (row by row) in every channel and in
// the alpha plane:  1 2 3
//                   4 5 6
TIEBitmap NumberedPicture()
{
    TIEBitmap bitmap(3, 2, TPixelFormat::Rgb24);
    bitmap.AddAlphaChannel();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
        {
            // Numbers stay at most 6, so id * 20 = 120 and id * 30 = 180 still fit a byte and the
            // casts never wrap.
            const auto id = static_cast<std::uint8_t>(y * 3 + x + 1);
            // Each pixel is 3 bytes from its row's ScanLine. The number goes in the first byte and
            // its tens and twenties in the next two, so a swapped or lost channel shows.
            std::uint8_t* p = bitmap.ScanLine(y) + x * 3;
            p[0] = id;
            p[1] = static_cast<std::uint8_t>(id * 10);
            p[2] = static_cast<std::uint8_t>(id * 20);
            bitmap.AlphaScanLine(y)[x] = static_cast<std::uint8_t>(id * 30);
        }
    return bitmap;
}

// The numbers of a bitmap made from NumberedPicture, row by row; checks that every pixel's
// channels and alpha moved together.
std::vector<std::vector<int>> Numbers(const TIEBitmap& bitmap)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        rows.emplace_back();
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            // Same layout as NumberedPicture: the first byte identifies the pixel after any turn,
            // and the other two bytes and the alpha must be its multiples.
            const std::uint8_t* p = bitmap.ScanLine(y) + x * 3;
            const int id = p[0];
            EXPECT_EQ(p[1], id * 10);
            EXPECT_EQ(p[2], id * 20);
            EXPECT_EQ(bitmap.AlphaScanLine(y)[x], id * 30);
            rows.back().push_back(id);
        }
    }
    return rows;
}

struct TTurnCase
{
    const char* name;
    int orientation; // 0: use Rotate(degrees) instead
    int degrees;
    std::vector<std::vector<int>> expected;
};
void PrintTo(const TTurnCase& c, std::ostream* os)
{
    *os << c.name;
}

// Expected grids are listed row by row after the turn, and a quarter turn makes the 3 x 2 picture
// 2 x 3. Positive degrees turn counter-clockwise, so Rotate(90) matches orientation 8, and
// Rotate(270) and Rotate(-90) match orientation 6. The 360 and 450 cases show angles are taken
// modulo 360. Orientation 9 lies outside 1..8 and must leave the picture as it was.
const std::vector<TTurnCase> kTurnCases = {
    {"orientation1_unchanged", 1, 0, {{1, 2, 3}, {4, 5, 6}}},
    {"orientation2_mirrored", 2, 0, {{3, 2, 1}, {6, 5, 4}}},
    {"orientation3_half_turn", 3, 0, {{6, 5, 4}, {3, 2, 1}}},
    {"orientation4_flipped", 4, 0, {{4, 5, 6}, {1, 2, 3}}},
    {"orientation5_transposed", 5, 0, {{1, 4}, {2, 5}, {3, 6}}},
    {"orientation6_clockwise", 6, 0, {{4, 1}, {5, 2}, {6, 3}}},
    {"orientation7_transversed", 7, 0, {{6, 3}, {5, 2}, {4, 1}}},
    {"orientation8_counter_clockwise", 8, 0, {{3, 6}, {2, 5}, {1, 4}}},
    {"orientation9_invalid_unchanged", 9, 0, {{1, 2, 3}, {4, 5, 6}}},
    {"rotate90", 0, 90, {{3, 6}, {2, 5}, {1, 4}}},
    {"rotate180", 0, 180, {{6, 5, 4}, {3, 2, 1}}},
    {"rotate270", 0, 270, {{4, 1}, {5, 2}, {6, 3}}},
    {"rotate_minus90", 0, -90, {{4, 1}, {5, 2}, {6, 3}}},
    {"rotate360", 0, 360, {{1, 2, 3}, {4, 5, 6}}},
    {"rotate450", 0, 450, {{3, 6}, {2, 5}, {1, 4}}},
};

class BitmapTurn : public testing::TestWithParam<TTurnCase>
{
};

// An orientation of 0 selects Rotate with the case's degrees; any other value, including the
// invalid 9, goes to Reorient.
void Turn(TIEBitmap& bitmap, const TTurnCase& c)
{
    if (c.orientation != 0)
        bitmap.Reorient(c.orientation);
    else
        bitmap.Rotate(c.degrees);
}

TEST_P(BitmapTurn, MovesEveryPixelAndItsAlphaExactly)
{
    TIEBitmap bitmap = NumberedPicture();
    Turn(bitmap, GetParam());
    EXPECT_EQ(Numbers(bitmap), GetParam().expected);
}

// A 1-bit picture turns through its own code path; it must stay 1-bit and agree with the
// same picture turned as 24-bit. 11 x 5 crosses a byte boundary in both directions.
TEST_P(BitmapTurn, OneBitPictureStaysOneBitAndMatchesColourTurn)
{
    // The pattern makes two of every five pixels white, staggered so that no row or column repeats
    // its neighbour, so a wrong turn shows.
    TIEBitmap bits(11, 5, TPixelFormat::Bit1);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x)
            bits.SetWhite(x, y, (x * 7 + y * 3) % 5 < 2);
    // The copy is taken before either turn, so both start from the same pixels, and the 24-bit
    // copy is the reference for the 1-bit path.
    TIEBitmap colour = bits;
    colour.ConvertToRgb24();
    Turn(bits, GetParam());
    Turn(colour, GetParam());
    // ASSERT stops the test when format or size differ, since the pixel loop below would then
    // compare mismatched grids.
    ASSERT_EQ(bits.PixelFormat(), TPixelFormat::Bit1);
    ASSERT_EQ(bits.Width(), colour.Width());
    ASSERT_EQ(bits.Height(), colour.Height());
    for (int y = 0; y < bits.Height(); ++y)
        for (int x = 0; x < bits.Width(); ++x)
            EXPECT_EQ(PixelAt(bits, x, y), PixelAt(colour, x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(TIEBitmap, BitmapTurn, testing::ValuesIn(kTurnCases),
                         testsupport::TCaseName());

TEST(TIEBitmap, RotateRefusesAnglesThatAreNotQuarterTurns)
{
    TIEBitmap bitmap = NumberedPicture();
    // Any angle that is not a multiple of 90 must throw std::invalid_argument.
    EXPECT_THROW(bitmap.Rotate(45), std::invalid_argument);
}

TEST(TIEBitmap, AllocateZeroesPixelsAndFreeImageEmpties)
{
    TIEBitmap bitmap(5, 4, TPixelFormat::Rgb24);
    // Every byte up to RowBytes is checked, so any row padding past the pixels must be zero too.
    for (int y = 0; y < 4; ++y)
        for (std::size_t i = 0; i < bitmap.RowBytes(); ++i)
            ASSERT_EQ(bitmap.ScanLine(y)[i], 0);
    // An alpha plane is added first so that FreeImage is also shown to drop it.
    bitmap.AddAlphaChannel();
    bitmap.FreeImage();
    EXPECT_TRUE(bitmap.IsEmpty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::None);
}

struct TFlattenCase
{
    const char* name;
    testsupport::TRgb colour;
    int alpha;
    testsupport::TRgb expected;
};
void PrintTo(const TFlattenCase& c, std::ostream* os)
{
    *os << c.name;
}

// Expected per channel is colour * alpha / 255 + 255 * (255 - alpha) / 255. For example, alpha 51
// on 200, 100, 0 gives 40 + 204 = 244, 20 + 204 = 224 and 0 + 204 = 204, and alpha 128 on black
// gives 255 * 127 / 255 = 127.
const std::vector<TFlattenCase> kFlattenCases = {
    {"transparent_black_becomes_white", {0, 0, 0}, 0, {255, 255, 255}},
    {"opaque_black_stays_black", {0, 0, 0}, 255, {0, 0, 0}},
    {"half_transparent_black_is_mid_grey", {0, 0, 0}, 128, {127, 127, 127}},
    {"faint_colour_is_mostly_white", {200, 100, 0}, 51, {244, 224, 204}},
    {"opaque_colour_unchanged", {12, 34, 56}, 255, {12, 34, 56}},
};

class BitmapFlatten : public testing::TestWithParam<TFlattenCase>
{
};

TEST_P(BitmapFlatten, BlendsOntoWhiteByOpacityAndDropsAlpha)
{
    const TFlattenCase& c = GetParam();
    TIEBitmap bitmap(2, 1, TPixelFormat::Rgb24);
    bitmap.AddAlphaChannel();
    for (int x = 0; x < 2; ++x)
    {
        std::uint8_t* p = bitmap.ScanLine(0) + x * 3;
        // The bytes go in blue, green, red order; the opaque cases show that PixelAt reads them
        // back into the same TRgb.
        p[0] = static_cast<std::uint8_t>(c.colour.b);
        p[1] = static_cast<std::uint8_t>(c.colour.g);
        p[2] = static_cast<std::uint8_t>(c.colour.r);
    }
    // Only the first pixel gets the case's alpha. The second keeps the alpha AddAlphaChannel gave
    // it, which the last check shows to be fully opaque.
    bitmap.AlphaScanLine(0)[0] = static_cast<std::uint8_t>(c.alpha);
    bitmap.FlattenAlphaOntoWhite();
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    EXPECT_EQ(PixelAt(bitmap, 0, 0), c.expected);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), c.colour); // its alpha stayed 255
}

INSTANTIATE_TEST_SUITE_P(TIEBitmap, BitmapFlatten, testing::ValuesIn(kFlattenCases),
                         testsupport::TCaseName());

TEST(TIEBitmap, FlatteningOneBitPicture)
{
    // Fully opaque: stays 1-bit. Partly transparent: becomes grey, transparent parts white.
    TIEBitmap opaque(9, 1, TPixelFormat::Bit1);
    // The freshly added plane is fully opaque, so flattening has nothing to blend and only drops
    // it.
    opaque.AddAlphaChannel();
    opaque.FlattenAlphaOntoWhite();
    EXPECT_EQ(opaque.PixelFormat(), TPixelFormat::Bit1);
    EXPECT_FALSE(opaque.HasAlphaChannel());

    TIEBitmap partly(9, 1, TPixelFormat::Bit1);
    partly.AddAlphaChannel();
    // One transparent pixel out of nine is enough to turn the whole picture into Rgb24.
    partly.AlphaScanLine(0)[8] = 0;
    partly.FlattenAlphaOntoWhite();
    EXPECT_EQ(partly.PixelFormat(), TPixelFormat::Rgb24);
    // Pixel 0 is black because a new bitmap is zeroed and that pixel stays opaque.
    EXPECT_EQ(PixelAt(partly, 0, 0), (testsupport::TRgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(partly, 8, 0), (testsupport::TRgb{255, 255, 255}));
}

TEST(TIEBitmap, FlattenWithoutAlphaChangesNothing)
{
    TIEBitmap bitmap = NumberedPicture();
    // The alpha plane is dropped first so there is nothing to flatten. The copy taken before the
    // call is then compared byte by byte, including row length.
    bitmap.DropAlphaChannel();
    const TIEBitmap before = bitmap;
    bitmap.FlattenAlphaOntoWhite();
    ASSERT_EQ(bitmap.RowBytes(), before.RowBytes());
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::memcmp(bitmap.ScanLine(y), before.ScanLine(y), bitmap.RowBytes()), 0);
}

} // namespace
