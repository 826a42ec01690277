/*
 * Checks the PNG reader against files that libpng itself writes through WritePng. A table of small
 * pictures, one for each colour type, bit depth and form of transparency, feeds one parameterised
 * test. That test writes each case to a temporary directory, reads it back and compares every
 * pixel and, where the case lists them, every opacity. Other tests check the frame count and that
 * the unused bits at the end of 1-bit rows come out cleared even on dirty memory. The last test
 * checks, in a forked child, that a huge text chunk before the picture data does not raise peak
 * memory.
 */
#include "imaging/TPngReader.h"

#include "TDirtyHeap.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using imaging::TIEBitmap;
using imaging::TPixelFormat;
using imaging::TPngReader;
using imaging::TReadRequest;
using namespace testsupport;

namespace
{

// One row of the decoding table: the picture to write, the pixel format the reader must choose for
// it, and the colours and opacities expected back, both indexed y * width + x.
struct TPngCase
{
    const char* name;
    TPngPicture picture;
    TPixelFormat format;
    std::vector<TRgb> expected; // every pixel, row by row
    std::vector<int> alpha;     // every pixel's opacity; empty: no alpha plane
};
// Lets gtest name a failing instance by the case's name instead of dumping its bytes.
void PrintTo(const TPngCase& c, std::ostream* os)
{
    *os << c.name;
}

// A 4 x 1 picture from packed row bytes; the byte count must fit the colour type and depth, for
// example one byte holds four 2-bit grey pixels and 16-bit RGB needs 24 bytes.
TPngPicture Row(int colorType, int bitDepth, std::vector<std::uint8_t> bytes)
{
    TPngPicture picture;
    picture.width = 4;
    picture.height = 1;
    picture.colorType = colorType;
    picture.bitDepth = bitDepth;
    picture.rows = std::move(bytes);
    return picture;
}
// Palette bytes are r, g, b per entry; an alpha table shorter than the palette leaves the later
// entries opaque, which is why palette_with_alpha_table expects 255 for entry 3.
TPngPicture WithPalette(TPngPicture picture, std::vector<std::uint8_t> palette,
                        std::vector<std::uint8_t> alpha = {})
{
    picture.palette = std::move(palette);
    picture.paletteAlpha = std::move(alpha);
    return picture;
}
// A tRNS grey key makes the pixels equal to it transparent and all others opaque, and the reader
// must then give an alpha plane.
TPngPicture WithGreyKey(TPngPicture picture, int grey)
{
    picture.trnsGrey = grey;
    return picture;
}
// The three key values are compared with each pixel's samples together; only an exact match of all
// three turns that pixel transparent.
TPngPicture WithRgbKey(TPngPicture picture, int r, int g, int b)
{
    picture.trnsRgb[0] = r;
    picture.trnsRgb[1] = g;
    picture.trnsRgb[2] = b;
    return picture;
}
// Keeps Row's bytes but reshapes the picture to 3 x 3 with Adam7 interlacing, so the bytes must
// hold three rows of three pixels.
TPngPicture Interlaced3x3(int colorType, int bitDepth, std::vector<std::uint8_t> bytes)
{
    TPngPicture picture = Row(colorType, bitDepth, std::move(bytes));
    picture.width = 3;
    picture.height = 3;
    picture.interlaced = true;
    return picture;
}

constexpr TRgb kBlack{0, 0, 0}, kWhite{255, 255, 255};
TRgb Grey(int v)
{
    return {v, v, v};
}

// Expected values scale each sample to 8 bits: 2-bit 0x1B unpacks to 0, 1, 2, 3 and steps by 85,
// 4-bit steps by 17, and 16-bit 0x8080 gives 128 and 0x1234 gives 18. Only 1-bit grey without a
// key stays Bit1, where 0xA0 reads white, black, white, black; a key or an alpha channel moves the
// picture to Rgb24 with an alpha plane. Palette 0xE4 unpacks to indices 3, 2, 1, 0.
const std::vector<TPngCase> kPngCases = {
    {"grey_1bit_stays_1bit",
     Row(PNG_COLOR_TYPE_GRAY, 1, {0xA0}),
     TPixelFormat::Bit1,
     {kWhite, kBlack, kWhite, kBlack},
     {}},
    {"grey_2bit",
     Row(PNG_COLOR_TYPE_GRAY, 2, {0x1B}),
     TPixelFormat::Rgb24,
     {Grey(0), Grey(85), Grey(170), Grey(255)},
     {}},
    {"grey_4bit",
     Row(PNG_COLOR_TYPE_GRAY, 4, {0x05, 0xAF}),
     TPixelFormat::Rgb24,
     {Grey(0), Grey(85), Grey(170), Grey(255)},
     {}},
    {"grey_8bit",
     Row(PNG_COLOR_TYPE_GRAY, 8, {0, 17, 200, 255}),
     TPixelFormat::Rgb24,
     {Grey(0), Grey(17), Grey(200), Grey(255)},
     {}},
    {"grey_16bit",
     Row(PNG_COLOR_TYPE_GRAY, 16, {0, 0, 0x80, 0x80, 0xFF, 0xFF, 0x12, 0x34}),
     TPixelFormat::Rgb24,
     {Grey(0), Grey(128), Grey(255), Grey(18)},
     {}},
    {"rgb_8bit",
     Row(PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}),
     TPixelFormat::Rgb24,
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}},
     {}},
    {"rgb_16bit",
     Row(PNG_COLOR_TYPE_RGB, 16, {255, 255, 0, 0, 0,   0,   0,  0,  0x80, 0x80, 0,  0,
                                  0,   0,   0, 0, 255, 255, 10, 10, 20,   20,   30, 30}),
     TPixelFormat::Rgb24,
     {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {10, 20, 30}},
     {}},
    {"palette_1bit",
     WithPalette(Row(PNG_COLOR_TYPE_PALETTE, 1, {0x50}), {255, 0, 0, 0, 0, 255}),
     TPixelFormat::Rgb24,
     {{255, 0, 0}, {0, 0, 255}, {255, 0, 0}, {0, 0, 255}},
     {}},
    {"palette_2bit",
     WithPalette(Row(PNG_COLOR_TYPE_PALETTE, 2, {0xE4}),
                 {1, 2, 3, 200, 100, 50, 0, 0, 0, 255, 255, 255}),
     TPixelFormat::Rgb24,
     {{255, 255, 255}, {0, 0, 0}, {200, 100, 50}, {1, 2, 3}},
     {}},
    {"palette_4bit",
     WithPalette(Row(PNG_COLOR_TYPE_PALETTE, 4, {0x32, 0x10}),
                 {1, 2, 3, 200, 100, 50, 0, 0, 0, 255, 255, 255}),
     TPixelFormat::Rgb24,
     {{255, 255, 255}, {0, 0, 0}, {200, 100, 50}, {1, 2, 3}},
     {}},
    {"palette_8bit",
     WithPalette(Row(PNG_COLOR_TYPE_PALETTE, 8, {1, 0, 3, 2}),
                 {1, 2, 3, 200, 100, 50, 0, 0, 0, 255, 255, 255}),
     TPixelFormat::Rgb24,
     {{200, 100, 50}, {1, 2, 3}, {255, 255, 255}, {0, 0, 0}},
     {}},
    {"grey_alpha_8bit",
     Row(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 255, 128, 128, 255, 0, 50, 10}),
     TPixelFormat::Rgb24,
     {Grey(0), Grey(128), Grey(255), Grey(50)},
     {255, 128, 0, 10}},
    {"grey_alpha_16bit",
     Row(PNG_COLOR_TYPE_GRAY_ALPHA, 16,
         {0, 0, 255, 255, 0x80, 0x80, 0x80, 0x80, 255, 255, 0, 0, 50, 50, 10, 10}),
     TPixelFormat::Rgb24,
     {Grey(0), Grey(128), Grey(255), Grey(50)},
     {255, 128, 0, 10}},
    {"rgba_8bit",
     Row(PNG_COLOR_TYPE_RGBA, 8, {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4}),
     TPixelFormat::Rgb24,
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {1, 2, 3}},
     {255, 128, 0, 4}},
    {"rgba_16bit",
     Row(PNG_COLOR_TYPE_RGBA, 16,
         {255, 255, 0, 0, 0,   0,   255, 255, 0, 0, 255, 255, 0, 0, 0x80, 0x80,
          0,   0,   0, 0, 255, 255, 0,   0,   1, 1, 2,   2,   3, 3, 4,    4}),
     TPixelFormat::Rgb24,
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {1, 2, 3}},
     {255, 128, 0, 4}},
    {"grey_8bit_colour_key",
     WithGreyKey(Row(PNG_COLOR_TYPE_GRAY, 8, {0, 17, 200, 255}), 17),
     TPixelFormat::Rgb24,
     {Grey(0), Grey(17), Grey(200), Grey(255)},
     {255, 0, 255, 255}},
    {"grey_1bit_colour_key_is_not_1bit",
     WithGreyKey(Row(PNG_COLOR_TYPE_GRAY, 1, {0xA0}), 1),
     TPixelFormat::Rgb24,
     {kWhite, kBlack, kWhite, kBlack},
     {0, 255, 0, 255}},
    {"palette_with_alpha_table",
     WithPalette(Row(PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2, 3}),
                 {1, 2, 3, 200, 100, 50, 0, 0, 0, 255, 255, 255}, {255, 0, 128}),
     TPixelFormat::Rgb24,
     {{1, 2, 3}, {200, 100, 50}, {0, 0, 0}, {255, 255, 255}},
     {255, 0, 128, 255}},
    {"rgb_colour_key",
     WithRgbKey(Row(PNG_COLOR_TYPE_RGB, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30}), 0, 255,
                0),
     TPixelFormat::Rgb24,
     {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {10, 20, 30}},
     {255, 0, 255, 255}},
    // Interlaced 3 x 3 pictures go through five of the seven passes.
    {"interlaced_grey_1bit",
     Interlaced3x3(PNG_COLOR_TYPE_GRAY, 1, {0xA0, 0x40, 0xE0}),
     TPixelFormat::Bit1,
     {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack, kWhite, kWhite, kWhite},
     {}},
    {"interlaced_rgb",
     Interlaced3x3(PNG_COLOR_TYPE_RGB, 8, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                           15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27}),
     TPixelFormat::Rgb24,
     {{1, 2, 3},
      {4, 5, 6},
      {7, 8, 9},
      {10, 11, 12},
      {13, 14, 15},
      {16, 17, 18},
      {19, 20, 21},
      {22, 23, 24},
      {25, 26, 27}},
     {}},
    {"interlaced_grey_alpha",
     Interlaced3x3(PNG_COLOR_TYPE_GRAY_ALPHA, 8,
                   {10, 1, 20, 2, 30, 3, 40, 4, 50, 5, 60, 6, 70, 7, 80, 8, 90, 9}),
     TPixelFormat::Rgb24,
     {Grey(10), Grey(20), Grey(30), Grey(40), Grey(50), Grey(60), Grey(70), Grey(80), Grey(90)},
     {1, 2, 3, 4, 5, 6, 7, 8, 9}},
};

// Runs once for each entry of kPngCases; the fixture adds no state of its own.
class PngDecode : public testing::TestWithParam<TPngCase>
{
};

TEST_P(PngDecode, GivesExactPixelsAndAlpha)
{
    const TPngCase& c = GetParam();
    testsupport::TTempDir dir;
    const auto path = dir / "picture.png";
    WritePng(path, c.picture);
    TIEBitmap bitmap;
    // The result's fullWidth and fullHeight must give the file's own size, checked separately from
    // the bitmap's size.
    const auto result = TPngReader().ReadFrame(path, TReadRequest{}, bitmap);
    EXPECT_EQ(result.fullWidth, c.picture.width);
    EXPECT_EQ(result.fullHeight, c.picture.height);
    // ASSERT stops the case here, since a wrong format, size or alpha plane would make the
    // per-pixel reads below walk the wrong layout.
    ASSERT_EQ(bitmap.PixelFormat(), c.format);
    ASSERT_EQ(bitmap.Width(), c.picture.width);
    ASSERT_EQ(bitmap.Height(), c.picture.height);
    // An alpha plane must exist exactly when the case lists opacities; fully opaque pictures get
    // none.
    ASSERT_EQ(bitmap.HasAlphaChannel(), !c.alpha.empty());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            // One index serves both expected vectors, because the cases fill them row by row.
            const std::size_t i = static_cast<std::size_t>(y * bitmap.Width() + x);
            EXPECT_EQ(PixelAt(bitmap, x, y), c.expected[i]) << x << "," << y;
            if (!c.alpha.empty())
            {
                // AlphaScanLine holds one opacity byte per pixel, so x indexes it directly.
                EXPECT_EQ(bitmap.AlphaScanLine(y)[x], c.alpha[i]) << x << "," << y;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(TPngReader, PngDecode, testing::ValuesIn(kPngCases),
                         testsupport::TCaseName());

// A plain PNG reports one frame, and the request {1, 0, 0}, which the test treats as asking for a
// second frame, must throw EImageError instead of returning the only one.
TEST(TPngReader, OneFrameAndNoSecond)
{
    testsupport::TTempDir dir;
    const auto path = dir / "one.png";
    WritePng(path, Row(PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4}));
    EXPECT_EQ(TPngReader().FrameCount(path), 1);
    TIEBitmap bitmap;
    EXPECT_THROW(TPngReader().ReadFrame(path, TReadRequest{1, 0, 0}, bitmap), imaging::EImageError);
}

// ---- 1-bit rows end in cleared bits ------------------------------------------------------

struct TPaddingCase
{
    const char* name;
    int width;
    bool interlaced;
};
void PrintTo(const TPaddingCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs once for each width in kPaddingCases, on a 600-row all-white 1-bit picture.
class PngOneBitPadding : public testing::TestWithParam<TPaddingCase>
{
};

// libpng writes only the bits of the picture's width into a row and keeps the rest of the last
// byte as it finds it. The bits past the width go into uncompressed, run-length and LZW
// documents as they are: they are 0 however the memory was left, or the same picture gives
// other bytes from run to run. The file's own padding bits are set, and every pixel is white;
// 600 rows make the bitmap larger than the blocks the heap keeps per thread, so it comes from
// the dirty heap.
TEST_P(PngOneBitPadding, BitsPastTheWidthAreZero)
{
    const TPaddingCase& c = GetParam();
    TPngPicture picture;
    picture.width = c.width;
    picture.height = 600;
    picture.colorType = PNG_COLOR_TYPE_GRAY;
    picture.bitDepth = 1;
    picture.interlaced = c.interlaced;
    // Bytes per packed 1-bit row, rounded up: width 9 needs 2, width 123 needs 16.
    const std::size_t rowBytes = (static_cast<std::size_t>(c.width) + 7) / 8;
    // 0xFF makes every pixel white and also sets the file's own padding bits, so any set bit past
    // the width in the decoded row came from the file or the heap.
    picture.rows.assign(rowBytes * 600, 0xFF);
    testsupport::TTempDir dir;
    WritePng(dir / "white.png", picture);
    // Made after the file is written and before the read, and kept until the test ends, so that
    // the bitmap is allocated while the heap is dirty.
    const imagingtest::TDirtyHeap dirty;
    TIEBitmap bitmap;
    TPngReader().ReadFrame(dir / "white.png", TReadRequest{}, bitmap);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Bit1);
    ASSERT_EQ(bitmap.Width(), c.width);
    // Pixel bits in the last byte: width 9 uses 1, so padding is 0x7F; width 123 uses 3, so
    // padding is 0x1F. None of the widths here is a multiple of 8, so the last byte holds both
    // pixel and padding bits.
    const int used = c.width % 8;
    const auto padding = static_cast<std::uint8_t>(0xFFu >> used);
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        for (int x = 0; x < c.width; ++x)
            EXPECT_TRUE(bitmap.IsWhite(x, y)) << x << "," << y;
        // The padding bits must be clear and the pixel bits all set, since every pixel is white.
        const std::uint8_t last = bitmap.ScanLine(y)[rowBytes - 1];
        EXPECT_EQ(last & padding, 0) << "row " << y << " ends in " << int{last};
        EXPECT_EQ(last | padding, 0xFF) << "row " << y;
    }
}

// A width that spills a single bit into a second byte, a wider odd width, and that same width
// interlaced, whose rows are filled in over several passes.
const TPaddingCase kPaddingCases[] = {
    {"nine_wide", 9, false},
    {"width_123", 123, false},
    {"interlaced_width_123", 123, true},
};

INSTANTIATE_TEST_SUITE_P(TPngReader, PngOneBitPadding, testing::ValuesIn(kPaddingCases),
                         testsupport::TCaseName());

// ---- chunks that are not the picture ------------------------------------------------------

void PutBe32(std::FILE* file, std::uint32_t value)
{
    // Most significant byte first, as PNG stores chunk lengths and CRCs.
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
        static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    std::fwrite(bytes, 1, 4, file);
}

// The given PNG with a text chunk of `textBytes` zero bytes after its header chunk, before the
// picture data; the text is a hole in a sparse file, so it costs no disk space.
void InsertLargeText(const std::filesystem::path& png, const std::filesystem::path& path,
                     std::uint32_t textBytes)
{
    // 8 signature bytes, then IHDR as 4 length, 4 type, 13 data and 4 CRC bytes; PNG requires IHDR
    // to be the first chunk.
    constexpr std::size_t kAfterHeader = 8 + 25; // signature, IHDR chunk
    const std::vector<std::uint8_t> bytes = ReadFileBytes(png);
    // The chunk CRC covers the type and the data but not the length, so it starts from the four
    // type bytes and then takes the zeros in 64 KiB blocks; 96 MiB is 1536 whole blocks.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>("tEXt"), 4);
    const std::vector<Bytef> zeros(1 << 16, 0);
    for (std::uint32_t done = 0; done < textBytes; done += zeros.size())
        crc = crc32(crc, zeros.data(),
                    static_cast<uInt>(std::min<std::size_t>(zeros.size(), textBytes - done)));
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, kAfterHeader, file);
    PutBe32(file, textBytes);
    std::fwrite("tEXt", 1, 4, file);
    // Seeking past the written end leaves a hole that reads back as zeros, matching the CRC
    // computed above.
    std::fseek(file, static_cast<long>(textBytes), SEEK_CUR);
    PutBe32(file, static_cast<std::uint32_t>(crc));
    // The original chunks after IHDR follow unchanged, so the picture data is the same as in
    // plain.png.
    std::fwrite(bytes.data() + kAfterHeader, 1, bytes.size() - kAfterHeader, file);
    std::fclose(file);
}

// The peak memory of the process, in bytes.
std::uint64_t PeakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is counted in kilobytes, hence the scaling to bytes.
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

// A text chunk is skipped unread, however long: libpng would set aside its whole length (up to
// 2 GiB as a file claims it) before reading it. The picture after it still reads.
TEST(TPngReader, TextChunkIsSkippedWithoutSettingItsLengthAside)
{
    testsupport::TTempDir dir;
    WritePng(dir / "plain.png", Row(PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 250}));
    // 96 MiB, so holding the text would show clearly against the 48 MiB limit checked in the
    // child, while the sparse file takes almost no disk space.
    constexpr std::uint32_t kTextBytes = 96u << 20;
    InsertLargeText(dir / "plain.png", dir / "text.png", kTextBytes);
    // In a child, whose peak memory starts near its current use.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // Taken in the child just before the read, so the difference is what the read itself added
        // to the peak.
        const std::uint64_t before = PeakMemory();
        TIEBitmap bitmap;
        try
        {
            TPngReader().ReadFrame(dir / "text.png", TReadRequest{}, bitmap);
        }
        catch (...)
        {
            // _exit ends the child without running gtest's teardown or atexit handlers inherited
            // from the parent; the exit code is its only report.
            _exit(2);
        }
        const bool pixels =
            PixelAt(bitmap, 0, 0) == TRgb{1, 1, 1} && PixelAt(bitmap, 3, 0) == TRgb{250, 250, 250};
        // Code 4 when the peak grew by more than half the text length, that is more than 48 MiB
        // for 96 MiB of text.
        _exit(!pixels ? 3 : PeakMemory() - before > kTextBytes / 2 ? 4 : 0);
    }
    int status = 0;
    // The parent reaps the child and requires a normal exit before it reads the exit code.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not read, 3: wrong pixels, 4: the text was held";
}

} // namespace
