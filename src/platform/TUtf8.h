#pragma once

#include <cstddef>
#include <string_view>

namespace platform
{

// UTF-8 as the program reads it, in one place: only well-formed sequences count (no overlong
// forms, no surrogates, nothing above U+10FFFF).
class TUtf8
{
public:
    static constexpr char32_t kReplacement = 0xFFFD;

    // Length (1 to 4) of the well-formed sequence that starts at text[pos]; 0 when none does.
    static std::size_t SequenceLength(std::string_view text, std::size_t pos);
    // The character at text[pos]; pos moves past it. A byte that starts no well-formed
    // sequence gives U+FFFD, and pos moves past that byte alone.
    static char32_t Decode(std::string_view text, std::size_t& pos);
    // True when the whole text is well-formed.
    static bool IsValid(std::string_view text);
};

} // namespace platform
