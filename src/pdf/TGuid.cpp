/*
 * Draws 16 bytes from getrandom, lays them out as a version 4 GUID with the variant bits set, and
 * prints its fields as 32 hexadecimal digits.
 */
#include "pdf/TGuid.h"

#include "pdf/EPdfError.h"

#include <cerrno>
#include <cstring>

#include <sys/random.h>

namespace pdf
{

TGuid TGuid::Create()
{
    std::array<std::uint8_t, 16> bytes{};
    std::size_t done = 0;
    // getrandom may fill fewer bytes than asked or be interrupted, so it is called again until all
    // 16 are set.
    while (done < bytes.size())
    {
        const ssize_t n = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EPdfError(std::string("Unable to make a file identifier: ") +
                            std::strerror(errno));
        done += static_cast<std::size_t>(n);
    }
    TGuid guid;
    // The first four bytes are read big-endian: bytes 12 34 56 78 give data1 0x12345678.
    guid.data1 = static_cast<std::uint32_t>(bytes[0]) << 24 |
                 static_cast<std::uint32_t>(bytes[1]) << 16 |
                 static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.data2 = static_cast<std::uint16_t>(bytes[4] << 8 | bytes[5]);
    // Version 4 (random) in the top four bits of data3, the RFC 4122 variant in data4[0].
    guid.data3 = static_cast<std::uint16_t>((bytes[6] & 0x0F) << 8 | bytes[7] | 0x4000);
    for (std::size_t i = 0; i < 8; ++i)
        guid.data4[i] = bytes[8 + i];
    // The top two bits of data4[0] become 10; a drawn byte 0xFF becomes 0xBF.
    guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80);
    return guid;
}

std::string TGuid::ToHex() const
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    const auto put = [&text](std::uint64_t value, int digits)
    {
        // Most significant digit first: put(0x4A, 2) gives "4a".
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            text += kHex[(value >> shift) & 0xF];
    };
    put(data1, 8);
    put(data2, 4);
    put(data3, 4);
    for (const std::uint8_t byte : data4)
        put(byte, 2);
    return text;
}

} // namespace pdf
