/*
 * Tests the JPEG encoder in two ways. The first reads the marker segments up to the start of scan
 * and checks the format: a single baseline frame with 4:2:0 sampling, quality-80 quantisation
 * tables, standard Huffman tables and a JFIF APP0 as the only application marker. The second
 * decodes the output with libjpeg to check the size and colours at awkward sizes, and that alpha
 * is laid over white without changing the source bitmap. A last test checks which error type each
 * kind of input that cannot be encoded raises.
 */
#include "pdf/TJpegEncoder.h"

#include "imaging/TIEBitmap.h"
#include "pdf/EPdfError.h"

#include "TJpegOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using imaging::TIEBitmap;
using imaging::TPixelFormat;

// A JPEG file cut into its marker segments up to the start of scan.
struct TJpegSegment
{
    std::uint8_t marker;
    Bytes body; // without marker and length
};

// Each segment is 0xFF, a marker byte and a big-endian length that counts its own two bytes, so a
// length of 17 means a body of 15 bytes from pos + 4. The walk stops after SOS (0xDA), keeping
// only its header and never parsing the entropy-coded data.
std::vector<TJpegSegment> SegmentsBeforeScan(const Bytes& jpeg)
{
    std::vector<TJpegSegment> segments;
    EXPECT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8) << "SOI";
    std::size_t pos = 2;
    // Four bytes are needed to read the marker and its length.
    while (pos + 4 <= jpeg.size())
    {
        EXPECT_EQ(jpeg[pos], 0xFF) << "marker expected at " << pos;
        const std::uint8_t marker = jpeg[pos + 1];
        const std::size_t length = static_cast<std::size_t>(jpeg[pos + 2]) << 8 | jpeg[pos + 3];
        // A length pointing past the end of the data ends the walk with a failure instead of
        // reading out of range.
        if (pos + 2 + length > jpeg.size())
        {
            ADD_FAILURE() << "segment runs past the end";
            break;
        }
        segments.push_back(
            {marker, Bytes(jpeg.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                           jpeg.begin() + static_cast<std::ptrdiff_t>(pos + 2 + length))});
        pos += 2 + length;
        if (marker == 0xDA)
            break;
    }
    return segments;
}

// The example tables of ITU-T T.81 (the JPEG standard), Annex K, in natural order.
constexpr std::array<int, 64> kLuminance = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr std::array<int, 64> kChrominance = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Zig-zag position k holds natural position kZigZag[k].
constexpr std::array<int, 64> kZigZag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Quality 80 scales the standard tables by 40 per cent, rounded, kept in 1..255.
Bytes Quality80ZigZag(const std::array<int, 64>& natural)
{
    // The output is in the zig-zag order that DQT stores. For example, 16 gives (640 + 50) / 100 =
    // 6 and 99 gives 40, so the clamp never binds for these tables.
    Bytes out;
    for (const int index : kZigZag)
    {
        const int value = (natural[static_cast<std::size_t>(index)] * 40 + 50) / 100;
        out.push_back(static_cast<std::uint8_t>(std::clamp(value, 1, 255)));
    }
    return out;
}

TIEBitmap Gradient(int width, int height)
{
    // Rgb24 rows hold blue, green, red per pixel, as the writes below show.
    TIEBitmap bitmap(width, height, TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            // One step a pixel at most, whatever the size: smooth enough for 4:2:0 sampling.
            row[3 * x + 0] = static_cast<std::uint8_t>(40 + x % 200);            // blue
            row[3 * x + 1] = static_cast<std::uint8_t>(60 + y % 180);            // green
            // (x + y) % 380 is at most 379, so red runs from 200 down to 11 and never goes below
            // 0.
            row[3 * x + 2] = static_cast<std::uint8_t>(200 - (x + y) % 380 / 2); // red
        }
    }
    return bitmap;
}

using TDecoded = testsupport::TDecodedJpeg;

TDecoded Decode(const Bytes& jpeg)
{
    return testsupport::DecodeWithLibjpeg(jpeg);
}

// Largest and mean difference between a decoded picture and expected red, green, blue bytes.
struct TDifference
{
    int largest = 0;
    double mean = 0;
};

// Compares only the shorter length, so a size mismatch is reported without reading out of range;
// an empty picture has a mean of 0.
TDifference Compare(const TDecoded& decoded, const Bytes& expectedRgb)
{
    TDifference d;
    EXPECT_EQ(decoded.rgb.size(), expectedRgb.size());
    const std::size_t n = std::min(decoded.rgb.size(), expectedRgb.size());
    long long sum = 0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const int diff = std::abs(int{decoded.rgb[i]} - int{expectedRgb[i]});
        d.largest = std::max(d.largest, diff);
        sum += diff;
    }
    d.mean = n == 0 ? 0 : static_cast<double>(sum) / static_cast<double>(n);
    return d;
}

Bytes ToRgb(const TIEBitmap& bitmap)
{
    Bytes out;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
            // Reorders blue, green, red into the decoder's red, green, blue order and leaves out
            // any row padding.
            out.insert(out.end(), {p[2], p[1], p[0]});
        }
    return out;
}

TEST(TJpegEncoder, WritesBaselineQuality80With420SamplingAndOnlyAJfifMarker)
{
    const Bytes jpeg = pdf::TJpegEncoder::Encode(Gradient(40, 24));
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9) << "EOI";

    std::map<int, Bytes> quantTables;
    std::map<int, Bytes> huffmanCounts; // class << 4 | id -> the 16 code counts
    int frames = 0;
    int app0 = 0;
    for (const TJpegSegment& s : SegmentsBeforeScan(jpeg))
    {
        // APP1 to APP15 must not appear.
        if (s.marker >= 0xE1 && s.marker <= 0xEF)
            ADD_FAILURE() << "APP" << (s.marker - 0xE0) << " marker";
        EXPECT_NE(s.marker, 0xFE) << "comment marker";
        // SOF1..SOF15 (other than DHT, DAC, RST) would be a non-baseline frame.
        if (s.marker >= 0xC1 && s.marker <= 0xCF && s.marker != 0xC4 && s.marker != 0xC8 &&
            s.marker != 0xCC)
            ADD_FAILURE() << "frame marker " << int{s.marker};
        if (s.marker == 0xE0)
        {
            ++app0;
            ASSERT_GE(s.body.size(), 5u);
            // The JFIF identifier includes its terminating NUL byte.
            EXPECT_EQ(std::string(s.body.begin(), s.body.begin() + 5), std::string("JFIF\0", 5));
        }
        if (s.marker == 0xC0)
        {
            ++frames;
            // Precision 8, height 24, width 40, three components. Component 1 has sampling 0x22 (2
            // x 2) with table 0; components 2 and 3 have 0x11 with table 1. Luma at twice the
            // chroma resolution in both directions is 4:2:0.
            const Bytes expected = {8, 0, 24, 0, 40, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
            EXPECT_EQ(s.body, expected) << "precision, size, components with sampling and tables";
        }
        if (s.marker == 0xDB)
            for (std::size_t p = 0; p + 65 <= s.body.size(); p += 65)
            {
                EXPECT_EQ(s.body[p] >> 4, 0) << "8-bit table";
                quantTables[s.body[p] & 15] = Bytes(s.body.begin() + static_cast<long>(p) + 1,
                                                    s.body.begin() + static_cast<long>(p) + 65);
            }
        if (s.marker == 0xC4)
            for (std::size_t p = 0; p + 17 <= s.body.size();)
            {
                Bytes counts(s.body.begin() + static_cast<long>(p) + 1,
                             s.body.begin() + static_cast<long>(p) + 17);
                int values = 0;
                for (const auto c : counts)
                    values += c;
                huffmanCounts[s.body[p]] = counts;
                p += 17 + static_cast<std::size_t>(values);
            }
    }
    EXPECT_EQ(app0, 1);
    EXPECT_EQ(frames, 1);
    ASSERT_EQ(quantTables.size(), 2u);
    EXPECT_EQ(quantTables[0], Quality80ZigZag(kLuminance));
    EXPECT_EQ(quantTables[1], Quality80ZigZag(kChrominance));
    // The standard Huffman tables: an optimised coding would change these counts.
    const std::map<int, Bytes> standardCounts = {
        {0x00, {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
        {0x01, {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}},
        {0x10, {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D}},
        {0x11, {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77}},
    };
    EXPECT_EQ(huffmanCounts, standardCounts);
}

// Sizes that fill no whole 16 x 16 block, down to one pixel, decode to the same size and
// close to the colours given.
TEST(TJpegEncoder, DecodesCloseToTheSourceAtAnySize)
{
    // Widths and heights of 1, 9, 17 and 3 leave partial blocks, so the encoder must pad edges
    // without changing the decoded size.
    for (const auto& [width, height] :
         std::vector<std::pair<int, int>>{{1, 1}, {17, 9}, {3, 40}, {120, 80}})
    {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const TIEBitmap bitmap = Gradient(width, height);
        const TDecoded decoded = Decode(pdf::TJpegEncoder::Encode(bitmap));
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
        const TDifference d = Compare(decoded, ToRgb(bitmap));
        // Allowed loss for quality 80 on this smooth gradient.
        EXPECT_LE(d.largest, 12);
        EXPECT_LE(d.mean, 2.5);
    }
}

// Colours over white by their alpha; the bitmap keeps its colours and alpha.
TEST(TJpegEncoder, LaysAlphaOverWhiteAndLeavesTheBitmapAlone)
{
    TIEBitmap bitmap(32, 32, TPixelFormat::Rgb24);
    bitmap.AddAlphaChannel();
    Bytes expected;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
            p[0] = 0;   // blue
            p[1] = 0;   // green
            p[2] = 200; // red
            // Left half opaque, right half: top quarter transparent, the rest half transparent.
            const std::uint8_t alpha = x < 16 ? 255 : (y < 8 ? 0 : 128);
            bitmap.AlphaScanLine(y)[x] = alpha;
            const auto over = [alpha](int c)
            { return static_cast<std::uint8_t>((c * alpha + 255 * (255 - alpha) + 127) / 255); };
            expected.insert(expected.end(), {over(200), over(0), over(0)});
        }
    // Snapshots the pixels and the alpha plane (read as 32 * 32 bytes from row 0) to show that
    // Encode works on a copy.
    const Bytes pixelsBefore(bitmap.Bits(), bitmap.Bits() + bitmap.RowBytes() * 32);
    const Bytes alphaBefore(bitmap.AlphaScanLine(0), bitmap.AlphaScanLine(0) + 32 * 32);

    const TDecoded decoded = Decode(pdf::TJpegEncoder::Encode(bitmap));
    // Sharp colour edges under 4:2:0 sampling: judge the block means, not the edge pixels.
    EXPECT_LE(Compare(decoded, expected).mean, 8.0);
    // Reads channel c (0 red, 1 green) of pixel x, y from the decoded row-major picture.
    const auto at = [&decoded](int x, int y, int c)
    { return int{decoded.rgb[(static_cast<std::size_t>(y) * 32 + x) * 3 + c]}; };
    // Pixel (4, 20) is in the opaque half, so it stays near the source red.
    EXPECT_NEAR(at(4, 20, 0), 200, 10);
    EXPECT_NEAR(at(4, 20, 1), 0, 10);
    EXPECT_NEAR(at(28, 2, 0), 255, 10); // transparent: white
    EXPECT_NEAR(at(28, 2, 1), 255, 10);
    EXPECT_NEAR(at(28, 24, 1), 127, 10); // half: half way to white

    EXPECT_EQ(Bytes(bitmap.Bits(), bitmap.Bits() + bitmap.RowBytes() * 32), pixelsBefore);
    EXPECT_EQ(Bytes(bitmap.AlphaScanLine(0), bitmap.AlphaScanLine(0) + 32 * 32), alphaBefore);
}

TEST(TJpegEncoder, RejectsWhatItCannotEncode)
{
    // libjpeg refuses pictures wider than 65500 pixels; that arrives as our error.
    EXPECT_THROW(pdf::TJpegEncoder::Encode(TIEBitmap(65501, 1, TPixelFormat::Rgb24)),
                 pdf::EPdfError);
    // A 1-bit pixel format is refused as a bad argument.
    EXPECT_THROW(pdf::TJpegEncoder::Encode(TIEBitmap(8, 8, TPixelFormat::Bit1)),
                 std::invalid_argument);
    // An empty bitmap is refused as a bad argument too.
    EXPECT_THROW(pdf::TJpegEncoder::Encode(TIEBitmap()), std::invalid_argument);
}

} // namespace
