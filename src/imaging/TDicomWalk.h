#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace imaging
{

// Reads the number of frames (0028,0008) of a DICOM file from its elements; 0 when the file
// does not say or uses an encoding this walk does not know (then it has one frame).
// GraphicsMagick's header-only read stops at the first frame, so it cannot count them.
class TDicomWalk
{
public:
    explicit TDicomWalk(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    int NumberOfFrames()
    {
        m_at = 132; // preamble and "DICM"
        // The file meta group is always explicit little endian.
        std::string syntax;
        while (Has(6) && U16(m_at) == 0x0002)
        {
            TElement e;
            if (!ReadHeader(e))
                return 0;
            if (e.item == 0x0010 && e.length <= 64 && Has(e.length))
                syntax.assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), e.length);
            if (!Skip(e, 0))
                return 0;
        }
        while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' '))
            syntax.pop_back();
        if (syntax == "1.2.840.10008.1.2.2" || syntax == "1.2.840.10008.1.2.1.99")
            return 0; // big endian or deflated
        m_explicit = syntax != "1.2.840.10008.1.2";
        while (Has(8))
        {
            TElement e;
            if (!ReadHeader(e) || e.group > 0x0028)
                return 0;
            if (e.group == 0x0028 && e.item == 0x0008 && e.length != kUndefined && e.length <= 16 &&
                Has(e.length))
            {
                int frames = 0;
                for (std::uint32_t i = 0; i < e.length; ++i)
                {
                    const char c = static_cast<char>(m_bytes[m_at + i]);
                    if (c >= '0' && c <= '9' && frames < 100000000)
                        frames = frames * 10 + (c - '0');
                }
                return frames;
            }
            if (!Skip(e, 0))
                return 0;
        }
        return 0;
    }

private:
    static constexpr std::uint32_t kUndefined = 0xFFFFFFFFu;
    static constexpr int kMaxDepth = 16;

    struct TElement
    {
        unsigned group = 0;
        unsigned item = 0;
        std::uint32_t length = 0;
        bool sequence = false;
    };

    bool Has(std::uint64_t n) const { return m_at <= m_bytes.size() && n <= m_bytes.size() - m_at; }
    unsigned U16(std::size_t at) const { return m_bytes[at] | (unsigned{m_bytes[at + 1]} << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (std::uint32_t{U16(at + 2)} << 16); }

    bool ReadHeader(TElement& e)
    {
        if (!Has(8))
            return false;
        e.group = U16(m_at);
        e.item = U16(m_at + 2);
        const bool explicitVr = m_explicit || e.group == 0x0002;
        if (e.group == 0xFFFE || !explicitVr)
        {
            e.length = U32(m_at + 4);
            e.sequence = e.length == kUndefined;
            m_at += 8;
            return true;
        }
        const char vr[3] = {static_cast<char>(m_bytes[m_at + 4]),
                            static_cast<char>(m_bytes[m_at + 5]), 0};
        static constexpr const char* kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                                "SV", "UC", "UN", "UR", "UT", "UV"};
        const bool isLong = std::any_of(std::begin(kLong), std::end(kLong),
                                        [&](const char* v) { return std::strcmp(v, vr) == 0; });
        if (isLong)
        {
            if (!Has(12))
                return false;
            e.length = U32(m_at + 8);
            m_at += 12;
        }
        else
        {
            e.length = U16(m_at + 6);
            m_at += 8;
        }
        e.sequence = e.length == kUndefined;
        return true;
    }

    // Moves past an element's value; values of undefined length are walked item by item.
    bool Skip(const TElement& e, int depth)
    {
        if (!e.sequence)
        {
            if (!Has(e.length))
                return false;
            m_at += e.length;
            return true;
        }
        if (depth >= kMaxDepth)
            return false;
        while (Has(8))
        {
            TElement inner;
            if (!ReadHeader(inner))
                return false;
            // Sequence and item delimiters end the value.
            if (inner.group == 0xFFFE && (inner.item == 0xE0DD || inner.item == 0xE00D))
                return true;
            if (!Skip(inner, depth + 1))
                return false;
        }
        return false;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    bool m_explicit = true;
};

} // namespace imaging
