#pragma once

#include <string>
#include <string_view>

namespace settings
{

// What a conversion puts where the source has a byte that starts no character of its encoding
// (or a character cut off at the end).
enum class TBadByte
{
    Replace, // the replacement character U+FFFD, in UTF-8
    Keep,    // the byte as it stands
};

// Converts text from one encoding to another through the system's iconv, going on behind each
// bad byte. Throws std::runtime_error when the system has no converter for the pair.
std::string ConvertText(const char* to, const char* from, std::string_view bytes, TBadByte badByte);

} // namespace settings
