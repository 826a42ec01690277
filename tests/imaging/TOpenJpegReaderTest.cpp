/*
 * Checks the OpenJPEG-backed reader by encoding small pictures with OpenJPEG's own encoder into
 * temporary files, reading them back, and comparing pixel values, sizes and alpha. WriteJ2k turns
 * a TJ2kPicture, which holds one sample function per component, into a lossless bare code stream
 * or JP2 file. The parameterised suites then vary the container, the colour layout, the size limit
 * passed to the read, and broken or handcrafted bytes. CMYK cases need MarkAsCmyk after writing,
 * because the encoder stores them as sRGB. Bad-input bytes are built lazily inside each test's own
 * temporary directory.
 */
#include "imaging/TOpenJpegReader.h"

#include "TLongTailTestSupport.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openjpeg.h>

namespace
{

using imaging::TIEBitmap;
using imaging::TOpenJpegReader;
using imaging::TPixelFormat;
using imaging::TReadResult;
using longtailtest::AlphaAt;
using testsupport::PixelAt;
using testsupport::ReadFileBytes;
using testsupport::TRgb;
using testsupport::TTempDir;
using testsupport::WriteFileBytes;

// A picture to encode: one function per component giving its sample at (x, y).
struct TJ2kPicture
{
    int width = 0;
    int height = 0;
    int precision = 8;
    OPJ_COLOR_SPACE colourSpace = OPJ_CLRSPC_SRGB;
    int chromaStep = 1; // 2: components 1 and 2 at half resolution
    // The number of functions sets the component count; WriteJ2k flags the second of two
    // components as alpha, and the fourth of four unless the space is CMYK.
    std::vector<std::function<int(int, int)>> components;
    // Passed as OpenJPEG's numresolution, so each extra level adds one more halving of the
    // decodable size.
    int resolutions = 1;
};

// Encodes losslessly with OpenJPEG's own encoder; jp2 selects the JP2 wrapper.
void WriteJ2k(const std::filesystem::path& path, const TJ2kPicture& picture, bool jp2)
{
    const auto count = static_cast<OPJ_UINT32>(picture.components.size());
    std::vector<opj_image_cmptparm_t> parameters(count);
    for (OPJ_UINT32 c = 0; c < count; ++c)
    {
        // Only components 1 and 2 are subsampled; luma, alpha and a fourth CMYK channel always
        // stay at full resolution.
        const int step = (c == 1 || c == 2) ? picture.chromaStep : 1;
        opj_image_cmptparm_t& p = parameters[c];
        p = {};
        p.dx = static_cast<OPJ_UINT32>(step);
        p.dy = static_cast<OPJ_UINT32>(step);
        // Ceiling division keeps the edge column: width 5 with step 2 gives 3 samples, width 4
        // gives 2.
        p.w = static_cast<OPJ_UINT32>((picture.width + step - 1) / step);
        p.h = static_cast<OPJ_UINT32>((picture.height + step - 1) / step);
        p.prec = static_cast<OPJ_UINT32>(picture.precision);
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(count, parameters.data(), picture.colourSpace);
    ASSERT_NE(image, nullptr);
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(picture.width);
    image->y1 = static_cast<OPJ_UINT32>(picture.height);
    for (OPJ_UINT32 c = 0; c < count; ++c)
    {
        opj_image_comp_t& comp = image->comps[c];
        comp.alpha = (count == 2 && c == 1) ||
                     (count == 4 && c == 3 && picture.colourSpace != OPJ_CLRSPC_CMYK);
        // CMYK is written as sRGB, so MarkAsCmyk must patch the colour box afterwards; the
        // assignment repeats on each pass but always sets the same value.
        if (picture.colourSpace == OPJ_CLRSPC_CMYK)
            image->color_space = OPJ_CLRSPC_SRGB; // the writer knows no CMYK box
        // Samples are filled row-major with the component's own width, so for subsampled
        // components the functions receive subsampled coordinates.
        for (OPJ_UINT32 y = 0; y < comp.h; ++y)
            for (OPJ_UINT32 x = 0; x < comp.w; ++x)
                comp.data[y * comp.w + x] =
                    picture.components[c](static_cast<int>(x), static_cast<int>(y));
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    settings.tcp_numlayers = 1;
    settings.tcp_rates[0] = 0; // lossless
    settings.cp_disto_alloc = 1;
    settings.numresolution = picture.resolutions;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // The && chain stops at the first failing step, and cleanup runs before the assertion, so a
    // failed encode still frees the codec, stream and image.
    const bool ok = opj_setup_encoder(codec, &settings, image) &&
                    opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                    opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    ASSERT_TRUE(ok) << "OpenJPEG could not write " << path;
}

// For the 5x4 picture every channel stays in 0..255: red peaks at 125, green at 157, and blue
// falls no lower than 60 at (4, 3).
TRgb Pattern(int x, int y)
{
    return {30 * x + 5, 50 * y + 7, 250 - 40 * x - 10 * y};
}

TJ2kPicture RgbPattern()
{
    // Odd width 5 exercises edge handling that an even size would not.
    TJ2kPicture p{5, 4};
    p.components = {[](int x, int y) { return Pattern(x, y).r; },
                    [](int x, int y) { return Pattern(x, y).g; },
                    [](int x, int y) { return Pattern(x, y).b; }};
    return p;
}

// A zero maximum leaves the size unlimited, as the full-size reduce case shows by decoding at
// 64x48.
TIEBitmap Read(const std::filesystem::path& path, TReadResult* result = nullptr, int maxWidth = 0,
               int maxHeight = 0)
{
    return longtailtest::ReadFirstFrame(TOpenJpegReader(), path, result, maxWidth, maxHeight);
}

// ---- JP2 files and bare code streams decode every pixel exactly -----------------------------

class OpenJpegContainer : public testing::TestWithParam<bool>
{
};

TEST_P(OpenJpegContainer, RgbKeepsEveryPixel)
{
    TTempDir dir;
    // The parameter picks both the extension and, through WriteJ2k, the JP2 wrapper or a bare code
    // stream.
    const auto path = dir / (GetParam() ? "pattern.jp2" : "pattern.j2k");
    WriteJ2k(path, RgbPattern(), GetParam());
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    // Sniff gets the head of the file plus the total size and must accept both containers.
    ASSERT_TRUE(TOpenJpegReader().Sniff(longtailtest::HeadOf(bytes), bytes.size()));
    EXPECT_EQ(TOpenJpegReader().FrameCount(path), 1);
    TReadResult result;
    const TIEBitmap bitmap = Read(path, &result);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 4);
    EXPECT_EQ(result.fullWidth, 5);
    EXPECT_EQ(result.fullHeight, 4);
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PixelAt(bitmap, x, y), Pattern(x, y)) << "at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(TOpenJpegReader, OpenJpegContainer, testing::Bool(),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param ? "jp2" : "codestream"); });

// ---- colour layouts
// ------------------------------------------------------------------------------

struct TLayoutCase
{
    const char* name;
    TJ2kPicture picture;
    TPixelFormat format;
    TRgb pixel10;  // expected colour at (1, 0)
    int alpha10;   // expected alpha at (1, 0); 255 when the bitmap must have no alpha plane
    int tolerance; // colour conversions round
};
void PrintTo(const TLayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

TJ2kPicture Components(int precision, OPJ_COLOR_SPACE space,
                       std::vector<std::function<int(int, int)>> components, int chromaStep = 1)
{
    // Every layout picture is 4x4 with resolutions left at 1.
    TJ2kPicture p{4, 4, precision, space, chromaStep, std::move(components)};
    return p;
}

std::function<int(int, int)> Flat(int v)
{
    return [v](int, int) { return v; };
}

// Value v at (1, 0), w elsewhere.
std::function<int(int, int)> At10(int v, int w)
{
    return [v, w](int x, int y) { return x == 1 && y == 0 ? v : w; };
}

// Expected values trace the reader's scaling: the 16-bit 0xAB12 keeps its top byte 0xAB, and the
// 4-bit maximum 15 maps to full-scale 255. The YCC cases allow a tolerance of 2 because conversion
// rounds; the subsampled case uses chroma step 2.
const TLayoutCase kLayoutCases[] = {
    {"grey",
     Components(8, OPJ_CLRSPC_GRAY, {At10(77, 0)}),
     TPixelFormat::Rgb24,
     {77, 77, 77},
     255,
     0},
    {"grey-16-bit",
     Components(16, OPJ_CLRSPC_GRAY, {At10(0xAB12, 0)}),
     TPixelFormat::Rgb24,
     {0xAB, 0xAB, 0xAB},
     255,
     0},
    {"grey-4-bit",
     Components(4, OPJ_CLRSPC_GRAY, {At10(15, 0)}),
     TPixelFormat::Rgb24,
     {255, 255, 255},
     255,
     0},
    {"grey-with-alpha",
     Components(8, OPJ_CLRSPC_GRAY, {Flat(90), At10(40, 255)}),
     TPixelFormat::Rgb24,
     {90, 90, 90},
     40,
     0},
    {"rgba",
     Components(8, OPJ_CLRSPC_SRGB, {Flat(10), Flat(20), Flat(30), At10(0, 255)}),
     TPixelFormat::Rgb24,
     {10, 20, 30},
     0,
     0},
    {"rgba-all-opaque",
     Components(8, OPJ_CLRSPC_SRGB, {Flat(10), Flat(20), Flat(30), Flat(255)}),
     TPixelFormat::Rgb24,
     {10, 20, 30},
     255,
     0},
    {"ycc-red",
     Components(8, OPJ_CLRSPC_SYCC, {Flat(76), Flat(85), Flat(255)}),
     TPixelFormat::Rgb24,
     {255, 0, 0},
     255,
     2},
    {"ycc-subsampled-green",
     Components(8, OPJ_CLRSPC_SYCC, {Flat(150), Flat(44), Flat(21)}, 2),
     TPixelFormat::Rgb24,
     {0, 255, 0},
     255,
     2},
    {"cmyk",
     Components(8, OPJ_CLRSPC_CMYK, {Flat(255), Flat(0), Flat(0), Flat(0)}),
     TPixelFormat::Rgb24,
     {0, 255, 255},
     255,
     0},
    {"one-bit", Components(1, OPJ_CLRSPC_GRAY, {At10(1, 0)}), TPixelFormat::Bit1, {}, 255, 0},
};

// OpenJPEG's writer has no CMYK colour box; the colour box's enumerated space becomes 12
// (CMYK) by hand.
void MarkAsCmyk(const std::filesystem::path& path)
{
    std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    const std::size_t colr = text.find("colr");
    ASSERT_NE(colr, std::string::npos);
    // After "colr" come the method byte (1 means enumerated), precedence and approximation bytes,
    // then the four-byte big-endian space written at offsets 7 to 10.
    ASSERT_EQ(bytes[colr + 4], 1); // enumerated colour space follows
    bytes[colr + 7] = 0;
    bytes[colr + 8] = 0;
    bytes[colr + 9] = 0;
    bytes[colr + 10] = 12;
    WriteFileBytes(path, bytes);
}

class OpenJpegLayout : public testing::TestWithParam<TLayoutCase>
{
};

TEST_P(OpenJpegLayout, DecodesToTheExpectedPixel)
{
    const TLayoutCase& c = GetParam();
    TTempDir dir;
    WriteJ2k(dir / "layout.jp2", c.picture, true);
    // Only CMYK needs the patch; every other space is written with the matching box.
    if (c.picture.colourSpace == OPJ_CLRSPC_CMYK)
        MarkAsCmyk(dir / "layout.jp2");
    const TIEBitmap bitmap = Read(dir / "layout.jp2");
    ASSERT_EQ(bitmap.PixelFormat(), c.format);
    ASSERT_EQ(bitmap.Width(), 4);
    // One-bit output has no RGB pixel to compare: the sample 1 at (1, 0) must read as white and
    // zeros elsewhere as not white.
    if (c.format == TPixelFormat::Bit1)
    {
        EXPECT_TRUE(bitmap.IsWhite(1, 0));
        EXPECT_FALSE(bitmap.IsWhite(0, 0));
        EXPECT_FALSE(bitmap.IsWhite(3, 3));
        return;
    }
    EXPECT_TRUE(testsupport::Near(PixelAt(bitmap, 1, 0), c.pixel10, c.tolerance))
        << PixelAt(bitmap, 1, 0);
    // An alpha plane is expected only when some alpha is below 255, so the all-opaque RGBA case
    // must decode without one.
    EXPECT_EQ(bitmap.HasAlphaChannel(), c.alpha10 != 255);
    EXPECT_EQ(AlphaAt(bitmap, 1, 0), c.alpha10);
    // (2, 2) holds the background value, which is opaque or absent in every case.
    EXPECT_EQ(AlphaAt(bitmap, 2, 2), 255);
}

INSTANTIATE_TEST_SUITE_P(TOpenJpegReader, OpenJpegLayout, testing::ValuesIn(kLayoutCases),
                         testsupport::TCaseName());

// ---- reduced reads decode fewer resolution levels -------------------------------------------

struct TReduceCase
{
    const char* name;
    int maxWidth;
    int maxHeight;
    int width; // decoded size
    int height;
};
void PrintTo(const TReduceCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpenJpegReduced : public testing::TestWithParam<TReduceCase>
{
};

TEST_P(OpenJpegReduced, DecodesTheSmallestLevelThatStillCovers)
{
    const TReduceCase& c = GetParam();
    TTempDir dir;
    TJ2kPicture picture{64, 48};
    // Three halvings of 64x48 give the listed levels, and 8x6 is the smallest one a reduced read
    // can reach.
    picture.resolutions = 4; // levels 64x48, 32x24, 16x12, 8x6
    picture.components = {Flat(200), Flat(100), [](int x, int) { return x < 32 ? 0 : 250; }};
    WriteJ2k(dir / "big.jp2", picture, true);
    TReadResult result;
    const TIEBitmap bitmap = Read(dir / "big.jp2", &result, c.maxWidth, c.maxHeight);
    EXPECT_EQ(result.fullWidth, 64);
    EXPECT_EQ(result.fullHeight, 48);
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    // Blue is 0 left of x = 32 and 250 from there on, so the first and last columns must keep that
    // split at every level; tolerance 3 absorbs wavelet rounding at reduced levels.
    EXPECT_TRUE(testsupport::Near(PixelAt(bitmap, 0, 0), {200, 100, 0}, 3));
    EXPECT_TRUE(testsupport::Near(PixelAt(bitmap, c.width - 1, 0), {200, 100, 250}, 3));
}

// A level is chosen only if it fits inside both limits: 33x25 rules out nothing smaller than full
// size, so 64x48 is decoded, while a height limit of 12 alone picks 16x12. Limits below 8x6 still
// stop at the last level.
const TReduceCase kReduceCases[] = {
    {"full-size", 0, 0, 64, 48},
    {"larger-than-the-picture", 100, 100, 64, 48},
    {"half", 32, 24, 32, 24},
    {"just-above-half", 33, 25, 64, 48},
    {"quarter-by-height", 1000, 12, 16, 12},
    {"tiny-stops-at-the-last-level", 1, 1, 8, 6},
};

INSTANTIATE_TEST_SUITE_P(TOpenJpegReader, OpenJpegReduced, testing::ValuesIn(kReduceCases),
                         testsupport::TCaseName());

// ---- bad input fails cleanly ----------------------------------------------------------------

// A bare code stream start with a size marker claiming the given sizes.
std::vector<std::uint8_t> SizeMarker(std::uint32_t width, std::uint32_t height,
                                     std::uint32_t tileWidth, std::uint32_t tileHeight)
{
    // Start-of-codestream marker followed by the SIZ marker that the arguments fill in.
    std::vector<std::uint8_t> out = {0xFF, 0x4F, 0xFF, 0x51};
    // 38 fixed bytes plus 3 per component, and there is exactly one component.
    longtailtest::PutBe16(out, 41); // Lsiz for one component
    longtailtest::PutBe16(out, 0);  // Rsiz
    longtailtest::PutBe32(out, width);
    longtailtest::PutBe32(out, height);
    // Image offset is zero in both directions; the later pair of zeros is the tile offset.
    longtailtest::PutBe32(out, 0);
    longtailtest::PutBe32(out, 0);
    longtailtest::PutBe32(out, tileWidth);
    longtailtest::PutBe32(out, tileHeight);
    longtailtest::PutBe32(out, 0);
    longtailtest::PutBe32(out, 0);
    // One component; its three bytes give 8-bit unsigned precision (7 is precision minus one) and
    // no subsampling.
    longtailtest::PutBe16(out, 1);
    out.insert(out.end(), {7, 1, 1});
    // Zero padding keeps the stream from ending right after the marker, so the decoder fails on
    // the claimed sizes rather than on running out of data.
    out.resize(out.size() + 64, 0);
    return out;
}

struct TBadCase
{
    const char* name;
    std::function<std::vector<std::uint8_t>(const TTempDir&)> bytes;
};
void PrintTo(const TBadCase& c, std::ostream* os)
{
    *os << c.name;
}

// The file is named good.j2k even when jp2 wraps it; only the returned bytes matter to the
// callers.
std::vector<std::uint8_t> Encoded(const TTempDir& dir, bool jp2)
{
    TJ2kPicture picture{40, 30};
    picture.components = {[](int x, int y) { return (x * 7 + y * 3) & 255; }, Flat(9),
                          [](int x, int) { return x * 5; }};
    WriteJ2k(dir / "good.j2k", picture, jp2);
    return ReadFileBytes(dir / "good.j2k");
}

const TBadCase kBadCases[] = {
    {"truncated-code-stream",
     [](const TTempDir& d)
     {
         auto bytes = Encoded(d, false);
         // Cutting to two thirds keeps the headers but loses part of the tile data.
         bytes.resize(bytes.size() * 2 / 3);
         return bytes;
     }},
    {"truncated-jp2",
     [](const TTempDir& d)
     {
         auto bytes = Encoded(d, true);
         // Halving the JP2 file loses part of the code stream box inside it.
         bytes.resize(bytes.size() / 2);
         return bytes;
     }},
    {"signature-only",
     [](const TTempDir&) {
         return std::vector<std::uint8_t>{0xFF, 0x4F, 0xFF, 0x51};
     }},
    {"garbage-after-signature",
     [](const TTempDir&)
     {
         std::vector<std::uint8_t> bytes = {0xFF, 0x4F, 0xFF, 0x51};
         // Multiplying by 37 and wrapping to a byte gives a byte pattern that is not constant
         // after the markers.
         for (int i = 0; i < 300; ++i)
             bytes.push_back(static_cast<std::uint8_t>(i * 37));
         return bytes;
     }},
    {"huge-dimensions", [](const TTempDir&) { return SizeMarker(100000, 100000, 100000, 100000); }},
    {"too-many-tiles", [](const TTempDir&) { return SizeMarker(30000, 30000, 1, 1); }},
    {"zero-tile-size", [](const TTempDir&) { return SizeMarker(64, 64, 0, 0); }},
};

class OpenJpegBadInput : public testing::TestWithParam<TBadCase>
{
};

TEST_P(OpenJpegBadInput, FailsWithAMessageNamingTheFile)
{
    TTempDir dir;
    // The .jp2 extension is used whatever the bytes hold, so the reader must go by content.
    const auto path = dir / "bad.jp2";
    // Byte builders that encode a real picture write good.j2k into the same directory before
    // bad.jp2 is written.
    WriteFileBytes(path, GetParam().bytes(dir));
    longtailtest::ExpectReadFailsNamingTheFile(TOpenJpegReader(), path);
}

INSTANTIATE_TEST_SUITE_P(TOpenJpegReader, OpenJpegBadInput, testing::ValuesIn(kBadCases),
                         testsupport::TCaseName());

} // namespace
