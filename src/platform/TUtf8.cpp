/*
 * Validates and decodes UTF-8 one sequence at a time. SequenceLength checks the lead byte, the
 * continuation bytes and the decoded value, and both Decode and IsValid step through the text by
 * the length it returns.
 */
#include "platform/TUtf8.h"

namespace platform
{

namespace
{

// The character of a sequence already known to be well-formed.
char32_t CodePoint(std::string_view text, std::size_t pos, std::size_t length)
{
    // Indexed by the sequence length, each mask strips the length marker from the lead byte; index
    // 0 is never used. For E2 82 AC: E2&0x0F=2, then (2<<6)|0x02=0x82, then (0x82<<6)|0x2C=0x20AC.
    static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = static_cast<unsigned char>(text[pos]) & kLeadBits[length];
    for (std::size_t i = 1; i < length; ++i)
        code = (code << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3Fu);
    return code;
}

} // namespace

std::size_t TUtf8::SequenceLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size())
        return 0;
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) // C0 and C1 could only start overlong forms
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) // beyond F4 lies beyond U+10FFFF
        length = 4;
    else
        return 0;
    // A sequence cut off by the end of the text gives 0 instead of reading past it.
    if (length > text.size() - pos)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[pos + i]) & 0xC0u) != 0x80u)
            return 0;
    const char32_t code = CodePoint(text, pos, length);
    // Two-byte overlong forms are already excluded by the C2 lower bound on the lead byte, so only
    // three- and four-byte forms need the value check.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    if (overlong || surrogate || code > 0x10FFFF)
        return 0;
    return length;
}

char32_t TUtf8::Decode(std::string_view text, std::size_t& pos)
{
    const std::size_t length = SequenceLength(text, pos);
    if (length == 0)
    {
        // Stepping over exactly one bad byte guarantees progress; the next byte is then tried as a
        // new lead.
        ++pos;
        return kReplacement;
    }
    const char32_t code = CodePoint(text, pos, length);
    pos += length;
    return code;
}

bool TUtf8::IsValid(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();)
    {
        const std::size_t length = SequenceLength(text, pos);
        if (length == 0)
            return false;
        pos += length;
    }
    return true;
}

} // namespace platform
