/*
 * Storage and whole-picture transforms of TIEBitmap. Pixels are either 1-bit rows (8 pixels per
 * byte, most significant bit first) or 3-byte pixels, with an optional alpha plane of one byte per
 * pixel and width bytes per row. Every transform builds a new local bitmap and Swaps it in at the
 * end, so an exception leaves the original intact. Reorient copies pixels through a TPixelMap
 * giving each output pixel's source, and Rotate maps onto three of its orientations. Resample
 * always yields Rgb24 through TLanczosResampler. An empty bitmap has zero size, format None and no
 * storage.
 */
#include "imaging/TIEBitmap.h"

#include "imaging/TLanczosResampler.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace imaging
{

namespace
{

// Where an output pixel of a re-oriented picture comes from: sx = ax*x + bx*y + cx,
// sy = ay*x + by*y + cy, for output column x and row y.
struct TPixelMap
{
    // For orientations 5 to 8 the output's width and height are the source's height and width.
    int outWidth, outHeight;
    std::ptrdiff_t ax, bx, cx, ay, by, cy;
};

// Worked example for case 6 with w = 4, h = 3: the output is 3 x 4. Output (0, 0) reads sx = y =
// 0, sy = -x + 2 = 2, the source's bottom-left, and output (2, 0) reads the source's top-left (0,
// 0). Orientation 1 and any unlisted value give the identity map.
TPixelMap MapFor(int orientation, int w, int h)
{
    switch (orientation)
    {
    case 2: // mirrored left-right
        return {w, h, -1, 0, w - 1, 0, 1, 0};
    case 3: // half turn
        return {w, h, -1, 0, w - 1, 0, -1, h - 1};
    case 4: // mirrored top-bottom
        return {w, h, 1, 0, 0, 0, -1, h - 1};
    case 5: // mirrored about the main diagonal
        return {h, w, 0, 1, 0, 1, 0, 0};
    case 6: // quarter turn clockwise: the output's top-left is the source's bottom-left
        return {h, w, 0, 1, 0, -1, 0, h - 1};
    case 7: // mirrored about the other diagonal
        return {h, w, 0, -1, w - 1, -1, 0, h - 1};
    case 8: // quarter turn counter-clockwise: the output's top-left is the source's top-right
        return {h, w, 0, -1, w - 1, 1, 0, 0};
    default:
        return {w, h, 1, 0, 0, 0, 1, 0};
    }
}

// Moves fixed-size pixels (1 or 3 bytes) of one plane by the map.
template <std::size_t kBytes>
void MovePixels(const std::uint8_t* src, std::size_t srcRowBytes, std::uint8_t* dst,
                std::size_t dstRowBytes, const TPixelMap& map)
{
    const std::ptrdiff_t srcStride = static_cast<std::ptrdiff_t>(srcRowBytes);
    // One step right in the output adds ax to sx and ay to sy, so the source pointer moves ay rows
    // and ax pixels each time; for case 2 that is -kBytes, walking the source row backwards from
    // sx = w - 1.
    const std::ptrdiff_t step = map.ay * srcStride + map.ax * static_cast<std::ptrdiff_t>(kBytes);
    for (int y = 0; y < map.outHeight; ++y)
    {
        const std::ptrdiff_t sx = map.bx * y + map.cx;
        const std::ptrdiff_t sy = map.by * y + map.cy;
        const std::uint8_t* s = src + sy * srcStride + sx * static_cast<std::ptrdiff_t>(kBytes);
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstRowBytes;
        for (int x = 0; x < map.outWidth; ++x, s += step, d += kBytes)
        {
            if constexpr (kBytes == 3)
            {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
            else
            {
                d[0] = s[0];
            }
        }
    }
}

// 1-bit pixels are copied one at a time through IsWhite, because the source positions are not byte
// aligned. Each output row is zeroed first, so only white pixels set bits and the padding bits of
// the last byte stay 0.
void MoveBits(const TIEBitmap& src, TIEBitmap& dst, const TPixelMap& map)
{
    for (int y = 0; y < map.outHeight; ++y)
    {
        std::uint8_t* row = dst.ScanLine(y);
        std::memset(row, 0, dst.RowBytes());
        std::ptrdiff_t sx = map.bx * y + map.cx;
        std::ptrdiff_t sy = map.by * y + map.cy;
        for (int x = 0; x < map.outWidth; ++x, sx += map.ax, sy += map.ay)
        {
            if (src.IsWhite(static_cast<int>(sx), static_cast<int>(sy)))
                row[x >> 3] = static_cast<std::uint8_t>(row[x >> 3] | (0x80u >> (x & 7)));
        }
    }
}

} // namespace

// Bit rows are rounded up to whole bytes, so a width of 10 needs 2 bytes; format None needs 0.
std::size_t TIEBitmap::RowBytesFor(int width, TPixelFormat format)
{
    const auto w = static_cast<std::size_t>(width);
    switch (format)
    {
    case TPixelFormat::Bit1:
        return (w + 7) / 8;
    case TPixelFormat::Rgb24:
        return w * 3;
    case TPixelFormat::None:
        break;
    }
    return 0;
}

void TIEBitmap::AllocateStorage(int width, int height, TPixelFormat format)
{
    // A zero width or height, or format None, gives the empty bitmap rather than zero-sized
    // storage; negative sizes and a rowBytes * height product that would overflow size_t throw
    // before any member changes.
    if (width < 0 || height < 0)
        throw std::length_error("A bitmap cannot have a negative size.");
    if (width == 0 || height == 0 || format == TPixelFormat::None)
    {
        FreeImage();
        return;
    }
    const std::size_t rowBytes = RowBytesFor(width, format);
    if (rowBytes > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height))
        throw std::length_error("A bitmap of this size does not fit in memory.");
    // The new pixel vector is filled aside and swapped in, and the members are set afterwards, so
    // a failed allocation leaves the bitmap as it was; any alpha plane is always dropped.
    decltype(m_pixels) pixels;
    pixels.resize(rowBytes * static_cast<std::size_t>(height));
    m_pixels.swap(pixels);
    decltype(m_alpha)().swap(m_alpha);
    m_width = width;
    m_height = height;
    m_format = format;
    m_rowBytes = rowBytes;
}

void TIEBitmap::Allocate(int width, int height, TPixelFormat format)
{
    AllocateStorage(width, height, format);
    if (!m_pixels.empty())
        std::memset(m_pixels.data(), 0, m_pixels.size());
}

void TIEBitmap::AllocateUninitialized(int width, int height, TPixelFormat format)
{
    AllocateStorage(width, height, format);
}

void TIEBitmap::FreeImage()
{
    m_width = 0;
    m_height = 0;
    m_format = TPixelFormat::None;
    m_rowBytes = 0;
    // Swapping with an empty vector releases the capacity as well as the contents.
    decltype(m_pixels)().swap(m_pixels);
    decltype(m_alpha)().swap(m_alpha);
}

void TIEBitmap::AddAlphaChannel()
{
    if (IsEmpty() || HasAlphaChannel())
        return;
    // A new alpha plane starts fully opaque, and an existing plane is kept as it is.
    m_alpha.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 255);
}

void TIEBitmap::DropAlphaChannel()
{
    decltype(m_alpha)().swap(m_alpha);
}

void TIEBitmap::Swap(TIEBitmap& other) noexcept
{
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_format, other.m_format);
    std::swap(m_rowBytes, other.m_rowBytes);
    m_pixels.swap(other.m_pixels);
    m_alpha.swap(other.m_alpha);
}

// The quarter-turn count is reduced into 0..3 for negative angles too: -90 gives (-1 % 4 + 4) % 4
// = 3, a clockwise quarter turn (orientation 6), and 450 gives 1 (orientation 8).
void TIEBitmap::Rotate(int degreesCounterClockwise)
{
    if (degreesCounterClockwise % 90 != 0)
        throw std::invalid_argument("A bitmap turns only by multiples of 90 degrees.");
    switch (((degreesCounterClockwise / 90) % 4 + 4) % 4)
    {
    case 1:
        Reorient(8);
        break;
    case 2:
        Reorient(3);
        break;
    case 3:
        Reorient(6);
        break;
    default:
        break;
    }
}

void TIEBitmap::Reorient(int orientation)
{
    // Values outside 2..8 and empty bitmaps leave the bitmap unchanged.
    if (orientation < 2 || orientation > 8 || IsEmpty())
        return;
    const TPixelMap map = MapFor(orientation, m_width, m_height);
    TIEBitmap result;
    result.AllocateUninitialized(map.outWidth, map.outHeight, m_format);
    if (m_format == TPixelFormat::Rgb24)
        MovePixels<3>(Bits(), m_rowBytes, result.Bits(), result.RowBytes(), map);
    else
        MoveBits(*this, result, map);
    if (HasAlphaChannel())
    {
        // The alpha plane keeps its byte count, since w * h equals h * w, but its row length
        // becomes the new width.
        result.m_alpha.resize(m_alpha.size());
        MovePixels<1>(m_alpha.data(), static_cast<std::size_t>(m_width), result.m_alpha.data(),
                      static_cast<std::size_t>(result.m_width), map);
    }
    Swap(result);
}

void TIEBitmap::ConvertToRgb24()
{
    if (m_format != TPixelFormat::Bit1)
        return;
    TIEBitmap result;
    result.AllocateUninitialized(m_width, m_height, TPixelFormat::Rgb24);
    for (int y = 0; y < m_height; ++y)
    {
        std::uint8_t* d = result.ScanLine(y);
        for (int x = 0; x < m_width; ++x, d += 3)
        {
            // White becomes 255 grey and black 0; the alpha plane moves across unchanged.
            const std::uint8_t v = IsWhite(x, y) ? 255 : 0;
            d[0] = v;
            d[1] = v;
            d[2] = v;
        }
    }
    result.m_alpha.swap(m_alpha);
    Swap(result);
}

void TIEBitmap::ResampleBlackAndWhite(TIEBitmap& result) const
{
    // The three colour planes of a black-and-white picture are the same, and the resampler
    // treats each plane alike: one grey plane is resampled and copied into all three. That
    // gives the same bytes for a third of the memory (a scanned A4 page at 300 dpi would
    // otherwise become 26 MB of colour before it shrinks).
    using TPlane = std::vector<std::uint8_t, TDefaultInitAllocator<std::uint8_t>>;
    const auto width = static_cast<std::size_t>(m_width);
    TPlane grey(width * static_cast<std::size_t>(m_height));
    for (int y = 0; y < m_height; ++y)
    {
        std::uint8_t* g = grey.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < m_width; ++x)
            g[x] = IsWhite(x, y) ? 255 : 0;
    }
    // The result was already allocated as Rgb24 at the target size by Resample; the grey planes
    // use width as their stride and one byte per pixel.
    const int newWidth = result.Width();
    const int newHeight = result.Height();
    const auto smallWidth = static_cast<std::size_t>(newWidth);
    TPlane small(smallWidth * static_cast<std::size_t>(newHeight));
    TLanczosResampler::ResamplePlane(grey.data(), m_width, m_height, width, 1, small.data(),
                                     newWidth, newHeight, smallWidth);
    for (int y = 0; y < newHeight; ++y)
    {
        const std::uint8_t* g = small.data() + static_cast<std::size_t>(y) * smallWidth;
        std::uint8_t* d = result.ScanLine(y);
        for (int x = 0; x < newWidth; ++x, d += 3)
        {
            d[0] = g[x];
            d[1] = g[x];
            d[2] = g[x];
        }
    }
}

void TIEBitmap::Resample(int newWidth, int newHeight)
{
    if (newWidth < 0 || newHeight < 0)
        throw std::length_error("A bitmap cannot be resampled to a negative size.");
    // The same size returns at once, so a 1-bit picture stays 1-bit. A zero target or an empty
    // source frees the image; any other resample produces Rgb24.
    if (newWidth == m_width && newHeight == m_height)
        return;
    if (newWidth == 0 || newHeight == 0 || IsEmpty())
    {
        FreeImage();
        return;
    }
    TIEBitmap result;
    result.AllocateUninitialized(newWidth, newHeight, TPixelFormat::Rgb24);
    if (m_format == TPixelFormat::Bit1)
        ResampleBlackAndWhite(result);
    else
        TLanczosResampler::ResamplePlane(Bits(), m_width, m_height, m_rowBytes, 3, result.Bits(),
                                         newWidth, newHeight, result.RowBytes());
    // Alpha is resampled as its own one-byte plane with the same filter, so it stays aligned with
    // the colours.
    if (HasAlphaChannel())
    {
        result.m_alpha.resize(static_cast<std::size_t>(newWidth) *
                              static_cast<std::size_t>(newHeight));
        TLanczosResampler::ResamplePlane(
            m_alpha.data(), m_width, m_height, static_cast<std::size_t>(m_width), 1,
            result.m_alpha.data(), newWidth, newHeight, static_cast<std::size_t>(newWidth));
    }
    Swap(result);
}

void TIEBitmap::FlattenAlphaOntoWhite()
{
    if (!HasAlphaChannel())
        return;
    // A 1-bit picture whose alpha is fully opaque only loses its alpha and stays 1-bit; any
    // transparency forces conversion to Rgb24 before blending.
    if (m_format == TPixelFormat::Bit1)
    {
        bool allOpaque = true;
        for (const std::uint8_t a : m_alpha)
            allOpaque = allOpaque && a == 255;
        if (allOpaque)
        {
            DropAlphaChannel();
            return;
        }
        ConvertToRgb24();
    }
    for (int y = 0; y < m_height; ++y)
    {
        std::uint8_t* p = ScanLine(y);
        const std::uint8_t* a = AlphaScanLine(y);
        for (int x = 0; x < m_width; ++x, p += 3)
        {
            // c * a / 255 + 255 * (255 - a) / 255, rounded: white shows through by transparency.
            const unsigned opacity = a[x];
            const unsigned white = 255u * (255u - opacity);
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((p[c] * opacity + white + 127u) / 255u);
        }
    }
    DropAlphaChannel();
}

} // namespace imaging
