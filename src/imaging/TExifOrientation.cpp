#include "imaging/TExifOrientation.h"

#include <cstring>

namespace imaging
{

namespace
{

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::size_t kEntryBytes = 12;

struct TTiffBytes
{
    std::span<const std::uint8_t> data;
    bool bigEndian = false;

    bool Has(std::size_t offset, std::size_t count) const
    {
        return offset <= data.size() && count <= data.size() - offset;
    }
    std::uint16_t U16(std::size_t offset) const
    {
        const std::uint8_t* p = data.data() + offset;
        return bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                         : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t U32(std::size_t offset) const
    {
        const std::uint8_t* p = data.data() + offset;
        return bigEndian ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                            std::uint32_t{p[2]} << 8 | p[3])
                         : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                            std::uint32_t{p[1]} << 8 | p[0]);
    }
};

} // namespace

int TExifOrientation::FromTiffBlock(std::span<const std::uint8_t> block)
{
    TTiffBytes tiff{block};
    if (!tiff.Has(0, 8))
        return 1;
    if (block[0] == 'I' && block[1] == 'I')
        tiff.bigEndian = false;
    else if (block[0] == 'M' && block[1] == 'M')
        tiff.bigEndian = true;
    else
        return 1;
    if (tiff.U16(2) != 42)
        return 1;
    // The orientation belongs to the first directory (the main picture).
    const std::size_t ifd = tiff.U32(4);
    if (!tiff.Has(ifd, 2))
        return 1;
    const std::size_t entries = tiff.U16(ifd);
    for (std::size_t i = 0; i < entries; ++i)
    {
        const std::size_t entry = ifd + 2 + i * kEntryBytes;
        if (!tiff.Has(entry, kEntryBytes))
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
    static constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (segment.size() < sizeof kExifId ||
        std::memcmp(segment.data(), kExifId, sizeof kExifId) != 0)
        return 1;
    return FromTiffBlock(segment.subspan(sizeof kExifId));
}

} // namespace imaging
