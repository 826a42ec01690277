/*
 * Tests the readers MakeLongTailReaders builds. Their format ids must not overlap and must map to
 * the expected reader names. For a table of hand-built file heads, exactly one reader, or none for
 * formats handled elsewhere and for unknown bytes, may claim each through Sniff. The last suite
 * checks CheckFrameSize, the decoding budget, with sizes on both sides of its limits.
 */
#include "imaging/IPictureReader.h"
#include "imaging/TLongTailFile.h"

#include "TLongTailTestSupport.h"

#include "support/TestSupport.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using imaging::IPictureReader;
using imaging::MakeLongTailReaders;
using longtailtest::PutLe16;
using longtailtest::PutLe32;

TEST(MakeLongTailReaders, EachFormatIdBelongsToExactlyOneReader)
{
    std::map<int, std::string> owners;
    // owners keeps the first reader for each id, so a second claim fails with both names in the
    // message.
    for (const auto& reader : MakeLongTailReaders())
        for (const int id : reader->FormatIds())
        {
            EXPECT_FALSE(owners.count(id))
                << "id " << id << " claimed by " << owners[id] << " and " << reader->Name();
            owners[id] = reader->Name();
        }
    // GIF, PCX, BMP, ICO, CUR, Targa, PNM, JP2, J2K, WBMP, DCX, raw, PSD, DICOM, HEIF, WebP.
    const std::map<int, std::string> expected = {
        {2, "GraphicsMagick"},  {4, "GraphicsMagick"},  {5, "GraphicsMagick"},
        {6, "GraphicsMagick"},  {7, "GraphicsMagick"},  {11, "GraphicsMagick"},
        {12, "GraphicsMagick"}, {13, "OpenJPEG"},       {14, "OpenJPEG"},
        {16, "GraphicsMagick"}, {19, "GraphicsMagick"}, {20, "LibRaw"},
        {24, "Photoshop"},      {28, "GraphicsMagick"}, {33, "libheif"},
        {34, "libwebp"},
    };
    // Comparing whole maps also catches ids that are missing or owned by another reader.
    EXPECT_EQ(owners, expected);
}

// ---- the first bytes of each format reach exactly one reader
// -------------------------------------

struct TClaimCase
{
    const char* name;
    std::vector<std::uint8_t> head;
    std::uint64_t fileSize; // 0: the head's size
    const char* reader;     // the only reader whose Sniff is true; nullptr: none
};
void PrintTo(const TClaimCase& c, std::ostream* os)
{
    *os << c.name;
}

// Pads with zeros up to padTo and never shortens; callers pass a string_view with an explicit
// length to keep embedded zero bytes.
std::vector<std::uint8_t> Bytes(std::string_view text, std::size_t padTo = 0)
{
    std::vector<std::uint8_t> out(text.begin(), text.end());
    if (out.size() < padTo)
        out.resize(padTo, 0);
    return out;
}

// Builders for minimal heads, each padded to a fixed size with zeros, or with 0x40 in Tga.
std::vector<std::uint8_t> Bmp()
{
    std::vector<std::uint8_t> out = Bytes("BM");
    PutLe32(out, 70);
    PutLe32(out, 0);
    PutLe32(out, 54);
    PutLe32(out, 40);
    out.resize(70, 0);
    return out;
}

// One builder serves icons and cursors, which differ only in the second 16-bit field, type.
std::vector<std::uint8_t> Icon(unsigned type)
{
    std::vector<std::uint8_t> out;
    PutLe16(out, 0);
    PutLe16(out, type);
    PutLe16(out, 1);
    out.insert(out.end(), {16, 16, 0, 0, 1, 0, 32, 0});
    PutLe32(out, 1000);
    PutLe32(out, 22);
    out.resize(200, 0);
    return out;
}

std::vector<std::uint8_t> Pcx()
{
    std::vector<std::uint8_t> out = {0x0A, 5, 1, 8, 0, 0, 0, 0, 15, 0, 15, 0};
    out.resize(128, 0);
    out[65] = 3;
    return out;
}

std::vector<std::uint8_t> Tga()
{
    std::vector<std::uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 24, 0};
    out.resize(18 + 48, 0x40);
    return out;
}

std::vector<std::uint8_t> Psd()
{
    std::vector<std::uint8_t> out = Bytes("8BPS");
    out.insert(out.end(), {0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 4, 0, 8, 0, 3});
    out.resize(100, 0);
    return out;
}

std::vector<std::uint8_t> Jp2()
{
    std::vector<std::uint8_t> out = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    out.resize(100, 0);
    return out;
}

// Heads with zero bytes are given as string_view with an explicit length, since a plain literal
// would stop at the first zero. Every fileSize here is 0, so Sniff sees the head's own size.
const TClaimCase kClaimCases[] = {
    {"gif", Bytes("GIF89a", 32), 0, "GraphicsMagick"},
    {"bmp", Bmp(), 0, "GraphicsMagick"},
    {"ico", Icon(1), 0, "GraphicsMagick"},
    {"cur", Icon(2), 0, "GraphicsMagick"},
    {"pcx", Pcx(), 0, "GraphicsMagick"},
    {"dcx", {0xB1, 0x68, 0xDE, 0x3A, 8, 0, 0, 0, 0, 0, 0, 0}, 0, "GraphicsMagick"},
    {"tga", Tga(), 0, "GraphicsMagick"},
    {"ppm", Bytes("P6\n4 4\n255\n", 60), 0, "GraphicsMagick"},
    {"wbmp", {0, 0, 8, 1, 0xAA}, 0, "GraphicsMagick"},
    {"dicom", longtailtest::DicomStart(300), 0, "GraphicsMagick"},
    {"psd", Psd(), 0, "Photoshop"},
    {"jp2", Jp2(), 0, "OpenJPEG"},
    {"j2k", {0xFF, 0x4F, 0xFF, 0x51, 0, 41}, 0, "OpenJPEG"},
    {"webp", Bytes(std::string_view("RIFF\x40\0\0\0WEBPVP8L", 16), 64), 0, "libwebp"},
    {"heic",
     Bytes(std::string_view("\0\0\0\x18"
                            "ftypheic\0\0\0\0mif1heic",
                            24),
           64),
     0, "libheif"},
    {"cr3",
     Bytes(std::string_view("\0\0\0\x18"
                            "ftypcrx \0\0\0\0crx isom",
                            24),
           64),
     0, "LibRaw"},
    {"raf", Bytes("FUJIFILMCCD-RAW 0201", 64), 0, "LibRaw"},
    {"cr2", Bytes(std::string_view("II*\0\x10\0\0\0CR\x02\0", 12), 64), 0, "LibRaw"},
    // The main readers' formats and the unknown reach none of these readers.
    {"plain-tiff", Bytes(std::string_view("II*\0\x08\0\0\0\0\0", 10), 64), 0, nullptr},
    {"jpeg", Bytes("\xFF\xD8\xFF\xE0", 64), 0, nullptr},
    {"png", Bytes("\x89PNG\r\n\x1A\n", 64), 0, nullptr},
    {"mp4",
     Bytes(std::string_view("\0\0\0\x18"
                            "ftypisom\0\0\0\0isommp41",
                            24),
           64),
     0, nullptr},
    {"zeros", std::vector<std::uint8_t>(64, 0), 0, nullptr},
    {"text", Bytes("Just a few words in a text file.\n"), 0, nullptr},
};

class LongTailClaim : public testing::TestWithParam<TClaimCase>
{
};

TEST_P(LongTailClaim, OnlyTheRightReaderSniffsIt)
{
    const TClaimCase& c = GetParam();
    // A fileSize of 0 falls back to the head's size.
    const std::uint64_t size = c.fileSize ? c.fileSize : c.head.size();
    std::vector<std::string> claimants;
    // Every reader is asked, not only until the first claim, so a second claimant appears in the
    // list.
    for (const auto& reader : MakeLongTailReaders())
        if (reader->Sniff(c.head, size))
            claimants.push_back(reader->Name());
    const std::vector<std::string> expected =
        c.reader ? std::vector<std::string>{c.reader} : std::vector<std::string>{};
    EXPECT_EQ(claimants, expected);
}

INSTANTIATE_TEST_SUITE_P(MakeLongTailReaders, LongTailClaim, testing::ValuesIn(kClaimCases),
                         testsupport::TCaseName());

} // namespace

namespace
{

// The decoding budget is counted in bytes of the frame as decoded: a 108-megapixel photo and
// a full-size 1-bit page pass, a picture that would take gigabytes does not.
struct TBudgetCase
{
    const char* name;
    std::uint64_t width;
    std::uint64_t height;
    unsigned bitsPerPixel;
    bool fits;
};
void PrintTo(const TBudgetCase& c, std::ostream* os)
{
    *os << c.name;
}

class DecodingBudget : public testing::TestWithParam<TBudgetCase>
{
};

TEST_P(DecodingBudget, CountsTheBytesOfTheDecodedFrame)
{
    const TBudgetCase& c = GetParam();
    // A refused case passes only on EImageError; any other exception, or none, fails it.
    if (c.fits)
        EXPECT_NO_THROW(imaging::CheckFrameSize("x.png", c.width, c.height, c.bitsPerPixel));
    else
        EXPECT_THROW(imaging::CheckFrameSize("x.png", c.width, c.height, c.bitsPerPixel),
                     imaging::EImageError);
}

// Worked numbers: 12000 x 9000 x 64 bits is 864,000,000 bytes, under the 1,073,741,824 of 1 GiB.
// 16384 x 16385 x 4 bytes is 65,536 over it, and 30000 x 30000 x 3 is 2,700,000,000. The 1-bit
// 30000 x 30000 needs 112,500,000 bytes and passes, but 40000 x 30000 at 1 bit is only 150,000,000
// bytes yet fails. So a pixel-count limit applies too, between 900 and 1,200 million pixels. A
// zero width is refused.
INSTANTIATE_TEST_SUITE_P(
    CheckFrameSize, DecodingBudget,
    testing::Values(TBudgetCase{"photo-108-megapixels", 12000, 9000, 24, true},
                    TBudgetCase{"photo-108-megapixels-with-alpha", 12000, 9000, 32, true},
                    // As a WebP, decoded on two canvases of four bytes a pixel.
                    TBudgetCase{"photo-108-megapixels-two-canvases", 12000, 9000, 64, true},
                    // 16384 x 16384 x 4 bytes is exactly 1 GiB.
                    TBudgetCase{"exactly-the-budget", 16384, 16384, 32, true},
                    TBudgetCase{"a-row-beyond-the-budget", 16384, 16385, 32, false},
                    TBudgetCase{"grey-30000-square-as-colour", 30000, 30000, 24, false},
                    TBudgetCase{"bilevel-30000-square", 30000, 30000, 1, true},
                    TBudgetCase{"bilevel-beyond-the-pixel-budget", 40000, 30000, 1, false},
                    TBudgetCase{"no-pixels", 0, 10, 24, false}),
    testsupport::TCaseName());

} // namespace
