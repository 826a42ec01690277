/*
 * Turns a bitmap into the grey picture text recognition reads. GreyRow makes one source row into
 * lightness bytes: a 1-bit pixel becomes 0 or 255, and a colour pixel becomes a weighted sum, laid
 * over white by its alpha. GreyImageOf either copies those rows unchanged, when no shrinking is
 * needed, or averages blocks of them into the smaller image. Source rows are read one at a time
 * into a single buffer of the source width, so the work beside the result is one row and one sum
 * per target column.
 */
#include "ocr/TGreyImage.h"

#include <algorithm>
#include <cmath>

namespace ocr
{

namespace
{

// One row of the bitmap as lightness.
void GreyRow(const imaging::TIEBitmap& bitmap, int y, std::vector<std::uint8_t>& row)
{
    const int width = bitmap.Width();
    if (bitmap.PixelFormat() == imaging::TPixelFormat::Bit1)
    {
        for (int x = 0; x < width; ++x)
            row[static_cast<std::size_t>(x)] = bitmap.IsWhite(x, y) ? 255 : 0;
        return;
    }
    const std::uint8_t* bgr = bitmap.ScanLine(y);
    const std::uint8_t* alpha = bitmap.HasAlphaChannel() ? bitmap.AlphaScanLine(y) : nullptr;
    for (int x = 0; x < width; ++x, bgr += 3)
    {
        // Rec. 601 weights in 256ths: 77 red, 150 green, 29 blue.
        unsigned grey = (29u * bgr[0] + 150u * bgr[1] + 77u * bgr[2] + 128u) >> 8;
        if (alpha)
        {
            const unsigned a = alpha[x];
            // Lays the pixel over white: alpha 0 gives 255 and alpha 255 keeps grey. For grey 0
            // and alpha 128, (0 + 255 * 127 + 127) / 255 = 127.
            grey = (grey * a + 255u * (255u - a) + 127u) / 255u;
        }
        row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(grey);
    }
}

} // namespace

TGreyImage GreyImageOf(const imaging::TIEBitmap& bitmap, int maxWidth, int maxHeight)
{
    TGreyImage image;
    if (bitmap.IsEmpty() || maxWidth <= 0 || maxHeight <= 0)
        return image;
    const int sourceWidth = bitmap.Width();
    const int sourceHeight = bitmap.Height();
    // The factor is capped at 1, so the image only shrinks. For 4000 x 3000 into 2000 x 2000, the
    // factor is min(1, 0.5, 0.667) = 0.5, giving 2000 x 1500.
    const double factor = std::min({1.0, static_cast<double>(maxWidth) / sourceWidth,
                                    static_cast<double>(maxHeight) / sourceHeight});
    // A very thin source still gets one pixel. For 10000 x 1 into 100 x 100, the height is
    // lround(0.01) = 0, raised to 1.
    image.width = std::max(1, static_cast<int>(std::lround(sourceWidth * factor)));
    image.height = std::max(1, static_cast<int>(std::lround(sourceHeight * factor)));
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);

    std::vector<std::uint8_t> row(static_cast<std::size_t>(sourceWidth));
    if (image.width == sourceWidth && image.height == sourceHeight)
    {
        for (int y = 0; y < sourceHeight; ++y)
        {
            GreyRow(bitmap, y, row);
            std::copy(row.begin(), row.end(),
                      image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * sourceWidth);
        }
        return image;
    }
    // Each target pixel is the mean of the source pixels whose corners fall into it.
    std::vector<int> firstColumn(static_cast<std::size_t>(image.width) + 1);
    // There are image.width + 1 boundaries, running from 0 to sourceWidth, so each source column
    // falls into exactly one target column. For 5 columns into 2, the boundaries are 0, 2 and 5.
    for (int x = 0; x <= image.width; ++x)
        firstColumn[static_cast<std::size_t>(x)] =
            static_cast<int>(static_cast<long long>(x) * sourceWidth / image.width);
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(image.width));
    int sourceY = 0;
    for (int y = 0; y < image.height; ++y)
    {
        // sourceY carries over from one target row to the next, so each source row is read and
        // grey-converted once.
        const int end =
            static_cast<int>(static_cast<long long>(y + 1) * sourceHeight / image.height);
        std::fill(sums.begin(), sums.end(), 0u);
        // Keeps the divisor at least 1 even if a band were empty.
        const int rows = std::max(end - sourceY, 1);
        for (; sourceY < end; ++sourceY)
        {
            GreyRow(bitmap, sourceY, row);
            for (int x = 0; x < image.width; ++x)
            {
                std::uint32_t sum = 0;
                for (int s = firstColumn[static_cast<std::size_t>(x)];
                     s < firstColumn[static_cast<std::size_t>(x) + 1]; ++s)
                    sum += row[static_cast<std::size_t>(s)];
                sums[static_cast<std::size_t>(x)] += sum;
            }
        }
        for (int x = 0; x < image.width; ++x)
        {
            const auto columns =
                static_cast<std::uint32_t>(std::max(firstColumn[static_cast<std::size_t>(x) + 1] -
                                                        firstColumn[static_cast<std::size_t>(x)],
                                                    1));
            const std::uint32_t count = columns * static_cast<std::uint32_t>(rows);
            // Adding count / 2 rounds to the nearest value. For a sum of 510 over 4 pixels, (510 +
            // 2) / 4 = 128.
            image.pixels[static_cast<std::size_t>(y) * image.width + x] =
                static_cast<std::uint8_t>((sums[static_cast<std::size_t>(x)] + count / 2) / count);
        }
    }
    return image;
}

} // namespace ocr
