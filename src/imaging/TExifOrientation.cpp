#include "imaging/TExifOrientation.h"

#include <array>

namespace imaging
{

namespace
{

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

// Each code as the matrix that takes a pixel of the rearranged picture to the stored one, in
// coordinates about the centre: (u, v) = (m[0] s + m[1] t, m[2] s + m[3] t).
using TCodeMatrix = std::array<int, 4>;
constexpr std::array<TCodeMatrix, 9> kCodeMatrices = {{
    {1, 0, 0, 1},   // (no code 0)
    {1, 0, 0, 1},   // 1 as it is
    {-1, 0, 0, 1},  // 2 mirrored left-right
    {-1, 0, 0, -1}, // 3 half turn
    {1, 0, 0, -1},  // 4 mirrored top-bottom
    {0, 1, 1, 0},   // 5 mirrored about the main diagonal
    {0, 1, -1, 0},  // 6 quarter turn clockwise
    {0, -1, -1, 0}, // 7 mirrored about the other diagonal
    {0, -1, 1, 0},  // 8 quarter turn counter-clockwise
}};

} // namespace

int TExifOrientation::FromTiffBlock(std::span<const std::uint8_t> block)
{
    return FromBlock(TExifBlock(block));
}

int TExifOrientation::FromBlock(const TExifBlock& tiff)
{
    if (!tiff.Valid())
        return 1;
    // The orientation belongs to the first directory (the main picture).
    const std::size_t ifd = tiff.FirstDirectory();
    if (!tiff.Has(ifd, 2))
        return 1;
    const std::size_t entries = tiff.U16(ifd);
    for (std::size_t i = 0; i < entries; ++i)
    {
        const std::size_t entry = ifd + 2 + i * TExifBlock::kEntryBytes;
        if (!tiff.Has(entry, TExifBlock::kEntryBytes))
            return 1;
        if (tiff.U16(entry) != kOrientationTag)
            continue;
        if (tiff.U16(entry + 2) != kTypeShort || tiff.U32(entry + 4) < 1)
            return 1;
        const int value = tiff.U16(entry + 8); // a single SHORT sits at the start of the field
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

int TExifOrientation::Combine(int orientation, int degreesCounterClockwise)
{
    if (orientation < 1 || orientation > 8)
        orientation = 1;
    // A turn counter-clockwise by 90, 180 or 270 degrees rearranges as codes 8, 3 and 6.
    static constexpr std::array<int, 4> kTurnCodes = {1, 8, 3, 6};
    const int quarter =
        degreesCounterClockwise % 90 == 0 ? ((degreesCounterClockwise / 90) % 4 + 4) % 4 : 0;
    const TCodeMatrix& first = kCodeMatrices[static_cast<std::size_t>(orientation)];
    const TCodeMatrix& then =
        kCodeMatrices[static_cast<std::size_t>(kTurnCodes[static_cast<std::size_t>(quarter)])];
    // A pixel of the final picture goes through the turn's matrix to the upright picture and
    // through the orientation's to the stored one.
    const TCodeMatrix product = {
        first[0] * then[0] + first[1] * then[2], first[0] * then[1] + first[1] * then[3],
        first[2] * then[0] + first[3] * then[2], first[2] * then[1] + first[3] * then[3]};
    for (int code = 1; code <= 8; ++code)
        if (kCodeMatrices[static_cast<std::size_t>(code)] == product)
            return code;
    return 1;
}

int TExifOrientation::FromExifSegment(std::span<const std::uint8_t> segment)
{
    return FromBlock(TExifBlock::FromSegment(segment));
}

} // namespace imaging
