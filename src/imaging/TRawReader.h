#pragma once

#include "imaging/IPictureReader.h"

namespace imaging
{

// Reads camera raw files through LibRaw: demosaiced with the camera's white balance, 8 bits a
// channel, turned upright by the orientation the camera recorded. A reduced read may decode
// at half size.
class TRawReader final : public IPictureReader
{
public:
    const char* Name() const override { return "LibRaw"; }
    std::vector<int> FormatIds() const override { return {20}; }
    // Knows the raw formats by their signatures; raw files in a TIFF container (DNG, CR2, NEF,
    // ARW, PEF, ...) by the DNG version tag, the CR2 marker, or a camera maker together with
    // the sub-pictures or raw compression that plain TIFF files from the same maker lack.
    bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const override;
    int FrameCount(const std::filesystem::path& path) const override;
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const override;
};

} // namespace imaging
