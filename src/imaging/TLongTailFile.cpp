/*
 * Loads a whole picture file into memory with a size cap and holds the checks that the long-tail
 * decoders share: frame size and frame index limits, and how many halvings a reduced read may
 * take. It also turns a four-byte blue, green, red and alpha canvas into a 24-bit bitmap. That
 * bitmap keeps its alpha plane only when some pixel is not fully opaque.
 */
#include "imaging/TLongTailFile.h"

#include "imaging/TRegularFile.h"

#include <algorithm>
#include <limits>
#include <string>

namespace imaging
{

namespace
{

// Head gives at most this many bytes; a shorter file gives all of its bytes.
constexpr std::size_t kHeadBytes = 4096;

} // namespace

TLongTailFile::TLongTailFile(std::filesystem::path path)
    : m_path(std::move(path)),
      m_bytes(ReadWholeFile(m_path, static_cast<std::size_t>(kMaxLongTailFileBytes)))
{
    // Refusing an empty file here means Data and Head always have at least one byte behind them.
    if (m_bytes.empty())
        Fail("The file is empty.");
}

std::span<const std::uint8_t> TLongTailFile::Head() const
{
    return {m_bytes.data(), std::min(m_bytes.size(), kHeadBytes)};
}

void TLongTailFile::Fail(const std::string& reason) const
{
    throw EImageError(m_path, reason);
}

void CheckFrameSize(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height,
                    unsigned bitsPerPixel)
{
    if (width == 0 || height == 0)
        throw EImageError(path, "The picture has no pixels.");
    // Comparing height with kMaxFramePixels / width tests width * height > kMaxFramePixels without
    // forming the product, which could overflow; for integers the rounded-down quotient makes the
    // test exact.
    if (width > kMaxFramePixels || height > kMaxFramePixels / width)
        throw EImageError(path, "The picture is larger than " + std::to_string(kMaxFramePixels) +
                                    " pixels (" + std::to_string(width) + " x " +
                                    std::to_string(height) + ").");
    // Within the pixel budget the product cannot overflow.
    if ((width * height * bitsPerPixel + 7) / 8 > kMaxDecodedBytes)
        throw EImageError(path, "The picture of " + std::to_string(width) + " x " +
                                    std::to_string(height) + " pixels is larger than the " +
                                    std::to_string(kMaxDecodedBytes >> 20) +
                                    " MiB its decoding may take.");
    // Callers go on to use the sides as int, so each must fit after the budget checks pass.
    if (width > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        height > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        throw EImageError(path, "The picture is too wide or too tall.");
}

void CheckFrameIndex(const std::filesystem::path& path, int frame, int frameCount)
{
    if (frame < 0 || frame >= frameCount)
        throw EImageError(path, "The file has no frame " + std::to_string(frame) + " (it has " +
                                    std::to_string(frameCount) + ").");
}

int ReductionSteps(std::uint64_t width, std::uint64_t height, int maxWidth, int maxHeight,
                   int maxSteps)
{
    // With no limit on either side, or a picture with no pixels, the read is full size.
    if ((maxWidth <= 0 && maxHeight <= 0) || width == 0 || height == 0)
        return 0;
    // The fitted picture: the scale that fits both limits, never an enlargement.
    double scale = 1.0;
    if (maxWidth > 0)
        scale = std::min(scale, static_cast<double>(maxWidth) / static_cast<double>(width));
    if (maxHeight > 0)
        scale = std::min(scale, static_cast<double>(maxHeight) / static_cast<double>(height));
    const double needWidth = static_cast<double>(width) * scale;
    const double needHeight = static_cast<double>(height) * scale;
    int steps = 0;
    // The cap of 62 keeps the shift below 64 bits. Example: 4000 x 3000 into 1000 x 1000 gives
    // scale 0.25, so the need is 1000 x 750; one halving gives 2000 x 1500 and two give 1000 x
    // 750, both enough; three give 500, too small, so the result is 2 when maxSteps allows it.
    while (steps < maxSteps && steps < 62)
    {
        const std::uint64_t divisor = std::uint64_t{1} << (steps + 1);
        // Rounds up, so a partial last pixel still counts toward covering the need.
        const auto w = static_cast<double>((width + divisor - 1) / divisor);
        const auto h = static_cast<double>((height + divisor - 1) / divisor);
        if (w < needWidth || h < needHeight)
            break;
        ++steps;
    }
    return steps;
}

void DropOpaqueAlpha(TIEBitmap& bitmap)
{
    if (!bitmap.HasAlphaChannel())
        return;
    // Stops at the first row holding a pixel that is not opaque, which leaves the alpha plane in
    // place.
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        const std::uint8_t* row = bitmap.AlphaScanLine(y);
        if (std::any_of(row, row + bitmap.Width(), [](std::uint8_t a) { return a != 255; }))
            return;
    }
    bitmap.DropAlphaChannel();
}

void CopyBgraCanvas(const std::uint8_t* canvas, int width, int height, TIEBitmap& bitmap)
{
    TIEBitmap result(width, height, TPixelFormat::Rgb24);
    result.AddAlphaChannel();
    for (int y = 0; y < height; ++y)
    {
        // Canvas rows lie width * 4 bytes apart with no gaps; size_t keeps the offset from
        // overflowing int.
        const std::uint8_t* src = canvas + static_cast<std::size_t>(y) * width * 4;
        std::uint8_t* row = result.ScanLine(y);
        std::uint8_t* alpha = result.AlphaScanLine(y);
        for (int x = 0; x < width; ++x, src += 4)
        {
            row[3 * x] = src[0];
            row[3 * x + 1] = src[1];
            row[3 * x + 2] = src[2];
            alpha[x] = src[3];
        }
    }
    DropOpaqueAlpha(result);
    // The caller's bitmap changes only once the whole copy is built.
    bitmap.Swap(result);
}

} // namespace imaging
