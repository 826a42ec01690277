#pragma once

#include "imaging/IPictureReader.h"

namespace imaging
{

// Reads JPEG 2000 through OpenJPEG: JP2 files and bare code streams (J2K, JPC, J2C). Grey,
// grey with alpha, RGB, RGBA, YCbCr (also subsampled) and CMYK; 1-bit grey arrives as a 1-bit
// bitmap. A reduced read decodes only the resolution levels it needs.
class TOpenJpegReader final : public IPictureReader
{
public:
    const char* Name() const override { return "OpenJPEG"; }
    std::vector<int> FormatIds() const override;
    bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const override;
    int FrameCount(const std::filesystem::path& path) const override;
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const override;
};

} // namespace imaging
