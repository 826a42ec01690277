/*
 * Turns numbers and text into their PDF byte forms without using any locale. Integers are written
 * through std::to_chars, and reals get two decimals with halves rounded by hand. Literal strings
 * and names are escaped, and non-ASCII text becomes a UTF-16BE string. Each Append function adds
 * to the end of the caller's string, and each Format function runs its Append twin on a fresh
 * string.
 */
#include "pdf/PdfFormat.h"

#include "pdf/EPdfError.h"
#include "platform/TUtf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace pdf
{

void AppendInteger(std::string& out, std::int64_t value)
{
    // 24 bytes hold the longest int64, "-9223372036854775808", which is 20 characters, so to_chars
    // cannot run out of room here.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendFixed(std::string& out, double value)
{
    // Checked first so that neither the eighths test nor to_chars ever sees NaN or an infinity.
    if (!std::isfinite(value))
        throw EPdfError("The number " + std::to_string(value) + " has no PDF form.");

    // Exact halves at the second decimal are the values m / 8 with m odd (0.125, 0.375, ...);
    // std::to_chars rounds those to even, so they are rounded away from zero here by hand.
    const double eighths = value * 8.0;
    // Below 2^50 the product value * 8 is exact, and m stays far inside 64 bits even after the
    // multiply by 25. An odd whole number of eighths is exactly a half at the second decimal.
    if (std::fabs(value) < 0x1p50 && std::trunc(eighths) == eighths &&
        std::fmod(eighths, 2.0) != 0.0)
    {
        const auto m = static_cast<std::int64_t>(eighths);
        const std::uint64_t magnitude =
            m < 0 ? static_cast<std::uint64_t>(-m) : static_cast<std::uint64_t>(m);
        // m eighths is m * 12.5 hundredths; m * 25 is odd, so adding 1 and halving rounds up.
        // 0.125 has m = 1 and gives 13, written 0.13. 0.375 has m = 3 and gives 38, written 0.38.
        // -0.125 gives 13 with a minus sign, written -0.13.
        const std::uint64_t hundredths = (magnitude * 25 + 1) / 2;
        if (m < 0)
            out += '-';
        AppendInteger(out, static_cast<std::int64_t>(hundredths / 100));
        out += '.';
        // Tens digit, then units digit of the hundredths; 38 with integral part 0 gives "0.38".
        out += static_cast<char>('0' + hundredths % 100 / 10);
        out += static_cast<char>('0' + hundredths % 10);
        return;
    }

    char buffer[400]; // the largest double has 309 integral digits
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    // After the sign only zeros and the point remain, so a value that to_chars writes as "-0.00"
    // loses its sign.
    if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string_view::npos)
        text.remove_prefix(1); // -0.001 is written 0.00
    out.append(text);
}

void AppendReal(std::string& out, double value)
{
    // Only finite whole values take the integer path; fractions, NaN and infinities go to
    // AppendFixed, which rejects the last two.
    if (std::isfinite(value) && value == std::trunc(value))
    {
        // Below 2^63 the cast to int64 is exact, so 3.0 gives "3". Larger whole values are written
        // with no decimals, e.g. 1e20 as its 21 digits.
        if (std::fabs(value) < 0x1p63)
        {
            AppendInteger(out, static_cast<std::int64_t>(value));
            return;
        }
        char buffer[400];
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
        out.append(buffer, result.ptr);
        return;
    }
    AppendFixed(out, value);
}

std::string FormatFixed(double value)
{
    std::string text;
    AppendFixed(text, value);
    return text;
}

std::string FormatReal(double value)
{
    std::string text;
    AppendReal(text, value);
    return text;
}

std::string EscapeString(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size() + 8);
    // Works byte by byte, so a UTF-16BE byte equal to 0x28 is escaped just like '('.
    for (const char c : text)
    {
        switch (c)
        {
        case '\b':
            escaped += "\\b";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\f':
            escaped += "\\f";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '(':
        case ')':
        case '\\':
            escaped += '\\';
            escaped += c;
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string EscapeName(std::string_view name)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name)
    {
        const auto byte = static_cast<unsigned char>(c);
        // A space (0x20) becomes "#20".
        if (byte < 0x21 || byte > 0x7E)
        {
            escaped += '#';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        }
        else
        {
            escaped += c;
        }
    }
    return escaped;
}

std::string PadLeft(std::string_view text, std::size_t width, char fill)
{
    std::string padded;
    // Text already at or over width is returned whole, never cut.
    if (text.size() < width)
        padded.assign(width - text.size(), fill);
    padded.append(text);
    return padded;
}

namespace
{

void AppendUtf16Unit(std::string& out, char32_t unit)
{
    // High byte first, as UTF-16BE needs; only the low 16 bits of unit are used.
    out += static_cast<char>((unit >> 8) & 0xFF);
    out += static_cast<char>(unit & 0xFF);
}

} // namespace

std::string EncodeTextString(std::string_view utf8)
{
    // Text with no byte at or above 0x80 is returned byte for byte, with no byte-order mark.
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return std::string(utf8);
    // Every non-ASCII result starts with the byte-order mark FE FF.
    std::string out = "\xFE\xFF";
    std::size_t pos = 0;
    while (pos < utf8.size())
    {
        // The loop relies on Decode moving pos past the bytes it has read.
        const char32_t code = platform::TUtf8::Decode(utf8, pos);
        if (code >= 0x10000)
        {
            // Code points above U+FFFF become a surrogate pair. U+1F600 gives offset 0xF600, high
            // unit 0xD800 + 0x3D = 0xD83D and low unit 0xDC00 + 0x200 = 0xDE00.
            const char32_t offset = code - 0x10000;
            AppendUtf16Unit(out, 0xD800 + (offset >> 10));
            AppendUtf16Unit(out, 0xDC00 + (offset & 0x3FF));
        }
        else
        {
            AppendUtf16Unit(out, code);
        }
    }
    return out;
}

} // namespace pdf
