/*
 * Tests the Lanczos resampler behind TIEBitmap::Resample in two ways. One is a double-precision
 * Lanczos-3 reference written out in full; the other is a set of properties that must hold
 * exactly. Each size case resizes a pseudo-random picture and must come within two levels of the
 * reference. Flat pictures must stay flat, an alpha plane must track the colour, the vector and
 * portable loops must agree byte for byte, and one-bit pictures must equal their 24-bit copies.
 * Standalone tests check the fixed-point axis weights, same-size and one-bit handling, and zero or
 * negative sizes. The vector test switches a process-wide setting off and back on.
 */
#include "imaging/TIEBitmap.h"
#include "imaging/TLanczosResampler.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

using imaging::TIEBitmap;
using imaging::TLanczosResampler;
using imaging::TPixelFormat;

namespace
{

// A deterministic picture with detail in every channel, kept within 64..191 so that Lanczos
// overshoot never reaches 0 or 255 (the reference below does not clamp between passes).
TIEBitmap DetailedPicture(int width, int height)
{
    TIEBitmap bitmap(width, height, TPixelFormat::Rgb24);
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < bitmap.RowBytes(); ++i)
        {
            // A linear congruential step from a fixed seed, so a given size always produces the
            // same bytes.
            state = state * 1103515245u + 12345u;
            // A slow ramp across the row bytes and down the rows, so the picture has structure as
            // well as noise.
            const int smooth = static_cast<int>(i * 2 + y * 3) % 64;
            const int noise = static_cast<int>((state >> 16) % 64);
            // Worked range: smooth and noise each lie in 0..63, so their halved sum is 0..63 and
            // every byte lies in 96..159.
            bitmap.ScanLine(y)[i] = static_cast<std::uint8_t>(64 + (smooth + noise) / 2 + 32);
        }
    return bitmap;
}

// The textbook definition, written out directly: each output pixel is the normalised
// Lanczos-3 weighted sum over a 2-D window of source pixels, in double precision.
double ReferenceKernel(double x)
{
    // Zero is handled first because sin(px)/px would be 0/0 there.
    if (x == 0)
        return 1;
    // The Lanczos-3 window ends at a distance of three; beyond it the weight is zero.
    if (std::fabs(x) >= 3)
        return 0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px * std::sin(px / 3) / (px / 3);
}

// Returns one weight list for each output index, normalised to sum to 1, and fills first with the
// source index of each list's first weight. Leading zero weights are skipped. Once a weight is
// taken, every later source index is kept, zeros included, so each list runs to the last source
// pixel.
std::vector<std::vector<double>> ReferenceWeights(int src, int dst, std::vector<int>& first)
{
    const double scale = static_cast<double>(src) / dst;
    // When shrinking, the kernel is stretched by the scale so that it filters over more source
    // pixels; when enlarging, the plain kernel is used. Example: 64 to 20 gives a scale of 3.2 and
    // a reach of 9.6 source pixels on each side.
    const double widen = scale > 1 ? scale : 1;
    std::vector<std::vector<double>> all;
    first.clear();
    for (int i = 0; i < dst; ++i)
    {
        // Output pixel centres map onto source coordinates. For 64 to 20, output 0 is centred at
        // 1.6 and output 19 at 62.4.
        const double centre = (i + 0.5) * scale;
        std::vector<double> w;
        int lo = -1;
        double total = 0;
        for (int j = 0; j < src; ++j)
        {
            const double k = ReferenceKernel((j + 0.5 - centre) / widen);
            if (k == 0 && lo < 0)
                continue;
            if (lo < 0)
                lo = j;
            w.push_back(k);
            total += k;
        }
        // Dividing by the total renormalises windows that are clipped at the picture edges, so
        // those weights also sum to 1.
        for (double& v : w)
            v /= total;
        first.push_back(lo);
        all.push_back(w);
    }
    return all;
}

// Applies both axes as a single 2-D weighted sum with no rounding in between. It rounds and clamps
// once, at the end.
TIEBitmap ReferenceResample(const TIEBitmap& src, int width, int height)
{
    std::vector<int> firstX, firstY;
    const auto wx = ReferenceWeights(src.Width(), width, firstX);
    const auto wy = ReferenceWeights(src.Height(), height, firstY);
    TIEBitmap out(width, height, TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                double sum = 0;
                // Row firstY[y] + j stays inside the source because each weight list ends at the
                // last source index.
                for (std::size_t j = 0; j < wy[y].size(); ++j)
                    for (std::size_t i = 0; i < wx[x].size(); ++i)
                        sum += wy[y][j] * wx[x][i] *
                               src.ScanLine(
                                   firstY[y] +
                                   static_cast<int>(j))[(firstX[x] + static_cast<int>(i)) * 3 + c];
                out.ScanLine(y)[x * 3 + c] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(sum), 0L, 255L));
            }
    return out;
}

struct TSizeCase
{
    const char* name;
    int srcWidth, srcHeight, width, height;
};
void PrintTo(const TSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The cases cover shrinking, enlarging, changing one axis only, mixed directions, a single output
// pixel and a one-row source.
const std::vector<TSizeCase> kSizeCases = {
    {"shrink_both", 64, 48, 20, 15},        {"shrink_odd_factor", 61, 47, 17, 9},
    {"enlarge_both", 30, 20, 71, 45},       {"shrink_width_only", 64, 48, 25, 48},
    {"shrink_height_only", 64, 48, 64, 13}, {"enlarge_one_shrink_other", 40, 40, 90, 11},
    {"to_one_pixel", 20, 10, 1, 1},         {"from_one_row", 30, 1, 12, 5},
};

class LanczosResample : public testing::TestWithParam<TSizeCase>
{
};

// Resample works in place, so the reference is computed first, from the untouched picture.
TEST_P(LanczosResample, MatchesFloatingPointReference)
{
    const TSizeCase& c = GetParam();
    TIEBitmap bitmap = DetailedPicture(c.srcWidth, c.srcHeight);
    const TIEBitmap expected = ReferenceResample(bitmap, c.width, c.height);
    bitmap.Resample(c.width, c.height);
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    int worst = 0;
    for (int y = 0; y < c.height; ++y)
        for (std::size_t i = 0; i < bitmap.RowBytes(); ++i)
            worst = std::max(worst, std::abs(bitmap.ScanLine(y)[i] - expected.ScanLine(y)[i]));
    // Fixed-point weights and an 8-bit intermediate row cost at most a step or two.
    EXPECT_LE(worst, 2);
}

// Every tap reads the same bytes here, so any weight list that does not sum exactly to one would
// show as a changed level.
TEST_P(LanczosResample, FlatPictureStaysExactlyFlat)
{
    const TSizeCase& c = GetParam();
    TIEBitmap bitmap(c.srcWidth, c.srcHeight, TPixelFormat::Rgb24);
    for (int y = 0; y < c.srcHeight; ++y)
        for (int x = 0; x < c.srcWidth; ++x)
            std::memcpy(bitmap.ScanLine(y) + x * 3, "\x0A\xC8\xFF", 3);
    bitmap.Resample(c.width, c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(std::memcmp(bitmap.ScanLine(y) + x * 3, "\x0A\xC8\xFF", 3), 0)
                << x << "," << y;
}

TEST_P(LanczosResample, AlphaPlaneIsResampledLikeTheColour)
{
    const TSizeCase& c = GetParam();
    TIEBitmap bitmap = DetailedPicture(c.srcWidth, c.srcHeight);
    bitmap.AddAlphaChannel();
    for (int y = 0; y < c.srcHeight; ++y)
        for (int x = 0; x < c.srcWidth; ++x)
            bitmap.AlphaScanLine(y)[x] = bitmap.ScanLine(y)[x * 3 + 1];
    bitmap.Resample(c.width, c.height);
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(bitmap.AlphaScanLine(y)[x], bitmap.ScanLine(y)[x * 3 + 1]);
}

TEST_P(LanczosResample, VectorAndPortableLoopsGiveTheSamePixels)
{
    // Hard black-and-white noise rings beyond 0..255, so the clamping is exercised too.
    const TSizeCase& c = GetParam();
    TIEBitmap source(c.srcWidth, c.srcHeight, TPixelFormat::Rgb24);
    std::uint32_t state = 12345;
    for (int y = 0; y < c.srcHeight; ++y)
        for (std::size_t i = 0; i < source.RowBytes(); ++i)
        {
            state = state * 1664525u + 1013904223u;
            // One bit of the state picks 0 or 255 for each byte, giving the sharpest possible
            // edges.
            source.ScanLine(y)[i] = (state >> 28) & 1 ? 255 : 0;
        }
    TIEBitmap vector = source;
    vector.Resample(c.width, c.height);
    TIEBitmap portable = source;
    // AllowVectorPaths is process-wide. It is switched back on before any assertion, so a failed
    // comparison cannot leave later tests on the portable path.
    TLanczosResampler::AllowVectorPaths(false);
    portable.Resample(c.width, c.height);
    TLanczosResampler::AllowVectorPaths(true);
    ASSERT_EQ(vector.RowBytes(), portable.RowBytes());
    for (int y = 0; y < c.height; ++y)
        ASSERT_EQ(std::memcmp(vector.ScanLine(y), portable.ScanLine(y), vector.RowBytes()), 0)
            << "row " << y;
}

TEST_P(LanczosResample, OneBitPictureGivesTheBytesOfItsColourCopy)
{
    // A black-and-white picture is resampled as one grey plane; the result must be what the
    // same picture in 24-bit colour gives, byte for byte, with and without an alpha plane.
    const TSizeCase& c = GetParam();
    TIEBitmap bits(c.srcWidth, c.srcHeight, TPixelFormat::Bit1);
    std::uint32_t state = 987;
    for (int y = 0; y < c.srcHeight; ++y)
        for (int x = 0; x < c.srcWidth; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // A pixel is white when either of two state bits is set, which happens about three
            // times in four.
            bits.SetWhite(x, y, ((state >> 27) & 3) != 0);
        }
    for (const bool alpha : {false, true})
    {
        SCOPED_TRACE(alpha ? "with alpha" : "without alpha");
        TIEBitmap grey = bits;
        if (alpha)
        {
            grey.AddAlphaChannel();
            for (int y = 0; y < c.srcHeight; ++y)
                for (int x = 0; x < c.srcWidth; ++x)
                    grey.AlphaScanLine(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 13);
        }
        TIEBitmap colour = grey;
        colour.ConvertToRgb24();
        grey.Resample(c.width, c.height);
        colour.Resample(c.width, c.height);
        // A one-bit picture that changes size comes back as 24-bit and keeps its alpha plane if it
        // had one.
        ASSERT_EQ(grey.PixelFormat(), TPixelFormat::Rgb24);
        ASSERT_EQ(grey.HasAlphaChannel(), alpha);
        for (int y = 0; y < c.height; ++y)
        {
            ASSERT_EQ(std::memcmp(grey.ScanLine(y), colour.ScanLine(y), colour.RowBytes()), 0)
                << "row " << y;
            if (alpha)
            {
                ASSERT_EQ(std::memcmp(grey.AlphaScanLine(y), colour.AlphaScanLine(y),
                                      static_cast<std::size_t>(c.width)),
                          0)
                    << "alpha row " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TLanczosResampler, LanczosResample, testing::ValuesIn(kSizeCases),
                         testsupport::TCaseName());

TEST(TLanczosResampler, AxisWeightsSumToOneAndStayInsideTheSource)
{
    // The sizes cover a large shrink, a strong enlargement, the same size, a single source pixel
    // and a single output pixel.
    for (const auto& [src, dst] :
         std::vector<std::pair<int, int>>{{4000, 1231}, {7, 100}, {5, 5}, {1, 9}, {9, 1}})
    {
        // For each output index, AxisWeights gives the first source index, a tap count, and taps
        // at value[i * stride + k], in fixed point where kOne stands for one.
        const auto weights = TLanczosResampler::AxisWeights(src, dst);
        for (int i = 0; i < dst; ++i)
        {
            const int first = weights.first[i];
            const int count = weights.count[i];
            ASSERT_GE(first, 0);
            ASSERT_LE(first + count, src);
            std::int32_t total = 0;
            for (int k = 0; k < count; ++k)
                total += weights.value[static_cast<std::size_t>(i) * weights.stride + k];
            // Requires the exact sum, because rounded fixed-point taps alone could leave a list a
            // step above or below kOne.
            ASSERT_EQ(total, TLanczosResampler::kOne) << src << "->" << dst << " at " << i;
        }
    }
}

TEST(TLanczosResampler, SameSizeChangesNothingAndKeepsOneBit)
{
    TIEBitmap colour = DetailedPicture(13, 7);
    const TIEBitmap before = colour;
    colour.Resample(13, 7);
    for (int y = 0; y < 7; ++y)
        ASSERT_EQ(std::memcmp(colour.ScanLine(y), before.ScanLine(y), colour.RowBytes()), 0);

    // At the same size a one-bit picture stays one-bit, unlike the size change tested below.
    TIEBitmap bits(13, 7, TPixelFormat::Bit1);
    bits.SetWhite(3, 3, true);
    bits.Resample(13, 7);
    EXPECT_EQ(bits.PixelFormat(), TPixelFormat::Bit1);
    EXPECT_TRUE(bits.IsWhite(3, 3));
    EXPECT_FALSE(bits.IsWhite(4, 3));
}

TEST(TLanczosResampler, OneBitPictureThatChangesSizeBecomesGrey)
{
    TIEBitmap bits(40, 20, TPixelFormat::Bit1);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            bits.SetWhite(x, y, true);
    // Shrinking by four makes the kernel reach 12 source pixels on each side of a centre. Output
    // 0, centred at 2, sees only black columns; output 9, centred at 38, sees only white ones.
    // That is why the outer columns come out as pure 0 and 255.
    bits.Resample(10, 5);
    ASSERT_EQ(bits.PixelFormat(), TPixelFormat::Rgb24);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
        {
            const auto p = testsupport::PixelAt(bits, x, y);
            ASSERT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
        }
    EXPECT_EQ(testsupport::PixelAt(bits, 0, 2).r, 0);
    EXPECT_EQ(testsupport::PixelAt(bits, 9, 2).r, 255);
}

TEST(TLanczosResampler, ZeroSizeEmptiesAndNegativeSizeThrows)
{
    TIEBitmap bitmap = DetailedPicture(8, 8);
    // A negative width throws std::length_error. A zero width with a positive height leaves an
    // empty bitmap instead of throwing.
    EXPECT_THROW(bitmap.Resample(-1, 4), std::length_error);
    bitmap.Resample(0, 4);
    EXPECT_TRUE(bitmap.IsEmpty());
}

} // namespace
