#include "imaging/TIEBitmap.h"

#include <limits>
#include <stdexcept>
#include <utility>

namespace imaging
{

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

void TIEBitmap::Allocate(int width, int height, TPixelFormat format)
{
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
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
    m_pixels.swap(pixels);
    m_alpha.clear();
    m_alpha.shrink_to_fit();
    m_width = width;
    m_height = height;
    m_format = format;
    m_rowBytes = rowBytes;
}

void TIEBitmap::FreeImage()
{
    m_width = 0;
    m_height = 0;
    m_format = TPixelFormat::None;
    m_rowBytes = 0;
    std::vector<std::uint8_t>().swap(m_pixels);
    std::vector<std::uint8_t>().swap(m_alpha);
}

void TIEBitmap::AddAlphaChannel()
{
    if (IsEmpty() || HasAlphaChannel())
        return;
    m_alpha.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 255);
}

void TIEBitmap::DropAlphaChannel()
{
    std::vector<std::uint8_t>().swap(m_alpha);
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

} // namespace imaging
