/*
 * Tests the raw-camera reader on small DNG files written with libtiff during the test, and on byte
 * heads built by hand. WriteDng stores a picture whose left half is red light and right half blue
 * light. The develop cases read it back through the first frame and check its size, its
 * orientation and which point is reddish or bluish. The sniff cases give the reader only the start
 * of a file and expect raw or not raw. The bad-input cases write a broken file to a temporary
 * folder and expect the read to fail with a message that names the file.
 */
#include "imaging/TRawReader.h"

#include "TLongTailTestSupport.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace
{

using imaging::TIEBitmap;
using imaging::TPixelFormat;
using imaging::TRawReader;
using imaging::TReadResult;
using testsupport::PixelAt;
using testsupport::ReadFileBytes;
using testsupport::TRgb;
using testsupport::TTempDir;
using testsupport::WriteFileBytes;

// Written as the photometric value when the picture is not a mosaic, so the file carries three
// demosaiced samples a pixel instead of a CFA pattern.
constexpr int kLinearRaw = 34892;

// A small DNG made with libtiff, as a camera would store it: either a Bayer mosaic (RGGB) or
// demosaiced linear RGB. The left half is red light, the right half blue light. libtiff writes
// the directory after the pixels; the pictures are small enough for it to stay within the
// first 4 KiB, where cameras put it and where the reader looks for the DNG tag.
struct TDngPicture
{
    int width = 32; // LibRaw takes nothing below 22 x 22 for a camera picture
    int height = 24;
    bool mosaic = true;
    int orientation = ORIENTATION_TOPLEFT;
};

// Returns the 16-bit level of one channel at column x. Channel 1 is flat everywhere, channel 0 is
// bright only in the left half and channel 2 only in the right half. Example for width 32: at x 4,
// channel 0 gives 40000 and channel 2 gives 2000; at x 28 the two values swap.
std::uint16_t Light(int x, int width, int channel)
{
    const bool left = x < width / 2;
    if (channel == 1)
        return 3000; // a little green everywhere
    return (channel == 0) == left ? 40000 : 2000;
}

// Writes one uncompressed 16-bit page as a single strip. It carries the DNG version, a camera
// model, a colour matrix, an as-shot neutral and, for a mosaic, a 2 x 2 CFA pattern. The ASSERT
// macros return only from this helper, so the calling test keeps running after a failure here.
void WriteDng(const std::filesystem::path& path, const TDngPicture& picture)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    const int samples = picture.mosaic ? 1 : 3;
    TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, 0);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, picture.width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, picture.height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, picture.mosaic ? PHOTOMETRIC_CFA : kLinearRaw);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, picture.height);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, picture.orientation);
    TIFFSetField(tiff, TIFFTAG_MAKE, "Velmora");
    TIFFSetField(tiff, TIFFTAG_MODEL, "Test Camera");
    static const std::uint8_t version[4] = {1, 4, 0, 0};
    TIFFSetField(tiff, TIFFTAG_DNGVERSION, version);
    TIFFSetField(tiff, TIFFTAG_UNIQUECAMERAMODEL, "Velmora Test Camera");
    if (picture.mosaic)
    {
        static const std::uint16_t dim[2] = {2, 2};
        // The indexes 0, 1, 1, 2 follow the same R G / G B order that the row loop below uses to
        // pick a channel.
        static const std::uint8_t pattern[4] = {0, 1, 1, 2};
        TIFFSetField(tiff, TIFFTAG_CFAREPEATPATTERNDIM, dim);
        TIFFSetField(tiff, TIFFTAG_CFAPATTERN, 4, pattern);
    }
    // XYZ to camera: the camera sees linear sRGB.
    static const float matrix[9] = {3.2406f, -1.5372f, -0.4986f, -0.9689f, 1.8758f,
                                    0.0415f, 0.0557f,  -0.2040f, 1.0570f};
    TIFFSetField(tiff, TIFFTAG_COLORMATRIX1, 9, matrix);
    static const float neutral[3] = {1.0f, 1.0f, 1.0f};
    TIFFSetField(tiff, TIFFTAG_ASSHOTNEUTRAL, 3, neutral);
    TIFFSetField(tiff, TIFFTAG_CALIBRATIONILLUMINANT1, 21);
    // One row buffer, width times samples a pixel, is reused for every scanline.
    std::vector<std::uint16_t> row(static_cast<std::size_t>(picture.width) * samples);
    for (int y = 0; y < picture.height; ++y)
    {
        for (int x = 0; x < picture.width; ++x)
        {
            // In a mosaic each pixel carries one channel chosen by its position. For example,
            // (0,0) takes channel 0, (1,0) and (0,1) take channel 1, and (1,1) takes channel 2.
            if (picture.mosaic)
            {
                // R G / G B
                const int channel = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
                row[x] = Light(x, picture.width, channel);
            }
            else
                for (int c = 0; c < 3; ++c)
                    row[static_cast<std::size_t>(x) * 3 + c] = Light(x, picture.width, c);
        }
        // TIFFWriteScanline returns 1 on success. Rows are written in order because the whole
        // picture is one uncompressed strip.
        ASSERT_EQ(TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0), 1);
    }
    TIFFClose(tiff);
}

// Passes maxWidth and maxHeight through unchanged and leaves them at 0 when a test gives none.
// result may be null when the caller does not need the reported size.
TIEBitmap Read(const std::filesystem::path& path, TReadResult* result = nullptr, int maxWidth = 0,
               int maxHeight = 0)
{
    return longtailtest::ReadFirstFrame(TRawReader(), path, result, maxWidth, maxHeight);
}

// Demands that red exceed blue by more than 60 levels, so a greyish pixel counts as neither
// reddish nor bluish.
bool Reddish(const TRgb& c)
{
    return c.r > c.b + 60;
}

bool Bluish(const TRgb& c)
{
    return c.b > c.r + 60;
}

// ---- developed pictures -------------------------------------------------------------------------

struct TDevelopCase
{
    const char* name;
    TDngPicture picture;
    int width; // upright
    int height;
    int redX; // a point in the red half, once upright
    int redY;
    int blueX;
    int blueY;
};
void PrintTo(const TDevelopCase& c, std::ostream* os)
{
    *os << c.name;
}

class RawDevelop : public testing::TestWithParam<TDevelopCase>
{
};

// Follows the whole path for each case. The written file must sniff as raw from its head and count
// one frame. It must develop to 24-bit without alpha at the upright size, with red at the red
// point and blue at the blue point.
TEST_P(RawDevelop, ColoursLandUpright)
{
    const TDevelopCase& c = GetParam();
    TTempDir dir;
    WriteDng(dir / "shot.dng", c.picture);
    const std::vector<std::uint8_t> bytes = ReadFileBytes(dir / "shot.dng");
    ASSERT_TRUE(TRawReader().Sniff(longtailtest::HeadOf(bytes), bytes.size()));
    EXPECT_EQ(TRawReader().FrameCount(dir / "shot.dng"), 1);
    TReadResult result;
    const TIEBitmap bitmap = Read(dir / "shot.dng", &result);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    EXPECT_EQ(result.fullWidth, c.width);
    EXPECT_EQ(result.fullHeight, c.height);
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    const TRgb red = PixelAt(bitmap, c.redX, c.redY), blue = PixelAt(bitmap, c.blueX, c.blueY);
    EXPECT_TRUE(Reddish(red)) << red;
    EXPECT_TRUE(Bluish(blue)) << blue;
}

// A linear picture takes three samples a pixel. At 28 x 22 that is 3696 bytes of pixels, against
// 1536 for the 32 x 24 mosaic, so it is shrunk to keep the directory near the start of the file.
TDngPicture Dng(bool mosaic, int orientation)
{
    TDngPicture s;
    if (!mosaic) // three samples a pixel: smaller, to keep the directory within 4 KiB
    {
        s.width = 28;
        s.height = 22;
    }
    s.mosaic = mosaic;
    s.orientation = orientation;
    return s;
}

// Each point sits 4 pixels inside its half, on the middle row or column. A quarter turn clockwise
// makes the stored 32 x 24 stand as 24 x 32 with the red half on top, so red is read at (12, 4). A
// half turn swaps the halves, so red is read at x 28.
const TDevelopCase kDevelopCases[] = {
    {"bayer-mosaic", Dng(true, ORIENTATION_TOPLEFT), 32, 24, 4, 12, 28, 12},
    {"linear-rgb", Dng(false, ORIENTATION_TOPLEFT), 28, 22, 4, 11, 24, 11},
    {"turned-quarter-clockwise", Dng(true, ORIENTATION_RIGHTTOP), 24, 32, 12, 4, 12, 28},
    {"half-turn", Dng(true, ORIENTATION_BOTRIGHT), 32, 24, 28, 12, 4, 12},
};

INSTANTIATE_TEST_SUITE_P(TRawReader, RawDevelop, testing::ValuesIn(kDevelopCases),
                         testsupport::TCaseName());

// An 8 x 8 limit is met by developing at half size, 16 x 12, while the reported full size stays 32
// x 24. The red and blue points are those of the full-size case, halved.
TEST(TRawReader, SmallReadDevelopsAtHalfSizeAndReportsTheFullSize)
{
    TTempDir dir;
    WriteDng(dir / "shot.dng", TDngPicture{});
    TReadResult result;
    const TIEBitmap small = Read(dir / "shot.dng", &result, 8, 8);
    EXPECT_EQ(result.fullWidth, 32);
    EXPECT_EQ(result.fullHeight, 24);
    EXPECT_EQ(small.Width(), 16);
    EXPECT_EQ(small.Height(), 12);
    EXPECT_TRUE(Reddish(PixelAt(small, 2, 6)));
    EXPECT_TRUE(Bluish(PixelAt(small, 14, 6)));
    // Half size would not cover 17 x 13 once fitted: the full picture is developed.
    EXPECT_EQ(Read(dir / "shot.dng", nullptr, 17, 13).Width(), 32);
}

// ---- signatures
// -----------------------------------------------------------------------------------

struct TSniffCase
{
    const char* name;
    std::vector<std::uint8_t> head;
    bool raw;
};
void PrintTo(const TSniffCase& c, std::ostream* os)
{
    *os << c.name;
}

// Copies the text into bytes and pads with zeros up to padTo bytes; text longer than padTo is kept
// whole. Callers pass a std::string with an explicit length so that embedded zero bytes survive.
std::vector<std::uint8_t> Text(const std::string& text, std::size_t padTo = 64)
{
    std::vector<std::uint8_t> out(text.begin(), text.end());
    out.resize(std::max(out.size(), padTo), 0);
    return out;
}

// A little-endian TIFF head whose first directory holds the given SHORT/LONG entries and a Make.
std::vector<std::uint8_t> TiffHead(const std::string& make,
                                   const std::vector<std::array<std::uint32_t, 3>>& entries)
{
    using longtailtest::PutLe16;
    using longtailtest::PutLe32;
    // Little-endian byte order, the magic number 42, and the first directory at offset 8.
    std::vector<std::uint8_t> out = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // The count includes the Make entry that is appended after the caller's entries.
    const auto count = static_cast<unsigned>(entries.size() + 1);
    PutLe16(out, count);
    // The Make text follows the directory: an 8-byte header, a 2-byte count, 12 bytes for each
    // entry and a 4-byte next-directory offset. With one caller entry, count is 2 and makeAt is 8
    // + 2 + 24 + 4 = 38.
    const std::uint32_t makeAt = 8 + 2 + 12 * count + 4;
    for (const auto& e : entries) // tag, type, value
    {
        PutLe16(out, e[0]);
        PutLe16(out, e[1]);
        // Each caller entry has a count of 1 and keeps its value in the entry's own four bytes.
        PutLe32(out, 1);
        PutLe32(out, e[2]);
    }
    // Make entry, tag 0x010F of type 2 (ASCII); its count includes the terminating zero byte.
    PutLe16(out, 0x010F);
    PutLe16(out, 2);
    PutLe32(out, static_cast<std::uint32_t>(make.size() + 1));
    PutLe32(out, makeAt);
    // A next-directory offset of 0 ends the chain after this one directory.
    PutLe32(out, 0);
    longtailtest::PutText(out, make);
    out.push_back(0);
    // The head is padded to 256 bytes, so the sniffer sees a full-length buffer.
    out.resize(256, 0);
    return out;
}

// The TIFF-based cases show that the maker name alone does not decide the result. The same make
// with a plain compression value is not raw, while a DNG version tag makes even an unknown make
// raw.
const TSniffCase kSniffCases[] = {
    {"canon-cr2", Text(std::string("II*\0\x10\0\0\0CR\x02\0", 12)), true},
    {"canon-crw", Text(std::string("II\x1a\0\0\0HEAPCCDR", 14)), true},
    {"canon-cr3",
     Text(std::string("\0\0\0\x18"
                      "ftypcrx ",
                      12)),
     true},
    {"fujifilm-raf", Text("FUJIFILMCCD-RAW 0201"), true},
    {"sigma-x3f", Text("FOVb"), true},
    {"minolta-mrw", Text(std::string("\0MRM", 4)), true},
    {"olympus-orf", Text("IIRO"), true},
    {"panasonic-rw2", Text(std::string("IIU\0", 4)), true},
    {"nikon-with-sub-pictures", TiffHead("NIKON CORPORATION", {{0x014A, 4, 100}}), true},
    {"sony-reduced-first-picture", TiffHead("SONY", {{0x00FE, 4, 1}}), true},
    {"pentax-raw-compression", TiffHead("PENTAX", {{0x0103, 3, 65535}}), true},
    {"dng-version-tag", TiffHead("Anyone", {{0xC612, 1, 0x00000401}}), true},
    {"plain-tiff", TiffHead("Scanner Inc", {{0x0103, 3, 5}}), false},
    {"nikon-plain-tiff", TiffHead("NIKON CORPORATION", {{0x0103, 3, 1}}), false},
    {"mp4-video",
     Text(std::string("\0\0\0\x18"
                      "ftypisom",
                      12)),
     false},
    {"jpeg", Text("\xFF\xD8\xFF\xE1"), false},
};

class RawSniff : public testing::TestWithParam<TSniffCase>
{
};

TEST_P(RawSniff, KnowsRawFilesByContent)
{
    const TSniffCase& c = GetParam();
    EXPECT_EQ(TRawReader().Sniff(c.head, c.head.size()), c.raw);
}

INSTANTIATE_TEST_SUITE_P(TRawReader, RawSniff, testing::ValuesIn(kSniffCases),
                         testsupport::TCaseName());

// ---- bad input
// ------------------------------------------------------------------------------------

struct TBadCase
{
    const char* name;
    // Builds the bytes of the file. The temporary folder is passed in so that a case can first
    // write a real DNG and read it back.
    std::vector<std::uint8_t> (*bytes)(const TTempDir& dir);
};
void PrintTo(const TBadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Writes the default 32 x 24 mosaic DNG and returns its bytes, which the truncated cases then cut
// short.
std::vector<std::uint8_t> GoodDng(const TTempDir& dir)
{
    WriteDng(dir / "good.dng", TDngPicture{});
    return ReadFileBytes(dir / "good.dng");
}

const TBadCase kBadCases[] = {
    {"dng-cut-inside-the-pixels",
     [](const TTempDir& d)
     {
         auto b = GoodDng(d);
         b.resize(b.size() / 2);
         return b;
     }},
    {"dng-cut-inside-the-directory",
     [](const TTempDir& d)
     {
         auto b = GoodDng(d);
         b.resize(40);
         return b;
     }},
    {"signature-and-garbage",
     [](const TTempDir&)
     {
         // A valid signature followed by noise from byte 20 to the end, 2000 bytes in all.
         std::vector<std::uint8_t> b = Text("FUJIFILMCCD-RAW 0201", 2000);
         for (std::size_t i = 20; i < b.size(); ++i)
             b[i] = static_cast<std::uint8_t>(i * 73 + 11);
         return b;
     }},
    {"panasonic-signature-only", [](const TTempDir&) { return Text(std::string("IIU\0", 4), 4); }},
};

class RawBadInput : public testing::TestWithParam<TBadCase>
{
};

// Each case's bytes are written as bad.raw, and the helper expects reading that path to fail with
// a message that names it.
TEST_P(RawBadInput, FailsWithAMessageNamingTheFile)
{
    TTempDir dir;
    WriteFileBytes(dir / "bad.raw", GetParam().bytes(dir));
    longtailtest::ExpectReadFailsNamingTheFile(TRawReader(), dir / "bad.raw");
}

INSTANTIATE_TEST_SUITE_P(TRawReader, RawBadInput, testing::ValuesIn(kBadCases),
                         testsupport::TCaseName());

} // namespace
