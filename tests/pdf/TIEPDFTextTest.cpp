/*
 * Tests text drawing in the PDF builder by comparing the page content stream and the font resource
 * dictionary as exact strings. Each AddText call writes one block of the form q…Q with position,
 * colours, opacities, line width and the text. The tests also cover when font resources are
 * registered, how a family and style map to a standard font, and the error raised when there is no
 * page. The helpers read back the page content and the font resource dictionary for these
 * comparisons.
 */
#include "PdfTestUtil.h"

#include "pdf/TIEPDFBuilder.h"
#include "pdf/TMemorySink.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace pdf;

// Copies the content bytes of the page at 0-based index `page` into a string, so a whole stream
// can be compared byte for byte.
std::string ContentOf(TIEPDFBuilder& builder, int page)
{
    const auto& data = builder.PageContent(page).Data();
    return std::string(data.begin(), data.end());
}

std::string FontsOf(TIEPDFBuilder& builder)
{
    // The font resource dictionary is written into memory so its serialised text can be compared
    // as a string.
    TMemorySink sink;
    builder.FontResources().WriteTo(sink);
    return sink.Bytes();
}

std::string FontEntry(int k, const std::string& name)
{
    // Expected dictionary entry for resource /F<k>: a Type1 standard font with WinAnsi encoding,
    // closed by a newline.
    return "/F" + std::to_string(k) + " << /Type /Font\n/Subtype /Type1\n/BaseFont /" + name +
           "\n/Encoding /WinAnsiEncoding\n>>\n";
}

TEST(AddText, PageNumberOfTheFirstPageByteForByte)
{
    TIEPDFBuilder builder;
    builder.AddPage(595, 842);
    // The number of an A4 page: size 18, left edge at the middle, 10 points above the foot.
    builder.AddText("1", "Times-Roman", 297, 814, 18, 0, 0, 1, 0, 1, 0, 1);
    // The y offset is page height minus y minus size (842 - 814 - 18 = 10), and opacity 1 becomes
    // the graphics state /GSF255 for fill and /GSS255 for stroke.
    EXPECT_EQ(ContentOf(builder, 0),
              "\nq\n1. 0. 0. 1. 297.00 10.00 cm\n0.00 0.00 0.00 rg\n/GSF255 gs\n"
              "0.00 0.00 0.00 RG\n/GSS255 gs\n1.00 w\nBT\n/F0 18.00 Tf\n0 Tr\n(1) Tj\nET\nQ");
    EXPECT_EQ(FontsOf(builder), "<< " + FontEntry(0, "Times-Roman") + ">>");
}

TEST(AddText, FontsAreEnteredOnFirstUseOnly)
{
    TIEPDFBuilder builder;
    builder.AddPage(100, 100);
    builder.AddText("1", "Times-Roman", 0, 0, 10, 0, 0, 1, 0, 1, 0, 1);
    builder.AddPage(100, 100);
    builder.AddText("2", "Times-Roman", 0, 0, 10, 0, 0, 1, 0, 1, 0, 1);
    builder.AddText("h", "Helvetica", 0, 0, 10, 0, 0, 1, 0, 1, 0, 1);
    builder.AddText("again", "HELVETICA", 0, 0, 10, 0, 0, 1, 0, 1, 0, 1); // found ignoring case
    builder.AddText("z", "ZapfDingbats", 0, 0, 10, 0, 0, 1, 0, 1, 0, 1);
    EXPECT_EQ(FontsOf(builder), "<< " + FontEntry(0, "Times-Roman") + FontEntry(1, "Helvetica") +
                                    FontEntry(2, "ZapfDingbats") + ">>");
    // Fonts are listed in order of first use, and case variants of a registered font add no entry.
    EXPECT_EQ(builder.FontNames(),
              (std::vector<std::string>{"Times-Roman", "Helvetica", "ZapfDingbats"}));
    const std::string second = ContentOf(builder, 1);
    EXPECT_NE(second.find("/F0 10.00 Tf\n0 Tr\n(2)"), std::string::npos);
    EXPECT_NE(second.find("/F1 10.00 Tf\n0 Tr\n(h)"), std::string::npos);
    EXPECT_NE(second.find("/F1 10.00 Tf\n0 Tr\n(again)"), std::string::npos);
    EXPECT_NE(second.find("/F2 10.00 Tf\n0 Tr\n(z)"), std::string::npos);
}

TEST(AddText, UnknownFontNameMakesNoResourceAndDrawsWithF0)
{
    TIEPDFBuilder builder;
    builder.AddPage(100, 100);
    // As these tests expect, a new font is registered only for its exact standard name; with
    // nothing registered, both lines still select /F0.
    builder.AddText("x", "times-roman", 0, 0, 10, 0, 0, 1, 0, 1, 0, 1);
    builder.AddText("y", "Arial", 0, 0, 10, 0, 0, 1, 0, 1, 0, 1);
    EXPECT_EQ(FontsOf(builder), "<< >>");
    EXPECT_TRUE(builder.FontNames().empty());
    const std::string content = ContentOf(builder, 0);
    EXPECT_NE(content.find("/F0 10.00 Tf\n0 Tr\n(x)"), std::string::npos);
    EXPECT_NE(content.find("/F0 10.00 Tf\n0 Tr\n(y)"), std::string::npos);
}

TEST(AddText, AllArgumentsReachTheContent)
{
    TIEPDFBuilder builder;
    builder.AddPage(200, 300);
    // Red fill at half opacity, blue outline, fill-and-stroke mode, a turn of 90 degrees; the
    // text holds characters that need escaping and a WinAnsi byte (0xE9, e acute) kept as is.
    builder.AddText("(caf\xE9\\)", "Courier", 10.25, 20, 12, 90, 0x0000FF, 0.5, 0xFF0000, 0.25, 2,
                    0.5);
    EXPECT_EQ(ContentOf(builder, 0),
              "\nq\n1. 0. 0. 1. 10.25 268.00 cm\n0.00 1.00 -1.00 0.00 0 0 cm\n"
              "1.00 0.00 0.00 rg\n/GSF127 gs\n0.00 0.00 1.00 RG\n/GSS63 gs\n0.50 w\n"
              "BT\n/F0 12.00 Tf\n2 Tr\n(\\(caf\xE9\\\\\\)) Tj\nET\nQ");
}

TEST(AddText, NeedsAPage)
{
    TIEPDFBuilder builder;
    // A builder with no page throws instead of drawing.
    EXPECT_THROW(builder.AddText("1", "Times-Roman", 0, 0, 10, 0, 0, 1, 0, 1, 0, 1),
                 std::logic_error);
}

// One case for the font choice: a name for the test, the font description (family, bold, italic,
// colour) and the standard font expected.
struct TFontCase
{
    const char* name;
    TFontDescription font;
    const char* standard;
};
// Lets gtest print a failing case by its name instead of its bytes.
void PrintTo(const TFontCase& c, std::ostream* os)
{
    *os << c.name;
}

// Families containing Times or Roman map to Times and those containing Courier map to Courier,
// with Roman checked first, as the last case shows. Symbol ignores the styles, and any other
// family, even empty or ZapfDingbats, maps to a Helvetica variant.
const TFontCase kFontCases[] = {
    {"timesNewRomanBold", {"Times New Roman", true, false, 0}, "Times-Bold"},
    {"romanBoldItalic", {"roman", true, true, 0}, "Times-BoldItalic"},
    {"romanItalic", {"Roman", false, true, 0}, "Times-Italic"},
    {"romanPlain", {"Roman", false, false, 0}, "Times-Roman"},
    {"symbolIgnoresStyles", {"Symbol", true, true, 0}, "Symbol"},
    {"courierNewItalic", {"Courier New", false, true, 0}, "Courier-Oblique"},
    {"courierBoldItalic", {"courier", true, true, 0}, "Courier-BoldOblique"},
    {"courierBold", {"Courier", true, false, 0}, "Courier-Bold"},
    {"courierPlain", {"Courier", false, false, 0}, "Courier"},
    {"otherBoldItalic", {"Arial", true, true, 0}, "Helvetica-BoldOblique"},
    {"otherBold", {"Tahoma", true, false, 0}, "Helvetica-Bold"},
    {"otherItalic", {"Verdana", false, true, 0}, "Helvetica-Oblique"},
    {"otherPlain", {"", false, false, 0}, "Helvetica"},
    {"zapfDingbatsIsNeverChosen", {"ZapfDingbats", false, false, 0}, "Helvetica"},
    {"romanBeforeCourier", {"Courier Roman", false, false, 0}, "Times-Roman"},
};

class StandardFontChoice : public testing::TestWithParam<TFontCase>
{
};

TEST_P(StandardFontChoice, FromFamilyAndStyles)
{
    EXPECT_EQ(TIEPDFBuilder::StandardFontFor(GetParam().font), GetParam().standard);
}

INSTANTIATE_TEST_SUITE_P(AddTextWithFont, StandardFontChoice, testing::ValuesIn(kFontCases),
                         testsupport::TCaseName());

TEST(AddTextWithFont, UsesTheFontColourForFillAndStroke)
{
    TIEPDFBuilder builder;
    builder.AddPage(100, 100);
    // The green colour 0x00FF00 appears as both rg and RG; here 100 - 10 - 20 = 70.
    builder.AddTextWithFont("Hi", {"Courier New", true, false, 0x00FF00}, 5, 10, 20, 0, 1);
    EXPECT_EQ(ContentOf(builder, 0),
              "\nq\n1. 0. 0. 1. 5.00 70.00 cm\n0.00 1.00 0.00 rg\n/GSF255 gs\n"
              "0.00 1.00 0.00 RG\n/GSS255 gs\n1.00 w\nBT\n/F0 20.00 Tf\n0 Tr\n(Hi) Tj\nET\nQ");
    // The resource is registered under the mapped standard name, not the family given.
    EXPECT_EQ(builder.FontNames(), std::vector<std::string>{"Courier-Bold"});
}

} // namespace
