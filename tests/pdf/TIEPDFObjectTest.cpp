/*
 * Checks how single PDF objects turn into bytes: each object is written into a TMemorySink and
 * compared with its exact PDF syntax. Numbers are checked in two forms: the real-object form and
 * the fixed two-decimal form used by content operators. Names and strings are checked for their
 * escaping, and text strings for their ASCII or UTF-16 encoding. The rest covers arrays and
 * dictionaries, which values containers free, streams held in memory or spooled to a temporary
 * file, and the start offset WriteTo records.
 */
#include "pdf/TIEPDFObject.h"
#include "pdf/EPdfError.h"
#include "pdf/PdfFormat.h"
#include "pdf/TMemorySink.h"
#include "platform/TTempFile.h"
#include "support/TestSupport.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace
{

using namespace pdf;

// Writes the object into a fresh sink, so offsets start at 0, and returns the bytes.
std::string Written(TIEPDFObject& object)
{
    TMemorySink sink;
    object.WriteTo(sink);
    return sink.Bytes();
}

// ---- numbers ----

struct TNumberCase
{
    const char* name;
    double value;
    const char* real;  // TIEPDFRealObject: whole values as integers
    const char* fixed; // operator numbers: always two decimals
};
void PrintTo(const TNumberCase& c, std::ostream* os)
{
    *os << c.name;
}

// Both forms round half away from zero at two decimals and print no minus sign on a value that
// rounds to zero. The real form drops the decimals only when the value itself is whole, so 255
// gives 255 but 9.999 gives 10.00.
const TNumberCase kNumberCases[] = {
    {"one", 1.0, "1", "1.00"},
    {"half", 0.5, "0.50", "0.50"},
    {"whole255", 255.0, "255", "255.00"},
    {"minusThree", -3.0, "-3", "-3.00"},
    {"zero", 0.0, "0", "0.00"},
    {"negativeZero", -0.0, "0", "0.00"},
    {"twoThirds", 2.0 / 3.0, "0.67", "0.67"},
    {"minusQuarter", -0.25, "-0.25", "-0.25"},
    {"tiny", 1e-9, "0.00", "0.00"},
    {"tinyNegativeHasNoSign", -1e-9, "0.00", "0.00"},
    {"exactHalfUp", 0.125, "0.13", "0.13"}, // to-even would give 0.12
    {"exactHalfUpOdd", 0.375, "0.38", "0.38"},
    {"exactHalfAwayFromZero", -2.625, "-2.63", "-2.63"}, // to-even would give -2.62
    {"nearHalfBelow", 2.675, "2.67", "2.67"},            // 2.67499999... in binary
    {"roundsUpToWhole", 9.999, "10.00", "10.00"},
    {"beyond32Bits", 5e9, "5000000000", "5000000000.00"}, // no truncation to 32 bits
    {"pageCentre", 297.5, "297.50", "297.50"},
};

class NumberOutput : public testing::TestWithParam<TNumberCase>
{
};

TEST_P(NumberOutput, RealObjectAndFixedForm)
{
    const auto& c = GetParam();
    TIEPDFRealObject real(c.value);
    EXPECT_EQ(Written(real), c.real);
    EXPECT_EQ(FormatFixed(c.value), c.fixed);
}

INSTANTIATE_TEST_SUITE_P(PdfFormat, NumberOutput, testing::ValuesIn(kNumberCases),
                         testsupport::TCaseName());

TEST(PdfFormat, NonFiniteNumbersHaveNoPdfForm)
{
    // NaN and infinity have no PDF number syntax, so both forms throw.
    EXPECT_THROW(FormatFixed(std::numeric_limits<double>::quiet_NaN()), EPdfError);
    EXPECT_THROW(FormatReal(std::numeric_limits<double>::infinity()), EPdfError);
}

// ---- names and strings ----

struct TTextCase
{
    const char* name;
    std::string in;
    std::string out;
};
void PrintTo(const TTextCase& c, std::ostream* os)
{
    *os << c.name;
}

// Bytes from ! to ~ are written as they are, '#', '/' and delimiters included; every other byte
// becomes # plus two upper-case hex digits. The literal is split after \xE9 because a hex escape
// would otherwise swallow the following c. The length argument keeps the NUL byte.
const TTextCase kNameCases[] = {
    {"plain", "ImageB", "/ImageB"},
    {"spaceAndHighByte",
     "a b\xE9"
     "c",
     "/a#20b#E9c"},
    {"hashAndSlashUnchanged", "a#b/c", "/a#b/c"},
    {"delimitersUnchanged", "()<>[]{}%", "/()<>[]{}%"},
    {"boundaries", std::string("\x20\x21\x7E\x7F\x00", 5), "/#20!~#7F#00"},
    {"empty", "", "/"},
};

class NameOutput : public testing::TestWithParam<TTextCase>
{
};

TEST_P(NameOutput, EscapesOnlyBytesOutsidePrintableAscii)
{
    TIEPDFNameObject name(GetParam().in);
    EXPECT_EQ(Written(name), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(TIEPDFNameObject, NameOutput, testing::ValuesIn(kNameCases),
                         testsupport::TCaseName());

// Only the parentheses, the backslash and five control characters get escapes. The std::string
// with a length keeps the NUL bytes, where a plain literal would end.
const TTextCase kStringCases[] = {
    {"parenthesesBackslashLineFeed", "a(b)c\\\n", "(a\\(b\\)c\\\\\\n)"},
    {"controlEscapes", "\b\t\n\f\r", "(\\b\\t\\n\\f\\r)"},
    {"otherBytesUnchanged", std::string("\x00\x01\x7F\x80\xFF%", 6),
     std::string("(\x00\x01\x7F\x80\xFF%)", 8)},
    {"empty", "", "()"},
};

class StringOutput : public testing::TestWithParam<TTextCase>
{
};

TEST_P(StringOutput, EscapesInsideOneParenthesisPair)
{
    TIEPDFStringObject text(GetParam().in);
    EXPECT_EQ(Written(text), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(TIEPDFStringObject, StringOutput, testing::ValuesIn(kStringCases),
                         testsupport::TCaseName());

// Pure ASCII passes unchanged. Anything else becomes FE FF followed by UTF-16BE: a code point past
// FFFF becomes a surrogate pair, and each invalid or cut-off byte becomes FFFD. The literals are
// split after \x00 so the hex escape cannot take the next letter.
const TTextCase kTextStringCases[] = {
    {"asciiAsItStands", "Holiday (2024)", "Holiday (2024)"},
    {"chinese", "\xE5\x9B\xBE\xE7\x89\x87", "\xFE\xFF\x56\xFE\x72\x47"}, // 图片
    {"latinAccent", "caf\xC3\xA9",
     std::string("\xFE\xFF\x00"
                 "c\x00"
                 "a\x00"
                 "f\x00\xE9",
                 10)},
    {"beyondTheBasicPlane", "\xF0\x9F\x93\x84", "\xFE\xFF\xD8\x3D\xDC\xC4"}, // U+1F4C4
    {"invalidByte", "a\xFF",
     std::string("\xFE\xFF\x00"
                 "a\xFF\xFD",
                 6)},
    {"truncatedSequence", "\xE5\x9B", "\xFE\xFF\xFF\xFD\xFF\xFD"},
};

class TextStringEncoding : public testing::TestWithParam<TTextCase>
{
};

TEST_P(TextStringEncoding, AsciiUnchangedElseUtf16WithByteOrderMark)
{
    EXPECT_EQ(EncodeTextString(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(PdfFormat, TextStringEncoding, testing::ValuesIn(kTextStringCases),
                         testsupport::TCaseName());

TEST(PdfFormat, PadLeftFillsOnlyShortTexts)
{
    EXPECT_EQ(PadLeft("15", 10, '0'), "0000000015");
    // A text already longer than the width comes back unchanged.
    EXPECT_EQ(PadLeft("12345678901", 10, '0'), "12345678901");
}

// ---- simple values, arrays and dictionaries ----

TEST(TIEPDFObject, SimpleValuesWriteTheirSyntax)
{
    TIEPDFRefObject ref(5, 0);
    TIEPDFIntegerObject negative(-42);
    // 2^32 shows integers are not cut to 32 bits.
    TIEPDFIntegerObject large(4'294'967'296);
    TIEPDFBooleanObject yes(true);
    TIEPDFBooleanObject no(false);
    EXPECT_EQ(Written(ref), "5 0 R");
    EXPECT_EQ(Written(negative), "-42");
    EXPECT_EQ(Written(large), "4294967296");
    EXPECT_EQ(Written(yes), "true");
    EXPECT_EQ(Written(no), "false");
}

TEST(TIEPDFObject, ArraysWriteASpaceAfterEveryItem)
{
    TIEPDFArrayObject empty;
    EXPECT_EQ(Written(empty), "[]");
    // Each item is followed by one space, so a space remains before the closing bracket; an empty
    // array writes just the brackets.
    TIEPDFArrayObject procSet;
    procSet.Add(MakeName("PDF"));
    procSet.Add(MakeName("ImageB"));
    EXPECT_EQ(Written(procSet), "[/PDF /ImageB ]");
}

TEST(TIEPDFObject, DictionariesKeepOrderAndDuplicates)
{
    TIEPDFDictionaryObject empty;
    EXPECT_EQ(Written(empty), "<< >>");

    // Entries are written as /key value plus a newline, in insertion order. A repeated key is
    // written again, not replaced, and a nested dictionary is written inline.
    TIEPDFDictionaryObject dict;
    dict.Add("Type", MakeName("Font"));
    dict.Add("Size", MakeInteger(1));
    dict.Add("Size", MakeInteger(2));
    auto inner = std::make_unique<TIEPDFDictionaryObject>();
    inner->Add("ca", MakeReal(0.5));
    dict.Add("GS", std::move(inner));
    EXPECT_EQ(Written(dict), "<< /Type /Font\n/Size 1\n/Size 2\n/GS << /ca 0.50\n>>\n>>");
}

TEST(TIEPDFObject, DictionaryIndexOfIgnoresCaseAndFindsTheFirst)
{
    // IndexOf compares whole keys regardless of case and returns the first match, or -1 when none
    // matches.
    TIEPDFDictionaryObject dict;
    dict.Add("Length", MakeInteger(0));
    dict.Add("Filter", MakeName("A"));
    dict.Add("filter", MakeName("B"));
    EXPECT_EQ(dict.IndexOf("FILTER"), 1);
    EXPECT_EQ(dict.IndexOf("length"), 0);
    EXPECT_EQ(dict.IndexOf("Width"), -1);
    EXPECT_EQ(dict.IndexOf("Filte"), -1);
}

TEST(TIEPDFObject, DictionaryInsertAndReplace)
{
    TIEPDFDictionaryObject dict;
    dict.Add("Length", MakeInteger(0));
    dict.Insert(0, "Type", MakeName("XObject"));
    dict.Insert(1, "Subtype", MakeName("Image"));
    // Insert takes any index up to the count, where it appends: 3 with three entries puts Width
    // last, and 5 with four entries throws.
    dict.Insert(3, "Width", MakeInteger(8));
    EXPECT_EQ(Written(dict), "<< /Type /XObject\n/Subtype /Image\n/Length 0\n/Width 8\n>>");
    EXPECT_THROW(dict.Insert(5, "X", MakeInteger(1)), std::out_of_range);

    // ReplaceValue hands back the old value, which the caller now owns.
    TObjectPtr old = dict.ReplaceValue(2, MakeInteger(99));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(Written(*old), "0");
    EXPECT_EQ(Written(dict.ValueAt(2)), "99");
    EXPECT_THROW(dict.ValueAt(4), std::out_of_range);
}

// ---- ownership ----

class TCountedObject : public TIEPDFObject
{
public:
    // Counts its destructions into the caller's int, which shows which values a container freed.
    explicit TCountedObject(int& destroyed) : m_destroyed(destroyed) {}
    ~TCountedObject() override { ++m_destroyed; }
    void WriteTo(IByteSink& sink) override { sink.Write("x"); }

private:
    int& m_destroyed;
};

TEST(TIEPDFObject, ContainersFreeTheirValuesButNotSharedOnes)
{
    int destroyed = 0;
    TCountedObject shared(destroyed); // owned here, on the stack
    // AddShared accepts only objects marked shared. The container uses them but leaves their
    // lifetime to the owner, here the stack.
    shared.SetShared(true);
    {
        TIEPDFDictionaryObject dict;
        dict.Add("A", std::make_unique<TCountedObject>(destroyed));
        dict.AddShared("Shared", shared);
        auto array = std::make_unique<TIEPDFArrayObject>();
        array->Add(std::make_unique<TCountedObject>(destroyed));
        array->AddShared(shared);
        dict.Add("Array", std::move(array));
        // A reference holds only the object number, so it owns nothing.
        dict.Add("Ref", MakeRef(shared.ObjectNumber()));
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2); // the two owned values, not the shared one

    TIEPDFDictionaryObject other;
    TCountedObject plain(destroyed);
    // An object not marked shared is refused by AddShared.
    EXPECT_THROW(other.AddShared("P", plain), std::logic_error);
}

// ---- streams ----

TEST(TIEPDFStreamObject, NewStreamHoldsLengthZero)
{
    TIEPDFStreamObject stream;
    // A new stream already holds its Length entry.
    EXPECT_EQ(stream.Dict().Count(), 1u);
    EXPECT_EQ(Written(stream), "<< /Length 0\n>>\nstream\n\nendstream");
}

TEST(TIEPDFStreamObject, LengthIsFixedUpOnEveryWrite)
{
    TIEPDFStreamObject stream("abc", 3);
    stream.Dict().Add("Filter", MakeName("LZWDecode"));
    const std::string expected = "<< /Length 3\n/Filter /LZWDecode\n>>\nstream\nabc\nendstream";
    EXPECT_EQ(Written(stream), expected);
    // Each write updates the Length value in place instead of adding a second key.
    EXPECT_EQ(Written(stream), expected); // written twice: one Length entry, same value
    EXPECT_EQ(stream.Dict().Count(), 2u);
    stream.AppendData("de");
    EXPECT_EQ(Written(stream), "<< /Length 5\n/Filter /LZWDecode\n>>\nstream\nabcde\nendstream");
}

TEST(TIEPDFStreamObject, SpooledStreamWritesTheSameBytes)
{
    // Larger than one copy block, with every byte value, so the block loop is exercised.
    std::vector<std::uint8_t> data(200'003);
    // The i / 256 term shifts the pattern every 256 bytes, so neighbouring blocks differ.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    TIEPDFStreamObject inMemory(data.data(), data.size());
    TIEPDFStreamObject spooled(data.data(), data.size());
    spooled.SpoolToTempFile();
    EXPECT_TRUE(spooled.IsSpooled());
    // Spooled data leaves memory, and SpoolLength gives its size in the file.
    EXPECT_TRUE(spooled.Data().empty());
    EXPECT_EQ(spooled.SpoolLength(), data.size());
    const std::string expected = Written(inMemory);
    EXPECT_EQ(Written(spooled), expected);
    // A second write reads the spool file again from its start and gives the same bytes.
    EXPECT_EQ(Written(spooled), expected);
}

TEST(TIEPDFStreamObject, AppendAfterSpoolingGoesToTheSpoolFile)
{
    TIEPDFStreamObject stream("head-", 5);
    stream.SpoolToTempFile();
    stream.AppendData("tail");
    stream.SpoolToTempFile(); // a second spool changes nothing
    // DataLength counts the spooled and the appended bytes together: 5 + 4 = 9.
    EXPECT_EQ(stream.DataLength(), 9u);
    EXPECT_EQ(Written(stream), "<< /Length 9\n>>\nstream\nhead-tail\nendstream");
}

TEST(TIEPDFStreamObject, SpoolFailureKeepsTheDataInMemory)
{
    testsupport::TTempDir dir;
    const std::string missing = (dir / "missing").string();
    TIEPDFStreamObject stream("keep", 4);
    try
    {
        // The folder does not exist, so the temporary file cannot be created, and the error names
        // the folder and the ~ietemp- prefix.
        stream.SpoolToTempFile(missing);
        FAIL() << "spooling into a missing folder succeeded";
    }
    catch (const platform::ETempFileError& error)
    {
        EXPECT_EQ(std::string(error.what()).rfind("Unable to create " + missing + "/~ietemp-", 0),
                  0u)
            << error.what();
    }
    // After the failure the data is still in memory and is written as before.
    EXPECT_FALSE(stream.IsSpooled());
    EXPECT_EQ(Written(stream), "<< /Length 4\n>>\nstream\nkeep\nendstream");
}

TEST(TIEPDFObject, WriteToRecordsThePositionItStartedAt)
{
    TMemorySink sink;
    sink.Write("0123456789");
    TIEPDFArrayObject array;
    // Add returns the stored item, so its offset can be read after the write.
    auto& item = array.Add(MakeInteger(7));
    array.WriteTo(sink);
    // The array starts after the ten bytes already in the sink, and its first item one byte later,
    // after the opening bracket.
    EXPECT_EQ(array.Offset(), 10u);
    EXPECT_EQ(item.Offset(), 11u);
}

} // namespace
