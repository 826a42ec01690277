/*
 * Builds WebP files with libwebp's encoder and mux, writes them to a temporary directory and
 * checks what TWebpReader gives back. The cases cover lossless and lossy stills, every frame of an
 * animation, pictures turned upright by an EXIF orientation, and refusals of damaged or oversized
 * input. A TCanvas holds the RGBA pixels that a test both encodes and later compares against.
 * Lossless, Animation, WithExif and SmallFrameOnCanvas turn canvases into file bytes, and Read
 * decodes one frame through longtailtest::ReadWholeFrame. The parameterised suites take their
 * cases from the kOrientationCases and kBadCases tables.
 */
#include "imaging/TWebpReader.h"

#include "TLongTailTestSupport.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <webp/encode.h>
#include <webp/mux.h>

namespace
{

using imaging::TIEBitmap;
using imaging::TPixelFormat;
using imaging::TWebpReader;
using longtailtest::AlphaAt;
using testsupport::PixelAt;
using testsupport::ReadFileBytes;
using testsupport::TRgb;
using testsupport::TTempDir;
using testsupport::WriteFileBytes;

// An RGBA canvas, rows top-down.
struct TCanvas
{
    int width;
    int height;
    // Four bytes a pixel in R, G, B, A order, row after row, so a 3 x 2 canvas holds 24 bytes.
    std::vector<std::uint8_t> rgba;
    // The size product is taken in size_t before the multiplication by 4. Every pixel starts as c
    // and, through Set's default alpha, fully opaque.
    TCanvas(int w, int h, TRgb c) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                Set(x, y, c);
    }
    TCanvas& Set(int x, int y, TRgb c, int a = 255)
    {
        // The pixel's first byte is at (y * width + x) * 4. For (2, 1) on a 3-wide canvas that is
        // (3 + 2) * 4 = 20.
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = static_cast<std::uint8_t>(c.r);
        p[1] = static_cast<std::uint8_t>(c.g);
        p[2] = static_cast<std::uint8_t>(c.b);
        p[3] = static_cast<std::uint8_t>(a);
        // Returning the canvas lets calls chain, as in canvas.Set(2, 1, kBlue).Set(0, 1, kGreen,
        // 100).
        return *this;
    }
};

// Encodes the whole canvas losslessly, with a stride of four bytes a pixel. libwebp allocates the
// output, so it is copied into the vector and released with WebPFree. A failed encoding shows as
// size 0, which is recorded as a test failure while an empty vector is returned.
std::vector<std::uint8_t> Lossless(const TCanvas& canvas)
{
    std::uint8_t* out = nullptr;
    const std::size_t size = WebPEncodeLosslessRGBA(canvas.rgba.data(), canvas.width, canvas.height,
                                                    canvas.width * 4, &out);
    std::vector<std::uint8_t> bytes(out, out + size);
    WebPFree(out);
    EXPECT_GT(size, 0u);
    return bytes;
}

// An animation of lossless frames, each given as the full canvas it must show.
std::vector<std::uint8_t> Animation(const std::vector<TCanvas>& frames)
{
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    // The animation canvas takes its size from the first frame, so frames must not be empty and
    // all frames are expected to share that size.
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(frames[0].width, frames[0].height, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    // Lossless coding lets the frame test compare decoded pixels exactly against the canvases.
    config.lossless = 1;
    int timestamp = 0;
    for (const TCanvas& frame : frames)
    {
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Lossless encoding works on ARGB pictures, so the import goes into the ARGB buffer.
        picture.use_argb = 1;
        picture.width = frame.width;
        picture.height = frame.height;
        WebPPictureImportRGBA(&picture, frame.rgba.data(), frame.width * 4);
        EXPECT_TRUE(WebPAnimEncoderAdd(encoder, &picture, timestamp, &config));
        WebPPictureFree(&picture);
        // Frames start 100 ms apart: 0, 100, 200.
        timestamp += 100;
    }
    // Adding no picture at the final timestamp closes the animation and gives the last frame its
    // duration.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    EXPECT_TRUE(WebPAnimEncoderAssemble(encoder, &data));
    // The assembled data belongs to libwebp, so it is copied before WebPDataClear and the encoder
    // is deleted.
    std::vector<std::uint8_t> bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

// The still picture with an EXIF chunk added.
std::vector<std::uint8_t> WithExif(const std::vector<std::uint8_t>& still,
                                   const std::vector<std::uint8_t>& exif)
{
    const WebPData image{still.data(), still.size()};
    // With copy_data set to 1, the mux keeps its own copy of the still, so `still` need only live
    // through this call.
    WebPMux* mux = WebPMuxCreate(&image, 1);
    const WebPData chunk{exif.data(), exif.size()};
    // The EXIF payload is copied too. A failure to add it fails the test but still returns the
    // assembled bytes.
    EXPECT_EQ(WebPMuxSetChunk(mux, "EXIF", &chunk, 1), WEBP_MUX_OK);
    WebPData out;
    WebPDataInit(&out);
    EXPECT_EQ(WebPMuxAssemble(mux, &out), WEBP_MUX_OK);
    std::vector<std::uint8_t> bytes(out.bytes, out.bytes + out.size);
    WebPDataClear(&out);
    WebPMuxDelete(mux);
    return bytes;
}

// A little-endian TIFF block with one directory entry: the orientation.
std::vector<std::uint8_t> OrientationBlock(int orientation, bool exifPrefix)
{
    std::vector<std::uint8_t> out;
    // Prefixed and bare forms of the block are both produced, so that the reader is exercised with
    // each.
    if (exifPrefix)
        out = {'E', 'x', 'i', 'f', 0, 0};
    out.insert(out.end(), {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0});
    // The orientation goes in as a single byte followed by zeros.
    out.insert(out.end(), {static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0, 0});
    return out;
}

// Decodes all of one frame, the first by default, through the shared long-tail helper.
TIEBitmap Read(const std::filesystem::path& path, int frame = 0)
{
    return longtailtest::ReadWholeFrame(TWebpReader(), path, frame);
}

const TRgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 200, 0};

TEST(TWebpReader, LosslessStillKeepsEveryPixelAndItsTransparency)
{
    TTempDir dir;
    TCanvas canvas(3, 2, kRed);
    // Besides two opaque colours, one pixel is made partly transparent (alpha 100) to check that
    // partial alpha survives.
    canvas.Set(2, 1, kBlue).Set(0, 1, kGreen, 100);
    WriteFileBytes(dir / "still.webp", Lossless(canvas));
    const std::vector<std::uint8_t> bytes = ReadFileBytes(dir / "still.webp");
    // Sniff sees only the head of the file together with its full length.
    EXPECT_TRUE(TWebpReader().Sniff(longtailtest::HeadOf(bytes), bytes.size()));
    EXPECT_EQ(TWebpReader().FrameCount(dir / "still.webp"), 1);
    const TIEBitmap bitmap = Read(dir / "still.webp");
    // Colour comes back as 24-bit RGB even when the file has transparency. The alpha goes to a
    // separate alpha plane, checked below.
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), kRed);
    EXPECT_EQ(PixelAt(bitmap, 2, 1), kBlue);
    EXPECT_EQ(PixelAt(bitmap, 0, 1), kGreen);
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    EXPECT_EQ(AlphaAt(bitmap, 0, 1), 100);
    // A pixel that was never touched keeps the canvas's full opacity.
    EXPECT_EQ(AlphaAt(bitmap, 1, 1), 255);
}

TEST(TWebpReader, OpaqueStillHasNoAlphaPlane)
{
    TTempDir dir;
    WriteFileBytes(dir / "opaque.webp", Lossless(TCanvas(4, 4, kGreen)));
    // Every pixel of this canvas is opaque, so the reader is expected to leave out the alpha plane
    // altogether.
    EXPECT_FALSE(Read(dir / "opaque.webp").HasAlphaChannel());
}

TEST(TWebpReader, LossyStillDecodes)
{
    TTempDir dir;
    const TCanvas canvas(16, 16, {200, 40, 40});
    std::uint8_t* out = nullptr;
    // Lossy encoding at quality 90. The stride of 64 bytes is 16 pixels of four bytes.
    const std::size_t size = WebPEncodeRGBA(canvas.rgba.data(), 16, 16, 64, 90, &out);
    WriteFileBytes(dir / "lossy.webp", std::vector<std::uint8_t>(out, out + size));
    WebPFree(out);
    const TIEBitmap bitmap = Read(dir / "lossy.webp");
    ASSERT_EQ(bitmap.Width(), 16);
    // Lossy coding shifts colours, so the centre pixel only needs to lie within 8 of the source.
    EXPECT_TRUE(testsupport::Near(PixelAt(bitmap, 8, 8), {200, 40, 40}, 8));
    EXPECT_FALSE(bitmap.HasAlphaChannel());
}

TEST(TWebpReader, EveryAnimationFrameShowsItsCanvas)
{
    TTempDir dir;
    // Each frame is its full expected canvas. The last one changes the colour and makes pixel (3,
    // 2) fully transparent.
    const std::vector<TCanvas> frames = {
        TCanvas(4, 3, kRed),
        TCanvas(4, 3, kRed).Set(1, 1, kBlue),
        TCanvas(4, 3, kGreen).Set(3, 2, kBlue, 0),
    };
    WriteFileBytes(dir / "anim.webp", Animation(frames));
    ASSERT_EQ(TWebpReader().FrameCount(dir / "anim.webp"), 3);
    for (int k = 0; k < 3; ++k)
    {
        const TIEBitmap bitmap = Read(dir / "anim.webp", k);
        ASSERT_EQ(bitmap.Width(), 4);
        ASSERT_EQ(bitmap.Height(), 3);
        // Only the third frame has a transparent pixel, so only its bitmap should carry alpha.
        EXPECT_EQ(bitmap.HasAlphaChannel(), k == 2) << "frame " << k;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
            {
                // Canvases are 4 pixels wide, so pixel (x, y) starts at (y * 4 + x) * 4.
                const std::uint8_t* p = &frames[k].rgba[(y * 4 + x) * 4];
                EXPECT_EQ(AlphaAt(bitmap, x, y), p[3]) << "frame " << k << " at " << x << "," << y;
                // A fully transparent pixel shows no colour, so only visible pixels have their
                // colour compared.
                if (p[3] != 0)
                {
                    EXPECT_EQ(PixelAt(bitmap, x, y), (TRgb{p[0], p[1], p[2]}))
                        << "frame " << k << " at " << x << "," << y;
                }
            }
    }
}

// ---- orientation from the EXIF chunk ----------------------------------------------------------

struct TOrientationCase
{
    const char* name;
    int orientation;
    bool exifPrefix;
    int width; // upright size
    int height;
    int redX; // where the stored top-left pixel ends up
    int redY;
};
// Makes gtest print a case by its name rather than by its bytes.
void PrintTo(const TOrientationCase& c, std::ostream* os)
{
    *os << c.name;
}

class WebpOrientation : public testing::TestWithParam<TOrientationCase>
{
};

TEST_P(WebpOrientation, PictureArrivesUpright)
{
    const TOrientationCase& c = GetParam();
    TTempDir dir;
    // Stored 3 x 2 with a red top-left pixel.
    const TCanvas canvas = TCanvas(3, 2, kBlue).Set(0, 0, kRed);
    WriteFileBytes(dir / "turned.webp",
                   WithExif(Lossless(canvas), OrientationBlock(c.orientation, c.exifPrefix)));
    const TIEBitmap bitmap = Read(dir / "turned.webp");
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    EXPECT_EQ(PixelAt(bitmap, c.redX, c.redY), kRed);
}

// Each row gives the upright size and where the stored top-left red pixel lands. A half-turn moves
// it to the far corner (2, 1) of the 3 x 2 picture. The quarter turns swap the size to 2 x 3,
// putting it at (1, 0) clockwise and (0, 2) counter-clockwise. Code 9 leaves the picture as
// stored.
const TOrientationCase kOrientationCases[] = {
    {"upright", 1, false, 3, 2, 0, 0},
    {"half-turn", 3, false, 3, 2, 2, 1},
    {"quarter-clockwise", 6, false, 2, 3, 1, 0},
    {"quarter-clockwise-with-exif-prefix", 6, true, 2, 3, 1, 0},
    {"quarter-counter-clockwise", 8, false, 2, 3, 0, 2},
    {"invalid-code-ignored", 9, false, 3, 2, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(TWebpReader, WebpOrientation, testing::ValuesIn(kOrientationCases),
                         testsupport::TCaseName());

// ---- bad input ----------------------------------------------------------------------------------

struct TBadCase
{
    const char* name;
    // A function rather than bytes, so each test run builds its own file contents.
    std::vector<std::uint8_t> (*bytes)();
    int frame = 0;
};
void PrintTo(const TBadCase& c, std::ostream* os)
{
    *os << c.name;
}

// A 32 x 32 red picture with one blue pixel in each column, at row i * 7 mod 32 (column 5 gets row
// 3).
std::vector<std::uint8_t> GoodStill()
{
    TCanvas canvas(32, 32, kRed);
    for (int i = 0; i < 32; ++i)
        canvas.Set(i, (i * 7) % 32, kBlue);
    return Lossless(canvas);
}

std::vector<std::uint8_t> GoodAnimation()
{
    return Animation({TCanvas(8, 8, kRed), TCanvas(8, 8, kBlue)});
}

// An animation whose canvas is `width` x `height` with one 2 x 2 frame painted on it: a few
// hundred bytes that would be composed at the canvas's full size.
std::vector<std::uint8_t> SmallFrameOnCanvas(int width, int height)
{
    // The frame's bitstream is a 2 x 2 lossless still. Its zero-initialised offsets place it at
    // the canvas's top-left corner.
    const std::vector<std::uint8_t> still = Lossless(TCanvas(2, 2, kRed));
    WebPMux* mux = WebPMuxNew();
    WebPMuxFrameInfo frame{};
    frame.bitstream = {still.data(), still.size()};
    frame.id = WEBP_CHUNK_ANMF;
    frame.duration = 100;
    EXPECT_EQ(WebPMuxPushFrame(mux, &frame, 1), WEBP_MUX_OK);
    // Setting the canvas after pushing the frame makes it larger than the frame.
    EXPECT_EQ(WebPMuxSetCanvasSize(mux, width, height), WEBP_MUX_OK);
    // Value-initialised animation parameters: a zero loop count and a zero background colour.
    WebPMuxAnimParams params{};
    EXPECT_EQ(WebPMuxSetAnimationParams(mux, &params), WEBP_MUX_OK);
    WebPData out;
    WebPDataInit(&out);
    EXPECT_EQ(WebPMuxAssemble(mux, &out), WEBP_MUX_OK);
    std::vector<std::uint8_t> bytes(out.bytes, out.bytes + out.size);
    WebPDataClear(&out);
    WebPMuxDelete(mux);
    return bytes;
}

// The canvas is weighed against its frames before anything is composed; a small canvas with
// a small frame on it still reads, its empty part transparent.
TEST(TWebpReader, CanvasFarLargerThanItsFramesIsRefused)
{
    TTempDir dir;
    // An 11000 x 11000 canvas over a 2 x 2 frame must be refused by its size before any composing
    // happens.
    WriteFileBytes(dir / "vast.webp", SmallFrameOnCanvas(11000, 11000));
    const auto message =
        longtailtest::ExpectReadFailsNamingTheFile(TWebpReader(), dir / "vast.webp");
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("far larger than the frames"), std::string::npos) << *message;

    WriteFileBytes(dir / "small.webp", SmallFrameOnCanvas(64, 64));
    const TIEBitmap bitmap = Read(dir / "small.webp");
    EXPECT_EQ(bitmap.Width(), 64);
    EXPECT_EQ(PixelAt(bitmap, 1, 1), kRed);
    // (63, 63) lies outside the 2 x 2 frame, so the composed canvas is transparent there.
    EXPECT_EQ(longtailtest::AlphaAt(bitmap, 63, 63), 0);
}

// The header of a lossless still of width x height, without its picture data.
std::vector<std::uint8_t> LosslessHeader(std::uint32_t width, std::uint32_t height)
{
    // The width less one fills the low 14 bits and the height less one the next 14. For 12000 x
    // 12000, 11999 sits in bits 0–13 and again in bits 14–27.
    const std::uint32_t bits = (width - 1) | (height - 1) << 14; // then alpha and version 0
    std::vector<std::uint8_t> bytes = {'R', 'I', 'F', 'F', 22,  0,  0, 0, 'W', 'E', 'B',
                                       'P', 'V', 'P', '8', 'L', 10, 0, 0, 0,   0x2F};
    // The packed size is appended least significant byte first.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    // Five zero bytes follow, with no picture data, so only the declared size can decide the
    // outcome.
    bytes.resize(bytes.size() + 5, 0);
    return bytes;
}

// libwebp keeps two canvases of four bytes a pixel while it decodes: the budget counts both
// (a 108-megapixel photo still fits, see the budget table).
TEST(TWebpReader, DecodingBudgetCountsTheDecodersTwoCanvases)
{
    TTempDir dir;
    // 12000 x 12000 is 144 megapixels. Two canvases of four bytes a pixel make 1,152,000,000
    // bytes, about 1099 MiB, which must be refused from the header alone.
    WriteFileBytes(dir / "huge.webp", LosslessHeader(12000, 12000));
    const auto huge = longtailtest::ExpectReadFailsNamingTheFile(TWebpReader(), dir / "huge.webp");
    ASSERT_TRUE(huge.has_value());
    EXPECT_NE(huge->find("MiB its decoding may take"), std::string::npos) << *huge;
}

const TBadCase kBadCases[] = {
    {"truncated-still",
     []
     {
         auto b = GoodStill();
         // Keeps the first half of a valid still.
         b.resize(b.size() / 2);
         return b;
     }},
    {"truncated-animation",
     []
     {
         auto b = GoodAnimation();
         // Cuts the last ten bytes off a valid animation.
         b.resize(b.size() - 10);
         return b;
     }},
    {"header-only",
     []
     {
         auto b = GoodStill();
         // Keeps only the first 20 bytes.
         b.resize(20);
         return b;
     }},
    {"corrupt-bitstream",
     []
     {
         auto b = GoodStill();
         // Flips bits in every byte from offset 25 on, leaving the start of the file intact and
         // the data after it damaged.
         for (std::size_t i = 25; i < b.size(); ++i)
             b[i] = static_cast<std::uint8_t>(b[i] ^ 0x5A);
         return b;
     }},
    {"frame-beyond-the-last", GoodAnimation, 2},
};

class WebpBadInput : public testing::TestWithParam<TBadCase>
{
};

TEST_P(WebpBadInput, FailsWithAMessageNamingTheFile)
{
    TTempDir dir;
    // The file is rewritten for each case, and the case's frame is asked for.
    WriteFileBytes(dir / "bad.webp", GetParam().bytes());
    longtailtest::ExpectReadFailsNamingTheFile(TWebpReader(), dir / "bad.webp", GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(TWebpReader, WebpBadInput, testing::ValuesIn(kBadCases),
                         testsupport::TCaseName());

} // namespace
