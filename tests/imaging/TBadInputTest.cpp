/*
 * Feeds the imaging library's readers one broken or unusual input per case and checks that each is
 * refused with an EImageError. Each case in kBadCases pairs a maker, which creates the input
 * inside a temporary folder, with a fragment the error message must contain. For each case both
 * the full read and the reduced thumbnail read must throw, the error must name the exact path
 * given, and the bitmap passed in, which starts as 4 x 4, must be left empty. A separate test
 * checks that counting frames fails the same way for unreadable files.
 */
#include "imaging/TFormatRegistry.h"
#include "imaging/TJpegReader.h"
#include "imaging/TPngReader.h"
#include "imaging/TTiffReader.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using imaging::EImageError;
using imaging::TIEBitmap;
using namespace testsupport;

namespace
{

using TMaker = std::function<std::filesystem::path(const testsupport::TTempDir&)>;

struct TBadCase
{
    const char* name;
    TMaker make;
    const char* reason; // a part of the message the user gets
};
// Lets GoogleTest print a case by its name alone in failure messages instead of dumping the
// struct's bytes.
void PrintTo(const TBadCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& path)
{
    return testsupport::ReadFileBytes(path);
}

std::filesystem::path GoodJpeg(const testsupport::TTempDir& dir, const char* name, bool progressive)
{
    // Pixel bytes follow i * 31 mod 251, so neighbouring values differ: i = 1 gives 31, i = 9
    // gives 279 mod 251 = 28.
    std::vector<std::uint8_t> pixels(64 * 64 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 31 % 251);
    TJpegOptions options;
    options.progressive = progressive;
    WriteJpeg(dir / name, 64, 64, 3, pixels, options);
    return dir / name;
}

std::filesystem::path GoodPng(const testsupport::TTempDir& dir, const char* name)
{
    TPngPicture png;
    png.width = 64;
    png.height = 64;
    png.colorType = PNG_COLOR_TYPE_RGB;
    for (int i = 0; i < 64 * 64 * 3; ++i)
        png.rows.push_back(static_cast<std::uint8_t>(i * 31 % 251));
    WritePng(dir / name, png);
    return dir / name;
}

std::filesystem::path GoodTiff(const testsupport::TTempDir& dir, const char* name)
{
    TTiffPage page;
    page.width = 64;
    page.height = 64;
    // Eight strips of 8 rows cover the 64 rows; every sample is 99.
    page.rowsPerStrip = 8;
    page.rows.assign(64 * 64 * 3, 99);
    WriteTiff(dir / name, {page});
    return dir / name;
}

// Keeps the first `keep` parts of a file's bytes (a fraction of its length).
std::filesystem::path CutShort(const std::filesystem::path& path, double keep)
{
    auto bytes = Bytes(path);
    // keep 0.5 of a 1000-byte file leaves 500 bytes; the product is truncated toward zero.
    bytes.resize(static_cast<std::size_t>(bytes.size() * keep));
    testsupport::WriteFileBytes(path, bytes);
    return path;
}

std::size_t Find(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> what)
{
    const auto it = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    // Throws instead of returning end, so no patch is written at a bogus offset; GoogleTest
    // reports the exception as a failure of the case.
    if (it == bytes.end())
        throw std::runtime_error("marker not found in test picture");
    return static_cast<std::size_t>(it - bytes.begin());
}

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
}

// A JPEG whose frame header claims 65000 x 65000 pixels (libjpeg itself accepts that).
std::filesystem::path JpegClaiming(const testsupport::TTempDir& dir, std::uint32_t side)
{
    const auto path = GoodJpeg(dir, "huge.jpg", false);
    auto bytes = Bytes(path);
    const std::size_t sof = Find(bytes, {0xFF, 0xC0});
    PutBigEndian(bytes, sof + 5, side, 2); // height
    PutBigEndian(bytes, sof + 7, side, 2); // width
    testsupport::WriteFileBytes(path, bytes);
    return path;
}

// A PNG whose header claims side x side pixels, with a correct checksum.
std::filesystem::path PngClaiming(const testsupport::TTempDir& dir, std::uint32_t side)
{
    const auto path = GoodPng(dir, "huge.png");
    auto bytes = Bytes(path);
    const std::size_t ihdr = Find(bytes, {'I', 'H', 'D', 'R'});
    PutBigEndian(bytes, ihdr + 4, side, 4);
    PutBigEndian(bytes, ihdr + 8, side, 4);
    // CRC over the 4 type bytes and 13 data bytes of IHDR, written right after them.
    const uLong crc = crc32(0, bytes.data() + ihdr, 17);
    PutBigEndian(bytes, ihdr + 17, static_cast<std::uint32_t>(crc), 4);
    testsupport::WriteFileBytes(path, bytes);
    return path;
}

// A PNG whose picture data is damaged (its checksum no longer matches).
std::filesystem::path CorruptPng(const testsupport::TTempDir& dir)
{
    const auto path = GoodPng(dir, "corrupt.png");
    auto bytes = Bytes(path);
    const std::size_t idat = Find(bytes, {'I', 'D', 'A', 'T'});
    // Flips bits in the 30 bytes from 10 past the IDAT type, damaging the compressed data without
    // changing the file's length.
    for (std::size_t i = idat + 10; i < idat + 40; ++i)
        bytes[i] ^= 0x5A;
    testsupport::WriteFileBytes(path, bytes);
    return path;
}

// A JPEG whose frame header names an impossible sample precision.
std::filesystem::path CorruptJpeg(const testsupport::TTempDir& dir)
{
    const auto path = GoodJpeg(dir, "corrupt.jpg", false);
    auto bytes = Bytes(path);
    // The byte at +4 after the marker is the sample precision, replaced here by 3.
    bytes[Find(bytes, {0xFF, 0xC0}) + 4] = 3;
    testsupport::WriteFileBytes(path, bytes);
    return path;
}

// A little-endian TIFF whose single directory claims 100000 x 100000 8-bit grey pixels.
std::filesystem::path HugeTiff(const testsupport::TTempDir& dir)
{
    // II marks little-endian, 42 is the TIFF magic number, and the first directory starts at
    // offset 8, right after the header.
    std::vector<std::uint8_t> bytes = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&bytes](unsigned v) {
        bytes.insert(bytes.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto u32 = [&u16](unsigned v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Each entry is tag, type, a count of 1 and the value, 12 bytes; types 3 and 4 are SHORT and
    // LONG.
    auto entry = [&](unsigned tag, unsigned type, unsigned value)
    {
        u16(tag);
        u16(type);
        u32(1);
        u32(value);
    };
    // Eight entries follow, in ascending tag order as TIFF requires.
    u16(8);
    entry(256, 4, 100000); // ImageWidth
    entry(257, 4, 100000); // ImageLength
    entry(258, 3, 8);      // BitsPerSample
    entry(262, 3, 1);      // Photometric: min-is-black
    entry(273, 4, 200);    // StripOffsets
    entry(277, 3, 1);      // SamplesPerPixel
    entry(278, 4, 100000); // RowsPerStrip
    entry(279, 4, 16);     // StripByteCounts
    // A next-directory offset of 0 ends the chain.
    u32(0);
    // The directory ends at 8 + 2 + 8 * 12 + 4 = 110; zero padding to 216 puts the 16-byte strip
    // at offset 200 inside the file.
    bytes.resize(216, 0);
    testsupport::WriteFileBytes(dir / "100000x100000.tif", bytes);
    return dir / "100000x100000.tif";
}

// A TIFF header whose first directory lies beyond the end of the file.
std::filesystem::path TiffPointingNowhere(const testsupport::TTempDir& dir)
{
    testsupport::WriteFileBytes(dir / "nowhere.tif", {'I', 'I', 42, 0, 0x00, 0x10, 0, 0, 0, 0});
    return dir / "nowhere.tif";
}

const std::vector<TBadCase> kBadCases = {
    {"zero_byte_file",
     [](const auto& dir)
     {
         testsupport::WriteFileBytes(dir / "empty.jpg", {});
         return dir / "empty.jpg";
     },
     "empty"},
    {"text_with_picture_extension",
     [](const auto& dir)
     {
         testsupport::WriteFileText(dir / "notes.jpg", "These are notes, not a picture.\n");
         return dir / "notes.jpg";
     },
     "not a picture format"},
    {"truncated_jpeg",
     [](const auto& dir) { return CutShort(GoodJpeg(dir, "cut.jpg", false), 0.5); }, "JPEG"},
    {"truncated_progressive_jpeg",
     [](const auto& dir) { return CutShort(GoodJpeg(dir, "cut-progressive.jpg", true), 0.5); },
     "JPEG"},
    {"jpeg_with_damaged_frame_header", CorruptJpeg, "JPEG"},
    {"jpeg_65000x65000_header", [](const auto& dir) { return JpegClaiming(dir, 65000); },
     "larger than"},
    {"truncated_png", [](const auto& dir) { return CutShort(GoodPng(dir, "cut.png"), 0.5); },
     "PNG"},
    {"png_with_damaged_data", CorruptPng, "PNG"},
    {"png_100000x100000_header", [](const auto& dir) { return PngClaiming(dir, 100000); },
     "larger than"},
    // Within the pixel budget, but gigabytes once decoded.
    {"png_30000x30000_header", [](const auto& dir) { return PngClaiming(dir, 30000); },
     "MiB its decoding may take"},
    {"truncated_tiff", [](const auto& dir) { return CutShort(GoodTiff(dir, "cut.tif"), 0.5); },
     "TIFF"},
    {"tiff_directory_beyond_end", TiffPointingNowhere, "TIFF"},
    {"tiff_100000x100000_header", HugeTiff, "larger than"},
    {"missing_file", [](const auto& dir) { return dir / "missing.png"; }, "does not exist"},
    {"folder_named_like_a_picture",
     [](const auto& dir)
     {
         std::filesystem::create_directory(dir / "folder.jpg");
         return dir / "folder.jpg";
     },
     "folder"},
    {"fifo_never_blocks",
     [](const auto& dir)
     {
         ::mkfifo((dir / "pipe.jpg").c_str(), 0600);
         // No writer ever opens the pipe, so opening it for reading would wait; the case expects
         // an error mentioning a pipe instead.
         return dir / "pipe.jpg";
     },
     "pipe"},
    {"symlink_loop",
     [](const auto& dir)
     {
         // a.jpg and b.jpg point at each other, so resolving either path never reaches a file.
         std::filesystem::create_symlink(dir / "b.jpg", dir / "a.jpg");
         std::filesystem::create_symlink(dir / "a.jpg", dir / "b.jpg");
         return dir / "a.jpg";
     },
     "loop"},
    {"device", [](const auto&) { return std::filesystem::path("/dev/null"); }, "device"},
};

class BadInput : public testing::TestWithParam<TBadCase>
{
};

TEST_P(BadInput, FailsCleanlyWithAClearMessage)
{
    testsupport::TTempDir dir;
    const std::filesystem::path path = GetParam().make(dir);
    // Starts non-empty, so the final check shows that a failed read clears the bitmap instead of
    // leaving old content.
    TIEBitmap bitmap(4, 4, imaging::TPixelFormat::Rgb24);
    try
    {
        imaging::ReadPicture(path, 0, bitmap);
        // Reached only if ReadPicture returns normally; any exception other than EImageError
        // leaves the test body and fails it.
        ADD_FAILURE() << "the read succeeded";
    }
    catch (const EImageError& error)
    {
        EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos)
            << error.what();
        // The error must carry the path exactly as given, not a resolved form; for the symlink
        // case that is a.jpg.
        EXPECT_EQ(error.File(), path);
    }
    EXPECT_TRUE(bitmap.IsEmpty());
    // The reduced read (thumbnails) fails the same way.
    EXPECT_THROW(imaging::ReadPictureReduced(path, 0, 80, 80, bitmap), EImageError);
}

INSTANTIATE_TEST_SUITE_P(TBadInput, BadInput, testing::ValuesIn(kBadCases),
                         testsupport::TCaseName());

TEST(TBadInput, CountingFramesOfUnreadableFilesFails)
{
    testsupport::TTempDir dir;
    testsupport::WriteFileText(dir / "notes.tif", "not a picture");
    EXPECT_THROW(imaging::CountFrames(dir / "notes.tif"), EImageError);
    EXPECT_THROW(imaging::CountFrames(TiffPointingNowhere(dir)), EImageError);
    EXPECT_THROW(imaging::CountFrames(CorruptJpeg(dir)), EImageError);
    EXPECT_THROW(imaging::CountFrames(dir / "missing.png"), EImageError);
}

} // namespace
