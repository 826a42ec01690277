#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pdf
{

// A random (version 4) GUID, used as the document's file identifier.
struct TGuid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    // Draws a new GUID from the system's random source (getrandom). Throws EPdfError when the
    // system gives no random bytes.
    static TGuid Create();
    // 32 lower-case hexadecimal digits: data1 as 8 digits, data2 and data3 as 4 each, then the
    // eight bytes of data4 in order; no separators.
    std::string ToHex() const;
};

} // namespace pdf
