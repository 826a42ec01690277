// The grey copy text recognition reads: lightness of every pixel kind, transparency on white,
// and the bringing down by averaging.

#include "ocr/TGreyImage.h"

#include <gtest/gtest.h>

namespace
{

// Fills every pixel with one colour. Rgb24 rows store blue, green, red, in that order.
imaging::TIEBitmap Rgb(int width, int height, std::uint8_t b, std::uint8_t g, std::uint8_t r)
{
    imaging::TIEBitmap bitmap(width, height, imaging::TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    return bitmap;
}

TEST(TGreyImage, LightnessOfColoursAndOfBlackAndWhite)
{
    struct TCase
    {
        std::uint8_t b, g, r, grey;
    };
    // Weights 29, 150 and 77 of 256 for blue, green and red.
    const TCase cases[] = {{0, 0, 0, 0},     {255, 255, 255, 255}, {0, 0, 255, 77},
                           {0, 255, 0, 149}, {255, 0, 0, 29},      {128, 128, 128, 128}};
    // The expectations match rounding to the nearest value. Red 255 * 77 / 256 = 76.7 gives 77,
    // and green 255 * 150 / 256 = 149.4 gives 149. The 100 x 100 limit exceeds 3 x 2, so nothing
    // is scaled.
    for (const TCase& c : cases)
    {
        const ocr::TGreyImage image = ocr::GreyImageOf(Rgb(3, 2, c.b, c.g, c.r), 100, 100);
        ASSERT_EQ(image.width, 3);
        ASSERT_EQ(image.height, 2);
        EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(6, c.grey)) << int(c.r) << int(c.g);
    }
    imaging::TIEBitmap bilevel(10, 1, imaging::TPixelFormat::Bit1);
    for (int x = 0; x < 10; ++x)
        bilevel.SetWhite(x, 0, x % 3 == 0);
    const ocr::TGreyImage image = ocr::GreyImageOf(bilevel, 100, 100);
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 0, 0, 255}));
}

TEST(TGreyImage, TransparentPartsLieOnWhite)
{
    imaging::TIEBitmap bitmap = Rgb(3, 1, 0, 0, 0);
    bitmap.AddAlphaChannel();
    const std::uint8_t alphas[] = {0, 255, 128};
    for (int x = 0; x < 3; ++x)
        bitmap.AlphaScanLine(0)[x] = alphas[x];
    // Black under alpha 128 lies over white, so 255 * (255 - 128) / 255 = 127. Alpha 0 shows pure
    // white.
    EXPECT_EQ(ocr::GreyImageOf(bitmap, 10, 10).pixels, (std::vector<std::uint8_t>{255, 0, 127}));
}

TEST(TGreyImage, LargerPicturesAreAveragedDownToFitNeverEnlarged)
{
    // Columns alternate black and white: two by two they average to grey.
    imaging::TIEBitmap stripes(8, 4, imaging::TPixelFormat::Rgb24);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int k = 0; k < 3; ++k)
                stripes.ScanLine(y)[3 * x + k] = x % 2 ? 255 : 0;
    // A limit of 4 halves the 8 x 4 picture to 4 x 2. Each pair of 0 and 255 averages 127.5, which
    // becomes 128.
    const ocr::TGreyImage half = ocr::GreyImageOf(stripes, 4, 100);
    EXPECT_EQ(half.width, 4);
    EXPECT_EQ(half.height, 2);
    EXPECT_EQ(half.pixels, std::vector<std::uint8_t>(8, 128));

    // Limits larger than the picture leave its size unchanged.
    const ocr::TGreyImage same = ocr::GreyImageOf(stripes, 800, 800);
    EXPECT_EQ(same.width, 8);
    EXPECT_EQ(same.height, 4);
    EXPECT_TRUE(ocr::GreyImageOf(imaging::TIEBitmap(), 10, 10).Empty());
    // An empty bitmap and a zero limit both give an empty grey image.
    EXPECT_TRUE(ocr::GreyImageOf(stripes, 0, 10).Empty());
}

} // namespace
