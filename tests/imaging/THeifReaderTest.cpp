#include "imaging/THeifReader.h"

#include "TLongTailTestSupport.h"
#include "support/TestSupport.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libheif/heif.h>

namespace
{

using imaging::EImageError;
using imaging::THeifReader;
using imaging::TIEBitmap;
using imaging::TPixelFormat;
using imaging::TReadRequest;
using longtailtest::AlphaAt;
using longtailtest::Near;
using longtailtest::RgbAt;
using longtailtest::TRgb;
using testsupport::ReadFileBytes;
using testsupport::TTempDir;
using testsupport::WriteFileBytes;

const TRgb kRed{230, 20, 20}, kBlue{20, 20, 230}, kGreen{20, 200, 20};

// A picture to store: left half one colour, right half another, optional transparent left half.
struct THeifPicture
{
    int width = 64;
    int height = 32;
    TRgb left = kRed;
    TRgb right = kBlue;
    bool transparentLeft = false;
    heif_orientation orientation = heif_orientation_normal;
};

// Encodes the pictures as the top-level images of one HEIC file (HEVC through x265).
void WriteHeic(const std::filesystem::path& path, const std::vector<THeifPicture>& pictures)
{
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    ASSERT_EQ(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code,
              heif_error_Ok);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_encoder_set_parameter(encoder, "x265:log-level", "none");
    for (const THeifPicture& p : pictures)
    {
        const bool alpha = p.transparentLeft;
        heif_image* image = nullptr;
        heif_image_create(p.width, p.height, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          &image);
        heif_image_add_plane(image, heif_channel_interleaved, p.width, p.height, 8);
        int stride = 0;
        std::uint8_t* pixels = heif_image_get_plane(image, heif_channel_interleaved, &stride);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
            {
                const bool isLeft = x < p.width / 2;
                const TRgb& c = isLeft ? p.left : p.right;
                std::uint8_t* px = pixels + y * stride + x * (alpha ? 4 : 3);
                px[0] = static_cast<std::uint8_t>(c[0]);
                px[1] = static_cast<std::uint8_t>(c[1]);
                px[2] = static_cast<std::uint8_t>(c[2]);
                if (alpha)
                    px[3] = isLeft ? 0 : 255;
            }
        heif_encoding_options* options = heif_encoding_options_alloc();
        options->image_orientation = p.orientation;
        const heif_error error =
            heif_context_encode_image(context, image, encoder, options, nullptr);
        heif_encoding_options_free(options);
        heif_image_release(image);
        ASSERT_EQ(error.code, heif_error_Ok) << error.message;
    }
    heif_encoder_release(encoder);
    const heif_error written = heif_context_write_to_file(context, path.c_str());
    heif_context_free(context);
    ASSERT_EQ(written.code, heif_error_Ok) << written.message;
}

TIEBitmap Read(const std::filesystem::path& path, int frame = 0)
{
    TIEBitmap bitmap;
    TReadRequest request;
    request.frame = frame;
    const imaging::TReadResult result = THeifReader().ReadFrame(path, request, bitmap);
    EXPECT_EQ(result.fullWidth, bitmap.Width());
    EXPECT_EQ(result.fullHeight, bitmap.Height());
    return bitmap;
}

constexpr int kLossy = 12; // HEVC at quality 90 with 4:2:0 chroma, on flat areas

TEST(THeifReader, DecodesColoursAtTheirPlaces)
{
    TTempDir dir;
    WriteHeic(dir / "halves.heic", {THeifPicture{}});
    const std::vector<std::uint8_t> bytes = ReadFileBytes(dir / "halves.heic");
    EXPECT_TRUE(THeifReader().Sniff(longtailtest::HeadOf(bytes), bytes.size()));
    EXPECT_EQ(THeifReader().FrameCount(dir / "halves.heic"), 1);
    const TIEBitmap bitmap = Read(dir / "halves.heic");
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    ASSERT_EQ(bitmap.Width(), 64);
    ASSERT_EQ(bitmap.Height(), 32);
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    EXPECT_TRUE(Near(RgbAt(bitmap, 8, 16), kRed, kLossy));
    EXPECT_TRUE(Near(RgbAt(bitmap, 56, 16), kBlue, kLossy));
}

TEST(THeifReader, TransparencyArrivesInTheAlphaPlane)
{
    TTempDir dir;
    THeifPicture picture;
    picture.transparentLeft = true;
    WriteHeic(dir / "alpha.heic", {picture});
    const TIEBitmap bitmap = Read(dir / "alpha.heic");
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    EXPECT_LE(AlphaAt(bitmap, 8, 16), 8);
    EXPECT_GE(AlphaAt(bitmap, 56, 16), 247);
}

TEST(THeifReader, EveryTopLevelPictureIsAFramePrimaryFirst)
{
    TTempDir dir;
    THeifPicture second;
    second.width = 32;
    second.height = 48;
    second.left = kGreen;
    second.right = kGreen;
    WriteHeic(dir / "two.heic", {THeifPicture{}, second});
    ASSERT_EQ(THeifReader().FrameCount(dir / "two.heic"), 2);
    EXPECT_EQ(Read(dir / "two.heic", 0).Width(), 64);
    const TIEBitmap bitmap = Read(dir / "two.heic", 1);
    EXPECT_EQ(bitmap.Width(), 32);
    EXPECT_EQ(bitmap.Height(), 48);
    EXPECT_TRUE(Near(RgbAt(bitmap, 16, 24), kGreen, kLossy));
}

// The rotation and mirroring the container records are applied, so the picture is upright.
struct TOrientationCase
{
    const char* name;
    heif_orientation orientation;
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
    TTempDir dir;
    THeifPicture picture;
    picture.orientation = c.orientation;
    WriteHeic(dir / "turned.heic", {picture});
    const TIEBitmap bitmap = Read(dir / "turned.heic");
    ASSERT_EQ(bitmap.Width(), c.width);
    ASSERT_EQ(bitmap.Height(), c.height);
    EXPECT_TRUE(Near(RgbAt(bitmap, c.redX, c.redY), kRed, kLossy));
    EXPECT_TRUE(Near(RgbAt(bitmap, c.blueX, c.blueY), kBlue, kLossy));
}

const TOrientationCase kOrientationCases[] = {
    {"normal", heif_orientation_normal, 64, 32, 8, 16, 56, 16},
    {"mirrored", heif_orientation_flip_horizontally, 64, 32, 56, 16, 8, 16},
    {"quarter-clockwise", heif_orientation_rotate_90_cw, 32, 64, 16, 8, 16, 56},
    {"quarter-counter-clockwise", heif_orientation_rotate_270_cw, 32, 64, 16, 56, 16, 8},
};

INSTANTIATE_TEST_SUITE_P(THeifReader, HeifOrientation, testing::ValuesIn(kOrientationCases),
                         longtailtest::TCaseName());

TEST(THeifReader, SniffsTheContainerBrand)
{
    std::vector<std::uint8_t> heic = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c',
                                      0, 0, 0, 0,  'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    EXPECT_TRUE(THeifReader().Sniff(heic, heic.size()));
    std::vector<std::uint8_t> video = {0, 0, 0, 24, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm',
                                       0, 0, 0, 0,  'i', 's', 'o', 'm', 'm', 'p', '4', '1'};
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
     [](std::vector<std::uint8_t> b) {
         b.resize(b.size() / 2);
         return b;
     }},
    {"truncated-to-the-brand",
     [](std::vector<std::uint8_t> b) {
         b.resize(32);
         return b;
     }},
    {"coded-data-destroyed",
     [](std::vector<std::uint8_t> b) {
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
    WriteHeic(dir / "good.heic", {THeifPicture{}});
    WriteFileBytes(dir / "bad.heic", GetParam().change(ReadFileBytes(dir / "good.heic")));
    TIEBitmap bitmap;
    TReadRequest request;
    request.frame = GetParam().frame;
    try
    {
        THeifReader().ReadFrame(dir / "bad.heic", request, bitmap);
        ADD_FAILURE() << "the read succeeded: " << bitmap.Width() << " x " << bitmap.Height();
    }
    catch (const EImageError& error)
    {
        EXPECT_EQ(error.File(), dir / "bad.heic");
    }
}

INSTANTIATE_TEST_SUITE_P(THeifReader, HeifBadInput, testing::ValuesIn(kBadCases),
                         longtailtest::TCaseName());

} // namespace
