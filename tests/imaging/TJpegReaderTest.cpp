/*
 * Tests TJpegReader by writing JPEG files with WriteJpeg into temporary directories and reading
 * them back, both directly through ReadFrame and through the registry's ReadPictureReduced. Cases
 * cover colour spaces (including both CMYK ink conventions), Exif orientation in either byte
 * order, and DCT-scaled reduced reads. ExifWithThumbnail builds the APP1 body by hand so a
 * thumbnail can be stored soundly or in one of several broken ways. The thumbnail tests check that
 * the picture itself is decoded whenever the thumbnail is broken, of another shape or too small.
 * The last tests check the limit on progressive scans and that a JPEG has only one frame.
 */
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
    // Pixels are interleaved, components bytes each, 32 x 32 row by row; only the first components
    // samples of each quadrant entry are copied.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            // The lower half adds 2 and the right half adds 1, giving 0..3 in the order top-left,
            // top-right, bottom-left, bottom-right; for example (x 20, y 5) picks entry 1.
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

// Option builders for the colour table: Plain keeps the defaults, which the cmyk_adobe_inverted
// case shows include the Adobe marker, and each other builder changes one field.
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

// Greyscale samples must come back with all three channels equal. The progressive cases repeat
// baseline samples so that both decoding paths meet the same expectations.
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
    // Progressive and the Adobe marker come from the case options; 32 x 32 is the size Quadrants
    // always builds.
    WriteJpeg(path, 32, 32, c.components, Quadrants(c.components, c.samples), c.options);
    TIEBitmap bitmap;
    const auto result = TJpegReader().ReadFrame(path, TReadRequest{}, bitmap);
    EXPECT_EQ(result.fullWidth, 32);
    EXPECT_EQ(result.fullHeight, 32);
    // Greyscale and CMYK files alike must come out as Rgb24 with no alpha plane.
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    ExpectQuadrants(bitmap, {32, 32, c.expected[0], c.expected[1], c.expected[2], c.expected[3]},
                    6);
}

INSTANTIATE_TEST_SUITE_P(TJpegReader, JpegColours, testing::ValuesIn(kColourCases),
                         testsupport::TCaseName());

class JpegOrientation : public testing::TestWithParam<int>
{
};

TEST_P(JpegOrientation, ExifOrientationIsAppliedAndSizeIsUpright)
{
    const int orientation = GetParam();
    // StoredQuadrants(orientation) is the stored layout that, turned by this orientation, must
    // match the upright StoredQuadrants(1) picture checked below.
    const TStoredQuadrants stored = StoredQuadrants(orientation);
    testsupport::TTempDir dir;
    const auto path = dir / "photo.jpg";
    TJpegOptions options;
    // Even orientations get a big-endian Exif block and odd ones a little-endian one, so both byte
    // orders are read.
    options.app1 = ExifWithOrientation(orientation, /*bigEndian=*/orientation % 2 == 0);
    WriteJpeg(path, stored.width, stored.height, 3, QuadrantPixels(stored), options);

    TIEBitmap bitmap;
    const auto result = TJpegReader().ReadFrame(path, TReadRequest{}, bitmap);
    // The reported size is always the upright 64 x 32, whatever shape is stored.
    EXPECT_EQ(result.fullWidth, 64);
    EXPECT_EQ(result.fullHeight, 32);
    ExpectQuadrants(bitmap, StoredQuadrants(1), 8);
}

// Range(1, 9) excludes 9, so orientations 1 to 8 are each tested once.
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

// For the first case, an 80 x 80 box fits 800 x 600 as 80 x 60. The smallest DCT scale not below
// that is 1/8, giving 100 x 75, which the registry then reduces to 80 x 60. A 500 box needs
// exactly 5/8 (500 x 375), so reader and registry agree. A box larger than the picture gets the
// full size, never enlarged. Orientation 6 swaps every pair, since sizes are those of the upright
// picture.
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
    // A solid grey 90 picture keeps the centre pixel predictable after any scaling; the Exif block
    // is added only for a turned case.
    WriteJpeg(path, 800, 600, 3, std::vector<std::uint8_t>(800 * 600 * 3, 90), options);

    TIEBitmap bitmap;
    // The direct read stops at the DCT-scaled size; only the registry call below fits the picture
    // to the box.
    auto result = TJpegReader().ReadFrame(path, TReadRequest{0, c.maxWidth, c.maxHeight}, bitmap);
    EXPECT_EQ(bitmap.Width(), c.decodedWidth);
    EXPECT_EQ(bitmap.Height(), c.decodedHeight);
    EXPECT_EQ(result.fullWidth, c.fullWidth);
    EXPECT_EQ(result.fullHeight, c.fullHeight);

    result = imaging::ReadPictureReduced(path, 0, c.maxWidth, c.maxHeight, bitmap);
    EXPECT_EQ(bitmap.Width(), c.fittedWidth);
    EXPECT_EQ(bitmap.Height(), c.fittedHeight);
    EXPECT_EQ(result.fullWidth, c.fullWidth);
    // The centre must stay within 3 of grey 90 after decoding and resizing.
    EXPECT_PRED3(Near, PixelAt(bitmap, bitmap.Width() / 2, bitmap.Height() / 2), (TRgb{90, 90, 90}),
                 3);
}

INSTANTIATE_TEST_SUITE_P(TJpegReader, JpegReduced, testing::ValuesIn(kReducedCases),
                         testsupport::TCaseName());

// ---- embedded Exif thumbnails ----

// How the thumbnail is stored in the Exif segment.
enum class TThumbnailStore
{
    // The thumbnail is stored whole, with its recorded length exact.
    Sound,
    LengthPastSegmentEnd, // the recorded length reaches beyond the segment
    Progressive,          // not a baseline JPEG
    Truncated,            // the recorded bytes stop halfway through its picture data
    Corrupt,              // a stray marker in the middle of its picture data
};

// The bytes of a JPEG file of the given picture.
std::vector<std::uint8_t> JpegBytes(int width, int height, const std::vector<std::uint8_t>& rgb,
                                    bool progressive = false)
{
    // The file is written to a temporary directory and read back as bytes, which outlive the
    // directory.
    testsupport::TTempDir dir;
    TJpegOptions options;
    options.progressive = progressive;
    WriteJpeg(dir / "thumbnail.jpg", width, height, 3, rgb, options);
    return testsupport::ReadFileBytes(dir / "thumbnail.jpg");
}

// An Exif APP1 body as cameras write it: the first directory records the orientation, the
// second (the thumbnail's) says where the JPEG thumbnail lies, right behind it.
std::vector<std::uint8_t> ExifWithThumbnail(int orientation, std::vector<std::uint8_t> thumbnail,
                                            TThumbnailStore store, bool bigEndian)
{
    // Starts with the Exif identifier and two zero bytes. Every offset written below counts from
    // just after them, where the TIFF header begins.
    std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
    // u16 writes in the chosen byte order; u32 is two u16 calls, high half first when big-endian.
    auto u16 = [&exif, bigEndian](unsigned value)
    {
        const auto high = static_cast<std::uint8_t>(value >> 8);
        const auto low = static_cast<std::uint8_t>(value);
        exif.insert(exif.end(), bigEndian ? std::initializer_list<std::uint8_t>{high, low}
                                          : std::initializer_list<std::uint8_t>{low, high});
    };
    auto u32 = [&u16, bigEndian](unsigned value)
    {
        u16(bigEndian ? value >> 16 : value & 0xFFFF);
        u16(bigEndian ? value & 0xFFFF : value >> 16);
    };
    // Each directory entry is 2 + 2 + 4 + 4 = 12 bytes: tag, type, a count of 1 and a 4-byte value
    // field.
    auto entry = [&](unsigned tag, unsigned type, unsigned value)
    {
        u16(tag);
        u16(type);
        u32(1);
        if (type == 3) // a SHORT sits at the start of the value field
        {
            u16(value);
            u16(0);
        }
        else
            u32(value);
    };
    // The TIFF header is the byte-order mark, 42 and the offset 8 of the first directory, which
    // directly follows this 8-byte header.
    u16(bigEndian ? 0x4D4D : 0x4949);
    u16(42);
    u32(8);
    u16(1); // first directory: the orientation, then the offset of the next one
    entry(0x0112, 3, static_cast<unsigned>(orientation));
    // The first directory takes 2 + 12 + 4 = 18 bytes from offset 8, so the second starts at 26.
    u32(26);
    u16(3); // second directory: compression (JPEG), thumbnail offset and length
    entry(0x0103, 3, 6);
    // The thumbnail sits right behind the second directory: 26 + 2 count bytes + 3 entries of 12 +
    // 4 next-offset bytes = 68.
    const unsigned offset = 26 + 2 + 3 * 12 + 4;
    entry(0x0201, 4, offset);
    unsigned length = static_cast<unsigned>(thumbnail.size());
    // The thumbnail is the last thing in the segment, so 16 extra bytes of recorded length reach
    // past its end.
    if (store == TThumbnailStore::LengthPastSegmentEnd)
        length += 16;
    if (store == TThumbnailStore::Corrupt)
    {
        // Finds the FF DA start-of-scan marker, searching from index 2. It then writes a two-byte
        // marker halfway between it and the end, inside the compressed data.
        std::size_t scan = 2;
        while (scan + 1 < thumbnail.size() &&
               !(thumbnail[scan] == 0xFF && thumbnail[scan + 1] == 0xDA))
            ++scan;
        const std::size_t middle = (scan + thumbnail.size()) / 2;
        thumbnail[middle] = 0xFF;
        thumbnail[middle + 1] = 0xD5;
    }
    if (store == TThumbnailStore::Truncated)
        thumbnail.resize(thumbnail.size() / 2), length = static_cast<unsigned>(thumbnail.size());
    entry(0x0202, 4, length);
    // A zero next-directory offset ends the chain after the thumbnail's directory.
    u32(0);
    exif.insert(exif.end(), thumbnail.begin(), thumbnail.end());
    return exif;
}

std::vector<std::uint8_t> Solid(int width, int height, TRgb colour)
{
    // Pixels are written in r, g, b order, width * height of them.
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(),
                   {static_cast<std::uint8_t>(colour.r), static_cast<std::uint8_t>(colour.g),
                    static_cast<std::uint8_t>(colour.b)});
    return rgb;
}

const TRgb kPictureBlue = {20, 40, 230};
const TRgb kThumbnailGreen = {30, 220, 40};

struct TThumbnailCase
{
    const char* name;
    int pictureWidth, pictureHeight;     // as stored, solid blue
    int thumbnailWidth, thumbnailHeight; // as stored, solid green
    TThumbnailStore store;
    int maxWidth, maxHeight; // through the registry's reduced read; 0 x 0: a full read
    bool usesThumbnail;
    int width, height; // the picture handed out
};
void PrintTo(const TThumbnailCase& c, std::ostream* os)
{
    *os << c.name;
}

// The cases pin down when the thumbnail is used: the box must fit within it (160 fits, 161 does
// not), and the thumbnail must be stored soundly as a baseline JPEG. Its shape must also be within
// about two percent of the picture's: 160 x 118 is about 1.7% off 4:3 and used, while 160 x 116 is
// about 3.4% off and not. A 161 x 161 box fits 800 x 600 as 161 x 121, since 600 * 161 / 800 =
// 120.75 is rounded to 121.
const std::vector<TThumbnailCase> kThumbnailCases = {
    {"list_thumbnail", 800, 600, 160, 120, TThumbnailStore::Sound, 80, 80, true, 80, 60},
    {"largest_thumbnail_box", 800, 600, 160, 120, TThumbnailStore::Sound, 160, 160, true, 160, 120},
    {"layout_preview_decodes_the_picture", 800, 600, 160, 120, TThumbnailStore::Sound, 500, 500,
     false, 500, 375},
    {"box_just_beyond_thumbnail_size", 800, 600, 160, 120, TThumbnailStore::Sound, 161, 161, false,
     161, 121},
    {"full_read_decodes_the_picture", 800, 600, 160, 120, TThumbnailStore::Sound, 0, 0, false, 800,
     600},
    // A thumbnail of a picture that was cropped (or turned) afterwards no longer matches it.
    {"stale_thumbnail_of_another_shape", 800, 600, 120, 120, TThumbnailStore::Sound, 80, 80, false,
     80, 60},
    {"shape_within_two_percent", 800, 600, 160, 118, TThumbnailStore::Sound, 80, 80, true, 80, 60},
    {"shape_three_percent_off", 800, 600, 160, 116, TThumbnailStore::Sound, 80, 80, false, 80, 60},
    {"thumbnail_smaller_than_the_box", 800, 600, 80, 60, TThumbnailStore::Sound, 120, 120, false,
     120, 90},
    {"thumbnail_place_outside_the_segment", 800, 600, 160, 120,
     TThumbnailStore::LengthPastSegmentEnd, 80, 80, false, 80, 60},
    {"progressive_thumbnail", 800, 600, 160, 120, TThumbnailStore::Progressive, 80, 80, false, 80,
     60},
    {"cut_thumbnail", 800, 600, 160, 120, TThumbnailStore::Truncated, 80, 80, false, 80, 60},
    {"corrupt_thumbnail", 800, 600, 160, 120, TThumbnailStore::Corrupt, 80, 80, false, 80, 60},
};

class JpegEmbeddedThumbnail : public testing::TestWithParam<TThumbnailCase>
{
};

TEST_P(JpegEmbeddedThumbnail, UsedOnlyForThumbnailsItSurelyMatches)
{
    const TThumbnailCase& c = GetParam();
    testsupport::TTempDir dir;
    const auto path = dir / "photo.jpg";
    TJpegOptions options;
    // The thumbnail is green and the picture blue, so the centre colour shows which one was handed
    // out. Only the Progressive store writes the thumbnail as a progressive JPEG.
    options.app1 =
        ExifWithThumbnail(1,
                          JpegBytes(c.thumbnailWidth, c.thumbnailHeight,
                                    Solid(c.thumbnailWidth, c.thumbnailHeight, kThumbnailGreen),
                                    c.store == TThumbnailStore::Progressive),
                          c.store, /*bigEndian=*/false);
    WriteJpeg(path, c.pictureWidth, c.pictureHeight, 3,
              Solid(c.pictureWidth, c.pictureHeight, kPictureBlue), options);

    TIEBitmap bitmap;
    // The reported full size must be the picture's even when the thumbnail is used; the tolerance
    // of 10 allows for lossy coding of both.
    const auto result = imaging::ReadPictureReduced(path, 0, c.maxWidth, c.maxHeight, bitmap);
    EXPECT_EQ(result.fullWidth, c.pictureWidth);
    EXPECT_EQ(result.fullHeight, c.pictureHeight);
    EXPECT_EQ(bitmap.Width(), c.width);
    EXPECT_EQ(bitmap.Height(), c.height);
    EXPECT_PRED3(Near, PixelAt(bitmap, bitmap.Width() / 2, bitmap.Height() / 2),
                 c.usesThumbnail ? kThumbnailGreen : kPictureBlue, 10);
}

INSTANTIATE_TEST_SUITE_P(TJpegReader, JpegEmbeddedThumbnail, testing::ValuesIn(kThumbnailCases),
                         testsupport::TCaseName());

// A turned photo's thumbnail is stored as the photo is and turned upright with it.
TEST(TJpegReader, EmbeddedThumbnailIsTurnedUpright)
{
    testsupport::TTempDir dir;
    const auto path = dir / "turned.jpg";
    // The thumbnail is stored in the photo's turned layout. It is doubled in size so that, once
    // upright, it still covers the 80 x 40 fitted size.
    TStoredQuadrants thumbnail = StoredQuadrants(6);
    thumbnail.width *= 2;
    thumbnail.height *= 2;
    TJpegOptions options;
    options.app1 = ExifWithThumbnail(
        6, JpegBytes(thumbnail.width, thumbnail.height, QuadrantPixels(thumbnail)),
        TThumbnailStore::Sound, /*bigEndian=*/true);
    // Stored 320 x 640 with orientation 6, so the upright picture is 640 x 320 and an 80 x 80 box
    // fits it as 80 x 40.
    WriteJpeg(path, 320, 640, 3, Solid(320, 640, kPictureBlue), options);

    TIEBitmap bitmap;
    const auto result = imaging::ReadPictureReduced(path, 0, 80, 80, bitmap);
    EXPECT_EQ(result.fullWidth, 640);
    EXPECT_EQ(result.fullHeight, 320);
    TStoredQuadrants upright = StoredQuadrants(1);
    upright.width = 80;
    upright.height = 40;
    ExpectQuadrants(bitmap, upright, 12);
}

// Conversions read the reader directly and never ask for the thumbnail, however small the
// picture they need.
TEST(TJpegReader, EmbeddedThumbnailOnlyWhenTheRequestAllowsIt)
{
    testsupport::TTempDir dir;
    const auto path = dir / "photo.jpg";
    TJpegOptions options;
    options.app1 = ExifWithThumbnail(1, JpegBytes(160, 120, Solid(160, 120, kThumbnailGreen)),
                                     TThumbnailStore::Sound, false);
    WriteJpeg(path, 800, 600, 3, Solid(800, 600, kPictureBlue), options);

    TIEBitmap bitmap;
    TReadRequest request{0, 80, 80};
    // mayUseEmbeddedThumbnail is off in this request, so the first read decodes the picture itself
    // at DCT scale.
    TJpegReader().ReadFrame(path, request, bitmap);
    EXPECT_EQ(bitmap.Width(), 100); // DCT scale 1/8 of the picture itself
    // (50, 37) is the centre of the 100 x 75 result.
    EXPECT_PRED3(Near, PixelAt(bitmap, 50, 37), kPictureBlue, 10);
    request.mayUseEmbeddedThumbnail = true;
    // Once allowed, the reader hands out the 160 x 120 thumbnail as stored, without fitting it to
    // the box, yet still reports the picture's full size.
    const auto result = TJpegReader().ReadFrame(path, request, bitmap);
    EXPECT_EQ(bitmap.Width(), 160);
    EXPECT_EQ(result.fullWidth, 800);
    EXPECT_PRED3(Near, PixelAt(bitmap, 80, 60), kThumbnailGreen, 10);
}

// A progressive greyscale file with the given number of scans: the DC scan, then each AC
// coefficient in a first scan at two bits less precision and two refinement scans, and one
// more coefficient in a single scan when the count asks for it.
std::vector<jpeg_scan_info> ScanScript(int scans)
{
    // Each entry is libjpeg's jpeg_scan_info: components in the scan, their indices, the spectral
    // range Ss..Se and the successive-approximation bits Ah and Al.
    std::vector<jpeg_scan_info> script;
    script.push_back({1, {0}, 0, 0, 0, 0});
    int k = 1;
    // For example, scans = 5 gives the DC scan, one triple for coefficient 1 (four scans so far)
    // and then a single scan for coefficient 2.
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
    // Values wrap through the byte range so the 16 x 16 picture is not flat.
    for (std::size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<std::uint8_t>(i * 7);
    // Exactly the limit must read; one scan more must fail.
    for (const int scans : {imaging::kMaxProgressiveScans, imaging::kMaxProgressiveScans + 1})
    {
        const auto path = dir / ("scans" + std::to_string(scans) + ".jpg");
        TJpegOptions options;
        options.scans = ScanScript(scans);
        // Confirms ScanScript produced exactly the requested count, so the limit is tested at its
        // edge.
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
                // Only EImageError is caught, so any other exception fails the test through gtest.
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
    // The first request field asks for frame 1, beyond the single frame, which must throw
    // EImageError.
    EXPECT_THROW(TJpegReader().ReadFrame(path, TReadRequest{1, 0, 0}, bitmap), EImageError);
}

} // namespace
