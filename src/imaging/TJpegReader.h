#pragma once

#include "imaging/IPictureReader.h"

namespace imaging
{

// The largest JPEG file read: far beyond any legal picture within the pixel budget.
inline constexpr std::size_t kMaxJpegFileBytes = std::size_t{2} << 30;

// JPEG through libjpeg-turbo: greyscale, colour, CMYK (Adobe's inverted form too), progressive
// files of at most kMaxProgressiveScans scans; reduced reads use the decoder's DCT scaling;
// the orientation recorded in the Exif segment is applied. A thumbnail read may use the small
// copy of the picture that cameras embed in the Exif segment.
class TJpegReader : public IPictureReader
{
public:
    const char* Name() const override { return "libjpeg"; }
    std::vector<int> FormatIds() const override { return {3}; }
    // Whether the first bytes of a file are those of a JPEG file (FF D8 FF).
    static bool IsJpegHead(std::span<const std::uint8_t> head);
    bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const override;
    int FrameCount(const std::filesystem::path& path) const override;
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const override;
    // Reads the markers before the first scan only.
    std::optional<TReadResult> ProbeSize(const std::filesystem::path& path,
                                         int frame) const override;
};

} // namespace imaging
