#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace imaging
{

// The colours of a JPEG's samples as a PDF reader decodes them.
enum class TJpegColours
{
    Grey,         // one component
    Rgb,          // three components (YCbCr or RGB, the reader knows which from the markers)
    Cmyk,         // four components, the inks as they stand
    CmykInverted, // four components stored inverted, as Adobe's programs write them
};

// What a JPEG file that a PDF reader can show as it stands tells of itself.
struct TEmbeddableJpeg
{
    int width = 0; // as stored, before the orientation turns it
    int height = 0;
    TJpegColours colours = TJpegColours::Rgb;
    int orientation = 1; // the Exif orientation code (1..8) that the JPEG reader applies
};

// Walks the markers of a whole JPEG file held in memory, from the start of image through
// every scan to the end of image, without decoding a sample. Gives the file's facts when a
// PDF reader's DCT decoder shows it exactly as the JPEG reader does: baseline, extended
// sequential (Huffman) or progressive coding at 8 bits; grey, colour or CMYK with a colour
// transform that PDF's rules and libjpeg agree on; one frame; every table that a scan uses
// defined before it; every component in some scan; the picture and its scans within the
// readers' budgets; and the end of image reached. Gives nothing for any other file:
// arithmetic coding, 12 or 16 bits, lossless or hierarchical coding, JPEG-LS, a truncated or
// malformed file, or a colour transform in doubt. Bytes after the end of image are allowed
// (they are not part of the picture). Never reads outside the bytes.
std::optional<TEmbeddableJpeg> InspectEmbeddableJpeg(std::span<const std::uint8_t> bytes);

} // namespace imaging
