#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pdf/encoders/TBitWriter.h"

namespace pdf
{

// LZW in the form of the PDF LZWDecode filter with EarlyChange 1: codes of 9 to 12 bits, 256
// the clear code, 257 end of data, a clear code at the start and whenever the table fills.
// Consecutive LzwEncode calls continue one code sequence; LzwFinish ends it. One encoder codes
// one image. The string table is a hash keyed by (pending code, next byte).
class TLzwEncoder
{
public:
    TLzwEncoder();

    // Continues the code sequence with count bytes; appends the whole bytes that are complete.
    void LzwEncode(const std::uint8_t* data, std::size_t count, std::vector<std::uint8_t>& out);
    // Writes the pending string's code and the end-of-data code, pads the last byte with 0 bits
    // and appends it. The encoder is then spent.
    void LzwFinish(std::vector<std::uint8_t>& out);

private:
    static constexpr int kHashBits = 15;
    void ResetTable();
    void GrowWidthIfDue();

    // Open addressing on key = pending code << 8 | byte: a slot holds the code of its string
    // (0 marks a free slot; strings have codes of 258 or more) and m_keys the key of each code.
    // A table four times larger than the most strings it holds keeps probe runs short.
    std::array<std::uint16_t, std::size_t{1} << kHashBits> m_slots{};
    std::array<std::uint32_t, 4096> m_keys{};
    bool m_started = false;
    std::uint32_t m_pending = 0; // code of the longest string read that is in the table
    std::uint32_t m_nextCode = 258;
    int m_width = 9;
    TBitWriter m_writer;
};

} // namespace pdf
