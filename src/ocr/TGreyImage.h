#pragma once

#include "imaging/TIEBitmap.h"

#include <cstdint>
#include <vector>

namespace ocr
{

// A picture as text recognition reads it: one byte of lightness a pixel (0 black, 255 white),
// rows top-down without padding.
struct TGreyImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// The lightness of bitmap (transparent parts laid on white), brought down by averaging to fit
// inside maxWidth x maxHeight when it is larger; never enlarged. An empty bitmap or box gives an
// empty image.
TGreyImage GreyImageOf(const imaging::TIEBitmap& bitmap, int maxWidth, int maxHeight);

} // namespace ocr
