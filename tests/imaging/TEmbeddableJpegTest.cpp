/*
 * Checks InspectEmbeddableJpeg, which decides from a JPEG's bytes alone whether the file
 * qualifies. When it does, the function reports the size, colour model and EXIF orientation. The
 * file also checks TExifOrientation::Combine against doing the reorient and the turn as two
 * separate steps. Each case builds a small file with libjpeg through MakeJpeg, and may then edit
 * its bytes with the helpers below. Those helpers find a marker by scanning for 0xFF followed by
 * its code, and rely on the two-byte big-endian segment length that follows it. A table of named
 * cases feeds one parameterised test, and a separate test feeds in every prefix of one file.
 */
#include "imaging/TEmbeddableJpeg.h"

#include "imaging/TExifOrientation.h"
#include "imaging/TIEBitmap.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using imaging::InspectEmbeddableJpeg;
using imaging::TEmbeddableJpeg;
using imaging::TJpegColours;
using namespace testsupport;

namespace
{

using TBytes = std::vector<std::uint8_t>;

// A 40 x 24 picture with some detail, written by libjpeg with the given options.
TBytes MakeJpeg(int components, const TJpegOptions& options)
{
    constexpr int kWidth = 40;
    constexpr int kHeight = 24;
    std::vector<std::uint8_t> pixels;
    // Each sample varies with x, y and component, so the compressed file has real detail rather
    // than one flat block. The & 0xFF wraps large values: x = 39, y = 23, c = 2 gives 234 + 207 +
    // 140 = 581, which is kept as 69.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < components; ++c)
                pixels.push_back(static_cast<std::uint8_t>((x * 6 + y * 9 + c * 70) & 0xFF));
    // WriteJpeg works on a path, so the bytes are read back from a file in the temporary folder
    // before dir goes out of scope.
    TTempDir dir;
    WriteJpeg(dir / "p.jpg", kWidth, kHeight, components, pixels, options);
    return ReadFileBytes(dir / "p.jpg");
}

TBytes Baseline(int components)
{
    // {} leaves every option at its default. The case table expects 1, 3 and 4 components to
    // inspect as Grey, Rgb and CmykInverted.
    return MakeJpeg(components, {});
}

// The position of the first marker with this code (the 0xFF before it); npos when none.
std::size_t FindMarker(const TBytes& bytes, std::uint8_t code)
{
    // Starting at 2 steps over the start-of-image marker. Stopping one byte short of the end keeps
    // bytes[i + 1] in range, so a file under three bytes gives npos at once.
    for (std::size_t i = 2; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == code)
            return i;
    return std::string::npos;
}

// The file with the first segment of this marker left out.
TBytes WithoutSegment(TBytes bytes, std::uint8_t code)
{
    const std::size_t at = FindMarker(bytes, code);
    // The length counts its own two bytes but not the 0xFF and code, so the segment spans at + 2 +
    // length. For example, length bytes 0x00 0x43 give 67, and 69 bytes are erased. The code must
    // occur in the file, because at is used without a check.
    const std::size_t length = (bytes[at + 2] << 8) | bytes[at + 3];
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
    return bytes;
}

TBytes WithFrameMarker(TBytes bytes, std::uint8_t from, std::uint8_t to)
{
    // + 1 is the code byte after the 0xFF, so only the marker's kind changes while the frame
    // header's contents stay as written.
    bytes[FindMarker(bytes, from) + 1] = to;
    return bytes;
}

TBytes WithPrecision(TBytes bytes, std::uint8_t bits)
{
    // Four bytes past the 0xFF, after the code and the two length bytes, lies the sample precision
    // byte of the frame header.
    bytes[FindMarker(bytes, 0xC0) + 4] = bits;
    return bytes;
}

TBytes Cut(TBytes bytes, std::size_t dropped)
{
    // Drops bytes from the end of the file; dropped must not exceed the size.
    bytes.resize(bytes.size() - dropped);
    return bytes;
}

TBytes Appended(TBytes bytes, const TBytes& tail)
{
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// An APP segment inserted right after the start of image.
TBytes WithSegmentAfterStart(TBytes bytes, std::uint8_t code, const TBytes& body)
{
    // The length field counts itself plus the body. The 12-byte Adobe bodies used below give 14,
    // stored as 0x00 0x0E.
    TBytes segment = {0xFF, code, static_cast<std::uint8_t>((body.size() + 2) >> 8),
                      static_cast<std::uint8_t>((body.size() + 2) & 0xFF)};
    segment.insert(segment.end(), body.begin(), body.end());
    // Offset 2 is just past the two-byte start-of-image marker, so the new segment comes before
    // every existing one.
    bytes.insert(bytes.begin() + 2, segment.begin(), segment.end());
    return bytes;
}

// A second frame header (a copy of the first) before the scan.
TBytes WithTwoFrames(TBytes bytes)
{
    const std::size_t at = FindMarker(bytes, 0xC0);
    const std::size_t length = (bytes[at + 2] << 8) | bytes[at + 3];
    const TBytes frame(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                       bytes.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
    // The copy goes in at the original's position, so the two identical headers sit back to back
    // ahead of the scan.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), frame.begin(), frame.end());
    return bytes;
}

// Starts from default options, so each case states only what it changes.
TJpegOptions With(const std::function<void(TJpegOptions&)>& change)
{
    TJpegOptions options;
    change(options);
    return options;
}

struct TInspectCase
{
    const char* name;
    std::function<TBytes()> make;
    std::optional<TJpegColours> colours; // nothing: the file does not qualify
    // The expected EXIF orientation when the file qualifies; it stays 1 for cases that write no
    // orientation.
    int orientation = 1;
};
// Lets gtest print a case by its name instead of by its members.
void PrintTo(const TInspectCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each case builds its bytes only when the test runs. The three cut cases keep all but 40 bytes,
// all but the last 2 bytes, and only the first 30 bytes of a baseline colour file.
const std::vector<TInspectCase> kInspectCases = {
    {"baseline-grey", [] { return Baseline(1); }, TJpegColours::Grey},
    {"baseline-ycbcr", [] { return Baseline(3); }, TJpegColours::Rgb},
    {"subsampled-ycbcr",
     [] { return MakeJpeg(3, With([](TJpegOptions& o) { o.chromaSubsampling = true; })); },
     TJpegColours::Rgb},
    {"progressive-ycbcr",
     [] { return MakeJpeg(3, With([](TJpegOptions& o) { o.progressive = true; })); },
     TJpegColours::Rgb},
    {"progressive-grey",
     [] { return MakeJpeg(1, With([](TJpegOptions& o) { o.progressive = true; })); },
     TJpegColours::Grey},
    {"rgb-adobe-no-transform",
     [] { return MakeJpeg(3, With([](TJpegOptions& o) { o.storeRgb = true; })); },
     TJpegColours::Rgb},
    {"cmyk-adobe", [] { return Baseline(4); }, TJpegColours::CmykInverted},
    {"ycck-adobe", [] { return MakeJpeg(4, With([](TJpegOptions& o) { o.ycck = true; })); },
     TJpegColours::CmykInverted},
    {"cmyk-plain", [] { return MakeJpeg(4, With([](TJpegOptions& o) { o.adobeMarker = false; })); },
     TJpegColours::Cmyk},
    {"cmyk-adobe-progressive",
     [] { return MakeJpeg(4, With([](TJpegOptions& o) { o.progressive = true; })); },
     TJpegColours::CmykInverted},
    {"exif-orientation-6",
     []
     {
         return MakeJpeg(
             3, With([](TJpegOptions& o) { o.app1 = ExifWithOrientation(6, /*bigEndian=*/true); }));
     },
     TJpegColours::Rgb, 6},
    {"exif-orientation-7-little-endian",
     []
     {
         return MakeJpeg(3, With([](TJpegOptions& o)
                                 { o.app1 = ExifWithOrientation(7, /*bigEndian=*/false); }));
     },
     TJpegColours::Rgb, 7},
    {"bytes-after-end-of-image",
     [] {
         // Bytes after the end of image, including a fresh start-of-image marker among them, do
         // not stop the file from qualifying.
         return Appended(Baseline(3), {0, 1, 2, 0xFF, 0xD8});
     },
     TJpegColours::Rgb},
    {"with-restart-markers",
     [] { return MakeJpeg(3, With([](TJpegOptions& o) { o.restartInterval = 1; })); },
     TJpegColours::Rgb},
    // Files a PDF reader would not show as the JPEG reader does, or at all.
    {"arithmetic-coding",
     [] { return MakeJpeg(3, With([](TJpegOptions& o) { o.arithmetic = true; })); }, std::nullopt},
    {"arithmetic-progressive",
     []
     {
         return MakeJpeg(3, With(
                                [](TJpegOptions& o)
                                {
                                    o.arithmetic = true;
                                    o.progressive = true;
                                }));
     },
     std::nullopt},
    {"twelve-bit-header", [] { return WithPrecision(Baseline(3), 12); }, std::nullopt},
    {"lossless-frame", [] { return WithFrameMarker(Baseline(3), 0xC0, 0xC3); }, std::nullopt},
    {"hierarchical-frame", [] { return WithFrameMarker(Baseline(3), 0xC0, 0xC5); }, std::nullopt},
    {"two-frames", [] { return WithTwoFrames(Baseline(3)); }, std::nullopt},
    {"cut-in-the-scan", [] { return Cut(Baseline(3), 40); }, std::nullopt},
    {"cut-before-end-of-image", [] { return Cut(Baseline(3), 2); }, std::nullopt},
    {"cut-in-the-header", [] { return Cut(Baseline(3), Baseline(3).size() - 30); }, std::nullopt},
    {"no-huffman-tables", [] { return WithoutSegment(WithoutSegment(Baseline(1), 0xC4), 0xC4); },
     std::nullopt},
    {"no-quantisation-table", [] { return WithoutSegment(Baseline(1), 0xDB); }, std::nullopt},
    // Without either marker libjpeg reads components named R, G, B as RGB, PDF readers as YCbCr.
    {"rgb-names-without-markers",
     []
     {
         return MakeJpeg(3, With(
                                [](TJpegOptions& o)
                                {
                                    o.storeRgb = true;
                                    o.adobeMarker = false;
                                    o.jfifMarker = 0;
                                }));
     },
     std::nullopt},
    {"rgb-adobe-and-jfif",
     []
     {
         return MakeJpeg(3, With(
                                [](TJpegOptions& o)
                                {
                                    o.storeRgb = true;
                                    o.jfifMarker = 1;
                                }));
     },
     std::nullopt},
    {"jfif-and-adobe-ycbcr",
     []
     {
         // An Adobe segment ending in 1, put ahead of a baseline colour file; this file still
         // qualifies as Rgb.
         const TBytes adobe = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1};
         return WithSegmentAfterStart(Baseline(3), 0xEE, adobe);
     },
     TJpegColours::Rgb},
    {"two-adobe-markers",
     []
     {
         // Baseline(4) already carries an Adobe segment, so this inserts a second one ahead of it,
         // which must be refused.
         const TBytes adobe = {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 0};
         return WithSegmentAfterStart(Baseline(4), 0xEE, adobe);
     },
     std::nullopt},
    {"not-a-jpeg", [] { return TBytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10}; }, std::nullopt},
    {"empty", [] { return TBytes{}; }, std::nullopt},
    {"only-start-of-image",
     [] {
         // Start and end markers with nothing between them leave no frame header, so there is
         // nothing to report.
         return TBytes{0xFF, 0xD8, 0xFF, 0xD9};
     },
     std::nullopt},
};

class InspectEmbeddableJpegCases : public testing::TestWithParam<TInspectCase>
{
};

TEST_P(InspectEmbeddableJpegCases, QualifiesAsExpected)
{
    const TInspectCase& c = GetParam();
    const TBytes bytes = c.make();
    const std::optional<TEmbeddableJpeg> jpeg = InspectEmbeddableJpeg(bytes);
    // Asserted rather than expected, so a mismatch stops the test before *c.colours is read on a
    // case that expects nothing.
    ASSERT_EQ(jpeg.has_value(), c.colours.has_value());
    if (!jpeg)
        return;
    // Every qualifying case is made from MakeJpeg's 40 x 24 picture, and none of the edits changes
    // the frame size.
    EXPECT_EQ(jpeg->width, 40);
    EXPECT_EQ(jpeg->height, 24);
    EXPECT_EQ(jpeg->colours, *c.colours);
    EXPECT_EQ(jpeg->orientation, c.orientation);
}

INSTANTIATE_TEST_SUITE_P(TEmbeddableJpeg, InspectEmbeddableJpegCases,
                         testing::ValuesIn(kInspectCases), TCaseName{});

// Every cut of a file is refused, and no cut makes the walk read outside the bytes (the
// sanitizer build checks the latter).
TEST(TEmbeddableJpeg, EveryTruncationIsRefused)
{
    // A progressive file has several scans, so its prefixes stop at many different points of the
    // walk.
    const TBytes whole = MakeJpeg(3, With([](TJpegOptions& o) { o.progressive = true; }));
    ASSERT_TRUE(InspectEmbeddableJpeg(whole));
    // Sizes run from 0 up to two bytes short of the whole file. For a 1000-byte file, prefixes of
    // 0 to 998 bytes are tried.
    for (std::size_t size = 0; size + 1 < whole.size(); ++size)
    {
        const TBytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(InspectEmbeddableJpeg(part)) << size << " bytes";
    }
}

// Orientation and turn combined give the one code that rearranges the pixels as the two
// steps one after the other.
TEST(TExifOrientation, CombineMatchesReorientThenRotate)
{
    // A 3 x 2 picture whose pixels all differ.
    const auto original = []
    {
        // Only the first byte of each pixel is set, to 10x + y + 1. That gives 1, 11, 21 on row 0
        // and 2, 12, 22 on row 1, all distinct, and the comparison below reads that byte only.
        imaging::TIEBitmap bitmap(3, 2, imaging::TPixelFormat::Rgb24);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                bitmap.ScanLine(y)[3 * x] = static_cast<std::uint8_t>(10 * x + y + 1);
        return bitmap;
    };
    for (int orientation = 1; orientation <= 8; ++orientation)
        for (const int turn : {0, 90, 180, 270, -90})
        {
            imaging::TIEBitmap twoSteps = original();
            twoSteps.Reorient(orientation);
            twoSteps.Rotate(turn);
            imaging::TIEBitmap oneStep = original();
            oneStep.Reorient(imaging::TExifOrientation::Combine(orientation, turn));
            // Asserted first because a quarter turn swaps width and height, and the pixel loop
            // below must stay inside both bitmaps.
            ASSERT_EQ(oneStep.Width(), twoSteps.Width());
            ASSERT_EQ(oneStep.Height(), twoSteps.Height());
            for (int y = 0; y < oneStep.Height(); ++y)
                for (int x = 0; x < oneStep.Width(); ++x)
                    EXPECT_EQ(oneStep.ScanLine(y)[3 * x], twoSteps.ScanLine(y)[3 * x])
                        << "orientation " << orientation << ", turn " << turn;
        }
}

} // namespace
