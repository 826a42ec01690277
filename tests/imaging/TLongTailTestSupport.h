#pragma once

// Small helpers shared by the long-tail reader tests: pixel access and building files byte by
// byte.

#include "imaging/IPictureReader.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace longtailtest
{

using TRgb = std::array<int, 3>;

// Red, green, blue of a 24-bit pixel.
inline TRgb RgbAt(const imaging::TIEBitmap& bitmap, int x, int y)
{
    const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

inline int AlphaAt(const imaging::TIEBitmap& bitmap, int x, int y)
{
    return bitmap.HasAlphaChannel() ? bitmap.AlphaScanLine(y)[x] : 255;
}

// True when every channel of a is within tolerance of b.
inline bool Near(const TRgb& a, const TRgb& b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (a[i] - b[i] > tolerance || b[i] - a[i] > tolerance)
            return false;
    return true;
}

inline void PutLe16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutBe16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

inline void PutBe32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutText(std::vector<std::uint8_t>& out, const std::string& text)
{
    out.insert(out.end(), text.begin(), text.end());
}

// The first bytes of a file as a reader's Sniff sees them.
inline std::vector<std::uint8_t> HeadOf(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(),
            bytes.begin() + static_cast<long>(std::min<std::size_t>(4096, bytes.size()))};
}

} // namespace longtailtest
