/*
 * Picks the decoding of file text: bytes that are valid UTF-8 pass through with a leading
 * byte-order mark removed, and anything else goes through the GB18030 converter. The counting
 * helpers take every byte not of the form 10xxxxxx as the start of a character.
 */
#include "settings/TTextCodec.h"

#include "platform/TUtf8.h"
#include "settings/TIconvText.h"

namespace settings
{

namespace
{

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsContinuation(unsigned char byte)
{
    // A continuation byte has 10 in its top two bits: 0xA9 & 0xC0 gives 0x80.
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool TTextCodec::IsValidUtf8(std::string_view bytes)
{
    return platform::TUtf8::IsValid(bytes);
}

std::string TTextCodec::Gb18030ToUtf8(std::string_view bytes)
{
    // A byte that starts no GB18030 character becomes the replacement character.
    return ConvertText("UTF-8", "GB18030", bytes, TBadByte::Replace);
}

std::string TTextCodec::DecodeFileText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
    {
        // The byte-order mark is valid UTF-8 itself, so it is removed only after the check.
        if (bytes.starts_with(kUtf8Bom))
            bytes.remove_prefix(kUtf8Bom.size());
        return std::string(bytes);
    }
    return Gb18030ToUtf8(bytes);
}

std::size_t TTextCodec::CharacterCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (const char c : utf8)
        if (!IsContinuation(static_cast<unsigned char>(c)))
            ++count;
    return count;
}

std::string_view TTextCodec::FirstCharacters(std::string_view utf8, std::size_t count)
{
    std::size_t seen = 0;
    for (std::size_t pos = 0; pos < utf8.size(); ++pos)
    {
        if (IsContinuation(static_cast<unsigned char>(utf8[pos])))
            continue;
        // The cut falls at the start of character count+1. For "aéb" with count 2, "a" and "é" are
        // counted, the second byte of "é" is skipped, and at "b" the result is "aé". A count of 0
        // gives an empty view.
        if (seen == count)
            return utf8.substr(0, pos);
        ++seen;
    }
    return utf8;
}

} // namespace settings
