#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pdf
{

// Where PDF bytes go. A sink counts what it has accepted: Position() is the number of bytes
// written through it since it was made, which is the file offset the cross-reference table
// needs. Positions are 64-bit so that documents beyond 4 GiB keep correct offsets.
class IByteSink
{
public:
    virtual ~IByteSink() = default;

    // Writes count bytes; throws EPdfError when they cannot all be written.
    virtual void Write(const void* data, std::size_t count) = 0;
    // Number of bytes accepted so far.
    virtual std::uint64_t Position() const = 0;

    void Write(std::string_view text) { Write(text.data(), text.size()); }
};

} // namespace pdf
