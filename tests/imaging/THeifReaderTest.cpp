/*
 * Checks THeifReader on HEIC fixture files. Colours must land at their places and transparency
 * must reach the alpha plane. Every top-level picture must be a frame, with the primary first, and
 * recorded rotation and mirroring must be applied. The tests also cover sniffing the container
 * brand, and require damaged files to fail with a message naming the file. Reads go through
 * longtailtest::ReadWholeFrame, and colours are compared with kLossy slack. Bad files are made by
 * changing the bytes of heif-halves.heic and writing them to a temporary folder.
 */
#include "imaging/THeifReader.h"

#include "TLongTailTestSupport.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

using imaging::THeifReader;
using imaging::TIEBitmap;
using imaging::TPixelFormat;
using longtailtest::AlphaAt;
using testsupport::Near;
using testsupport::PixelAt;
using testsupport::ReadFileBytes;
using testsupport::TRgb;
using testsupport::TTempDir;
using testsupport::WriteFileBytes;

const TRgb kRed{230, 20, 20}, kBlue{20, 20, 230}, kGreen{20, 200, 20};

// Small HEIC files made by tests/data/imaging/MakeHeifFixtures.cpp (64 x 32 unless said
// otherwise, left half red, right half blue; see there).
std::filesystem::path Fixture(const char* name)
{
    // Fixtures are found under the source tree given by VELMORA_SOURCE_DIR, not relative to the
    // working directory.
    return std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/data/imaging" / name;
}

TIEBitmap Read(const std::filesystem::path& path, int frame = 0)
{
    return longtailtest::ReadWholeFrame(THeifReader(), path, frame);
}

// The slack passed to Near in each colour check below.
constexpr int kLossy = 12; // HEVC at quality 90 with 4:2:0 chroma, on flat areas

TEST(THeifReader, DecodesColoursAtTheirPlaces)
{
    const auto path = Fixture("heif-halves.heic");
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    // Sniff gets the head of the file together with its full size.
    EXPECT_TRUE(THeifReader().Sniff(longtailtest::HeadOf(bytes), bytes.size()));
    EXPECT_EQ(THeifReader().FrameCount(path), 1);
    const TIEBitmap bitmap = Read(path);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    ASSERT_EQ(bitmap.Width(), 64);
    ASSERT_EQ(bitmap.Height(), 32);
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    // x = 8 and x = 56 lie well inside the left and right halves of the 64 columns, away from the
    // middle where subsampled chroma blends the two colours.
    EXPECT_TRUE(Near(PixelAt(bitmap, 8, 16), kRed, kLossy));
    EXPECT_TRUE(Near(PixelAt(bitmap, 56, 16), kBlue, kLossy));
}

TEST(THeifReader, TransparencyArrivesInTheAlphaPlane)
{
    const TIEBitmap bitmap = Read(Fixture("heif-alpha.heic"));
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    // At the same points as the colour test, the left side must be nearly transparent and the
    // right side nearly opaque.
    EXPECT_LE(AlphaAt(bitmap, 8, 16), 8);
    EXPECT_GE(AlphaAt(bitmap, 56, 16), 247);
}

TEST(THeifReader, EveryTopLevelPictureIsAFramePrimaryFirst)
{
    const auto path = Fixture("heif-two-pictures.heic");
    ASSERT_EQ(THeifReader().FrameCount(path), 2);
    // Frame 0 is the 64-wide primary picture, and frame 1 is a second, green picture of 32 x 48.
    EXPECT_EQ(Read(path, 0).Width(), 64);
    const TIEBitmap bitmap = Read(path, 1);
    EXPECT_EQ(bitmap.Width(), 32);
    EXPECT_EQ(bitmap.Height(), 48);
    EXPECT_TRUE(Near(PixelAt(bitmap, 16, 24), kGreen, kLossy));
}

// The rotation and mirroring the container records are applied, so the picture is upright.
struct TOrientationCase
{
    const char* name;
    const char* file;
    int width;
    int height;
    int redX; // a point inside the stored left (red) half, once upright
    int redY;
    int blueX; // and inside the stored right (blue) half
    int blueY;
};
void PrintTo(const TOrientationCase& c, std::ostream* os)
{
    *os << c.name;
}

class HeifOrientation : public testing::TestWithParam<TOrientationCase>
{
};

TEST_P(HeifOrientation, PictureArrivesUpright)
{
    const TOrientationCase& c = GetParam();
    const TIEBitmap bitmap = Read(Fixture(c.file));
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    EXPECT_TRUE(Near(PixelAt(bitmap, c.redX, c.redY), kRed, kLossy));
    EXPECT_TRUE(Near(PixelAt(bitmap, c.blueX, c.blueY), kBlue, kLossy));
}

// For quarter-clockwise, the stored left half ends up on top: red at (16, 8) and blue at (16, 56)
// of the 32 x 64 upright picture. Counter-clockwise puts the red half at the bottom instead.
const TOrientationCase kOrientationCases[] = {
    {"normal", "heif-halves.heic", 64, 32, 8, 16, 56, 16},
    {"mirrored", "heif-mirrored.heic", 64, 32, 56, 16, 8, 16},
    {"quarter-clockwise", "heif-quarter-clockwise.heic", 32, 64, 16, 8, 16, 56},
    {"quarter-counter-clockwise", "heif-quarter-counter-clockwise.heic", 32, 64, 16, 56, 16, 8},
};

INSTANTIATE_TEST_SUITE_P(THeifReader, HeifOrientation, testing::ValuesIn(kOrientationCases),
                         testsupport::TCaseName());

TEST(THeifReader, SniffsTheContainerBrand)
{
    // A 24-byte ftyp box: its size, its type, a heic major brand, four bytes of minor version,
    // then two compatible brands.
    std::vector<std::uint8_t> heic = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c',
                                      0, 0, 0, 0,  'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    EXPECT_TRUE(THeifReader().Sniff(heic, heic.size()));
    std::vector<std::uint8_t> video = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm',
                                       0, 0, 0, 0,  'i', 's', 'o', 'm', 'm', 'p', '4', '1'};
    // A box of the same shape with isom and mp41 brands must be refused.
    EXPECT_FALSE(THeifReader().Sniff(video, video.size()));
}

// ---- bad input ----------------------------------------------------------------------------------

struct TBadCase
{
    const char* name;
    std::vector<std::uint8_t> (*change)(std::vector<std::uint8_t> good);
    int frame = 0;
};
void PrintTo(const TBadCase& c, std::ostream* os)
{
    *os << c.name;
}

const TBadCase kBadCases[] = {
    {"truncated-to-half",
     [](std::vector<std::uint8_t> b)
     {
         b.resize(b.size() / 2);
         return b;
     }},
    {"truncated-to-the-brand",
     [](std::vector<std::uint8_t> b)
     {
         // Only 32 bytes are kept, so little beyond the brand box remains.
         b.resize(32);
         return b;
     }},
    {"coded-data-destroyed",
     [](std::vector<std::uint8_t> b)
     {
         // The coded picture sits at the end of the file (mdat).
         for (std::size_t i = b.size() - b.size() / 3; i < b.size(); ++i)
             b[i] = static_cast<std::uint8_t>(i * 131);
         return b;
     }},
    {"frame-beyond-the-last", [](std::vector<std::uint8_t> b) { return b; }, 1},
};

class HeifBadInput : public testing::TestWithParam<TBadCase>
{
};

TEST_P(HeifBadInput, FailsWithAMessageNamingTheFile)
{
    TTempDir dir;
    // Each case writes its changed bytes to a temporary file, because the reader works on paths.
    WriteFileBytes(dir / "bad.heic", GetParam().change(ReadFileBytes(Fixture("heif-halves.heic"))));
    longtailtest::ExpectReadFailsNamingTheFile(THeifReader(), dir / "bad.heic", GetParam().frame);
}

INSTANTIATE_TEST_SUITE_P(THeifReader, HeifBadInput, testing::ValuesIn(kBadCases),
                         testsupport::TCaseName());

} // namespace
