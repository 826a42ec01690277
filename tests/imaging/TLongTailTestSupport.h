#pragma once

// Small helpers shared by the long-tail reader tests: reading a frame, alpha access and
// building files byte by byte.

#include "imaging/IPictureReader.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace longtailtest
{

// Reads one whole frame and checks that the reported full size is the bitmap's.
inline imaging::TIEBitmap ReadWholeFrame(const imaging::IPictureReader& reader,
                                         const std::filesystem::path& path, int frame)
{
    imaging::TIEBitmap bitmap;
    imaging::TReadRequest request;
    request.frame = frame;
    const imaging::TReadResult result = reader.ReadFrame(path, request, bitmap);
    EXPECT_EQ(result.fullWidth, bitmap.Width());
    EXPECT_EQ(result.fullHeight, bitmap.Height());
    return bitmap;
}

// Reads the first frame, as small as the reader may deliver for maxWidth x maxHeight (0: full
// size); the reader's result goes to *result when asked for.
inline imaging::TIEBitmap ReadFirstFrame(const imaging::IPictureReader& reader,
                                         const std::filesystem::path& path,
                                         imaging::TReadResult* result, int maxWidth, int maxHeight)
{
    imaging::TIEBitmap bitmap;
    imaging::TReadRequest request;
    request.maxWidth = maxWidth;
    request.maxHeight = maxHeight;
    const imaging::TReadResult r = reader.ReadFrame(path, request, bitmap);
    if (result)
        *result = r;
    return bitmap;
}

// Reads a frame that the reader must refuse with an EImageError naming the file. Returns the
// error's message; nothing when the read succeeded (which fails the test).
inline std::optional<std::string>
ExpectReadFailsNamingTheFile(const imaging::IPictureReader& reader,
                             const std::filesystem::path& path, int frame = 0)
{
    imaging::TIEBitmap bitmap;
    imaging::TReadRequest request;
    request.frame = frame;
    try
    {
        reader.ReadFrame(path, request, bitmap);
        ADD_FAILURE() << "the read succeeded: " << bitmap.Width() << " x " << bitmap.Height();
    }
    catch (const imaging::EImageError& error)
    {
        EXPECT_EQ(error.File(), path);
        return std::string(error.what());
    }
    return std::nullopt;
}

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
