#pragma once

#include "imaging/IPictureReader.h"

namespace imaging
{

// PNG through libpng: every colour type and bit depth, transparency (alpha channel or tRNS),
// 16-bit samples, interlaced files. A black-and-white greyscale file without transparency
// arrives as a 1-bit bitmap.
class TPngReader : public IPictureReader
{
public:
    const char* Name() const override { return "libpng"; }
    std::vector<int> FormatIds() const override { return {8}; }
    bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const override;
    int FrameCount(const std::filesystem::path& path) const override;
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const override;
    // The size in the header chunk, the first of the file.
    std::optional<TReadResult> ProbeSize(const std::filesystem::path& path,
                                         int frame) const override;
};

} // namespace imaging
