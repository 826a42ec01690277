#pragma once

#include "pdf/IByteSink.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pdf
{

// Locale-free number and text forms of the PDF writer. Nothing here depends on the C or C++
// locale: digits come from std::to_chars and the decimal separator is always ".".

// Decimal integer with a leading minus sign when negative.
void AppendInteger(std::string& out, std::int64_t value);
// Fixed notation with exactly two decimals, halves rounded away from zero (0.125 -> 0.13,
// 2/3 -> 0.67, 1.0 -> 1.00). A result that rounds to zero is written without a sign.
// Throws EPdfError for NaN or infinity, which have no PDF form.
void AppendFixed(std::string& out, double value);
// A whole value as an integer (1.0 -> 1, -3.0 -> -3), anything else as AppendFixed.
void AppendReal(std::string& out, double value);

std::string FormatFixed(double value);
std::string FormatReal(double value);

// Literal-string escaping: backspace, tab, line feed, form feed, carriage return, both
// parentheses and the backslash get a backslash form; every other byte stays as it is.
std::string EscapeString(std::string_view text);
// Name escaping: bytes below 0x21 or above 0x7E become "#" and two upper-case hex digits.
std::string EscapeName(std::string_view name);
// Prepends fill until text is at least width bytes long.
std::string PadLeft(std::string_view text, std::size_t width, char fill);

// The bytes of a document-information text given in UTF-8: pure ASCII stays as it is, any other
// text becomes UTF-16BE with the byte-order mark FE FF (bytes that are not valid UTF-8 turn
// into U+FFFD), so that viewers show every script. The result still needs EscapeString.
std::string EncodeTextString(std::string_view utf8);

// Writes the bytes of text, nothing else.
inline void WriteText(IByteSink& sink, std::string_view text)
{
    sink.Write(text);
}

} // namespace pdf
