#pragma once

#include <cstdint>
#include <vector>

namespace imaging
{
class TIEBitmap;
}

namespace pdf
{

// Baseline JPEG for the DCTDecode filter, written through libjpeg with every parameter set
// here: quality 80, YCbCr with 2x2 / 1x1 / 1x1 sampling, the standard Huffman tables (no
// optimisation), the integer DCT, a JFIF header and no other marker.
class TJpegEncoder
{
public:
    static constexpr int kQuality = 80;

    // Encodes a 24-bit bitmap. A bitmap with an alpha channel is encoded as its colours laid
    // over white; the bitmap itself is not changed. Throws std::invalid_argument for a bitmap
    // that is not 24-bit or is empty, EPdfError when libjpeg reports an error.
    static std::vector<std::uint8_t> Encode(const imaging::TIEBitmap& bitmap);
};

} // namespace pdf
