#pragma once

#include "imaging/IPictureReader.h"

namespace imaging
{

struct TMagickFormat;

// Reads the long tail of bitmap formats through GraphicsMagick: GIF (every frame as the
// animation shows it), BMP and headerless DIB, icons and cursors (one frame per image), PCX and
// multi-page DCX, Targa, the PNM family, WBMP and DICOM. The coder is always chosen from the
// file's content and named explicitly, so GraphicsMagick never guesses a format, never sees the
// path and never starts an outside program.
class TMagickReader final : public IPictureReader
{
public:
    TMagickReader();

    const char* Name() const override { return "GraphicsMagick"; }
    std::vector<int> FormatIds() const override;
    bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const override;
    int FrameCount(const std::filesystem::path& path) const override;
    TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                          TIEBitmap& bitmap) const override;

    // The GraphicsMagick coder name for a file with these first bytes, or nullptr when none of
    // this reader's formats matches ("GIF", "BMP", "PNM", ...).
    static const char* CoderFor(std::span<const std::uint8_t> head, std::uint64_t fileSize);
};

} // namespace imaging
