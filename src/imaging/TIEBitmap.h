#pragma once

#include "imaging/TDefaultInitAllocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imaging
{

// Pixel formats a bitmap can hold. Pictures arrive either as black-and-white (1 bit per pixel)
// or as 24-bit colour; transparency always sits in a separate 8-bit alpha plane.
enum class TPixelFormat
{
    None,  // empty bitmap, 0 x 0
    Bit1,  // ceil(width / 8) bytes a row, leftmost pixel in the most significant bit, 1 = white
    Rgb24, // 3 x width bytes a row, each pixel stored blue, green, red
};

// The in-memory picture: rows top-down, tightly packed (no padding between rows), and an
// optional alpha plane of width bytes a row (0 transparent .. 255 opaque).
class TIEBitmap
{
public:
    TIEBitmap() = default;
    TIEBitmap(int width, int height, TPixelFormat format) { Allocate(width, height, format); }

    // Gives the bitmap a new size and format; pixels are zeroed (black), any alpha plane is
    // dropped. A width or height of 0 (or format None) empties it. Throws std::length_error
    // for a negative size or one whose byte count does not fit in memory.
    void Allocate(int width, int height, TPixelFormat format);
    // As Allocate, but the pixels are left undefined: for a caller that writes every row.
    void AllocateUninitialized(int width, int height, TPixelFormat format);
    // Width and height become 0 and all memory is released.
    void FreeImage();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TPixelFormat PixelFormat() const { return m_format; }
    bool IsEmpty() const { return m_width == 0 || m_height == 0; }
    std::size_t RowBytes() const { return m_rowBytes; }
    static std::size_t RowBytesFor(int width, TPixelFormat format);

    std::uint8_t* ScanLine(int row) { return m_pixels.data() + RowOffset(row); }
    const std::uint8_t* ScanLine(int row) const { return m_pixels.data() + RowOffset(row); }
    std::uint8_t* Bits() { return m_pixels.data(); }
    const std::uint8_t* Bits() const { return m_pixels.data(); }

    bool HasAlphaChannel() const { return !m_alpha.empty(); }
    // Adds an alpha plane filled with 255 (opaque); keeps an existing one unchanged.
    void AddAlphaChannel();
    // Drops the alpha plane without touching the colour pixels.
    void DropAlphaChannel();
    std::uint8_t* AlphaScanLine(int row) { return m_alpha.data() + AlphaOffset(row); }
    const std::uint8_t* AlphaScanLine(int row) const { return m_alpha.data() + AlphaOffset(row); }

    // 1-bit access: true when the pixel is white.
    bool IsWhite(int x, int y) const { return (ScanLine(y)[x >> 3] & (0x80u >> (x & 7))) != 0; }
    void SetWhite(int x, int y, bool white)
    {
        std::uint8_t& b = ScanLine(y)[x >> 3];
        const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
        b = white ? static_cast<std::uint8_t>(b | mask) : static_cast<std::uint8_t>(b & ~mask);
    }

    // Exchanges the whole contents of two bitmaps.
    void Swap(TIEBitmap& other) noexcept;

    // Turns the picture counter-clockwise by a multiple of 90 degrees (any multiple, negative
    // ones too); pixels move exactly, width and height swap for 90 and 270, a 1-bit picture
    // stays 1-bit and the alpha plane turns with it. Throws std::invalid_argument for an
    // angle that is not a multiple of 90.
    void Rotate(int degreesCounterClockwise);
    // Rearranges the pixels as the orientation codes 1..8 of photo metadata ask (1 leaves the
    // picture as it is, 2 mirrors it left-right, 3 turns it half round, 4 mirrors it top-bottom,
    // 5 mirrors it about the main diagonal, 6 turns it a quarter clockwise, 7 mirrors it about
    // the other diagonal, 8 turns it a quarter counter-clockwise). Other codes change nothing.
    void Reorient(int orientation);
    // Resamples to exactly newWidth x newHeight with the Lanczos-3 filter (alpha plane too).
    // The current size changes nothing; otherwise a 1-bit picture becomes 24-bit grey.
    // A size of 0 empties the bitmap. Throws std::length_error for a negative size.
    void Resample(int newWidth, int newHeight);
    // Blends every pixel onto white by its opacity and drops the alpha plane; nothing happens
    // without one. A 1-bit picture with partly transparent pixels becomes 24-bit grey.
    void FlattenAlphaOntoWhite();
    // A 1-bit picture becomes 24-bit (black and white as 0 and 255); 24-bit stays as it is.
    void ConvertToRgb24();

private:
    // Resamples this 1-bit picture into result, already allocated as 24-bit at the new size.
    void ResampleBlackAndWhite(TIEBitmap& result) const;
    std::size_t RowOffset(int row) const { return static_cast<std::size_t>(row) * m_rowBytes; }
    std::size_t AlphaOffset(int row) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width);
    }

    int m_width = 0;
    int m_height = 0;
    TPixelFormat m_format = TPixelFormat::None;
    std::size_t m_rowBytes = 0;
    void AllocateStorage(int width, int height, TPixelFormat format);

    std::vector<std::uint8_t, TDefaultInitAllocator<std::uint8_t>> m_pixels;
    std::vector<std::uint8_t, TDefaultInitAllocator<std::uint8_t>> m_alpha;
};

} // namespace imaging
