#pragma once

#include <cstdint>
#include <span>

namespace imaging
{

// One format of the picture-format table as GraphicsMagick decodes it, and the sniffers that
// tell it from a file's first bytes. The coder is always chosen from the content and named to
// the library, so it never guesses a format.
struct TMagickFormat
{
    static constexpr int kGif = 2, kPcx = 4, kBmp = 5, kIco = 6, kCur = 7, kTga = 11, kPnm = 12,
                         kWbmp = 16, kDcx = 19, kDicom = 28;

    int id;            // row of the picture-format table
    const char* coder; // GraphicsMagick coder name
    bool bilevel;      // always black and white (PBM, WBMP)
    bool twoColour;    // 1-bit when its palette is exactly black and white (BMP, PCX)
    bool animated;     // frames are composed over each other (GIF)

    // The format of a file with these first bytes (up to 4096) and this size; nullptr when
    // none of the formats read through GraphicsMagick matches.
    static const TMagickFormat* Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize);
    // The most pixels one byte of the file can give (0: no bound known).
    std::uint64_t MaxPixelsPerByte() const;
    // The complete images of a GIF file, counted by walking its blocks without decoding any.
    static int CountGifImages(std::span<const std::uint8_t> bytes);
    // The image count of an icon or cursor directory (the file's first bytes).
    static unsigned IconDirectoryCount(std::span<const std::uint8_t> head);
    // Whether the alpha of a frame the library marks as having alpha is the file's. Its BMP
    // coder marks every picture whose header holds an alpha mask, but writes the pixels' alpha
    // only at 16 and 32 bits a pixel: at other depths that alpha is whatever its memory held.
    bool AlphaIsTheFiles(std::span<const std::uint8_t> head) const;
};

} // namespace imaging
