#pragma once

#include "imaging/IPictureReader.h"

namespace imaging
{

// TIFF through libtiff: every page is a frame (at most kMaxFrames). Black-and-white pages
// (fax Group 3 and 4 included) arrive as 1-bit bitmaps; greyscale, colour, colour with
// alpha, CMYK, palette, tiled and 16-bit pages as 24-bit, alpha in the alpha plane. The
// Orientation tag is applied.
class TTiffReader : public IPictureReader
{
public:
    const char* Name() const override { return "libtiff"; }
    std::vector<int> FormatIds() const override { return {1}; }
    bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const override;
    int FrameCount(const std::filesystem::path& path) const override;
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const override;
    // The size in the page's directory, its Orientation tag applied.
    std::optional<TReadResult> ProbeSize(const std::filesystem::path& path,
                                         int frame) const override;
};

} // namespace imaging
