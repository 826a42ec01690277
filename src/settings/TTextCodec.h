#pragma once

#include <string>
#include <string_view>

namespace settings
{

// Text files of the program (settings, language index, language files) are kept as UTF-8
// inside. A file whose bytes are valid UTF-8 is taken as it is (a leading byte-order mark is
// dropped); any other file is taken as GB18030, the Chinese code page that the files of the
// earlier Windows editions were written in.
class TTextCodec
{
public:
    // True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, at most
    // U+10FFFF).
    static bool IsValidUtf8(std::string_view bytes);

    // Decodes GB18030 bytes to UTF-8 through iconv. A byte that does not start a valid
    // sequence becomes U+FFFD and decoding goes on after it. Throws std::runtime_error only
    // when the system has no GB18030 converter.
    static std::string Gb18030ToUtf8(std::string_view bytes);

    // UTF-8 as it is when valid (without a leading byte-order mark), else GB18030 decoded.
    static std::string DecodeFileText(std::string_view bytes);

    // Number of characters (code points) in valid UTF-8 text.
    static std::size_t CharacterCount(std::string_view utf8);

    // The first `count` characters of valid UTF-8 text (all of it when it is shorter).
    static std::string_view FirstCharacters(std::string_view utf8, std::size_t count);
};

} // namespace settings
