#pragma once

#include "imaging/IPictureReader.h"

namespace imaging
{

// Reads WebP through libwebp: still pictures (lossy or lossless) and every frame of an
// animation as it is shown (frames blended and disposed on the canvas). The orientation in
// an EXIF chunk is applied.
class TWebpReader final : public IPictureReader
{
public:
    const char* Name() const override { return "libwebp"; }
    std::vector<int> FormatIds() const override { return {34}; }
    bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const override;
    int FrameCount(const std::filesystem::path& path) const override;
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const override;
};

} // namespace imaging
