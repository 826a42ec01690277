#pragma once

#include <string>
#include <string_view>

namespace settings
{

// The encoding direction that TTextCodec lacks: UTF-8 text to GB18030 bytes. GB18030 covers
// all of Unicode and agrees with code page 936 wherever that one has the character, so byte
// comparison of encoded texts reproduces the order the earlier Windows editions showed
// (GB2312 level-1 characters in pinyin order).
class TTextEncode
{
public:
    // Encodes UTF-8 text to GB18030 through iconv. A byte that is not part of well-formed UTF-8
    // (a file name written in another encoding) is kept as it is and encoding goes on after
    // it. Throws std::runtime_error only when the system has no GB18030 converter.
    static std::string Utf8ToGb18030(std::string_view utf8);
};

} // namespace settings
