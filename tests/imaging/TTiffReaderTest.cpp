/*
 * Tests the TIFF reader and the format registry's frame counting, using files written by WriteTiff
 * from TTiffPage descriptions. The bilevel cases write a 21 x 13 black-and-white pattern under
 * each compression and photometric value, and expect a one-bit bitmap that is white where the
 * pattern is white. The colour cases write a four-pixel row in grey, RGB, RGBA, CMYK or palette
 * form, and expect 24-bit pixels within a tolerance, with alpha where the file has it. Further
 * tests cover tiles, multi-page files, the page budget set by kMaxFrames, and orientation values 1
 * to 8.
 */
#include "imaging/TTiffReader.h"
#include "imaging/TFormatRegistry.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <string>
#include <vector>

using imaging::EImageError;
using imaging::TIEBitmap;
using imaging::TPixelFormat;
using imaging::TReadRequest;
using imaging::TTiffReader;
using namespace testsupport;

namespace
{

// A black-and-white test pattern, true = white; 21 x 13 so rows end inside a byte.
bool PatternWhite(int x, int y)
{
    // Cells three wide and two high alternate, and the diagonal x == y is always white, so the
    // pattern has no short repeat that a shifted row could still match.
    return (x / 3 + y / 2) % 2 == 0 || x == y;
}
// 21 columns fill three bytes a row, with only five bits used in the last byte.
constexpr int kPatternWidth = 21, kPatternHeight = 13;

TTiffPage BilevelPage(int compression, int photometric, int tileSize)
{
    TTiffPage page;
    page.width = kPatternWidth;
    page.height = kPatternHeight;
    page.bitsPerSample = 1;
    page.samplesPerPixel = 1;
    page.photometric = photometric;
    page.compression = compression;
    page.tileSize = tileSize;
    // Rows are packed eight pixels a byte, leftmost pixel in the high bit, and padded to a whole
    // byte; 21 columns give 3 bytes.
    const std::size_t rowBytes = (kPatternWidth + 7) / 8;
    page.rows.assign(rowBytes * kPatternHeight, 0);
    for (int y = 0; y < kPatternHeight; ++y)
        for (int x = 0; x < kPatternWidth; ++x)
        {
            // min-is-white stores a 1 for black, min-is-black a 1 for white
            const bool bit = PatternWhite(x, y) == (photometric == PHOTOMETRIC_MINISBLACK);
            // Example: x = 10 sets bit 0x80 >> 2, that is 0x20, in byte 1 of its row.
            if (bit)
                page.rows[y * rowBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    return page;
}

struct TBilevelCase
{
    const char* name;
    int compression;
    int photometric;
    int tileSize;
};
void PrintTo(const TBilevelCase& c, std::ostream* os)
{
    *os << c.name;
}

// Most fax and run-length cases are min-is-white, and one fax case is also min-is-black. The last
// case stores the page in 16-pixel tiles instead of strips.
const std::vector<TBilevelCase> kBilevelCases = {
    {"uncompressed_min_is_white", COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, 0},
    {"uncompressed_min_is_black", COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 0},
    {"fax_group3", COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 0},
    {"fax_group4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 0},
    {"fax_group4_min_is_black", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISBLACK, 0},
    {"modified_huffman", COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, 0},
    {"lzw", COMPRESSION_LZW, PHOTOMETRIC_MINISBLACK, 0},
    {"packbits", COMPRESSION_PACKBITS, PHOTOMETRIC_MINISWHITE, 0},
    {"tiled_min_is_white", COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, 16},
};

class TiffBilevel : public testing::TestWithParam<TBilevelCase>
{
};

TEST_P(TiffBilevel, ArrivesAsOneBitWithWhiteWhereTheFileSaysWhite)
{
    const TBilevelCase& c = GetParam();
    testsupport::TTempDir dir;
    const auto path = dir / "page.tif";
    WriteTiff(path, {BilevelPage(c.compression, c.photometric, c.tileSize)});
    TIEBitmap bitmap;
    TTiffReader().ReadFrame(path, TReadRequest{}, bitmap);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Bit1);
    ASSERT_EQ(bitmap.Width(), kPatternWidth);
    ASSERT_EQ(bitmap.Height(), kPatternHeight);
    for (int y = 0; y < kPatternHeight; ++y)
    {
        for (int x = 0; x < kPatternWidth; ++x)
            ASSERT_EQ(bitmap.IsWhite(x, y), PatternWhite(x, y)) << x << "," << y;
        // Byte 2 holds pixels 16..20 in its top five bits. Its low three bits, 0x07, lie beyond
        // the width and must read as zero.
        EXPECT_EQ(bitmap.ScanLine(y)[2] & 0x07, 0) << "bits beyond the width are clear";
    }
}

INSTANTIATE_TEST_SUITE_P(TTiffReader, TiffBilevel, testing::ValuesIn(kBilevelCases),
                         testsupport::TCaseName());

struct TColourCase
{
    const char* name;
    TTiffPage page;
    std::vector<TRgb> expected;
    std::vector<int> alpha; // empty: no alpha plane
    // The largest per-channel difference Near accepts. It is nonzero where 16-bit, CMYK or alpha
    // values are scaled or mixed down to 8 bits.
    int tolerance;
};
void PrintTo(const TColourCase& c, std::ostream* os)
{
    *os << c.name;
}

// A page of one row with four pixels; bytes is taken as the packed data of that row.
TTiffPage Row(int bits, int samples, int photometric, std::vector<std::uint8_t> bytes)
{
    TTiffPage page;
    page.width = 4;
    page.height = 1;
    page.bitsPerSample = bits;
    page.samplesPerPixel = samples;
    page.photometric = photometric;
    page.rows = std::move(bytes);
    return page;
}
// Stores 16-bit samples as raw bytes in the machine's own byte order.
std::vector<std::uint8_t> Samples16(std::initializer_list<std::uint16_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (const std::uint16_t v : values)
    {
        const auto* p =
            reinterpret_cast<const std::uint8_t*>(&v); // native order, as libtiff writes
        bytes.insert(bytes.end(), p, p + 2);
    }
    return bytes;
}
TTiffPage Compressed(TTiffPage page, int compression)
{
    page.compression = compression;
    return page;
}
TTiffPage WithAlpha(TTiffPage page)
{
    page.extraSamples = {EXTRASAMPLE_UNASSALPHA};
    return page;
}
TTiffPage WithColormap(TTiffPage page)
{
    // Three planes of 256 16-bit entries, red first, then green, then blue; only indexes 0..3 are
    // filled.
    page.colormap.assign(3 * 256, 0);
    const std::uint16_t entries[4][3] = {
        {0xFFFF, 0, 0}, {0, 0xFFFF, 0}, {0x0A0A, 0x1414, 0x1E1E}, {0xFFFF, 0xFFFF, 0xFFFF}};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            page.colormap[c * 256 + i] = entries[i][c];
    return page;
}
// A 20 x 20 picture in 16 x 16 tiles, so the right and bottom tiles are only partly inside it.
// Each pixel holds x * 10, y * 10 and 7.
TTiffPage TiledGradient()
{
    TTiffPage page;
    page.width = 20;
    page.height = 20;
    page.tileSize = 16;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            page.rows.insert(page.rows.end(), {static_cast<std::uint8_t>(x * 10),
                                               static_cast<std::uint8_t>(y * 10), 7});
    return page;
}

const std::vector<TRgb> kFour = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}};
TRgb Grey(int v)
{
    return {v, v, v};
}

// Worked values: min-is-white maps 17 to 255 - 17 = 238. The 4-bit bytes 0x05 and 0xAF unpack to
// 0, 5, 10 and 15, which scale by 17 to 0, 85, 170 and 255. The 16-bit value 0x8080 reads as 128
// and 0x1212 as 18, and palette entry 0x0A0A reads as 10.
const std::vector<TColourCase> kColourCases = {
    {"grey_8bit",
     Row(8, 1, PHOTOMETRIC_MINISBLACK, {0, 17, 200, 255}),
     {Grey(0), Grey(17), Grey(200), Grey(255)},
     {},
     0},
    {"grey_8bit_min_is_white",
     Row(8, 1, PHOTOMETRIC_MINISWHITE, {0, 17, 200, 255}),
     {Grey(255), Grey(238), Grey(55), Grey(0)},
     {},
     0},
    {"grey_4bit",
     Row(4, 1, PHOTOMETRIC_MINISBLACK, {0x05, 0xAF}),
     {Grey(0), Grey(85), Grey(170), Grey(255)},
     {},
     0},
    {"grey_16bit",
     Row(16, 1, PHOTOMETRIC_MINISBLACK, Samples16({0, 0x8080, 0xFFFF, 0x1212})),
     {Grey(0), Grey(128), Grey(255), Grey(18)},
     {},
     1},
    {"rgb_8bit",
     Row(8, 3, PHOTOMETRIC_RGB, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}),
     kFour,
     {},
     0},
    {"rgb_8bit_lzw",
     Compressed(Row(8, 3, PHOTOMETRIC_RGB, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}),
                COMPRESSION_LZW),
     kFour,
     {},
     0},
    {"rgb_8bit_deflate",
     Compressed(Row(8, 3, PHOTOMETRIC_RGB, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}),
                COMPRESSION_ADOBE_DEFLATE),
     kFour,
     {},
     0},
    {"rgb_16bit",
     Row(16, 3, PHOTOMETRIC_RGB,
         Samples16({0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0x0A0A, 0x1414, 0x1E1E})),
     kFour,
     {},
     1},
    {"rgba_unassociated_alpha",
     WithAlpha(Row(8, 4, PHOTOMETRIC_RGB,
                   {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 100, 50, 20, 200})),
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 0}, {100, 50, 20}},
     {255, 128, 0, 200},
     2},
    {"cmyk",
     Row(8, 4, PHOTOMETRIC_SEPARATED,
         {0, 255, 255, 0, 255, 0, 255, 0, 255, 255, 0, 0, 0, 0, 0, 128}),
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {127, 127, 127}},
     {},
     1},
    {"palette_8bit",
     WithColormap(Row(8, 1, PHOTOMETRIC_PALETTE, {0, 1, 2, 3})),
     {{255, 0, 0}, {0, 255, 0}, {10, 20, 30}, {255, 255, 255}},
     {},
     0},
};

class TiffColour : public testing::TestWithParam<TColourCase>
{
};

// In the RGBA case the pixel with alpha 0 is expected as black, while the half-transparent green
// keeps its full colour. In the CMYK case the pixel 0, 0, 0, 128 reads as grey 127.
TEST_P(TiffColour, DecodesTo24BitWithAlphaWhereTheFileHasIt)
{
    const TColourCase& c = GetParam();
    testsupport::TTempDir dir;
    const auto path = dir / "page.tif";
    WriteTiff(path, {c.page});
    TIEBitmap bitmap;
    TTiffReader().ReadFrame(path, TReadRequest{}, bitmap);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.HasAlphaChannel(), !c.alpha.empty());
    for (int x = 0; x < 4; ++x)
    {
        EXPECT_PRED3(Near, PixelAt(bitmap, x, 0), c.expected[x], c.tolerance) << "pixel " << x;
        if (!c.alpha.empty())
        {
            EXPECT_EQ(bitmap.AlphaScanLine(0)[x], c.alpha[x]) << "pixel " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TTiffReader, TiffColour, testing::ValuesIn(kColourCases),
                         testsupport::TCaseName());

// Every position is compared exactly, including the pixels that fall in partial tiles.
TEST(TTiffReader, TiledColourPageIsPutTogetherFromItsTiles)
{
    testsupport::TTempDir dir;
    const auto path = dir / "tiled.tif";
    WriteTiff(path, {TiledGradient()});
    TIEBitmap bitmap;
    TTiffReader().ReadFrame(path, TReadRequest{}, bitmap);
    ASSERT_EQ(bitmap.Width(), 20);
    ASSERT_EQ(bitmap.Height(), 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(PixelAt(bitmap, x, y), (TRgb{x * 10, y * 10, 7})) << x << "," << y;
}

// Pages beyond the budget are left out, but the count tells how many the file really has so
// that a caller can say what was left out; the last page read is the budget's last.
TEST(TTiffReader, PagesBeyondTheBudgetAreCountedButNotRead)
{
    testsupport::TTempDir dir;
    const auto path = dir / "long.tif";
    std::vector<TTiffPage> pages(imaging::kMaxFrames + 200,
                                 Row(8, 1, PHOTOMETRIC_MINISBLACK, {7, 7, 7, 7}));
    // Only the last page inside the budget differs from the rest, so reading index kMaxFrames - 1
    // shows exactly which page that index reaches.
    pages[imaging::kMaxFrames - 1] = Row(8, 1, PHOTOMETRIC_MINISBLACK, {99, 99, 99, 99});
    WriteTiff(path, pages);

    // The reader counts every page in the file. CountFramesAndTotal and CountFrames cap the
    // readable count at kMaxFrames and report the rest as left out.
    EXPECT_EQ(TTiffReader().FrameCount(path), imaging::kMaxFrames + 200);
    const imaging::TFrameCount count = imaging::CountFramesAndTotal(path);
    EXPECT_EQ(count.readable, imaging::kMaxFrames);
    EXPECT_EQ(count.total, imaging::kMaxFrames + 200);
    EXPECT_EQ(count.LeftOut(), 200);
    EXPECT_EQ(imaging::CountFrames(path), imaging::kMaxFrames);
    TIEBitmap bitmap;
    imaging::ReadPicture(path, imaging::kMaxFrames - 1, bitmap);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), (TRgb{99, 99, 99}));
    // Index kMaxFrames lies past the budget and throws, even though the file has such a page.
    EXPECT_THROW(imaging::ReadPicture(path, imaging::kMaxFrames, bitmap), EImageError);
}

TEST(TTiffReader, ThreePagesAreThreeFramesWithTheirOwnContents)
{
    testsupport::TTempDir dir;
    const auto path = dir / "scan.tif";
    TTiffPage red;
    red.width = 8;
    red.height = 6;
    for (int i = 0; i < 8 * 6; ++i)
        red.rows.insert(red.rows.end(), {200, 10, 20});
    TTiffPage fax = BilevelPage(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 0);
    TTiffPage grey = Row(8, 1, PHOTOMETRIC_MINISBLACK, {99, 99, 99, 99});
    // The pages differ in size and pixel format, so each read must rebuild the bitmap from its own
    // page.
    WriteTiff(path, {red, fax, grey});

    EXPECT_EQ(TTiffReader().FrameCount(path), 3);
    EXPECT_EQ(imaging::CountFrames(path), 3);
    TIEBitmap bitmap;
    auto result = imaging::ReadPicture(path, 0, bitmap);
    EXPECT_EQ(result.fullWidth, 8);
    EXPECT_EQ(PixelAt(bitmap, 7, 5), (TRgb{200, 10, 20}));
    result = imaging::ReadPicture(path, 1, bitmap);
    EXPECT_EQ(result.fullWidth, kPatternWidth);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Bit1);
    EXPECT_EQ(bitmap.IsWhite(3, 0), PatternWhite(3, 0));
    EXPECT_EQ(bitmap.IsWhite(4, 2), PatternWhite(4, 2));
    result = imaging::ReadPicture(path, 2, bitmap);
    EXPECT_EQ(result.fullWidth, 4);
    EXPECT_EQ(PixelAt(bitmap, 3, 0), Grey(99));
    // Asking for a fourth page throws and leaves the bitmap empty rather than still holding the
    // previous page.
    EXPECT_THROW(imaging::ReadPicture(path, 3, bitmap), EImageError);
    EXPECT_TRUE(bitmap.IsEmpty());
}

class TiffOrientation : public testing::TestWithParam<int>
{
};

TEST_P(TiffOrientation, OrientationTagIsAppliedAndSizeIsUpright)
{
    const int orientation = GetParam();
    // StoredQuadrants gives the stored size and pixel layout for each orientation. Whatever is
    // stored, the read must come back as the orientation-1 layout at 64 x 32.
    const TStoredQuadrants stored = StoredQuadrants(orientation);
    TTiffPage page;
    page.width = stored.width;
    page.height = stored.height;
    page.orientation = orientation;
    page.rows = QuadrantPixels(stored);
    testsupport::TTempDir dir;
    const auto path = dir / "turned.tif";
    WriteTiff(path, {page});
    TIEBitmap bitmap;
    const auto result = TTiffReader().ReadFrame(path, TReadRequest{}, bitmap);
    EXPECT_EQ(result.fullWidth, 64);
    EXPECT_EQ(result.fullHeight, 32);
    ExpectQuadrants(bitmap, StoredQuadrants(1), 0);
}

// Range(1, 9) runs orientations 1 to 8, with 9 excluded.
INSTANTIATE_TEST_SUITE_P(TTiffReader, TiffOrientation, testing::Range(1, 9),
                         [](const auto& testInfo)
                         { return "orientation_" + std::to_string(testInfo.param); });

} // namespace
