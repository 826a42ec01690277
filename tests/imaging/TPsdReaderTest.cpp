/*
 * Checks the Photoshop reader against PSD and PSB files built byte by byte in memory. BuildPsd
 * writes the header, the colour-mode data, empty image resources, a layer section that holds at
 * most a layer count, and the composite channels either raw or PackBits-packed behind a table of
 * row lengths. One parameterised test reads a 3 x 2 composite in each supported colour mode and
 * checks two corner pixels and their opacity. Other tests cover 1-bit bitmap mode, signature
 * sniffing, malformed files that must fail with a message naming the file, and an early check of
 * packed row lengths against the file's size.
 */
#include "imaging/TPsdReader.h"

#include "TLongTailTestSupport.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using imaging::TIEBitmap;
using imaging::TPixelFormat;
using imaging::TPsdReader;
using imaging::TReadRequest;
using longtailtest::AlphaAt;
using longtailtest::PutBe16;
using longtailtest::PutBe32;
using testsupport::PixelAt;
using testsupport::TRgb;
using testsupport::TTempDir;
using testsupport::WriteFileBytes;

// A Photoshop file as the tests build it: header, sections and the composite channels.
struct TPsdPicture
{
    // 1 writes a PSD and 2 a PSB, which widens section lengths to 8 bytes and packed row lengths
    // to 4.
    int version = 1;
    // The cases store mode 0 for bitmap, 1 grey, 2 indexed, 3 RGB, 4 CMYK and 9 Lab.
    int mode = 3;
    int depth = 8;
    int width = 3;
    int height = 2;
    // Written with its length in front; it stays empty except in the indexed case, which fills 768
    // bytes.
    std::vector<std::uint8_t> colourData;
    // Written as a signed 16-bit value, so -1 is stored as 0xFFFF.
    int layerCount = 0; // 0: an empty layer section
    bool packBits = false;
    std::vector<std::vector<std::uint8_t>> channels; // each height rows of packed samples
};

// PackBits: runs of three or more equal bytes become repeats, the rest literals.
std::vector<std::uint8_t> Pack(const std::uint8_t* row, std::size_t size)
{
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < size)
    {
        std::size_t run = 1;
        while (i + run < size && run < 128 && row[i + run] == row[i])
            ++run;
        if (run >= 3)
        {
            out.push_back(static_cast<std::uint8_t>(1 - static_cast<int>(run)));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        std::size_t literal = 1;
        // A literal stops just before three equal bytes, so the next turn of the loop can code
        // them as a repeat.
        while (i + literal < size && literal < 128 &&
               !(i + literal + 2 < size && row[i + literal] == row[i + literal + 1] &&
                 row[i + literal] == row[i + literal + 2]))
            ++literal;
        out.push_back(static_cast<std::uint8_t>(literal - 1));
        out.insert(out.end(), row + i, row + i + literal);
        i += literal;
    }
    return out;
}

// Lays the sections out in file order, with every multi-byte field big-endian. The header is 26
// bytes: signature, version, 6 reserved bytes, channel count, height, width, depth and mode.
// Height therefore sits at bytes 14 to 17 and width at 18 to 21, which WithSize and
// HugePackBitsWithoutRows overwrite.
std::vector<std::uint8_t> BuildPsd(const TPsdPicture& s)
{
    std::vector<std::uint8_t> out;
    longtailtest::PutText(out, "8BPS");
    PutBe16(out, static_cast<unsigned>(s.version));
    out.insert(out.end(), 6, 0);
    PutBe16(out, static_cast<unsigned>(s.channels.size()));
    PutBe32(out, static_cast<std::uint32_t>(s.height));
    PutBe32(out, static_cast<std::uint32_t>(s.width));
    PutBe16(out, static_cast<unsigned>(s.depth));
    PutBe16(out, static_cast<unsigned>(s.mode));
    PutBe32(out, static_cast<std::uint32_t>(s.colourData.size()));
    out.insert(out.end(), s.colourData.begin(), s.colourData.end());
    PutBe32(out, 0); // no image resources
    const bool big = s.version == 2;
    // Section lengths take 4 bytes in a PSD and 8 in a PSB, high half first.
    auto putLength = [&](std::uint64_t v)
    {
        if (big)
            PutBe32(out, static_cast<std::uint32_t>(v >> 32));
        PutBe32(out, static_cast<std::uint32_t>(v));
    };
    if (s.layerCount == 0)
        putLength(0);
    else
    {
        // Only the layer count matters to the composite; the layer records are left out.
        putLength((big ? 8 : 4) + 2);
        // The outer length counts the inner length field and the 2-byte count; the inner length
        // counts just the count.
        putLength(2);
        PutBe16(out, static_cast<unsigned>(static_cast<std::uint16_t>(s.layerCount)));
    }
    // 1 is PackBits and 0 raw; one field covers all channels.
    PutBe16(out, s.packBits ? 1 : 0);
    // Bytes per row of one channel: width 3 gives 3 at depth 8 and 6 at depth 16, and width 10 at
    // depth 1 gives 2.
    const std::size_t rowBytes = (static_cast<std::size_t>(s.width) * s.depth + 7) / 8;
    // Raw channels go in one after another, each as height rows of rowBytes.
    if (!s.packBits)
    {
        for (const auto& channel : s.channels)
            out.insert(out.end(), channel.begin(), channel.end());
        return out;
    }
    // Every row of every channel is packed first, channel by channel and top to bottom, because
    // all the row lengths must come before any row data.
    std::vector<std::vector<std::uint8_t>> packed;
    for (const auto& channel : s.channels)
        for (int y = 0; y < s.height; ++y)
            packed.push_back(Pack(channel.data() + y * rowBytes, rowBytes));
    for (const auto& row : packed)
    {
        // Row lengths take 2 bytes in a PSD and 4 in a PSB.
        if (big)
            PutBe32(out, static_cast<std::uint32_t>(row.size()));
        else
            PutBe16(out, static_cast<unsigned>(row.size()));
    }
    for (const auto& row : packed)
        out.insert(out.end(), row.begin(), row.end());
    return out;
}

// Writes to a fixed name, so each call replaces the last file. The reported full size must match
// the header's before the bitmap is returned.
TIEBitmap Read(const TTempDir& dir, const TPsdPicture& picture)
{
    WriteFileBytes(dir / "picture.psd", BuildPsd(picture));
    TIEBitmap bitmap;
    const imaging::TReadResult result =
        TPsdReader().ReadFrame(dir / "picture.psd", TReadRequest{}, bitmap);
    EXPECT_EQ(result.fullWidth, picture.width);
    EXPECT_EQ(result.fullHeight, picture.height);
    return bitmap;
}

// 3 x 2 RGB channels: every pixel its own colour, with a run of equal bytes in the top row.
std::vector<std::vector<std::uint8_t>> RgbChannels()
{
    // Pixel 0, 0 reads 200, 10, 99 and pixel 2, 1 reads 3, 60, 94, the two corners the mode cases
    // check.
    return {{200, 200, 200, 1, 2, 3}, {10, 20, 30, 40, 50, 60}, {99, 98, 97, 96, 95, 94}};
}

// ---- colour modes
// ---------------------------------------------------------------------------------

struct TModeCase
{
    const char* name;
    TPsdPicture picture;
    TRgb topLeft;
    TRgb bottomRight;
    int alphaBottomRight; // 255 and no alpha plane when the file has no transparency
};
void PrintTo(const TModeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Only the fields a case varies are set; width 3 and height 2 stay as declared, so each 8-bit
// channel needs six samples.
TPsdPicture Picture(int mode, int depth, std::vector<std::vector<std::uint8_t>> channels,
                    bool packBits = false, int layerCount = 0, int version = 1)
{
    TPsdPicture s;
    s.mode = mode;
    s.depth = depth;
    s.channels = std::move(channels);
    s.packBits = packBits;
    s.layerCount = layerCount;
    s.version = version;
    return s;
}

// The colour table is 256 red bytes, then 256 green and then 256 blue, so entry n's blue sits at
// 512 + n. Both checked corners hold index 0, which gives 0, 0, 17.
TPsdPicture Indexed()
{
    TPsdPicture s = Picture(2, 8, {{0, 1, 2, 2, 1, 0}});
    s.colourData.assign(768, 0);
    s.colourData[1] = 255;       // entry 1 red
    s.colourData[256 + 2] = 255; // entry 2 green
    s.colourData[512 + 0] = 17;  // entry 0 a little blue
    return s;
}

// 16-bit samples are big-endian, and the expected colours equal each sample's high byte: 0xC811
// gives 200 and 0x03FF gives 3. In the CMYK case 255 means no ink, and each colour is its channel
// value times K over 255, so C 0, M 255, Y 255, K 128 gives 0, 128, 128. A fourth channel counts
// as alpha with the negative layer count, and not with one layer.
const TModeCase kModeCases[] = {
    {"rgb-raw", Picture(3, 8, RgbChannels()), {200, 10, 99}, {3, 60, 94}, 255},
    {"rgb-packbits", Picture(3, 8, RgbChannels(), true), {200, 10, 99}, {3, 60, 94}, 255},
    {"rgb-psb-packbits", Picture(3, 8, RgbChannels(), true, 0, 2), {200, 10, 99}, {3, 60, 94}, 255},
    {"rgb-16-bit",
     Picture(3, 16,
             {{0xC8, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0x03, 0xFF},
              {0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3C, 0},
              {0x63, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5E, 0}}),
     {200, 10, 99},
     {3, 60, 94},
     255},
    {"grey", Picture(1, 8, {{0, 50, 100, 150, 200, 250}}), {0, 0, 0}, {250, 250, 250}, 255},
    {"indexed", Indexed(), {0, 0, 17}, {0, 0, 17}, 255},
    {"cmyk-inverted-ink",
     Picture(4, 8,
             {{255, 0, 0, 0, 0, 0},
              {255, 0, 0, 0, 0, 255},
              {255, 0, 0, 0, 0, 255},
              {255, 0, 0, 0, 0, 128}}),
     {255, 255, 255},
     {0, 128, 128},
     255},
    {"merged-transparency",
     Picture(3, 8,
             {RgbChannels()[0], RgbChannels()[1], RgbChannels()[2], {255, 255, 255, 255, 255, 7}},
             true, -1),
     {200, 10, 99},
     {3, 60, 94},
     7},
    {"extra-channel-without-transparency",
     Picture(3, 8, {RgbChannels()[0], RgbChannels()[1], RgbChannels()[2], {0, 0, 0, 0, 0, 0}},
             false, 1),
     {200, 10, 99},
     {3, 60, 94},
     255},
};

class PsdMode : public testing::TestWithParam<TModeCase>
{
};

// Every mode must arrive as 24-bit RGB at the file's 3 x 2 size, with an alpha plane only when the
// case expects the bottom-right opacity below 255; the top-left pixel is opaque in every case.
TEST_P(PsdMode, CompositeArrivesAsColour)
{
    const TModeCase& c = GetParam();
    TTempDir dir;
    const TIEBitmap bitmap = Read(dir, c.picture);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    ASSERT_EQ(bitmap.Width(), 3);
    ASSERT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), c.topLeft);
    EXPECT_EQ(PixelAt(bitmap, 2, 1), c.bottomRight);
    EXPECT_EQ(bitmap.HasAlphaChannel(), c.alphaBottomRight != 255);
    EXPECT_EQ(AlphaAt(bitmap, 2, 1), c.alphaBottomRight);
    EXPECT_EQ(AlphaAt(bitmap, 0, 0), 255);
}

INSTANTIATE_TEST_SUITE_P(TPsdReader, PsdMode, testing::ValuesIn(kModeCases),
                         testsupport::TCaseName());

TEST(TPsdReader, BitmapModeIsOneBitWithBlackAsOne)
{
    TTempDir dir;
    // Row 0 is 0b10100000 0b00000000, so x 0 and 2 are black; row 1 is 0b01000000 0b10000000, so x
    // 1 and 8 are black, and x 9 is white in both rows.
    TPsdPicture picture = Picture(0, 1, {{0b10100000, 0b00000000, 0b01000000, 0b10000000}});
    picture.width = 10; // two bytes a row
    const TIEBitmap bitmap = Read(dir, picture);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Bit1);
    EXPECT_FALSE(bitmap.IsWhite(0, 0));
    EXPECT_TRUE(bitmap.IsWhite(1, 0));
    EXPECT_FALSE(bitmap.IsWhite(2, 0));
    EXPECT_TRUE(bitmap.IsWhite(9, 0));
    EXPECT_FALSE(bitmap.IsWhite(1, 1));
    EXPECT_FALSE(bitmap.IsWhite(8, 1));
    EXPECT_TRUE(bitmap.IsWhite(9, 1));
}

TEST(TPsdReader, SniffsBySignatureOnly)
{
    TPsdPicture picture = Picture(3, 8, RgbChannels());
    const std::vector<std::uint8_t> psd = BuildPsd(picture);
    EXPECT_TRUE(TPsdReader().Sniff(psd, psd.size()));
    std::vector<std::uint8_t> wrongVersion = psd;
    // Byte 5 is the low byte of the version, so 3 stands for neither a PSD nor a PSB; forty bytes
    // of text lack the signature entirely.
    wrongVersion[5] = 3;
    EXPECT_FALSE(TPsdReader().Sniff(wrongVersion, wrongVersion.size()));
    const std::vector<std::uint8_t> text(40, 'x');
    EXPECT_FALSE(TPsdReader().Sniff(text, text.size()));
}

// ---- bad input
// ------------------------------------------------------------------------------------

struct TBadCase
{
    const char* name;
    std::vector<std::uint8_t> bytes;
};
void PrintTo(const TBadCase& c, std::ostream* os)
{
    *os << c.name;
}

// Keeps the first keep bytes; the bad cases use it to end a valid file early.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

// Overwrites only the header's height and width, leaving the channel data sized for 3 x 2.
std::vector<std::uint8_t> WithSize(std::uint32_t width, std::uint32_t height)
{
    TPsdPicture picture = Picture(3, 8, RgbChannels());
    std::vector<std::uint8_t> bytes = BuildPsd(picture);
    for (int i = 0; i < 4; ++i)
    {
        bytes[14 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
        bytes[18 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    }
    return bytes;
}

std::vector<std::uint8_t> BrokenRun()
{
    // The first packed row is 0xFE, 200, 0x02, 1, 2, 3; header 100 claims 101 literal bytes for a
    // row of 3.
    std::vector<std::uint8_t> bytes = BuildPsd(Picture(3, 8, RgbChannels(), true));
    // The first packed row starts after the header (26), three empty sections (12), the
    // compression field (2) and six row counts (12); make it a literal run longer than the row.
    bytes[52] = 100;
    return bytes;
}

// A 32768 x 32768 packed composite whose row counts are plausible but whose rows are missing.
std::vector<std::uint8_t> HugePackBitsWithoutRows()
{
    // Three channels of kSide rows each, so 3 * kSide row lengths follow the compression field.
    constexpr std::uint32_t kSide = 16384;
    TPsdPicture picture = Picture(3, 8, RgbChannels(), true);
    // 40 bytes: the 26-byte header, three 4-byte section lengths and the 2-byte compression field.
    std::vector<std::uint8_t> bytes = Cut(BuildPsd(picture), 40); // up to the compression field
    for (int i = 0; i < 4; ++i)
    {
        bytes[14 + i] = static_cast<std::uint8_t>(kSide >> (24 - 8 * i));
        bytes[18 + i] = static_cast<std::uint8_t>(kSide >> (24 - 8 * i));
    }
    // Each length is 256, since a 16384-byte row packs to 128 repeats of two bytes. The lengths
    // alone make a file of about 96 KiB that claims over 12 MB of packed rows.
    for (std::uint32_t row = 0; row < 3 * kSide; ++row)
        PutBe16(bytes, kSide / 128 * 2); // the fewest bytes that can hold a row
    return bytes;
}

// Cutting at 20 ends inside the width field. A raw 3 x 2 RGB file ends at byte 58, so cutting it
// at 50 leaves part of the composite. Cutting the packed file at 58 keeps the row lengths and only
// the first packed row. The rest are whole files whose size, mode, depth or channel count the
// reader must refuse.
const TBadCase kBadCases[] = {
    {"truncated-header", Cut(BuildPsd(Picture(3, 8, RgbChannels())), 20)},
    {"truncated-composite", Cut(BuildPsd(Picture(3, 8, RgbChannels())), 50)},
    {"truncated-packbits", Cut(BuildPsd(Picture(3, 8, RgbChannels(), true)), 58)},
    {"run-longer-than-the-row", BrokenRun()},
    {"zero-width", WithSize(0, 2)},
    {"huge", WithSize(300000, 300000)},
    {"lab-mode", BuildPsd(Picture(9, 8, RgbChannels()))},
    {"32-bit", BuildPsd(Picture(3, 32, RgbChannels()))},
    {"one-bit-grey", BuildPsd(Picture(1, 1, {{0xA0, 0x40}}))},
    {"missing-colour-channels", BuildPsd(Picture(3, 8, {{1, 2, 3, 4, 5, 6}}))},
};

class PsdBadInput : public testing::TestWithParam<TBadCase>
{
};

TEST_P(PsdBadInput, FailsWithAMessageNamingTheFile)
{
    TTempDir dir;
    WriteFileBytes(dir / "bad.psd", GetParam().bytes);
    // Only the failure and its message are checked, not where in the file the reader stopped.
    longtailtest::ExpectReadFailsNamingTheFile(TPsdReader(), dir / "bad.psd");
}

INSTANTIATE_TEST_SUITE_P(TPsdReader, PsdBadInput, testing::ValuesIn(kBadCases),
                         testsupport::TCaseName());

// The rows' lengths are checked against the file before any plane is made: a small file that
// claims a quarter-gigapixel composite fails at once instead of first claiming a gigabyte.
TEST(TPsdReader, PackedRowsLongerThanTheFileFailBeforeDecoding)
{
    TTempDir dir;
    WriteFileBytes(dir / "huge.psd", HugePackBitsWithoutRows());
    // The helper hands back the failure's message, and its wording must say that the file is
    // shorter than its rows claim.
    const auto message = longtailtest::ExpectReadFailsNamingTheFile(TPsdReader(), dir / "huge.psd");
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("shorter than its rows say"), std::string::npos) << *message;
}

} // namespace
