#include "pdf/encoders/TFaxEncoder.h"

#include "TTiffOracle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace pdf
{
// Names the mode in parameterised test names and failure messages.
inline void PrintTo(TFaxMode mode, std::ostream* os)
{
    *os << (mode == TFaxMode::Group4 ? "Group4" : "Group3TwoD");
}
} // namespace pdf

namespace
{

using Bytes = std::vector<std::uint8_t>;
using pdf::TFaxMode;

// A 1-bit picture in the encoder's terms: 1 = black, rows of ceil(width / 8) bytes, the unused
// low bits of each row's last byte 0.
struct TFaxImage
{
    int width = 0;
    int height = 0;
    Bytes rows;

    TFaxImage(int w, int h) : width(w), height(h), rows(RowBytes() * static_cast<std::size_t>(h)) {}
    std::size_t RowBytes() const { return (static_cast<std::size_t>(width) + 7) / 8; }
    std::uint8_t* Row(int y) { return rows.data() + RowBytes() * static_cast<std::size_t>(y); }
    void SetBlack(int x, int y) { Row(y)[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7)); }
    void FillBlack(int x0, int x1, int y)
    {
        for (int x = x0; x < x1; ++x)
            SetBlack(x, y);
    }
};

Bytes Encode(TFaxMode mode, const TFaxImage& image)
{
    pdf::TFaxEncoder encoder(mode, image.width);
    Bytes out;
    for (int y = 0; y < image.height; ++y)
        encoder.FaxEncodeRow(image.rows.data() + image.RowBytes() * static_cast<std::size_t>(y),
                             out);
    encoder.FaxFinish(out);
    return out;
}

// ---- exact bytes, worked out by hand from the code tables ----

struct TFaxBytesCase
{
    const char* name;
    TFaxMode mode;
    int width;
    Bytes rows; // one byte a row (width 8) or all zero rows
    int height;
    Bytes out;
};

void PrintTo(const TFaxBytesCase& c, std::ostream* os)
{
    *os << c.name;
}

const TFaxBytesCase kFaxBytesCases[] = {
    // V0, two EOL, seven bits of padding.
    {"Group4OneWhiteRow", TFaxMode::Group4, 8, {0x00}, 1, {0x80, 0x08, 0x00, 0x80}},
    // An all-white row is one V0 whatever its width.
    {"Group4OneWideWhiteRow", TFaxMode::Group4, 1000, {}, 1, {0x80, 0x08, 0x00, 0x80}},
    // The second row's V0 follows the first bit directly: rows are not byte aligned.
    {"Group4TwoWhiteRowsShareAByte",
     TFaxMode::Group4,
     8,
     {0x00, 0x00},
     2,
     {0xC0, 0x04, 0x00, 0x40}},
    // Horizontal mode: 001, white 4 (1011), black 4 (011).
    {"Group4HorizontalMode", TFaxMode::Group4, 8, {0x0F}, 1, {0x36, 0xC0, 0x04, 0x00, 0x40}},
    // Then a row whose black starts one pixel earlier: VL1 (010), V0 (1).
    {"Group4VerticalModes", TFaxMode::Group4, 8, {0x0F, 0x1F}, 2, {0x36, 0xD4, 0x00, 0x40, 0x04}},
    // EOL, tag 1, white 8 (10011) straight after the 13 bits, then EOL and padding.
    {"Group3OneWhiteRow", TFaxMode::Group3TwoD, 8, {0x00}, 1, {0x00, 0x1C, 0xC0, 0x04}},
    // Second row: EOL, tag 0, V0 - 14 more bits, then the closing EOL.
    {"Group3SecondRowIsTwoDimensional",
     TFaxMode::Group3TwoD,
     8,
     {0x00, 0x00},
     2,
     {0x00, 0x1C, 0xC0, 0x05, 0x00, 0x10}},
};

class FaxEncodeBytes : public testing::TestWithParam<TFaxBytesCase>
{
};

TEST_P(FaxEncodeBytes, ExactBytes)
{
    const TFaxBytesCase& c = GetParam();
    TFaxImage image(c.width, c.height);
    if (!c.rows.empty())
        image.rows = c.rows;
    EXPECT_EQ(Encode(c.mode, image), c.out);
}

INSTANTIATE_TEST_SUITE_P(TFaxEncoder, FaxEncodeBytes, testing::ValuesIn(kFaxBytesCases),
                         testsupport::TCaseName());

// ---- round trips through libtiff's fax decoder ----

struct TFaxPicture
{
    const char* name;
    std::function<TFaxImage()> make;
};

void PrintTo(const TFaxPicture& c, std::ostream* os)
{
    *os << c.name;
}

// Runs of every length up to 200 and of every make-up code (both colours), plus one run longer
// than the largest make-up code, laid one after another and wrapped into rows of width pixels.
TFaxImage EveryRunLength(int width)
{
    std::vector<int> runs;
    for (int length = 1; length <= 200; ++length)
        runs.insert(runs.end(), {length, length});
    for (int m = 3; m <= 45; ++m)
        runs.insert(runs.end(), {64 * m + m % 64, 64 * m + (m * 7) % 64});
    runs.insert(runs.end(), {5000, 5130, 2560, 2560, 1});
    long long total = 0;
    for (const int run : runs)
        total += run;
    const int height = static_cast<int>((total + width - 1) / width);
    TFaxImage image(width, height);
    long long position = 0;
    bool black = false;
    for (const int run : runs)
    {
        if (black)
            for (long long p = position; p < position + run; ++p)
                image.SetBlack(static_cast<int>(p % width), static_cast<int>(p / width));
        position += run;
        black = !black;
    }
    return image;
}

// A page of small glyph-like marks on white with thin rules: long white runs, short black ones,
// edges that move by a pixel or two from row to row, strokes that start and stop.
TFaxImage TextLikePage(int width, int height)
{
    TFaxImage image(width, height);
    std::mt19937 random(11);
    for (int line = 8; line + 12 < height; line += 18)
    {
        for (int x = 6; x + 10 < width;)
        {
            const int glyph = static_cast<int>(random() % 7) + 3;
            const int slant = static_cast<int>(random() % 3);
            for (int y = 0; y < 12; ++y)
            {
                const int shift = (y * slant) / 6;
                image.FillBlack(x + shift, x + shift + (y % 4 == 0 ? glyph : 2), line + y);
            }
            x += glyph + 3 + static_cast<int>(random() % 5 == 0 ? 8 : 0);
        }
    }
    for (int x = 0; x < width; ++x)
        image.SetBlack(x, height - 3);
    return image;
}

TFaxImage Noise(int width, int height)
{
    TFaxImage image(width, height);
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (random() % 2 == 0)
                image.SetBlack(x, y);
    return image;
}

TFaxImage Uniform(int width, int height, bool black)
{
    TFaxImage image(width, height);
    if (black)
        for (int y = 0; y < height; ++y)
            image.FillBlack(0, width, y);
    return image;
}

// Checkerboard: every pixel a change, each row the inverse of the one above.
TFaxImage Checkerboard(int width, int height)
{
    TFaxImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = (y & 1); x < width; x += 2)
            image.SetBlack(x, y);
    return image;
}

// Black blocks that end in the next row, so the reference row has runs the coding row lacks.
TFaxImage VanishingBlocks(int width, int height)
{
    TFaxImage image(width, height);
    for (int y = 0; y < height; y += 2)
        for (int x = (y * 5) % 17; x + 4 < width; x += 17)
            image.FillBlack(x, x + 4 + y % 3, y);
    return image;
}

const TFaxPicture kFaxPictures[] = {
    {"EveryRunLengthOneRow", [] { return EveryRunLength(200000); }},
    {"EveryRunLengthWrapped", [] { return EveryRunLength(6000); }},
    {"TextLikePage", [] { return TextLikePage(613, 240); }},
    {"Noise", [] { return Noise(203, 60); }},
    {"AllWhite", [] { return Uniform(300, 20, false); }},
    {"AllBlack", [] { return Uniform(300, 20, true); }},
    {"Checkerboard", [] { return Checkerboard(77, 9); }},
    {"VanishingBlocks", [] { return VanishingBlocks(150, 40); }},
    {"OnePixelWhite", [] { return Uniform(1, 1, false); }},
    {"OnePixelBlack", [] { return Uniform(1, 1, true); }},
    {"Width9", [] { return Noise(9, 30); }},
    {"OneColumn", [] { return Noise(1, 5000); }},
    {"OneRowWide", [] { return Noise(5000, 1); }},
};

class FaxRoundTrip : public testing::TestWithParam<std::tuple<TFaxMode, TFaxPicture>>
{
};

TEST_P(FaxRoundTrip, LibtiffDecodesTheSamePixels)
{
    const auto& [mode, picture] = GetParam();
    const TFaxImage image = picture.make();
    const Bytes encoded = Encode(mode, image);
    testsupport::TTempDir dir;
    const Bytes decoded = testsupport::DecodeWithLibtiff(dir.Path(),
                                                         mode == TFaxMode::Group4
                                                             ? testsupport::TTiffCoding::Group4
                                                             : testsupport::TTiffCoding::Group3TwoD,
                                                         encoded, image.width, image.height);
    ASSERT_EQ(decoded.size(), image.rows.size());
    // The decoder leaves the bits after the last pixel of a row white (0), as ours are.
    for (int y = 0; y < image.height; ++y)
    {
        const std::size_t start = image.RowBytes() * static_cast<std::size_t>(y);
        ASSERT_TRUE(
            std::equal(image.rows.begin() + static_cast<std::ptrdiff_t>(start),
                       image.rows.begin() + static_cast<std::ptrdiff_t>(start + image.RowBytes()),
                       decoded.begin() + static_cast<std::ptrdiff_t>(start)))
            << "first differing row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(TFaxEncoder, FaxRoundTrip,
                         testing::Combine(testing::Values(TFaxMode::Group4, TFaxMode::Group3TwoD),
                                          testing::ValuesIn(kFaxPictures)),
                         [](const auto& testInfo)
                         {
                             return std::string(std::get<0>(testInfo.param) == TFaxMode::Group4
                                                    ? "Group4_"
                                                    : "Group3_") +
                                    std::get<1>(testInfo.param).name;
                         });

// Bits after the last pixel of a row are not pixels: whatever they hold, the code is the same.
TEST(TFaxEncoder, IgnoresBitsPastTheRowWidth)
{
    for (const TFaxMode mode : {TFaxMode::Group4, TFaxMode::Group3TwoD})
    {
        TFaxImage clean = Noise(13, 20);
        TFaxImage dirty = clean;
        for (int y = 0; y < dirty.height; ++y)
            dirty.Row(y)[1] |= 0x07;
        EXPECT_EQ(Encode(mode, clean), Encode(mode, dirty));
    }
}

} // namespace
