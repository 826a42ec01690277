/*
 * Tests the text helpers: splitting a value at "||", replacing a pattern, the one-step byte shift
 * and its inverse, and turning blanks into carets. Splitting and replacing run from case tables.
 * ReplaceText is also compared over 3000 random inputs with a reference that searches again from
 * the start after each replacement, so the two must agree even where a replacement forms a new
 * occurrence.
 */
#include "settings/TTextTools.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using settings::TTextTools;

namespace
{

// ---- splitting at "||" ----------------------------------------------------------------------

struct TSplitCase
{
    const char* name;
    const char* text;
    std::vector<std::string> entries;
};
void PrintTo(const TSplitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SplitText : public testing::TestWithParam<TSplitCase>
{
};

TEST_P(SplitText, Entries)
{
    EXPECT_EQ(TTextTools::SplitText(GetParam().text), GetParam().entries);
}

// A trailing separator adds no empty entry, but one at the start or two in a row do. "|||" splits
// at the first pair and leaves the third bar in the next entry.
INSTANTIATE_TEST_SUITE_P(TTextTools, SplitText,
                         testing::Values(TSplitCase{"two-texts", "a||b", {"a", "b"}},
                                         TSplitCase{"separator-at-end", "a||b||", {"a", "b"}},
                                         TSplitCase{"empty-middle-entry", "a||||b", {"a", "", "b"}},
                                         TSplitCase{"separator-at-start", "||a", {"", "a"}},
                                         TSplitCase{"empty-value", "", {}},
                                         TSplitCase{"only-a-separator", "||", {""}},
                                         TSplitCase{"one-text", "None", {"None"}},
                                         TSplitCase{"single-bar-is-text", "a|b", {"a|b"}},
                                         TSplitCase{"three-bars", "a|||b", {"a", "|b"}},
                                         TSplitCase{"blanks-kept", " a || b ", {" a ", " b "}}),
                         testsupport::TCaseName());

// ---- replacing ------------------------------------------------------------------------------

struct TReplaceCase
{
    const char* name;
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* expected;
};
void PrintTo(const TReplaceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReplaceText : public testing::TestWithParam<TReplaceCase>
{
};

TEST_P(ReplaceText, Result)
{
    const TReplaceCase& c = GetParam();
    EXPECT_EQ(TTextTools::ReplaceText(c.text, c.pattern, c.replacement), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TTextTools, ReplaceText,
    testing::Values(TReplaceCase{"pattern-twice", "%1 files, %1 pages", "%1", "7",
                                 "7 files, 7 pages"},
                    TReplaceCase{"no-occurrence", "no count", "%1", "7", "no count"},
                    TReplaceCase{"replacement-holds-pattern", "a %1 b", "%1", "<%1>", "a %1 b"},
                    TReplaceCase{"empty-pattern", "abc", "", "x", "abc"},
                    TReplaceCase{"new-occurrence-formed-on-the-left", "%%11", "%1", "%", "%%"},
                    TReplaceCase{"replacement-removes-text", "a%1%1b", "%1", "", "ab"}),
    testsupport::TCaseName());

// The plain rule, searched afresh from the start after every replacement.
std::string ReplaceFromStart(std::string text, const std::string& pattern,
                             const std::string& replacement)
{
    // For these two inputs the loop below would never end, so the text comes back unchanged.
    if (pattern.empty() || replacement.find(pattern) != std::string::npos)
        return text;
    // Each search restarts at position 0, so text that the replacement has joined to what came
    // before it is found too.
    for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern))
        text.replace(at, pattern.size(), replacement);
    return text;
}

TEST(TTextTools, ReplaceTextAgreesWithSearchingAfresh)
{
    std::mt19937 random(12345);
    const auto word = [&](int maxLength)
    {
        std::string text(random() % (maxLength + 1), 'a');
        for (char& c : text)
            c = "ab"[random() % 2];
        return text;
    };
    for (int round = 0; round < 3000; ++round)
    {
        // Patterns start with 'a' and so are never empty, and being short they turn up often in
        // texts made only of 'a' and 'b'.
        const std::string pattern = "a" + word(2);
        // Without the pattern's first character every step removes one, so the rule ends.
        const std::string replacement(random() % 3, 'b');
        const std::string text = word(12);
        ASSERT_EQ(TTextTools::ReplaceText(text, pattern, replacement),
                  ReplaceFromStart(text, pattern, replacement))
            << text << " / " << pattern << " / " << replacement;
    }
}

// ---- shifted texts, carets ------------------------------------------------------------------

TEST(TTextTools, DecodeShiftedLowersEveryByte)
{
    EXPECT_EQ(TTextTools::DecodeShifted("bcd"), "abc");
    // Each byte goes down by one modulo 256, so 0x00 wraps to 0xFF and 0x80 becomes 0x7F.
    EXPECT_EQ(TTextTools::DecodeShifted(std::string("\x00\x01\x80", 3)),
              std::string("\xFF\x00\x7F", 3));
    EXPECT_EQ(TTextTools::DecodeShifted(""), "");
    const std::string all = []
    {
        std::string text;
        for (int c = 0; c < 256; ++c)
            text += static_cast<char>(c);
        return text;
    }();
    // All 256 byte values go through EncodeShifted and back and must come out unchanged.
    EXPECT_EQ(TTextTools::DecodeShifted(TTextTools::EncodeShifted(all)), all);
}

TEST(TTextTools, BlanksToCarets)
{
    // Only spaces become carets; the tab stays as it is.
    EXPECT_EQ(TTextTools::BlanksToCarets(" Velmora  Picture\tTo "), "^Velmora^^Picture\tTo^");
}

} // namespace
