/*
 * Checks TIniFile, an INI document kept as its text so that a write changes only the lines it
 * must. Reads ignore case in section and key names and use only the first section and first key
 * that match. They strip blanks and one pair of matching quotes and cut values to 2047 characters,
 * and typed reads return the default for anything that is not wholly a number. Writes replace the
 * first matching line, add after the last line of the section, or add a new section at the end,
 * and they refuse names or values that would change the structure. Load and SaveToFile cover the
 * size limit, missing files, GB18030 text, a byte order mark and replacing the file.
 */
#include "settings/TIniFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using settings::EIniError;
using settings::TIniFile;
using testsupport::ReadFileText;
using testsupport::TTempDir;
using testsupport::WriteFileText;

namespace
{

// ---- reading a text value ------------------------------------------------------------------

struct TReadCase
{
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    std::string expected; // "<default>" when the default must come back
};
void PrintTo(const TReadCase& c, std::ostream* os)
{
    *os << c.name;
}

// 3000 characters, well past the 2047-character cut.
const std::string kLongValue(3000, 'v');
// 2100 three-byte characters make 6300 bytes; the cut counts characters, so 2047 characters keep
// 6141 bytes.
const std::string kLongChinese = []
{
    std::string text;
    for (int i = 0; i < 2100; ++i)
        text += "\xE4\xB8\xAD"; // 中
    return text;
}();

// Only the first section with a name is searched, so in "first-of-two-sections-wins" the K under
// the second [s] is never found. An empty value is returned as empty, not as the default.
const std::vector<TReadCase> kReadCases = {
    {"plain", "[OPTION]\nCop=3\n", "OPTION", "Cop", "3"},
    {"section-name-any-case", "[option]\nCop=3\n", "OPTION", "Cop", "3"},
    {"key-name-any-case", "[OPTION]\ncOP=3\n", "OPTION", "Cop", "3"},
    {"blanks-around-everything", "  [ OPTION ]  \n\t Cop \t=\t  3 4 \t\n", "OPTION", "Cop", "3 4"},
    {"double-quotes-removed", "[S]\nK=\"  quoted  \"\n", "S", "K", "  quoted  "},
    {"single-quotes-removed", "[S]\nK='x'\n", "S", "K", "x"},
    {"unmatched-quotes-kept", "[S]\nK=\"x'\n", "S", "K", "\"x'"},
    {"lone-quote-kept", "[S]\nK=\"\n", "S", "K", "\""},
    {"quotes-inside-kept", "[S]\nK=a\"b\"\n", "S", "K", "a\"b\""},
    {"first-of-two-keys-wins", "[S]\nK=first\nk=second\n", "S", "K", "first"},
    {"first-of-two-sections-wins", "[S]\nA=1\n[s]\nK=2\n", "S", "K", "<default>"},
    {"key-of-other-section-not-found", "[A]\nK=1\n[B]\nX=2\n", "B", "K", "<default>"},
    {"missing-section", "[A]\nK=1\n", "B", "K", "<default>"},
    {"empty-value-is-not-missing", "[S]\nK=\n", "S", "K", ""},
    {"equals-sign-in-value", "[S]\nK=a=b\n", "S", "K", "a=b"},
    {"comment-line-skipped", "[S]\n;K=comment\nK=real\n", "S", "K", "real"},
    {"key-before-any-section-ignored", "K=loose\n[S]\n", "S", "K", "<default>"},
    {"crlf-line-breaks", "[S]\r\nA=1\r\nK=2\r\n", "S", "K", "2"},
    {"cr-line-breaks", "[S]\rA=1\rK=2\r", "S", "K", "2"},
    {"last-line-without-break", "[S]\nK=2", "S", "K", "2"},
    {"value-cut-at-2047-characters", "[S]\nK=" + kLongValue + "\n", "S", "K",
     std::string(2047, 'v')},
    {"multibyte-characters-counted-once", "[S]\nK=" + kLongChinese + "\n", "S", "K",
     kLongChinese.substr(0, 2047 * 3)},
    {"quotes-removed-before-cut", "[S]\nK=\"" + kLongValue + "\"\n", "S", "K",
     std::string(2047, 'v')},
};

class IniRead : public testing::TestWithParam<TReadCase>
{
};

TEST_P(IniRead, GivesValueOrDefault)
{
    const TReadCase& c = GetParam();
    const TIniFile ini = TIniFile::FromText(c.text);
    // "<default>" is used as the default so that an empty value and a missing key give different
    // results.
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(TIniFile, IniRead, testing::ValuesIn(kReadCases),
                         testsupport::TCaseName());

// ---- whole numbers, yes/no and decimals -------------------------------------------------------

struct TIntegerCase
{
    const char* value;
    std::optional<int> expected;
};
void PrintTo(const TIntegerCase& c, std::ostream* os)
{
    *os << '"' << c.value << '"';
}

class IniInteger : public testing::TestWithParam<TIntegerCase>
{
};

TEST_P(IniInteger, ReadsWithHexRuleOrDefault)
{
    const TIntegerCase& c = GetParam();
    const TIniFile ini = TIniFile::FromText(std::string("[S]\nK=") + c.value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "K", -777), c.expected.value_or(-777));
}

// A 0x or 0X prefix reads 32 bits, so 0xFFFFFFFF wraps to -1, while 0x100000000 does not fit and
// gives the default. A sign is taken only before decimal digits, decimal values must fit an int,
// quotes are stripped first as with '42', and any other character anywhere gives the default.
INSTANTIATE_TEST_SUITE_P(
    TIniFile, IniInteger,
    testing::Values(TIntegerCase{"5", 5}, TIntegerCase{"-3", -3}, TIntegerCase{"+7", 7},
                    TIntegerCase{"0x5", 5}, TIntegerCase{"0X1f", 31},
                    TIntegerCase{"0xFFFFFFFF", -1}, TIntegerCase{"0x100000000", {}},
                    TIntegerCase{"0x", {}}, TIntegerCase{"0xG", {}}, TIntegerCase{"-0x5", {}},
                    TIntegerCase{"abc", {}}, TIntegerCase{"12abc", {}}, TIntegerCase{"1.5", {}},
                    TIntegerCase{"", {}}, TIntegerCase{"+-5", {}},
                    TIntegerCase{"2147483647", 2147483647}, TIntegerCase{"2147483648", {}},
                    TIntegerCase{"'42'", 42}, TIntegerCase{"4 2", {}}));

TEST(TIniFile, BooleanIsAnyNonZeroNumber)
{
    // ReadBool reads the value as a whole number: 0 and 0x0 are false and any other number is
    // true. "yes" is not a number, so the default comes back whether it is true or false.
    const TIniFile ini = TIniFile::FromText("[S]\nZero=0\nTwo=2\nMinus=-1\nWord=yes\nHex=0x0\n");
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "Two", false));
    EXPECT_TRUE(ini.ReadBool("S", "Minus", false));
    EXPECT_TRUE(ini.ReadBool("S", "Word", true));
    EXPECT_FALSE(ini.ReadBool("S", "Word", false));
    EXPECT_FALSE(ini.ReadBool("S", "Hex", true));
    EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
}

struct TFloatCase
{
    const char* value;
    std::optional<double> expected;
};
void PrintTo(const TFloatCase& c, std::ostream* os)
{
    *os << '"' << c.value << '"';
}

class IniFloat : public testing::TestWithParam<TFloatCase>
{
};

TEST_P(IniFloat, ReadsLocaleFreeOrDefault)
{
    const TFloatCase& c = GetParam();
    const TIniFile ini = TIniFile::FromText(std::string("[S]\nK=") + c.value + "\n");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "K", -9.5), c.expected.value_or(-9.5));
}

// Only decimal text with a dot and an optional exponent counts; a comma, inf, nan, hexadecimal, an
// out-of-range exponent, trailing units and doubled signs all give the default.
INSTANTIATE_TEST_SUITE_P(TIniFile, IniFloat,
                         testing::Values(TFloatCase{"1.26", 1.26}, TFloatCase{"12", 12.0},
                                         TFloatCase{"-0.5", -0.5}, TFloatCase{".5", 0.5},
                                         TFloatCase{"+2", 2.0}, TFloatCase{"1e1", 10.0},
                                         TFloatCase{"1,5", {}}, TFloatCase{"abc", {}},
                                         TFloatCase{"inf", {}}, TFloatCase{"nan", {}},
                                         TFloatCase{"0x1p3", {}}, TFloatCase{"1e999", {}},
                                         TFloatCase{"", {}}, TFloatCase{"1.5cm", {}},
                                         TFloatCase{"+-2", {}}, TFloatCase{"--2", {}}));

TEST(TIniFile, DecimalsWrittenInShortestGeneralForm)
{
    EXPECT_EQ(TIniFile::FormatFloat(1.0), "1");
    EXPECT_EQ(TIniFile::FormatFloat(1.5), "1.5");
    EXPECT_EQ(TIniFile::FormatFloat(2.3), "2.3");
    EXPECT_EQ(TIniFile::FormatFloat(10.0), "10");
    EXPECT_EQ(TIniFile::FormatFloat(0.0), "0");
    EXPECT_EQ(TIniFile::FormatFloat(-0.0), "0");
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet it is written as "0.3", so the format drops
    // the binary rounding error instead of printing every digit.
    EXPECT_EQ(TIniFile::FormatFloat(0.1 + 0.2), "0.3");
    EXPECT_EQ(TIniFile::FormatFloat(1.3), "1.3");
}

// ---- a section's key names ------------------------------------------------------------------

TEST(TIniFile, SectionKeysInFileOrderWithRepeatsAndFirstValues)
{
    // Blank lines, comment lines and lines without '=' give no entry; names lose their blanks and
    // values lose their quotes; the lowercase "frm" finds [Frm].
    const TIniFile ini = TIniFile::FromText("[Frm]\n Caption = 'A' \n;note\nBtn.Hint=h\n"
                                            "caption=B\n\nnoequals\n[Other]\nX=1\n");
    const auto entries = ini.ReadSectionValues("frm");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].key, "Caption");
    EXPECT_EQ(entries[0].value, "A");
    EXPECT_EQ(entries[1].key, "Btn.Hint");
    EXPECT_EQ(entries[1].value, "h");
    // A repeated name is looked up by name, so it gives the first value again.
    EXPECT_EQ(entries[2].key, "caption");
    EXPECT_EQ(entries[2].value, "A");
    EXPECT_TRUE(ini.ReadSectionKeys("Missing").empty());
}

struct TKeyBlockCase
{
    const char* name;
    std::vector<std::size_t> nameLengths;
    std::size_t expectedKeys;
};
void PrintTo(const TKeyBlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniKeyBlock : public testing::TestWithParam<TKeyBlockCase>
{
};

// Each key name costs its length plus one byte, and the names must fit in 16383 bytes: 16382 + 1
// fits, and 16379 + 1 + 2 + 1 reaches exactly 16383. Once a name does not fit, every later name is
// left out too, however short.
TEST_P(IniKeyBlock, NamesBeyondTheBlockAreLeftOut)
{
    const TKeyBlockCase& c = GetParam();
    std::string text = "[S]\n";
    for (std::size_t i = 0; i < c.nameLengths.size(); ++i)
        text += std::string(c.nameLengths[i], static_cast<char>('a' + i)) + "=1\n";
    const auto keys = TIniFile::FromText(text).ReadSectionKeys("S");
    ASSERT_EQ(keys.size(), c.expectedKeys);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i].size(), c.nameLengths[i]);
}

INSTANTIATE_TEST_SUITE_P(TIniFile, IniKeyBlock,
                         testing::Values(TKeyBlockCase{"one-name-filling-the-block", {16382}, 1},
                                         TKeyBlockCase{"one-name-a-byte-too-long", {16383}, 0},
                                         TKeyBlockCase{"second-name-exactly-fits", {16379, 2}, 2},
                                         TKeyBlockCase{"second-name-one-byte-over", {16379, 3}, 1},
                                         TKeyBlockCase{
                                             "later-short-name-also-left-out", {16379, 3, 1}, 1}),
                         testsupport::TCaseName());

// ---- writing one key ------------------------------------------------------------------------

struct TWriteCase
{
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};
void PrintTo(const TWriteCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniWrite : public testing::TestWithParam<TWriteCase>
{
};

TEST_P(IniWrite, ChangesOnlyWhatItMust)
{
    const TWriteCase& c = GetParam();
    TIniFile ini = TIniFile::FromText(c.before);
    ini.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(ini.Text(), c.after);
}

// A replaced line is written again with the key spelled as given ("COP=5") and without blanks,
// while every other line stays byte for byte. A new section takes the line break the document
// already uses ("\r\n" here), and a last line without a break first gets one.
INSTANTIATE_TEST_SUITE_P(
    TIniFile, IniWrite,
    testing::Values(
        TWriteCase{"empty-document", "", "S", "K", "v", "[S]\nK=v\n"},
        TWriteCase{"replace-keeps-other-lines-byte-for-byte",
                   "; made by hand\r\n[OPTION]  \r\n  Cop = 3 \r\n\tHor=1\n\n[X]\r\nCop=9",
                   "option", "COP", "5",
                   "; made by hand\r\n[OPTION]  \r\nCOP=5\r\n\tHor=1\n\n[X]\r\nCop=9"},
        TWriteCase{"replace-first-of-two", "[S]\nK=1\nk=2\n", "S", "K", "3", "[S]\nK=3\nk=2\n"},
        TWriteCase{"add-key-after-last-line-of-section", "[A]\nX=1\n\n[B]\nY=2\n", "A", "K", "v",
                   "[A]\nX=1\nK=v\n\n[B]\nY=2\n"},
        TWriteCase{"add-key-to-empty-section", "[A]\n[B]\nY=2\n", "A", "K", "v",
                   "[A]\nK=v\n[B]\nY=2\n"},
        TWriteCase{"add-section-after-last-line-without-break", "[A]\r\nX=1", "B", "K", "v",
                   "[A]\r\nX=1\r\n[B]\r\nK=v\r\n"},
        TWriteCase{"add-key-to-last-section-without-break", "[A]\nX=1", "A", "K", "v",
                   "[A]\nX=1\nK=v\n"},
        TWriteCase{"empty-value", "[A]\nK=old\n", "A", "K", "", "[A]\nK=\n"},
        TWriteCase{"blanks-around-names-dropped", "", " A ", " K ", "v", "[A]\nK=v\n"}),
    testsupport::TCaseName());

TEST(TIniFile, WriteThatWouldChangeStructureIsRefusedAndChangesNothing)
{
    const std::string before = "[A]\nK=1\n";
    // Refused: line breaks in a value, '=' in a key, a key starting with '[' or ';', ']' in a
    // section name, and names that are empty or only blanks.
    const std::vector<std::vector<std::string>> refused = {
        {"A", "K", "two\nlines"}, {"A", "K", "cr\rhere"}, {"A", "K=X", "1"}, {"A", "[K", "1"},
        {"A", ";K", "1"},         {"A]", "K", "1"},       {"", "K", "1"},    {"A", " ", "1"},
    };
    for (const auto& write : refused)
    {
        TIniFile ini = TIniFile::FromText(before);
        EXPECT_THROW(ini.WriteString(write[0], write[1], write[2]), EIniError)
            << write[0] << "/" << write[1];
        // A refused write must leave no part of its change behind.
        EXPECT_EQ(ini.Text(), before);
    }
}

TEST(TIniFile, WrittenValuesReadBack)
{
    TIniFile ini;
    ini.WriteInteger("S", "I", -42);
    // A bool is written as 1, and a float through FormatFloat, so 1.3 is written as "1.3".
    ini.WriteBool("S", "B", true);
    ini.WriteFloat("S", "F", 1.3);
    ini.WriteString("S", "T", "\xE4\xB8\xAD\xE6\x96\x87 text");
    EXPECT_EQ(ini.Text(), "[S]\nI=-42\nB=1\nF=1.3\nT=\xE4\xB8\xAD\xE6\x96\x87 text\n");
    EXPECT_EQ(ini.ReadInteger("S", "I", 0), -42);
    EXPECT_TRUE(ini.ReadBool("S", "B", false));
    EXPECT_DOUBLE_EQ(ini.ReadFloat("S", "F", 0), 1.3);
}

// Lines move as keys are added; every later read and write must still find its own line.
TEST(TIniFile, ReadsAndWritesFindTheirLinesAfterEarlierLinesMoved)
{
    TIniFile ini = TIniFile::FromText("[A]\nX=1\n[B]\nY=2\n[a]\nZ=3\n");
    ini.WriteString("A", "K", "v"); // B and the second A move down
    ini.WriteString("B", "Y", "9"); // replaces B's line, not the line that was there before
    ini.WriteString("a", "k", "w"); // the key just added, in the first A
    ini.WriteString("C", "N", "1"); // a new section at the end
    ini.WriteString("A", "M", "m");
    ini.WriteString("C", "P", "2");
    // The write of "k" finds the earlier "K=v" because names are compared without case, and
    // replaces it with "k=w" in the new spelling.
    EXPECT_EQ(ini.Text(), "[A]\nX=1\nk=w\nM=m\n[B]\nY=9\n[a]\nZ=3\n[C]\nN=1\nP=2\n");
    EXPECT_EQ(ini.ReadString("A", "K", "-"), "w");
    EXPECT_EQ(ini.ReadString("A", "M", "-"), "m");
    EXPECT_EQ(ini.ReadString("A", "Z", "-"), "-"); // the second A stays hidden
    EXPECT_EQ(ini.ReadString("B", "Y", "-"), "9");
    EXPECT_EQ(ini.ReadString("C", "P", "-"), "2");
    EXPECT_EQ(ini.ReadSectionKeys("C"), (std::vector<std::string>{"N", "P"}));
}

// ---- files ----------------------------------------------------------------------------------

// A file far larger than any real settings or language file is not read at all: the reader
// gets the defaults, and a warning names the file. One at the limit is still read.
TEST(TIniFile, FileAboveTheSizeLimitIsRefusedWithAWarning)
{
    TTempDir dir;
    const std::string head = "[S]\nK=1\n";
    // The filler makes the first file exactly kMaxFileBytes long; the second is one byte longer.
    const std::string fill(TIniFile::kMaxFileBytes - head.size(), ';');
    WriteFileText(dir / "at-limit.ini", head + fill);
    WriteFileText(dir / "too-large.ini", head + fill + ";");

    testing::internal::CaptureStderr();
    // Stderr is captured to show that a file at the limit is read without any warning.
    const TIniFile atLimit = TIniFile::Load(dir / "at-limit.ini");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(atLimit.ReadInteger("S", "K", 0), 1);

    testing::internal::CaptureStderr();
    const TIniFile tooLarge = TIniFile::Load(dir / "too-large.ini");
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tooLarge.ReadInteger("S", "K", 0), 0);
    EXPECT_EQ(tooLarge.Text(), "");
    EXPECT_NE(warning.find((dir / "too-large.ini").string()), std::string::npos) << warning;
    // The warning is exactly one line.
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
}

TEST(TIniFile, MissingFileIsAnEmptyDocument)
{
    TTempDir dir;
    // A missing file gives an empty document without an error, unlike a folder in its place, which
    // throws.
    const TIniFile ini = TIniFile::Load(dir / "none.ini");
    EXPECT_EQ(ini.Text(), "");
    EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
}

TEST(TIniFile, FolderInPlaceOfFileCannotBeRead)
{
    TTempDir dir;
    EXPECT_THROW(TIniFile::Load(dir.Path()), EIniError);
}

TEST(TIniFile, Gb18030FileIsDecoded)
{
    TTempDir dir;
    // "[Messages]\nMS_Info=提示\n" in GB18030 (提 = CC E1, 示 = CA BE).
    WriteFileText(dir / "zh.isl", "[Messages]\nMS_Info=\xCC\xE1\xCA\xBE\n");
    const TIniFile ini = TIniFile::Load(dir / "zh.isl");
    // ReadString returns the text as UTF-8.
    EXPECT_EQ(ini.ReadString("Messages", "MS_Info", ""), "\xE6\x8F\x90\xE7\xA4\xBA");
}

TEST(TIniFile, ByteOrderMarkIsSkippedOnReadingAndKeptOnWriting)
{
    TTempDir dir;
    WriteFileText(dir / "a.ini", "\xEF\xBB\xBF[S]\nK=1\n");
    TIniFile ini = TIniFile::Load(dir / "a.ini");
    EXPECT_EQ(ini.ReadInteger("S", "K", 0), 1);
    ini.WriteInteger("S", "K", 2);
    ini.SaveToFile(dir / "a.ini");
    // The byte order mark is kept when the file is saved again.
    EXPECT_EQ(ReadFileText(dir / "a.ini"), "\xEF\xBB\xBF[S]\nK=2\n");
}

TEST(TIniFile, SaveReplacesTheFile)
{
    TTempDir dir;
    WriteFileText(dir / "a.ini", "[S]\nK=1\nOther=x\n");
    TIniFile ini = TIniFile::Load(dir / "a.ini");
    ini.WriteInteger("S", "K", 2);
    ini.SaveToFile(dir / "a.ini");
    // The whole file is rewritten, with only K changed and the other key kept.
    EXPECT_EQ(ReadFileText(dir / "a.ini"), "[S]\nK=2\nOther=x\n");
}

TEST(TIniFile, SaveIntoMissingFolderFails)
{
    TTempDir dir;
    WriteFileText(dir / "plain", "not a folder");
    TIniFile ini;
    ini.WriteInteger("S", "K", 1);
    // The parent in this path is a plain file, so the new file cannot be made and SaveToFile
    // throws EIniError.
    EXPECT_THROW(ini.SaveToFile(dir / "plain" / "a.ini"), EIniError);
}

} // namespace
