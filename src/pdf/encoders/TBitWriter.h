#pragma once

#include <cstdint>
#include <vector>

namespace pdf
{

// Packs codes of up to 24 bits into bytes, most significant bit first, for the fax and LZW
// encoders. Each call of an encoder names its output with Begin, puts its codes and ends with
// FlushBytes (whole bytes out, up to 7 bits stay pending for the next call) or PadToByte (the
// pending bits padded with 0 to the byte boundary and written).
class TBitWriter
{
public:
    void Begin(std::vector<std::uint8_t>& out) { m_out = &out; }

    void Put(std::uint32_t code, int length)
    {
        m_bits = (m_bits << length) | code;
        m_count += length;
        if (m_count >= 32)
        {
            const auto word = static_cast<std::uint32_t>(m_bits >> (m_count - 32));
            const std::uint8_t bytes[4] = {
                static_cast<std::uint8_t>(word >> 24), static_cast<std::uint8_t>(word >> 16),
                static_cast<std::uint8_t>(word >> 8), static_cast<std::uint8_t>(word)};
            m_out->insert(m_out->end(), bytes, bytes + 4);
            m_count -= 32;
        }
    }

    void FlushBytes()
    {
        while (m_count >= 8)
        {
            m_out->push_back(static_cast<std::uint8_t>(m_bits >> (m_count - 8)));
            m_count -= 8;
        }
    }

    void PadToByte()
    {
        const int pad = (8 - (m_count & 7)) & 7;
        m_bits <<= pad;
        m_count += pad;
        FlushBytes();
        m_bits = 0;
    }

private:
    std::uint64_t m_bits = 0;
    int m_count = 0; // bits held in the low end of m_bits
    std::vector<std::uint8_t>* m_out = nullptr;
};

} // namespace pdf
