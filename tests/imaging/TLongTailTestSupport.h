#pragma once

// Small helpers shared by the long-tail reader tests: pixel access and building files byte by
// byte.

#include "imaging/IPictureReader.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace longtailtest
{

inline int AlphaAt(const imaging::TIEBitmap& bitmap, int x, int y)
{
    return bitmap.HasAlphaChannel() ? bitmap.AlphaScanLine(y)[x] : 255;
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

// The start of a DICOM file, size bytes (at least 132): the 128-byte preamble, "DICM", zeros.
inline std::vector<std::uint8_t> DicomStart(std::size_t size)
{
    std::vector<std::uint8_t> out(size, 0);
    const std::string magic = "DICM";
    std::copy(magic.begin(), magic.end(), out.begin() + 128);
    return out;
}

// The first bytes of a file as a reader's Sniff sees them.
inline std::vector<std::uint8_t> HeadOf(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(),
            bytes.begin() + static_cast<long>(std::min<std::size_t>(4096, bytes.size()))};
}

} // namespace longtailtest
