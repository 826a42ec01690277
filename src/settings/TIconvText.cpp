/*
 * Converts a whole byte string between two encodings named in iconv's terms, converting in
 * 4096-byte output chunks. Each chunk is appended as it fills. A byte that cannot be converted is
 * replaced by U+FFFD or kept as it stands, and conversion resumes after it.
 */
#include "settings/TIconvText.h"

#include <cerrno>
#include <memory>
#include <stdexcept>

#include <iconv.h>

namespace settings
{

namespace
{

// Deleter for the unique_ptr, so the converter is closed on every exit, including when an append
// throws.
struct TIconvCloser
{
    void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

} // namespace

std::string ConvertText(const char* to, const char* from, std::string_view bytes, TBadByte badByte)
{
    const iconv_t raw = iconv_open(to, from);
    // iconv_open signals an unsupported pair by returning the value -1 cast to iconv_t.
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("The system offers no text converter from ") + from +
                                 " to " + to + " (iconv).");
    const std::unique_ptr<void, TIconvCloser> handle(raw);

    std::string result;
    // A guess at the growth, e.g. 100 source bytes reserve 166.
    result.reserve(bytes.size() * 3 / 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0)
    {
        char* out = buffer;
        std::size_t outLeft = sizeof buffer;
        // iconv advances in/inLeft and out/outLeft past what it converted, so the filled part of
        // the buffer is appended even when it stops with an error.
        const std::size_t rc = iconv(raw, &in, &inLeft, &out, &outLeft);
        result.append(buffer, static_cast<std::size_t>(out - buffer));
        // errno is consulted only after a failing call; E2BIG just means the buffer is full, and
        // the next pass flushes it and continues.
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ or EINVAL: one byte is put right and the conversion goes on behind it, from a
        // fresh shift state.
        if (badByte == TBadByte::Replace)
            result += "\xEF\xBF\xBD";
        else
            result += *in;
        // Skips the offending byte, so each pass makes progress and the loop ends.
        ++in;
        --inLeft;
        // Resets the converter's shift state before continuing after the bad byte.
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
    }
    return result;
}

} // namespace settings
