#include "settings/TTextEncode.h"

#include <cerrno>
#include <memory>
#include <stdexcept>

#include <iconv.h>

namespace settings
{

namespace
{

struct TIconvCloser
{
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

} // namespace

std::string TTextEncode::Utf8ToGb18030(std::string_view utf8)
{
    const iconv_t raw = iconv_open("GB18030", "UTF-8");
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("The system offers no GB18030 text converter (iconv).");
    const std::unique_ptr<void, TIconvCloser> handle(raw);

    std::string result;
    result.reserve(utf8.size() + 16);
    char buffer[4096];
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    while (inLeft > 0)
    {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t rc = iconv(raw, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<std::size_t>(out - buffer));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: a byte that is not well-formed UTF-8 is kept as it stands.
        result += *in;
        ++in;
        --inLeft;
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
    }
    return result;
}

} // namespace settings
