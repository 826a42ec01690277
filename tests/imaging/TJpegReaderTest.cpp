#include "imaging/TJpegReader.h"
#include "imaging/TFormatRegistry.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using imaging::EImageError;
using imaging::TIEBitmap;
using imaging::TJpegReader;
using imaging::TPixelFormat;
using imaging::TReadRequest;
using namespace testsupport;

namespace
{

// Four 16 x 16 quadrants; `samples` gives each quadrant's samples in the file's colour space.
std::vector<std::uint8_t> Quadrants(int components,
                                    const std::vector<std::vector<std::uint8_t>>& samples)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const auto& s = samples[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)];
            pixels.insert(pixels.end(), s.begin(), s.begin() + components);
        }
    return pixels;
}

struct TJpegColourCase
{
    const char* name;
    int components;
    std::vector<std::vector<std::uint8_t>>
        samples; // top-left, top-right, bottom-left, bottom-right
    TJpegOptions options;
    std::vector<TRgb> expected;
};
void PrintTo(const TJpegColourCase& c, std::ostream* os)
{
    *os << c.name;
}

TJpegOptions Plain()
{
    return {};
}
TJpegOptions Progressive()
{
    TJpegOptions options;
    options.progressive = true;
    return options;
}
TJpegOptions WithoutAdobeMarker()
{
    TJpegOptions options;
    options.adobeMarker = false;
    return options;
}

const std::vector<TRgb> kPrimaries = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {127, 127, 127}};

const std::vector<TJpegColourCase> kColourCases = {
    {"greyscale",
     1,
     {{0}, {85}, {170}, {255}},
     Plain(),
     {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
    {"rgb", 3, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {127, 127, 127}}, Plain(), kPrimaries},
    {"rgb_progressive",
     3,
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {127, 127, 127}},
     Progressive(),
     kPrimaries},
    {"greyscale_progressive",
     1,
     {{0}, {85}, {170}, {255}},
     Progressive(),
     {{0, 0, 0}, {85, 85, 85}, {170, 170, 170}, {255, 255, 255}}},
    // Without Adobe's marker the samples are ink amounts: 255 = full ink.
    {"cmyk_plain",
     4,
     {{0, 255, 255, 0}, {255, 0, 255, 0}, {255, 255, 0, 0}, {0, 0, 0, 128}},
     WithoutAdobeMarker(),
     kPrimaries},
    // Adobe's files (Photoshop) store the inks inverted: 0 = full ink.
    {"cmyk_adobe_inverted",
     4,
     {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 127}},
     Plain(),
     kPrimaries},
};

class JpegColours : public testing::TestWithParam<TJpegColourCase>
{
};

TEST_P(JpegColours, DecodeToExpectedColours)
{
    const TJpegColourCase& c = GetParam();
    testsupport::TTempDir dir;
    const auto path = dir / "picture.jpg";
    WriteJpeg(path, 32, 32, c.components, Quadrants(c.components, c.samples), c.options);
    TIEBitmap bitmap;
    const auto result = TJpegReader().ReadFrame(path, TReadRequest{}, bitmap);
    EXPECT_EQ(result.fullWidth, 32);
    EXPECT_EQ(result.fullHeight, 32);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    ExpectQuadrants(bitmap, {32, 32, c.expected[0], c.expected[1], c.expected[2], c.expected[3]},
                    6);
}

INSTANTIATE_TEST_SUITE_P(TJpegReader, JpegColours, testing::ValuesIn(kColourCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

class JpegOrientation : public testing::TestWithParam<int>
{
};

TEST_P(JpegOrientation, ExifOrientationIsAppliedAndSizeIsUpright)
{
    const int orientation = GetParam();
    const TStoredQuadrants stored = StoredQuadrants(orientation);
    testsupport::TTempDir dir;
    const auto path = dir / "photo.jpg";
    TJpegOptions options;
    options.app1 = ExifWithOrientation(orientation, /*bigEndian=*/orientation % 2 == 0);
    WriteJpeg(path, stored.width, stored.height, 3, QuadrantPixels(stored), options);

    TIEBitmap bitmap;
    const auto result = TJpegReader().ReadFrame(path, TReadRequest{}, bitmap);
    EXPECT_EQ(result.fullWidth, 64);
    EXPECT_EQ(result.fullHeight, 32);
    ExpectQuadrants(bitmap, StoredQuadrants(1), 8);
}

INSTANTIATE_TEST_SUITE_P(TJpegReader, JpegOrientation, testing::Range(1, 9),
                         [](const auto& testInfo)
                         { return "exif_orientation_" + std::to_string(testInfo.param); });

// A reduced read decodes with DCT scaling: never smaller than the fitted size, reported with
// the full size of the upright picture.
struct TReducedCase
{
    const char* name;
    int orientation;
    int maxWidth, maxHeight;
    int decodedWidth, decodedHeight; // what the reader delivers (DCT scale n/8)
    int fullWidth, fullHeight;
    int fittedWidth, fittedHeight; // what the registry hands out
    bool progressive = false;
};
void PrintTo(const TReducedCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<TReducedCase> kReducedCases = {
    {"thumbnail_one_eighth", 1, 80, 80, 100, 75, 800, 600, 80, 60},
    {"preview_five_eighths", 1, 500, 500, 500, 375, 800, 600, 500, 375},
    {"larger_box_than_picture_full_size", 1, 1000, 1000, 800, 600, 800, 600, 800, 600},
    {"turned_photo_thumbnail", 6, 80, 80, 75, 100, 600, 800, 60, 80},
    {"progressive_thumbnail", 1, 80, 80, 100, 75, 800, 600, 80, 60, true},
};

class JpegReduced : public testing::TestWithParam<TReducedCase>
{
};

TEST_P(JpegReduced, UsesDctScalingAndReportsFullSize)
{
    const TReducedCase& c = GetParam();
    testsupport::TTempDir dir;
    const auto path = dir / "large.jpg";
    TJpegOptions options;
    if (c.orientation != 1)
        options.app1 = ExifWithOrientation(c.orientation, false);
    options.progressive = c.progressive;
    WriteJpeg(path, 800, 600, 3, std::vector<std::uint8_t>(800 * 600 * 3, 90), options);

    TIEBitmap bitmap;
    auto result = TJpegReader().ReadFrame(path, TReadRequest{0, c.maxWidth, c.maxHeight}, bitmap);
    EXPECT_EQ(bitmap.Width(), c.decodedWidth);
    EXPECT_EQ(bitmap.Height(), c.decodedHeight);
    EXPECT_EQ(result.fullWidth, c.fullWidth);
    EXPECT_EQ(result.fullHeight, c.fullHeight);

    result = imaging::ReadPictureReduced(path, 0, c.maxWidth, c.maxHeight, bitmap);
    EXPECT_EQ(bitmap.Width(), c.fittedWidth);
    EXPECT_EQ(bitmap.Height(), c.fittedHeight);
    EXPECT_EQ(result.fullWidth, c.fullWidth);
    EXPECT_PRED3(Near, PixelAt(bitmap, bitmap.Width() / 2, bitmap.Height() / 2), (TRgb{90, 90, 90}),
                 3);
}

INSTANTIATE_TEST_SUITE_P(TJpegReader, JpegReduced, testing::ValuesIn(kReducedCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A progressive greyscale file with the given number of scans: the DC scan, then each AC
// coefficient in a first scan at two bits less precision and two refinement scans, and one
// more coefficient in a single scan when the count asks for it.
std::vector<jpeg_scan_info> ScanScript(int scans)
{
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0}, 0, 0, 0, 0});
    int k = 1;
    while (static_cast<int>(script.size()) + 3 <= scans)
    {
        script.push_back({1, {0}, k, k, 0, 2});
        script.push_back({1, {0}, k, k, 2, 1});
        script.push_back({1, {0}, k, k, 1, 0});
        ++k;
    }
    while (static_cast<int>(script.size()) < scans)
    {
        script.push_back({1, {0}, k, k, 0, 0});
        ++k;
    }
    return script;
}

TEST(TJpegReader, ProgressiveScanLimit)
{
    testsupport::TTempDir dir;
    std::vector<std::uint8_t> grey(16 * 16);
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<std::uint8_t>(i * 7);
    for (const int scans : {imaging::kMaxProgressiveScans, imaging::kMaxProgressiveScans + 1})
    {
        const auto path = dir / ("scans" + std::to_string(scans) + ".jpg");
        TJpegOptions options;
        options.scans = ScanScript(scans);
        ASSERT_EQ(static_cast<int>(options.scans.size()), scans);
        WriteJpeg(path, 16, 16, 1, grey, options);
        TIEBitmap bitmap;
        if (scans <= imaging::kMaxProgressiveScans)
        {
            EXPECT_NO_THROW(TJpegReader().ReadFrame(path, TReadRequest{}, bitmap));
            EXPECT_EQ(bitmap.Width(), 16);
        }
        else
        {
            try
            {
                TJpegReader().ReadFrame(path, TReadRequest{}, bitmap);
                ADD_FAILURE() << "a file with too many scans was read";
            }
            catch (const EImageError& error)
            {
                EXPECT_NE(std::string(error.what()).find("scans"), std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST(TJpegReader, HasOneFrameOnly)
{
    testsupport::TTempDir dir;
    const auto path = dir / "one.jpg";
    WriteJpeg(path, 8, 8, 1, std::vector<std::uint8_t>(64, 1));
    EXPECT_EQ(TJpegReader().FrameCount(path), 1);
    TIEBitmap bitmap;
    EXPECT_THROW(TJpegReader().ReadFrame(path, TReadRequest{1, 0, 0}, bitmap), EImageError);
}

} // namespace
