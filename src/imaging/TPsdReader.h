#pragma once

#include "imaging/IPictureReader.h"

namespace imaging
{

// Reads the composite (merged) picture that Photoshop stores after the layers of a PSD or PSB
// file: bitmap (1-bit), greyscale, duotone, indexed, RGB and CMYK at 1, 8 or 16 bits, raw or
// run-length coded. The merged transparency becomes the alpha plane.
class TPsdReader final : public IPictureReader
{
public:
    const char* Name() const override { return "Photoshop"; }
    std::vector<int> FormatIds() const override { return {24}; }
    bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const override;
    int FrameCount(const std::filesystem::path& path) const override;
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const override;
};

} // namespace imaging
