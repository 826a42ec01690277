/*
 * Checks, from a table of cases, that TUtf8::IsValid and TUtf8::Decode agree about well-formed and
 * malformed UTF-8. Each text is decoded by calling Decode again and again, with Decode itself
 * moving the position forward, until the text is used up. The characters collected are then
 * compared with the expected list.
 */
#include "platform/TUtf8.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using platform::TUtf8;

// A text, whether it is well-formed, and the characters decoding gives (U+FFFD for each byte
// that starts no well-formed sequence).
struct TUtf8Case
{
    const char* name;
    std::string text;
    bool valid;
    std::vector<char32_t> characters;
};
// Lets gtest print a case by its name in failure messages.
void PrintTo(const TUtf8Case& c, std::ostream* os)
{
    *os << c.name;
}

class Utf8 : public testing::TestWithParam<TUtf8Case>
{
};

TEST_P(Utf8, ValidatesAndDecodesAlike)
{
    const TUtf8Case& c = GetParam();
    EXPECT_EQ(TUtf8::IsValid(c.text), c.valid);
    std::vector<char32_t> characters;
    // The loop has no increment: each call to Decode must move pos forward by at least one byte,
    // or the loop would never end.
    for (std::size_t pos = 0; pos < c.text.size();)
        characters.push_back(TUtf8::Decode(c.text, pos));
    EXPECT_EQ(characters, c.characters);
}

constexpr char32_t kBad = TUtf8::kReplacement;

// In the malformed cases each byte of a bad sequence gives one kBad, and decoding starts again at
// the next byte, so a valid byte after a bad lead byte is still kept, as in
// "broken-sequence-resumes-at-next-byte".
INSTANTIATE_TEST_SUITE_P(
    TUtf8, Utf8,
    testing::Values(
        TUtf8Case{"empty", "", true, {}}, TUtf8Case{"ascii", "A~", true, {U'A', U'~'}},
        TUtf8Case{
            "each-length", "\xC2\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", true, {0xA9, 0x4E2D, 0x1F600}},
        TUtf8Case{"largest-two-three-and-four-byte",
                  "\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
                  true,
                  {0x7FF, 0xFFFF, 0x10FFFF}},
        TUtf8Case{"overlong-slash", "\xC0\xAF", false, {kBad, kBad}},
        TUtf8Case{"overlong-three-byte", "\xE0\x80\xAF", false, {kBad, kBad, kBad}},
        TUtf8Case{"overlong-four-byte", "\xF0\x8F\xBF\xBF", false, {kBad, kBad, kBad, kBad}},
        TUtf8Case{"surrogate", "\xED\xA0\x80", false, {kBad, kBad, kBad}},
        TUtf8Case{"beyond-unicode", "\xF4\x90\x80\x80", false, {kBad, kBad, kBad, kBad}},
        TUtf8Case{"lead-beyond-f4", "\xF5\x80\x80\x80", false, {kBad, kBad, kBad, kBad}},
        TUtf8Case{"lone-continuation",
                  "a\x80"
                  "b",
                  false,
                  {U'a', kBad, U'b'}},
        TUtf8Case{"cut-at-the-end", "a\xE4\xB8", false, {U'a', kBad, kBad}},
        TUtf8Case{"broken-sequence-resumes-at-next-byte",
                  "\xE4"
                  "A",
                  false,
                  {kBad, U'A'}}),
    testsupport::TCaseName());

} // namespace
