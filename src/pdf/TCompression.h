#pragma once

#include "convert/SettingsChoices.h"

#include <algorithm>
#include <cstdint>

namespace pdf
{

// How an image's pixels are coded in the document. The values are the places of the choices
// in the settings list (and in the settings file), so they never change.
// Run-length and fax coding apply to black-and-white pictures only, JPEG to colour only (a
// black-and-white picture asked for JPEG gets the two-dimensional Group 3 fax coding instead);
// any other pairing is stored uncompressed.
enum class TCompression : std::uint8_t
{
    None = 0,
    Rle = 1,
    G4 = 2,
    G3 = 3,
    Jpeg = 4,
    Lzw = 5,
};

// The codes are the places of the compression list, which ends with the last code.
constexpr int kCompressionCount = convert::kCompressionListCount;
static_assert(static_cast<int>(TCompression::Lzw) == kCompressionCount - 1,
              "a compression code without a place in the compression list");

// The compression at place index of the settings list; an index outside the list (from a
// file or a list a language file made longer) becomes the nearest end of it.
constexpr TCompression CompressionOfIndex(int index)
{
    return static_cast<TCompression>(std::clamp(index, 0, kCompressionCount - 1));
}

// The place of a compression in the settings list.
constexpr int IndexOfCompression(TCompression compression)
{
    return static_cast<int>(compression);
}

} // namespace pdf
