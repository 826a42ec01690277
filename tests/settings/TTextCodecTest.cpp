/*
 * Checks the decoder for file bytes and the helpers that count and take characters. A table of
 * byte strings runs through DecodeFileText, which keeps well-formed UTF-8 and drops a leading byte
 * order mark. Anything else is read as GB18030, with the replacement character standing for a byte
 * it cannot map or for a sequence cut off at the end. A separate test shows that counting and
 * truncation work on whole UTF-8 characters, not on bytes.
 */
#include "settings/TTextCodec.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using settings::TTextCodec;

namespace
{

// One table row: name labels the generated test, bytes is the raw file content, and utf8 is the
// text the decoder must give for it.
struct TDecodeCase
{
    const char* name;
    std::string bytes;
    std::string utf8;
};
// Lets gtest show a failing row by its name instead of printing the raw byte strings.
void PrintTo(const TDecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextDecode : public testing::TestWithParam<TDecodeCase>
{
};

TEST_P(TextDecode, Utf8WhenValidElseGb18030)
{
    EXPECT_EQ(TTextCodec::DecodeFileText(GetParam().bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    TTextCodec, TextDecode,
    testing::Values(
        TDecodeCase{"ascii", "[Messages]\r\n", "[Messages]\r\n"},
        TDecodeCase{"utf8-kept", "\xE6\x8F\x90\xE7\xA4\xBA", "\xE6\x8F\x90\xE7\xA4\xBA"},
        TDecodeCase{"utf8-byte-order-mark-dropped", "\xEF\xBB\xBFok", "ok"},
        // 提示 in GB18030 is not valid UTF-8.
        TDecodeCase{"gb18030-two-byte", "\xCC\xE1\xCA\xBE", "\xE6\x8F\x90\xE7\xA4\xBA"},
        // A four-byte GB18030 sequence: U+00A5 (YEN SIGN) is 81 30 84 36.
        TDecodeCase{"gb18030-four-byte", "a\x81\x30\x84\x36", "a\xC2\xA5"},
        TDecodeCase{"gb18030-invalid-byte-replaced", "\xCC\xE1\xFF!", "\xE6\x8F\x90\xEF\xBF\xBD!"},
        TDecodeCase{"gb18030-cut-at-end", "\xCC\xE1\xCA", "\xE6\x8F\x90\xEF\xBF\xBD"},
        // Byte sequences that look like UTF-8 but are not well-formed go to GB18030 (the
        // expected texts are those of Python's gb18030 codec).
        TDecodeCase{"overlong-utf8-is-not-utf8", "\xC0\xAF", "\xE8\x9C\xA1"},
        TDecodeCase{"surrogate-is-not-utf8", "\xED\xA0\x80", "\xE9\xA0\x8E\xEF\xBF\xBD"}),
    testsupport::TCaseName());

TEST(TTextCodec, CharacterCountingNeverSplitsACharacter)
{
    // Nine bytes that make four characters of one, three, one and four bytes, so a count of bytes
    // would give the wrong answer.
    const std::string text = "a\xE4\xB8\xAD"
                             "b\xF0\x9F\x98\x80";
    EXPECT_EQ(TTextCodec::CharacterCount(text), 4u);
    // Asking for 2 characters ends after the second character's last byte. Asking for 10, more
    // than the 4 there are, gives the whole text, and asking for 0 gives an empty one.
    EXPECT_EQ(TTextCodec::FirstCharacters(text, 2), "a\xE4\xB8\xAD");
    EXPECT_EQ(TTextCodec::FirstCharacters(text, 3), "a\xE4\xB8\xAD"
                                                    "b");
    EXPECT_EQ(TTextCodec::FirstCharacters(text, 10), text);
    EXPECT_EQ(TTextCodec::FirstCharacters(text, 0), "");
}

} // namespace
