#pragma once

#include "imaging/TExifBlock.h"
#include "imaging/TIEBitmap.h"

#include <cstdint>
#include <span>

namespace imaging
{

// The orientation that photos from phones and cameras record in their metadata (codes 1..8,
// see TIEBitmap::Reorient), and how to make such a picture upright.
class TExifOrientation
{
public:
    // Orientation code from a TIFF-structured metadata block ("II*\0" or "MM\0*" followed by
    // the first directory); 1 when the block is damaged, has no orientation or an invalid one.
    // Never reads outside the block.
    static int FromTiffBlock(std::span<const std::uint8_t> block);
    // The same from a JPEG APP1 segment body, which starts with "Exif\0\0"; 1 for any other
    // APP1 segment (XMP and the like).
    static int FromExifSegment(std::span<const std::uint8_t> segment);
    // The orientation in the first directory of Exif data already opened as a block.
    static int FromBlock(const TExifBlock& block);
    // True when the code swaps width and height (5..8).
    static bool SwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }
    // Rearranges the bitmap so that it stands upright; 1 or an invalid code changes nothing.
    static void MakeUpright(TIEBitmap& bitmap, int orientation) { bitmap.Reorient(orientation); }
    // The one code that rearranges a picture as MakeUpright with orientation followed by a
    // turn of degreesCounterClockwise (a multiple of 90) does; an invalid orientation counts
    // as 1 and another angle as 0.
    static int Combine(int orientation, int degreesCounterClockwise);
};

} // namespace imaging
