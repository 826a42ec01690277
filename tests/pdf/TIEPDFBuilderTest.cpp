/*
 * Checks the PDF writer end to end. A TIEPDFBuilder gets pages, images, text and document
 * information, then saves into a byte sink or a file. The result is compared byte for byte with
 * expected objects, cross-reference entries and trailer, or handed to qpdf, pdfinfo and a
 * renderer. The expectations rely on this numbering: catalog 1, shared resources 2, information 3,
 * then objects in the order pages and other objects are registered, with the page tree last.
 * Content operators are checked one at a time by appending to a string. Custom sinks push write
 * failures and offsets beyond 4 GiB through SaveToStream.
 */
#include "PdfTestUtil.h"

#include "pdf/EPdfError.h"
#include "pdf/PdfFormat.h"
#include "pdf/TFileSink.h"
#include "pdf/TGuid.h"
#include "pdf/TIEPDFBuilder.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <ctime>
#include <functional>
#include <regex>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace
{

using namespace pdf;
using pdftest::FixedInfo;
using pdftest::ObjectAt;
using pdftest::ReadXref;
using pdftest::SaveToString;
using pdftest::WithoutId;

// Puts a small stand-in image on the current page through the same hooks the image code uses:
// a registered stream in the image list, an "lm" p resource and a drawing of it.
void AddStandInImage(TIEPDFBuilder& builder, double width, double height)
{
    auto stream = std::make_unique<TIEPDFStreamObject>("\x00\xFF\x00", 3);
    // The reference stays usable after the stream moves into the builder, because moving a
    // unique_ptr leaves the pointed-to object where it is.
    auto& image = *stream;
    // Insert at 0 and 1 puts Type and Subtype ahead of the Length entry the stream dictionary
    // already holds, which is the prefix the first test compares.
    image.Dict().Insert(0, "Type", MakeName("XObject"));
    image.Dict().Insert(1, "Subtype", MakeName("Image"));
    image.Dict().Add("ColorSpace", MakeName("DeviceRGB"));
    image.Dict().Add("BitsPerComponent", MakeInteger(8));
    image.Dict().Add("Width", MakeInteger(1));
    image.Dict().Add("Height", MakeInteger(1));
    builder.RegisterObject(image);
    // AppendImageStream returns the image's index in the builder's list, so the first image
    // becomes lm0, matching the key under which the XObject resource is added below.
    const std::string name = "lm" + std::to_string(builder.AppendImageStream(std::move(stream)));
    // After spooling, the image bytes live in a temporary file, so the save has to read them back
    // from there.
    image.SpoolToTempFile();

    std::string content;
    TIEPDFBuilder::OpSave(content);
    // Translate, scale, then translate by -0.5 maps the unit square onto a box centred at
    // (width/2, FlipY(0) - height/2). For 595 × 842 the centre is (297.50, 421.00), and a unit
    // coordinate u lands at 297.5 + (u - 0.5) × 595, which runs from 0 to 595.
    TIEPDFBuilder::OpTranslate(content, width / 2, builder.FlipY(0) - height / 2);
    TIEPDFBuilder::OpScale(content, width, height);
    TIEPDFBuilder::OpTranslate(content, -0.5, -0.5);
    // Unlike the static operators this one needs the builder, because the alpha level gets a named
    // graphics state in the builder's ExtGState resources (GSF255 for 1.0).
    builder.OpFillAlpha(content, 1.0);
    TIEPDFBuilder::OpDrawXObject(content, name);
    TIEPDFBuilder::OpRestore(content);
    builder.AppendToPage(builder.CurrentPage(), content);
    // The Do operator only resolves once the name is in the resources. Every page points at the
    // same resource object 2, so the entry is visible on all pages.
    builder.XObjectResources().Add(name, MakeRef(image.ObjectNumber()));
}

// A black Times-Roman text at (x, y), the kind of text a page number is.
void AddBlackText(TIEPDFBuilder& builder, const std::string& text, int x, int y, int size)
{
    // With these arguments the content gets black fill and stroke colours, the GSF255 and GSS255
    // states, a 1.00 line width and text render mode 0, as the first test's expected stream shows.
    builder.AddText(text, "Times-Roman", x, y, size, 0, 0, 1, 0, 1, 0, 1);
}

TEST(TIEPDFBuilder, OnePageWithPictureAndPageNumberMatchesTheObjectTable)
{
    TIEPDFBuilder builder;
    // AddPage returns the new page's index, counting from 0.
    EXPECT_EQ(builder.AddPage(595, 842), 0);
    AddStandInImage(builder, 595, 842);
    AddBlackText(builder, "1", 297, 814, 18);
    TDocumentInfo info = FixedInfo();
    info.title = "the title";
    info.creator = "the creator text";
    const std::string pdf = SaveToString(builder, info);

    // The header is 15 bytes, a version line and a comment line, so object 1 starts at offset 15,
    // the offset the xref pattern below pins.
    EXPECT_EQ(pdf.substr(0, 15), "%PDF-1.4\n%\xC8\xD2\xF0\xFE\n");
    EXPECT_EQ(ObjectAt(pdf, 1), "1 0 obj\n<< /Type /Catalog\n/Pages 7 0 R\n>>\nendobj\n");
    EXPECT_EQ(ObjectAt(pdf, 2),
              "2 0 obj\n<< /ProcSet [/PDF /ImageB ]\n/XObject << /lm0 6 0 R\n>>\n"
              "/Font << /F0 << /Type /Font\n/Subtype /Type1\n/BaseFont /Times-Roman\n"
              "/Encoding /WinAnsiEncoding\n>>\n>>\n"
              "/ExtGState << /GSF255 << /ca 1\n>>\n/GSS255 << /CA 1\n>>\n>>\n>>\nendobj\n");
    EXPECT_EQ(ObjectAt(pdf, 3), "3 0 obj\n<< /Title (the title)\n/Creator (the creator text)\n"
                                "/CreationDate (D:20240309070501)\n>>\nendobj\n");
    // The image block comes first because it was appended first. The text's translate y of 10.00
    // is page height minus y minus font size: 842 - 814 - 18 = 10.
    const std::string content =
        "\nq\n1. 0. 0. 1. 297.50 421.00 cm\n595.00 0. 0. 842.00 0. 0. cm\n"
        "1. 0. 0. 1. -0.50 -0.50 cm\n/GSF255 gs\n/lm0 Do\nQ"
        "\nq\n1. 0. 0. 1. 297.00 10.00 cm\n0.00 0.00 0.00 rg\n/GSF255 gs\n0.00 0.00 0.00 RG\n"
        "/GSS255 gs\n1.00 w\nBT\n/F0 18.00 Tf\n0 Tr\n(1) Tj\nET\nQ";
    // Length counts only the content bytes; the newline after "stream" and the one before
    // "endstream" are outside it.
    EXPECT_EQ(ObjectAt(pdf, 4), "4 0 obj\n<< /Length " + std::to_string(content.size()) +
                                    "\n>>\nstream\n" + content + "\nendstream\nendobj\n");
    EXPECT_EQ(ObjectAt(pdf, 5), "5 0 obj\n<< /Type /Page\n/Resources 2 0 R\n"
                                "/MediaBox [0 0 595 842 ]\n/Contents 4 0 R\n/Parent 7 0 R\n>>\n"
                                "endobj\n");
    // Only a prefix is compared: 41 bytes cover the object line plus the Type and Subtype entries
    // that AddStandInImage inserted; the rest holds the other image entries and the data.
    EXPECT_EQ(ObjectAt(pdf, 6).substr(0, 41), "6 0 obj\n<< /Type /XObject\n/Subtype /Image");
    EXPECT_EQ(ObjectAt(pdf, 7), "7 0 obj\n<< /Type /Pages\n/Kids [5 0 R ]\n/Count 1\n>>\nendobj\n");

    // The +1 skips the newline, so xref is the offset of the word itself, which startxref must
    // name.
    const auto xref = pdf.find("\nxref\n") + 1;
    // Entry 1 is fixed at 15; the other six only need ten digits. The ID is group 2 because group
    // 1 is the repeated entry group, and <\2> requires the second identifier to equal the first.
    const std::regex tail(
        "xref\n0 8\n0000000000 65535 f \n0000000015 00000 n \n(\\d{10} 00000 n \n){6}"
        "trailer\n<< /Size 8\n/Root 1 0 R\n/Info 3 0 R\n"
        "/ID \\[<([0-9a-f]{32})> <\\2>\\]>>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n");
    EXPECT_TRUE(std::regex_match(pdf.substr(xref), tail)) << pdf.substr(xref);
}

TEST(TIEPDFBuilder, EmptyDocumentByteForByte)
{
    TIEPDFBuilder builder;
    // With no pages the page tree has empty Kids and Count 0. Each xref offset is where its object
    // line starts: object 2 at 64 is 15 plus the 49 bytes of object 1. WithoutId leaves <ID> in
    // place of each random identifier, as the expected trailer shows.
    EXPECT_EQ(WithoutId(SaveToString(builder)),
              "%PDF-1.4\n%\xC8\xD2\xF0\xFE\n"
              "1 0 obj\n<< /Type /Catalog\n/Pages 4 0 R\n>>\nendobj\n"
              "2 0 obj\n<< /ProcSet [/PDF /ImageB ]\n/XObject << >>\n/Font << >>\n"
              "/ExtGState << >>\n>>\nendobj\n"
              "3 0 obj\n<< /CreationDate (D:20240309070501)\n>>\nendobj\n"
              "4 0 obj\n<< /Type /Pages\n/Kids []\n/Count 0\n>>\nendobj\n"
              "xref\n0 5\n"
              "0000000000 65535 f \n"
              "0000000015 00000 n \n"
              "0000000064 00000 n \n"
              "0000000154 00000 n \n"
              "0000000208 00000 n \n"
              "trailer\n<< /Size 5\n/Root 1 0 R\n/Info 3 0 R\n/ID [<ID> <ID>]>>\n"
              "startxref\n260\n%%EOF\n");
}

// Each page adds its content stream and then its page object. Page 0 gets 4 and 5, page 1 gets 6
// and 7, and the page tree gets 8. /Size 9 also counts the free entry 0.
TEST(TIEPDFBuilder, TwoPagesAreNumberedInOrderOfRegistration)
{
    TIEPDFBuilder builder;
    EXPECT_EQ(builder.AddPage(100, 200), 0);
    EXPECT_EQ(builder.AddPage(300, 400), 1);
    EXPECT_EQ(builder.PageCount(), 2);
    const std::string pdf = SaveToString(builder);
    // A page with nothing drawn still gets a content stream, empty, with Length 0.
    EXPECT_EQ(ObjectAt(pdf, 4), "4 0 obj\n<< /Length 0\n>>\nstream\n\nendstream\nendobj\n");
    EXPECT_EQ(ObjectAt(pdf, 5), "5 0 obj\n<< /Type /Page\n/Resources 2 0 R\n"
                                "/MediaBox [0 0 100 200 ]\n/Contents 4 0 R\n/Parent 8 0 R\n>>\n"
                                "endobj\n");
    EXPECT_EQ(ObjectAt(pdf, 7), "7 0 obj\n<< /Type /Page\n/Resources 2 0 R\n"
                                "/MediaBox [0 0 300 400 ]\n/Contents 6 0 R\n/Parent 8 0 R\n>>\n"
                                "endobj\n");
    EXPECT_EQ(ObjectAt(pdf, 8),
              "8 0 obj\n<< /Type /Pages\n/Kids [5 0 R 7 0 R ]\n/Count 2\n>>\nendobj\n");
    EXPECT_NE(pdf.find("trailer\n<< /Size 9\n"), std::string::npos);
}

TEST(TIEPDFBuilder, EveryXrefEntryPointsAtItsObjectLine)
{
    TIEPDFBuilder builder;
    for (int page = 0; page < 12; ++page) // object numbers reach two digits
    {
        builder.AddPage(200 + page, 300);
        // Images on every third page mix extra objects into the numbering, so the object count
        // differs from page to page.
        if (page % 3 == 0)
            AddStandInImage(builder, 50, 50);
        AddBlackText(builder, std::to_string(page + 1), 100, 282, 8);
    }
    const std::string pdf = SaveToString(builder);
    const auto offsets = ReadXref(pdf);
    // ReadXref yields one offset per object; the free entry 0 is not among them, which is why
    // /Size below is one more.
    ASSERT_EQ(offsets.size(), static_cast<std::size_t>(builder.ObjectCount()));
    for (const auto& [number, offset] : offsets)
    {
        const std::string line = std::to_string(number) + " 0 obj\n";
        EXPECT_EQ(pdf.compare(offset, line.size(), line), 0) << "object " << number;
        // Every object but the first follows the previous endobj directly; the first sits at 15,
        // right after the header.
        EXPECT_TRUE(offset == 15 || pdf.compare(offset - 7, 7, "endobj\n") == 0)
            << "object " << number;
    }
    EXPECT_NE(pdf.find("/Size " + std::to_string(offsets.size() + 1) + "\n"), std::string::npos);
}

// One document-information case: the information passed to the save and the exact dictionary
// expected in object 3.
struct TInfoCase
{
    const char* name;
    TDocumentInfo info;
    std::string dictionary;
};
// gtest calls this to print a case by its name instead of by its bytes.
void PrintTo(const TInfoCase& c, std::ostream* os)
{
    *os << c.name;
}

// Starts from FixedInfo, which supplies the fixed creation date every expected dictionary ends
// with.
TDocumentInfo Info(std::string title, std::string author, std::string subject, std::string keywords,
                   std::string creator, std::string producer)
{
    TDocumentInfo info = FixedInfo();
    info.title = std::move(title);
    info.author = std::move(author);
    info.subject = std::move(subject);
    info.keywords = std::move(keywords);
    info.creator = std::move(creator);
    info.producer = std::move(producer);
    return info;
}

// Keys keep the order Title, Author, Subject, Keywords, Creator, Producer, CreationDate whichever
// are set. An empty text leaves its key out, and parentheses and backslashes get a backslash
// escape.
const TInfoCase kInfoCases[] = {
    {"allTexts", Info("T", "A", "S", "K", "C", "P"),
     "<< /Title (T)\n/Author (A)\n/Subject (S)\n/Keywords (K)\n/Creator (C)\n/Producer (P)\n"
     "/CreationDate (D:20240309070501)\n>>"},
    {"emptyTitleAndProducerLeftOut", Info("", "A", "S", "K", "C", ""),
     "<< /Author (A)\n/Subject (S)\n/Keywords (K)\n/Creator (C)\n"
     "/CreationDate (D:20240309070501)\n>>"},
    {"escapedAscii", Info("a (b) c\\d", "", "", "", "", ""),
     "<< /Title (a \\(b\\) c\\\\d)\n/CreationDate (D:20240309070501)\n>>"},
    // 图片 (U+56FE U+7247) as UTF-16BE; the 0x29 byte of U+5929 (天) gets its escape.
    {"chineseAsUtf16", Info("\xE5\x9B\xBE\xE7\x89\x87", "", "", "\xE5\xA4\xA9", "", ""),
     "<< /Title (\xFE\xFF\x56\xFE\x72\x47)\n/Keywords (\xFE\xFF\x59\\))\n"
     "/CreationDate (D:20240309070501)\n>>"},
};

class DocumentInfo : public testing::TestWithParam<TInfoCase>
{
};

TEST_P(DocumentInfo, EntriesInFixedOrderOnlyWhenGiven)
{
    TIEPDFBuilder builder;
    const std::string pdf = SaveToString(builder, GetParam().info);
    EXPECT_EQ(ObjectAt(pdf, 3), "3 0 obj\n" + GetParam().dictionary + "\nendobj\n");
}

INSTANTIATE_TEST_SUITE_P(TIEPDFBuilder, DocumentInfo, testing::ValuesIn(kInfoCases),
                         testsupport::TCaseName());

TEST(TIEPDFBuilder, CreationDateDefaultsToTheTimeOfTheSave)
{
    // Formats local time the way the creation date is written, so stamps of fixed width compare as
    // strings in time order.
    const auto stamp = []
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[32];
        std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &local);
        return std::string(text);
    };
    TIEPDFBuilder builder;
    builder.SetDocumentInfo(FixedInfo()); // replaced by the save's own information
    const std::string before = stamp();
    // An empty TDocumentInfo carries no date, so the save stamps its own time, and CreationDate is
    // the only key written.
    const std::string pdf = SaveToString(builder, TDocumentInfo{});
    const std::string after = stamp();
    const std::string info = ObjectAt(pdf, 3);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(info, match,
                                 std::regex("3 0 obj\n<< /CreationDate \\((D:\\d{14})\\)\n>>\n"
                                            "endobj\n")))
        << info;
    // Taking stamps before and after the save allows for the clock moving on during it.
    EXPECT_GE(match[1].str(), before);
    EXPECT_LE(match[1].str(), after);
}

TEST(TIEPDFBuilder, AlphaStatesAreMadeOncePerLevel)
{
    TIEPDFBuilder builder;
    // A name is GSF for fill or GSS for stroke, plus alpha × 255 truncated; 0.5 × 255 = 127.5
    // gives 127.
    EXPECT_EQ(builder.FillAlphaName(1.0), "GSF255");
    EXPECT_EQ(builder.FillAlphaName(1.0), "GSF255");
    EXPECT_EQ(builder.FillAlphaName(0.5), "GSF127");
    EXPECT_EQ(builder.FillAlphaName(0.501), "GSF127"); // same level, first value kept
    EXPECT_EQ(builder.StrokeAlphaName(0.5), "GSS127");
    EXPECT_EQ(builder.StrokeAlphaName(0.25), "GSS63"); // 63.75 truncated
    EXPECT_EQ(builder.FillAlphaName(0.0), "GSF0");
    EXPECT_EQ(builder.StrokeAlphaName(1.0), "GSS255");
    EXPECT_EQ(builder.StrokeAlphaName(0.25), "GSS63");
    pdf::TMemorySink sink;
    // Each new level adds one entry in first-use order, and repeats add none. The GSF127 entry
    // keeps 0.50 from its first use, not 0.501; alpha 1 and 0 print as integers.
    builder.ExtGStateResources().WriteTo(sink);
    EXPECT_EQ(sink.Bytes(), "<< /GSF255 << /ca 1\n>>\n/GSF127 << /ca 0.50\n>>\n"
                            "/GSS127 << /CA 0.50\n>>\n/GSS63 << /CA 0.25\n>>\n"
                            "/GSF0 << /ca 0\n>>\n/GSS255 << /CA 1\n>>\n>>");
}

// One operator call and the exact text it should append.
struct TOperatorCase
{
    const char* name;
    std::function<void(TIEPDFBuilder&, std::string&)> op;
    std::string out;
};
void PrintTo(const TOperatorCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each non-empty output starts with a newline. Rotation writes cos, sin, -sin, cos, so 30° gives
// 0.87 0.50 -0.50 0.87, and 0° writes nothing. Colours take red from the lowest byte: 0xFF8000
// gives red 0, green 0x80/255 = 0.50 and blue 1.00. A value with the top bit set, such as
// 0x80000008, comes out black. Text selects font F plus its index, and the render mode precedes
// Tj.
const TOperatorCase kOperatorCases[] = {
    {"save", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpSave(s); }, "\nq"},
    {"restore", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpRestore(s); }, "\nQ"},
    {"translate", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpTranslate(s, 297.5, 421); },
     "\n1. 0. 0. 1. 297.50 421.00 cm"},
    {"scale", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpScale(s, 595, 842); },
     "\n595.00 0. 0. 842.00 0. 0. cm"},
    {"rotateZeroWritesNothing",
     [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpRotate(s, 0); }, ""},
    {"rotate90", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpRotate(s, 90); },
     "\n0.00 1.00 -1.00 0.00 0 0 cm"},
    {"rotate180", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpRotate(s, 180); },
     "\n-1.00 0.00 0.00 -1.00 0 0 cm"},
    {"rotate30", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpRotate(s, 30); },
     "\n0.87 0.50 -0.50 0.87 0 0 cm"},
    {"fillAlpha", [](TIEPDFBuilder& b, std::string& s) { b.OpFillAlpha(s, 0.5); }, "\n/GSF127 gs"},
    {"strokeAlpha", [](TIEPDFBuilder& b, std::string& s) { b.OpStrokeAlpha(s, 1); },
     "\n/GSS255 gs"},
    {"drawXObject", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpDrawXObject(s, "lm3"); },
     "\n/lm3 Do"},
    {"fillColorRedInLowestByte",
     [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpFillColor(s, 0x0000FF); },
     "\n1.00 0.00 0.00 rg"},
    {"strokeColorBlueInThirdByte",
     [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpStrokeColor(s, 0xFF8000); },
     "\n0.00 0.50 1.00 RG"},
    {"systemColorDrawsBlack",
     [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpFillColor(s, 0x80000008); },
     "\n0.00 0.00 0.00 rg"},
    {"lineWidth", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpLineWidth(s, 1); },
     "\n1.00 w"},
    {"textEscaped",
     [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpText(s, 2, 12.5, 1, "a(b)\\"); },
     "\nBT\n/F2 12.50 Tf\n1 Tr\n(a\\(b\\)\\\\) Tj\nET"},
    {"moveTo", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpMoveTo(s, 1, 2.5); },
     "\n1.00 2.50 m"},
    {"polyline",
     [](TIEPDFBuilder&, std::string& s) {
         // Moves to the first point and draws lines to the others, each command followed by a
         // space, with nothing closing the path.
         TIEPDFBuilder::OpPolyline(s, {{0, 0}, {1, 2}, {3, 4}});
     },
     "\n0.00 0.00 m 1.00 2.00 l 3.00 4.00 l "},
    {"curve", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpCurve(s, 1, 2, 3, 4, 5, 6); },
     "\n1.00 2.00 3.00 4.00 5.00 6.00 c"},
    {"lineCap", [](TIEPDFBuilder&, std::string& s) { TIEPDFBuilder::OpLineCap(s, 1); }, "\n1 J"},
    {"strokeCloseFillStroke",
     [](TIEPDFBuilder&, std::string& s)
     {
         // Three calls in a row show that each adds its own line after what is already there.
         TIEPDFBuilder::OpStroke(s);
         TIEPDFBuilder::OpClose(s);
         TIEPDFBuilder::OpFillStroke(s);
     },
     "\nS\nh\nB"},
};

class ContentOperator : public testing::TestWithParam<TOperatorCase>
{
};

TEST_P(ContentOperator, AppendsItsExactText)
{
    TIEPDFBuilder builder;
    // Starting from "x" shows the operator appends and never clears existing text.
    std::string out = "x";
    GetParam().op(builder, out);
    EXPECT_EQ(out, "x" + GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(TIEPDFBuilder, ContentOperator, testing::ValuesIn(kOperatorCases),
                         testsupport::TCaseName());

TEST(TIEPDFBuilder, DrawingUsesTheCurrentPageAndNeedsOne)
{
    TIEPDFBuilder builder;
    // FlipY takes its height from the current page, so before the first AddPage there is none and
    // it throws.
    EXPECT_THROW(builder.FlipY(10), std::logic_error);
    builder.AddPage(100, 842);
    // FlipY gives page height minus y: 842 - 42 = 800, and after the second page 300 - 42 = 258.
    EXPECT_DOUBLE_EQ(builder.FlipY(42), 800);
    builder.AddPage(100, 300);
    EXPECT_EQ(builder.CurrentPage(), 1);
    EXPECT_DOUBLE_EQ(builder.FlipY(42), 258);

    // AppendToPage writes to the page it is given, not the current one: page 0 gets the text while
    // current page 1 stays empty.
    builder.AppendToPage(0, "\nq");
    builder.AppendToPage(0, "\nQ");
    EXPECT_EQ(
        std::string(builder.PageContent(0).Data().begin(), builder.PageContent(0).Data().end()),
        "\nq\nQ");
    EXPECT_TRUE(builder.PageContent(1).Data().empty());
    EXPECT_THROW(builder.PageContent(2), std::out_of_range);
    EXPECT_THROW(builder.AppendToPage(-1, "x"), std::out_of_range);
}

TEST(TIEPDFBuilder, ASecondSaveIsRefused)
{
    TIEPDFBuilder builder;
    builder.AddPage(10, 10);
    SaveToString(builder);
    pdf::TMemorySink sink;
    // After one save, both a second save and a new page are refused. The refusal comes before any
    // byte reaches the sink, so its position stays 0.
    EXPECT_THROW(builder.SaveToStream(sink, FixedInfo()), std::logic_error);
    EXPECT_THROW(builder.AddPage(10, 10), std::logic_error);
    EXPECT_EQ(sink.Position(), 0u);
}

TEST(TIEPDFBuilder, FileIdentifierIsRandomAndRepeated)
{
    // \1 requires both identifiers in the ID array to match; two separate builders must still
    // differ.
    const std::regex id("/ID \\[<([0-9a-f]{32})> <\\1>\\]>>");
    std::smatch first;
    std::smatch second;
    TIEPDFBuilder a;
    TIEPDFBuilder b;
    const std::string pdfA = SaveToString(a);
    const std::string pdfB = SaveToString(b);
    ASSERT_TRUE(std::regex_search(pdfA, first, id));
    ASSERT_TRUE(std::regex_search(pdfB, second, id));
    EXPECT_NE(first[1].str(), second[1].str());
}

TEST(TGuid, FieldsAreWrittenInOrderInLowerCase)
{
    const TGuid guid{
        0x01234567u, 0x89ABu, 0xCDEFu, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0xF7}};
    // ToHex writes the 32-bit field, the two 16-bit fields, then the eight bytes, all as
    // zero-padded lower-case hex, 32 digits in all.
    EXPECT_EQ(guid.ToHex(), "0123456789abcdef00112233445566f7");
    const std::string created = TGuid::Create().ToHex();
    // Index 12 is the first digit of the third field, after 8 + 4 digits.
    EXPECT_EQ(created[12], '4'); // version 4: random
}

// A sink that fails after a number of bytes, like a full disk.
class TFailingSink : public IByteSink
{
public:
    // failAfterBytes is how many bytes are accepted in total. A write that would go past it throws
    // before counting anything, while one that reaches it exactly succeeds.
    explicit TFailingSink(std::uint64_t failAfterBytes) : m_left(failAfterBytes) {}
    using IByteSink::Write;
    void Write(const void*, std::size_t count) override
    {
        if (count > m_left)
            throw EPdfError("disk full");
        m_left -= count;
        m_position += count;
    }
    std::uint64_t Position() const override { return m_position; }

private:
    std::uint64_t m_left;
    std::uint64_t m_position = 0;
};

TEST(TIEPDFBuilder, WriteErrorsReachTheCaller)
{
    // With 0 even the first write fails; the larger limits fail later in the save. Wherever the
    // failure happens, the EPdfError must come out of SaveToStream.
    for (const std::uint64_t failAfter : {0ull, 100ull, 400ull})
    {
        TIEPDFBuilder builder;
        builder.AddPage(10, 10);
        AddStandInImage(builder, 10, 10);
        TFailingSink sink(failAfter);
        EXPECT_THROW(builder.SaveToStream(sink, FixedInfo()), EPdfError) << failAfter;
    }
}

TEST(TFileSink, AFullDiskIsReportedNotIgnored)
{
    // /dev/full opens normally but fails every write with "No space left on device".
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "/dev/full is not available";
    TIEPDFBuilder builder;
    builder.AddPage(10, 10);
    TFileSink sink(fd, "/dev/full");
    try
    {
        builder.SaveToStream(sink, FixedInfo()); // small enough to sit in the write buffer
        // Close sits inside the try because buffered bytes may only reach the descriptor there,
        // and that failure has to throw as well.
        sink.Close();
        FAIL() << "writing to a full disk succeeded";
    }
    catch (const EPdfError& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  "Unable to write to the file /dev/full: No space left on device");
    }
}

// ---- documents beyond 4 GiB ----

// Counts every byte but keeps only what comes after a given position, so that the end of a
// document of many gigabytes can be read back without holding the rest.
class TTailSink : public IByteSink
{
public:
    // Bytes before keepFrom are counted but dropped; only later ones go into the tail.
    explicit TTailSink(std::uint64_t keepFrom) : m_keepFrom(keepFrom) {}
    using IByteSink::Write;
    void Write(const void* data, std::size_t count) override
    {
        const auto* bytes = static_cast<const char*>(data);
        // Only a write that ends past keepFrom keeps anything, and skip drops the part before
        // keepFrom. With keepFrom 100, position 90 and 20 bytes, 10 are dropped and 10 kept.
        if (m_position + count > m_keepFrom)
        {
            const std::uint64_t skip = m_position >= m_keepFrom ? 0 : m_keepFrom - m_position;
            m_tail.append(bytes + skip, count - static_cast<std::size_t>(skip));
        }
        m_position += count;
    }
    std::uint64_t Position() const override { return m_position; }
    const std::string& Tail() const { return m_tail; }

private:
    std::uint64_t m_keepFrom;
    std::uint64_t m_position = 0;
    std::string m_tail;
};

// An object whose text is a long run of spaces, standing in for a huge image stream.
class TBulkObject : public TIEPDFObject
{
public:
    explicit TBulkObject(std::uint64_t size) : m_size(size) {}
    void WriteTo(IByteSink& sink) override
    {
        // One shared 1 MiB block of spaces is written repeatedly, so 5 GiB of output needs no 5
        // GiB buffer.
        static const std::string kBlock(1u << 20, ' ');
        // SetOffset records where the object begins before any byte is written.
        SetOffset(sink.Position());
        for (std::uint64_t left = m_size; left > 0;)
        {
            const std::size_t part =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock.size()));
            sink.Write(kBlock.data(), part);
            left -= part;
        }
    }

private:
    std::uint64_t m_size;
};

TEST(TIEPDFBuilder, OffsetsBeyondFourGibibytesStayExact)
{
    // 5 << 30 is 5 GiB, 5 368 709 120 bytes, past 2^32 = 4 294 967 296.
    const std::uint64_t bulk = 5ull << 30;
    TBulkObject big(bulk);
    TIEPDFBuilder builder;
    builder.RegisterObject(big); // object 4
    builder.AddPage(10, 10);     // content 5, page 6
    // Keeping from the bulk size keeps everything after the first 5 GiB: the end of object 4 and
    // all that follows it.
    TTailSink sink(bulk);
    builder.SaveToStream(sink, FixedInfo());

    // Everything after object 4 lies beyond 5 GiB: its objects and the xref keep full offsets.
    const std::string& tail = sink.Tail();
    const auto xref = tail.find("xref\n");
    ASSERT_NE(xref, std::string::npos);
    // base is the file offset of the first kept byte, so base plus an index into tail is a full
    // file offset.
    const std::uint64_t base = sink.Position() - tail.size();
    const std::string contentLine = "\n5 0 obj\n";
    // The +1 skips the newline that ends the previous object, giving where the "5 0 obj" line
    // starts.
    const std::uint64_t content = base + tail.find(contentLine) + 1;
    ASSERT_GT(content, bulk);
    const std::string entries = tail.substr(xref);
    // The xref entry must carry the full offset, zero-padded to ten digits, not a value cut to 32
    // bits.
    EXPECT_NE(entries.find(PadLeft(std::to_string(content), 10, '0') + " 00000 n \n"),
              std::string::npos)
        << entries;
    EXPECT_NE(entries.find("startxref\n" + std::to_string(base + xref) + "\n%%EOF\n"),
              std::string::npos)
        << entries;
}

TEST(TIEPDFBuilder, OffsetsBeyondTenDigitsAreRefused)
{
    // 10 000 000 000 has eleven digits, one more than an xref entry holds, so the objects after it
    // cannot be listed.
    TBulkObject big(10'000'000'000ull);
    TIEPDFBuilder builder;
    builder.RegisterObject(big);
    builder.AddPage(10, 10); // lies beyond the ten digits of an xref entry
    // A keepFrom of the largest value keeps no bytes; only the counted position matters here.
    TTailSink sink(~0ull);
    EXPECT_THROW(builder.SaveToStream(sink, FixedInfo()), EPdfError);
}

// ---- files ----

TEST(TIEPDFBuilder, SaveToFileIntoAMissingFolderNamesThePathAndLeavesNothing)
{
    testsupport::TTempDir dir;
    const auto target = dir / "no-such-folder" / "out.pdf";
    TIEPDFBuilder builder;
    builder.AddPage(10, 10);
    try
    {
        builder.SaveToFile(target, FixedInfo());
        FAIL() << "saving into a missing folder succeeded";
    }
    catch (const EPdfError& error)
    {
        EXPECT_EQ(std::string(error.what()),
                  "Unable to create the file " + target.string() + ": No such file or directory");
    }
    // A failed save must not create the missing folder either.
    EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
}

TEST(TIEPDFBuilder, SaveToFileOverAFolderFailsAndCleansUp)
{
    testsupport::TTempDir dir;
    const auto target = dir / "taken";
    std::filesystem::create_directory(target);
    TIEPDFBuilder builder;
    builder.AddPage(10, 10);
    // A folder already holds the target name, so no file can be created there.
    EXPECT_THROW(builder.SaveToFile(target, FixedInfo()), EPdfError);
    // Only the folder that was in the way remains: the partly written file is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST(TIEPDFBuilder, SaveToFileReplacesAnOlderFileWhole)
{
    testsupport::TTempDir dir;
    const auto target = dir / "out.pdf";
    // The older file is far longer than the new document, so any part of it left after the save
    // would show as a run of x.
    testsupport::WriteFileText(target, std::string(100'000, 'x'));
    TIEPDFBuilder builder;
    builder.AddPage(200, 100);
    AddBlackText(builder, "1", 100, 82, 8);
    builder.SaveToFile(target, FixedInfo());
    const std::string written = testsupport::ReadFileText(target);
    EXPECT_EQ(written.rfind("%PDF-1.4\n", 0), 0u);
    EXPECT_EQ(written.substr(written.size() - 6), "%%EOF\n");
    // Eleven x in a row can only come from the old file's content, not from the new document.
    EXPECT_EQ(written.find('x' + std::string(10, 'x')), std::string::npos);
    EXPECT_TRUE(testsupport::QpdfCheck(target));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // umask can only be read by setting it, so it is set to 0 and put straight back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022, for example, the expected mode is 0644.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask); // an ordinary file, not an owner-only one
}

TEST(TIEPDFBuilder, SaveToFileTakesTheLongestFileName)
{
    testsupport::TTempDir dir;
    // 251 characters plus ".pdf" make 255 bytes.
    const auto target = dir / (std::string(251, 'n') + ".pdf"); // 255 bytes, the limit
    TIEPDFBuilder builder;
    builder.AddPage(10, 10);
    builder.SaveToFile(target, FixedInfo());
    EXPECT_TRUE(testsupport::QpdfCheck(target));
}

TEST(TIEPDFBuilder, WholeDocumentPassesQpdfAndRenders)
{
    testsupport::TTempDir dir;
    const auto target = dir / "doc.pdf";
    TIEPDFBuilder builder;
    builder.AddPage(595, 842);
    AddBlackText(builder, "1", 297, 814, 18);
    builder.AddPage(200, 100);
    // The colour 0x0000FF is what the colour operators turn into pure red; the red-pixel count
    // below depends on it.
    builder.AddText("Velmora", "Helvetica-Bold", 20, 20, 30, 0, 0x0000FF, 1, 0x0000FF, 1, 0, 1);
    AddBlackText(builder, "2", 100, 82, 8);
    TDocumentInfo info = FixedInfo();
    info.title = "Render check";
    builder.SaveToFile(target, info);
    ASSERT_TRUE(testsupport::QpdfCheck(target));

    // At 72 dpi one pixel is one point, so the bitmap has the page's size, and its rows count from
    // the top edge.
    const auto first = testsupport::RenderPdfPage(target, 1, 72);
    ASSERT_EQ(first.width, 595);
    ASSERT_EQ(first.height, 842);
    // The page number "1" sits just right of the middle, its baseline 10 points up.
    int dark = 0;
    // Rows 812 to 833 lie just above the baseline, 10 points over the bottom edge, and columns 295
    // to 309 cover the digit placed at x 297.
    for (int y = 842 - 30; y < 842 - 8; ++y)
        for (int x = 295; x < 310; ++x)
            dark += first.At(x, y)[0] < 128 ? 1 : 0;
    EXPECT_GT(dark, 10);
    // A point far from any drawing stays white.
    EXPECT_EQ(first.At(100, 100)[0], 255);

    const auto second = testsupport::RenderPdfPage(target, 2, 72);
    ASSERT_EQ(second.width, 200);
    ASSERT_EQ(second.height, 100);
    int red = 0;
    // The text's translate y is 100 - 20 - 30 = 50, so its baseline is row 50 from the top and the
    // glyphs rise into rows 20 to 49.
    for (int y = 20; y < 50; ++y)
        for (int x = 20; x < 140; ++x)
        {
            const auto* p = second.At(x, y);
            red += (p[0] > 200 && p[1] < 80 && p[2] < 80) ? 1 : 0;
        }
    EXPECT_GT(red, 100);
}

TEST(TIEPDFBuilder, ChineseTitleRoundTripsThroughPdfinfo)
{
    testsupport::TTempDir dir;
    const auto target = dir / "title.pdf";
    TIEPDFBuilder builder;
    builder.AddPage(100, 100);
    TDocumentInfo info = FixedInfo();
    info.title =
        "\xE5\x9B\xBE\xE7\x89\x87\xE8\xBD\xAC PDF (\xE6\xB5\x8B\xE8\xAF\x95)"; // 图片转 PDF (测试)
    // Mixes a non-ASCII Latin letter with a backslash, so the UTF-16 encoding and the escaping
    // have to survive together.
    info.author = "Zo\xC3\xAB \\ Smith";
    info.subject = "plain (ascii)";
    info.keywords = "\xE5\xA4\xA9\xE7\xA9\xBA"; // 天空
    builder.SaveToFile(target, info);
    ASSERT_TRUE(testsupport::QpdfCheck(target));
    // With -enc UTF-8, pdfinfo turns the stored text strings back into UTF-8, so the printed
    // values must equal the input.
    const auto result = testsupport::RunCommand({"pdfinfo", "-enc", "UTF-8", target.string()});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Title:           " + info.title + "\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Author:          " + info.author + "\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Subject:         plain (ascii)\n"), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("Keywords:        " + info.keywords + "\n"), std::string::npos)
        << result.output;
}

} // namespace
