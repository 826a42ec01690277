/*
 * Checks the UTF-8 to GB18030 encoder byte for byte against a table. It also checks that the
 * encoder's output decodes back to the input through the codec's decoder, and that a 9000-byte
 * input comes out whole.
 */
#include "settings/TTextEncode.h"
#include "settings/TTextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using settings::TTextEncode;

struct TEncodeCase
{
    const char* name;
    std::string utf8;
    std::string gb18030;
};
void PrintTo(const TEncodeCase& c, std::ostream* os)
{
    *os << c.name;
}

// The stray_byte_kept and cut_sequence_kept rows show that bytes which are not well-formed UTF-8
// pass through unchanged rather than being replaced.
const TEncodeCase kEncodeCases[] = {
    {"ascii", "scan.tif0001", "scan.tif0001"},
    {"level1_hanzi", "\xE5\x95\x8A\xE5\x90\xA7", "\xB0\xA1\xB0\xC9"}, // 啊吧
    {"euro_sign", "A\xE2\x82\xAC", "A\xA2\xE3"},
    {"four_byte_form", "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"}, // U+1F600
    {"latin", "\xC3\xA9", "\xA8\xA6"},                          // é
    {"stray_byte_kept",
     std::string("\xFF"
                 "A",
                 2),
     std::string("\xFF"
                 "A",
                 2)},
    {"cut_sequence_kept", std::string("B\xE5\x95", 3), std::string("B\xE5\x95", 3)},
    {"empty", "", ""},
};

class Utf8ToGb18030 : public testing::TestWithParam<TEncodeCase>
{
};

TEST_P(Utf8ToGb18030, ExactBytes)
{
    EXPECT_EQ(TTextEncode::Utf8ToGb18030(GetParam().utf8), GetParam().gb18030);
}

INSTANTIATE_TEST_SUITE_P(TTextEncode, Utf8ToGb18030, testing::ValuesIn(kEncodeCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TTextEncode, RoundTripsThroughTheDecoder)
{
    const std::string text = "\xE5\x9B\xBE\xE7\x89\x87 photo \xE2\x82\xAC \xF0\x9F\x98\x80";
    // ASCII, two-byte and four-byte GB18030 forms all have to decode back to the same UTF-8 text.
    EXPECT_EQ(settings::TTextCodec::Gb18030ToUtf8(TTextEncode::Utf8ToGb18030(text)), text);
}

TEST(TTextEncode, LongTextCrossesTheBufferSize)
{
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "\xE5\x95\x8A"; // 啊: 9000 bytes in, 6000 out
    const std::string encoded = TTextEncode::Utf8ToGb18030(text);
    // Each three-byte input character becomes two bytes, so 3000 × 2 = 6000. The last pair shows
    // that the end of the output is neither lost nor garbled.
    ASSERT_EQ(encoded.size(), 6000u);
    EXPECT_EQ(encoded.substr(5998), "\xB0\xA1");
}

} // namespace
