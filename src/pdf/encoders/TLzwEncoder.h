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
    static constexpr int kHashBits = 14;
    void ResetTable();
    void GrowWidthIfDue();

    // Each slot holds key << 12 | code with key = pending code << 8 | byte; 0 marks a free slot
    // (codes in the table are 258 or more, so no used slot is 0).
    std::array<std::uint32_t, std::size_t{1} << kHashBits> m_table{};
    bool m_started = false;
    std::uint32_t m_pending = 0; // code of the longest string read that is in the table
    std::uint32_t m_nextCode = 258;
    int m_width = 9;
    TBitWriter m_writer;
};

} // namespace pdf
