#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pdf
{

// Packs codes of up to 24 bits into bytes, most significant bit first, for the fax and LZW
// encoders. Each call of an encoder names its output with Begin, puts its codes and ends with
// FlushBytes (whole bytes out, up to 7 bits stay pending for the next call) or PadToByte (the
// pending bits padded with 0 to the byte boundary and written). Full words collect in a small
// buffer of its own, so that the hot loops do not grow the output a few bytes at a time.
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
            // Words are kept in memory order (most significant byte first). Storing whole words
            // rather than bytes also keeps the compiler from assuming that the store changed
            // the encoder's other fields.
            auto word = static_cast<std::uint32_t>(m_bits >> (m_count - 32));
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap32(word);
            m_buffer[m_used++] = word;
            m_count -= 32;
            if (m_used == kBufferWords)
                Drain();
        }
    }

    void FlushBytes()
    {
        Drain();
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
    static constexpr std::size_t kBufferWords = 1024;

    void Drain()
    {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m_buffer);
        m_out->insert(m_out->end(), bytes, bytes + m_used * sizeof(std::uint32_t));
        m_used = 0;
    }

    std::uint64_t m_bits = 0;
    int m_count = 0;        // bits held in the low end of m_bits
    std::size_t m_used = 0; // words in m_buffer
    std::vector<std::uint8_t>* m_out = nullptr;
    std::uint32_t m_buffer[kBufferWords];
};

} // namespace pdf
