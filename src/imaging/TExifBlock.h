#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace imaging
{

// Little reader of the TIFF structure that Exif data is written in (a byte-order mark, the
// number 42, directories of 12-byte entries). Every access is checked against the block's end
// by the caller through Has; a block that does not start like TIFF data is not Valid.
class TExifBlock
{
public:
    static constexpr std::size_t kEntryBytes = 12;

    explicit TExifBlock(std::span<const std::uint8_t> tiff) : m_tiff(tiff)
    {
        if (Has(0, 8) && tiff[0] == 'I' && tiff[1] == 'I')
            m_valid = U16(2) == 42;
        else if (Has(0, 8) && tiff[0] == 'M' && tiff[1] == 'M')
        {
            m_bigEndian = true;
            m_valid = U16(2) == 42;
        }
    }

    // The TIFF data of a JPEG APP1 segment's payload that starts with "Exif\0\0"; an invalid
    // block for any other payload.
    static TExifBlock FromSegment(std::span<const std::uint8_t> segment)
    {
        static constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
        if (segment.size() < sizeof kExifId ||
            std::memcmp(segment.data(), kExifId, sizeof kExifId) != 0)
            return TExifBlock({});
        return TExifBlock(segment.subspan(sizeof kExifId));
    }

    bool Valid() const { return m_valid; }
    bool Has(std::uint64_t offset, std::uint64_t count) const
    {
        return offset <= m_tiff.size() && count <= m_tiff.size() - offset;
    }
    std::uint16_t U16(std::size_t offset) const
    {
        const std::uint8_t* p = m_tiff.data() + offset;
        return m_bigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                           : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t U32(std::size_t offset) const
    {
        const std::uint32_t high = U16(m_bigEndian ? offset : offset + 2);
        const std::uint32_t low = U16(m_bigEndian ? offset + 2 : offset);
        return high << 16 | low;
    }
    // Offset of the first directory, the one that describes the main picture.
    std::uint32_t FirstDirectory() const { return U32(4); }
    std::span<const std::uint8_t> Bytes() const { return m_tiff; }

private:
    std::span<const std::uint8_t> m_tiff;
    bool m_bigEndian = false;
    bool m_valid = false;
};

} // namespace imaging
