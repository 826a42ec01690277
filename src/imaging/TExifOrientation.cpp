#include "imaging/TExifOrientation.h"

namespace imaging
{

namespace
{

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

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

int TExifOrientation::FromExifSegment(std::span<const std::uint8_t> segment)
{
    return FromBlock(TExifBlock::FromSegment(segment));
}

} // namespace imaging
