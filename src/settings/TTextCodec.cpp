#include "settings/TTextCodec.h"

#include "platform/TUtf8.h"

#include <cerrno>
#include <memory>
#include <stdexcept>

#include <iconv.h>

namespace settings
{

namespace
{

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

struct TIconvCloser
{
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

bool TTextCodec::IsValidUtf8(std::string_view bytes)
{
    return platform::TUtf8::IsValid(bytes);
}

std::string TTextCodec::Gb18030ToUtf8(std::string_view bytes)
{
    const iconv_t raw = iconv_open("UTF-8", "GB18030");
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("The system offers no GB18030 text converter (iconv).");
    const std::unique_ptr<void, TIconvCloser> handle(raw);

    std::string result;
    result.reserve(bytes.size() * 3 / 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0)
    {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(raw, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<std::size_t>(out - buffer));
        if (rc != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ (a byte that starts no sequence) or EINVAL (a sequence cut off at the end):
        // stand in the replacement character for one byte and go on behind it.
        result += "\xEF\xBF\xBD";
        ++in;
        --inLeft;
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
    }
    return result;
}

std::string TTextCodec::DecodeFileText(std::string_view bytes)
{
    if (IsValidUtf8(bytes))
    {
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
        if (seen == count)
            return utf8.substr(0, pos);
        ++seen;
    }
    return utf8;
}

} // namespace settings
