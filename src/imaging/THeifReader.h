#pragma once

#include "imaging/IPictureReader.h"

namespace imaging
{

// Reads HEIF/HEIC (and AVIF, which shares the container) through libheif. Every top-level
// picture of the file is one frame, the primary picture first. Pictures arrive upright: the
// container's rotation and mirroring properties are applied, which is what phones record.
class THeifReader final : public IPictureReader
{
public:
    THeifReader();

    const char* Name() const override { return "libheif"; }
    std::vector<int> FormatIds() const override { return {33}; }
    bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const override;
    int FrameCount(const std::filesystem::path& path) const override;
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const override;
};

} // namespace imaging
