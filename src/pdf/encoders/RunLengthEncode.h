#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pdf
{

// Run-length codes one block of bytes in the RunLengthDecode (PackBits) form: runs of 2 to 128
// equal bytes as 257 - r and the byte, everything else as literals of up to 128 bytes led by
// their count minus one, then the end-of-data byte 128. The result is at most
// n + ceil(n / 128) + 1 bytes. An empty block gives the end-of-data byte alone.
std::vector<std::uint8_t> RunLengthEncode(const std::uint8_t* data, std::size_t count);

} // namespace pdf
