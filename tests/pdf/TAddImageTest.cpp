/*
 * Exercises TIEPDFBuilder::AddImage: the drawing commands appended to the current page, how
 * requested sizes resolve against the bitmap, the image and soft-mask dictionaries for each pixel
 * format and compression, resource names and object numbers, refused calls, and a failing spool
 * file. Pictures are made as 1-bit or 24-bit bitmaps, the latter stored blue, green, red.
 * WrittenStream splits a stream as written into its dictionary and data. The round-trip tests save
 * whole documents, check them with qpdf and render them with pdftoppm. Depending on the
 * compression, they also compare the data decoded by libjpeg or libtiff.
 */
#include "pdf/TIEPDFBuilder.h"

#include "imaging/TIEBitmap.h"
#include "pdf/TMemorySink.h"
#include "platform/TTempFile.h"

#include "PdfTestUtil.h"
#include "TJpegOracle.h"
#include "TTiffOracle.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using imaging::TIEBitmap;
using imaging::TPixelFormat;
using pdf::TCompression;
using pdf::TIEPDFBuilder;

// ---- pictures ----

TIEBitmap Noise1(int width, int height, unsigned seed = 1)
{
    TIEBitmap bitmap(width, height, TPixelFormat::Bit1);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (auto* p = bitmap.ScanLine(y); p != bitmap.ScanLine(y) + bitmap.RowBytes(); ++p)
            *p = static_cast<std::uint8_t>(random()); // the bits past the width too
    return bitmap;
}

TIEBitmap Uniform1(int width, int height, bool white)
{
    TIEBitmap bitmap(width, height, TPixelFormat::Bit1);
    // Rows are filled as one block of RowBytes * height bytes, with 0xFF for white.
    std::fill(bitmap.Bits(), bitmap.Bits() + bitmap.RowBytes() * height, white ? 0xFF : 0x00);
    return bitmap;
}

// A scanned-looking page: white, with lines of small dark marks and a rule near the bottom.
TIEBitmap TextPage1(int width, int height)
{
    TIEBitmap bitmap = Uniform1(width, height, true);
    std::mt19937 random(9);
    // Text lines start at row 6, 15 rows apart, while 10 more rows fit. Marks are 9 rows tall and
    // start 5 to 10 pixels apart.
    for (int line = 6; line + 10 < height; line += 15)
        for (int x = 4; x + 9 < width; x += 5 + static_cast<int>(random() % 6))
            for (int y = 0; y < 9; ++y)
                for (int dx = 0; dx < (y % 3 == 0 ? 4 : 1) + static_cast<int>(random() % 2); ++dx)
                    bitmap.SetWhite(x + dx + y / 4, line + y, false);
    // A black rule across the whole width, two rows above the bottom edge.
    for (int x = 0; x < width; ++x)
        bitmap.SetWhite(x, height - 2, false);
    return bitmap;
}

// Writes one 24-bit pixel in the bitmap's blue, green, red byte order.
void SetBgr(TIEBitmap& bitmap, int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

TIEBitmap Noise24(int width, int height, unsigned seed = 2)
{
    TIEBitmap bitmap(width, height, TPixelFormat::Rgb24);
    std::mt19937 random(seed);
    std::generate(bitmap.Bits(), bitmap.Bits() + bitmap.RowBytes() * height,
                  [&random] { return static_cast<std::uint8_t>(random()); });
    return bitmap;
}

TIEBitmap Uniform24(int width, int height, std::uint8_t value)
{
    TIEBitmap bitmap(width, height, TPixelFormat::Rgb24);
    std::fill(bitmap.Bits(), bitmap.Bits() + bitmap.RowBytes() * height, value);
    return bitmap;
}

// A photo-like picture: smooth colour changes, one step a pixel at most.
TIEBitmap Gradient24(int width, int height)
{
    TIEBitmap bitmap(width, height, TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetBgr(bitmap, x, y, static_cast<std::uint8_t>(200 - (x + y) % 300 / 2),
                   static_cast<std::uint8_t>(60 + y % 180),
                   static_cast<std::uint8_t>(40 + x % 200));
    return bitmap;
}

// A coloured page: white with lines of small coloured marks.
TIEBitmap ColourPage24(int width, int height)
{
    TIEBitmap bitmap = Uniform24(width, height, 255);
    std::mt19937 random(4);
    for (int line = 6; line + 10 < height; line += 15)
        for (int x = 4; x + 9 < width; x += 5 + static_cast<int>(random() % 6))
        {
            // Each mark gets its own red below 128 and its own blue, with green fixed at 20,
            // painted as a 4 x 9 block.
            const auto r = static_cast<std::uint8_t>(random() % 128);
            const auto b = static_cast<std::uint8_t>(random() % 256);
            for (int y = 0; y < 9; ++y)
                for (int dx = 0; dx < 4; ++dx)
                    SetBgr(bitmap, x + dx, line + y, r, 20, b);
        }
    return bitmap;
}

// What a renderer should show for a bitmap pixel, as red, green, blue.
std::array<std::uint8_t, 3> Expected(const TIEBitmap& bitmap, int x, int y)
{
    // A 1-bit pixel shows as pure white or pure black. A colour pixel's stored blue, green, red is
    // reversed into red, green, blue.
    if (bitmap.PixelFormat() == TPixelFormat::Bit1)
    {
        const std::uint8_t v = bitmap.IsWhite(x, y) ? 255 : 0;
        return {v, v, v};
    }
    const std::uint8_t* p = bitmap.ScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// ---- reading back what the builder made ----

// The dictionary text and the data of a stream as it writes itself into a document.
struct TStreamParts
{
    std::string dict;
    Bytes data;
};

TStreamParts WrittenStream(pdf::TIEPDFStreamObject& stream)
{
    pdf::TMemorySink sink;
    stream.WriteTo(sink);
    const std::string& text = sink.Bytes();
    // "\nstream\n" is 8 characters long. The data lies between its end and the last "\nendstream",
    // and everything before it is the dictionary.
    const auto start = text.find("\nstream\n");
    const auto end = text.rfind("\nendstream");
    // An endstream that begins before the data could start means the text is no stream. An empty
    // pair is returned after the failure is recorded.
    if (start == std::string::npos || end == std::string::npos || end < start + 8)
    {
        ADD_FAILURE() << "not a stream: " << text.substr(0, 200);
        return {};
    }
    return {text.substr(0, start), Bytes(text.begin() + static_cast<std::ptrdiff_t>(start + 8),
                                         text.begin() + static_cast<std::ptrdiff_t>(end))};
}

std::string Content(TIEPDFBuilder& builder, int page)
{
    // The page's content stream as text, for searching for drawing commands.
    const Bytes& data = builder.PageContent(page).Data();
    return {data.begin(), data.end()};
}

std::string Text(pdf::TIEPDFObject& object)
{
    pdf::TMemorySink sink;
    object.WriteTo(sink);
    return sink.Bytes();
}

// ---- drawing ----

struct TDrawCase
{
    const char* name;
    int pageWidth, pageHeight;
    int width, height;
    double x, y, angle, opacity;
    const char* content;
};

void PrintTo(const TDrawCase& c, std::ostream* os)
{
    *os << c.name;
}

// For FullPage, the move goes to the box centre (595 / 2, 842 / 2) = (297.5, 421), the stretch is
// the box size, and the -0.5 shift centres the unit image square. Opacity 1 uses GSF255.
const TDrawCase kDrawCases[] = {
    {"FullPage", 595, 842, 595, 842, 0, 0, 0, 1,
     "\nq\n1. 0. 0. 1. 297.50 421.00 cm\n595.00 0. 0. 842.00 0. 0. cm"
     "\n1. 0. 0. 1. -0.50 -0.50 cm\n/GSF255 gs\n/lm0 Do\nQ"},
    // The box's centre, from the top-left corner, in PDF coordinates.
    {"OffsetBox", 200, 100, 51, 20, 10.25, 30, 0, 1,
     "\nq\n1. 0. 0. 1. 35.75 60.00 cm\n51.00 0. 0. 20.00 0. 0. cm"
     "\n1. 0. 0. 1. -0.50 -0.50 cm\n/GSF255 gs\n/lm0 Do\nQ"},
    // Turned about the centre: the rotation sits between moving there and stretching.
    {"TurnedAndHalfTransparent", 100, 100, 40, 20, 0, 0, 90, 0.5,
     "\nq\n1. 0. 0. 1. 20.00 90.00 cm\n0.00 1.00 -1.00 0.00 0 0 cm\n40.00 0. 0. 20.00 0. 0. cm"
     "\n1. 0. 0. 1. -0.50 -0.50 cm\n/GSF127 gs\n/lm0 Do\nQ"},
};

class AddImageDrawing : public testing::TestWithParam<TDrawCase>
{
};

TEST_P(AddImageDrawing, AppendsTheDrawingToTheCurrentPage)
{
    const TDrawCase& c = GetParam();
    TIEPDFBuilder builder;
    builder.AddPage(c.pageWidth, c.pageHeight);
    builder.AddImage(c.width, c.height, c.x, c.y, Noise24(4, 3), c.angle, c.opacity,
                     TCompression::None);
    EXPECT_EQ(Content(builder, 0), c.content);
}

INSTANTIATE_TEST_SUITE_P(TAddImage, AddImageDrawing, testing::ValuesIn(kDrawCases),
                         testsupport::TCaseName());

// ---- placed size ----

struct TSizeCase
{
    const char* name;
    int width, height;     // as handed in
    const char* scaleLine; // the stretch that results, for a 40 x 30 bitmap
};

void PrintTo(const TSizeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Expected stretches for a 40 x 30 bitmap. -1 beside 60 gives 60 * 40 / 30 = 80, and 100 beside -1
// gives 100 * 30 / 40 = 75. Other negatives count by their size, and -1 with -2 passes through
// unchanged.
const TSizeCase kSizeCases[] = {
    {"ZeroIsOnePointAPixel", 0, 0, "\n40.00 0. 0. 30.00 0. 0. cm"},
    {"MinusOneWidthKeepsAspect", -1, 60, "\n80.00 0. 0. 60.00 0. 0. cm"},
    {"MinusOneHeightKeepsAspect", 100, -1, "\n100.00 0. 0. 75.00 0. 0. cm"},
    {"MinusOneHeightUsesResolvedWidth", 0, -1, "\n40.00 0. 0. 30.00 0. 0. cm"},
    {"MinusOneWidthAgainstZeroHeightIsOne", -1, 0, "\n1.00 0. 0. 30.00 0. 0. cm"},
    {"OtherNegativesCountByTheirSize", -5, 7, "\n5.00 0. 0. 7.00 0. 0. cm"},
    {"NegativeHeightCountsBySize", 3, -7, "\n3.00 0. 0. 7.00 0. 0. cm"},
    {"BothNegativeAsGiven", -1, -2, "\n-1.00 0. 0. -2.00 0. 0. cm"},
};

class AddImageSize : public testing::TestWithParam<TSizeCase>
{
};

TEST_P(AddImageSize, ResolvesAgainstTheBitmap)
{
    const TSizeCase& c = GetParam();
    TIEPDFBuilder builder;
    builder.AddPage(500, 500);
    builder.AddImage(c.width, c.height, 0, 0, Noise24(40, 30), 0, 1, TCompression::None);
    // Only the stretch line is looked for; the rest of the content is covered by the drawing
    // cases.
    EXPECT_NE(Content(builder, 0).find(c.scaleLine), std::string::npos) << Content(builder, 0);
}

INSTANTIATE_TEST_SUITE_P(TAddImage, AddImageSize, testing::ValuesIn(kSizeCases),
                         testsupport::TCaseName());

// ---- image dictionaries ----

constexpr const char* kFaxParms = "/DecodeParms << /K %K\n/BlackIs1 true\n/Columns 10\n/Rows 2\n"
                                  "/EndOfLine false\n/Uncompressed true\n/EncodedByteAlign false\n"
                                  "/EndOfBlock false\n>>\n";

struct TDictCase
{
    const char* name;
    bool oneBit;
    TCompression compression;
    const char* filter; // the entries between Length and ColorSpace; %K stands for K's value
    const char* k;
};

void PrintTo(const TDictCase& c, std::ostream* os)
{
    *os << c.name;
}

// 1-bit JPEG is written as Group 3 fax. Colour run-length and fax requests are stored
// uncompressed. K -1 selects Group 4 and K 1 Group 3 in CCITTFaxDecode.
const TDictCase kDictCases[] = {
    {"Bilevel0Uncompressed", true, TCompression::None, "", ""},
    {"Bilevel1RunLength", true, TCompression::Rle, "/Filter [/RunLengthDecode ]\n", ""},
    {"Bilevel2Group4", true, TCompression::G4, "/Filter /CCITTFaxDecode\n", "-1"},
    {"Bilevel3Group3", true, TCompression::G3, "/Filter /CCITTFaxDecode\n", "1"},
    {"Bilevel4IsGroup3", true, TCompression::Jpeg, "/Filter /CCITTFaxDecode\n", "1"},
    {"Bilevel5Lzw", true, TCompression::Lzw, "/Filter /LZWDecode\n", ""},
    {"Colour0Uncompressed", false, TCompression::None, "", ""},
    {"Colour1Uncompressed", false, TCompression::Rle, "", ""},
    {"Colour2Uncompressed", false, TCompression::G4, "", ""},
    {"Colour3Uncompressed", false, TCompression::G3, "", ""},
    {"Colour4Jpeg", false, TCompression::Jpeg, "/Filter /DCTDecode\n", ""},
    {"Colour5Lzw", false, TCompression::Lzw, "/Filter /LZWDecode\n", ""},
};

class AddImageDictionary : public testing::TestWithParam<TDictCase>
{
};

TEST_P(AddImageDictionary, EntriesInOrder)
{
    const TDictCase& c = GetParam();
    // 1-bit: 10 pixels a row, so 2 bytes with 6 unused bits (set, to see them kept).
    const TIEBitmap bitmap = c.oneBit ? Noise1(10, 2) : Noise24(10, 2);
    TIEPDFBuilder builder;
    builder.AddPage(100, 100);
    builder.AddImage(0, 0, 0, 0, bitmap, 0, 1, c.compression);
    ASSERT_EQ(builder.ImageStreamCount(), 1u);
    pdf::TIEPDFStreamObject& stream = builder.ImageStream(0);
    EXPECT_TRUE(stream.IsSpooled()) << "image data goes to a spool file at once";

    const TStreamParts parts = WrittenStream(stream);
    std::string filter = c.filter;
    // Only the fax cases have a K, and only they get decode parameters.
    if (*c.k != '\0')
    {
        std::string parms = kFaxParms;
        parms.replace(parms.find("%K"), 2, c.k);
        filter += parms;
    }
    // The entries must come in this exact order. Length must equal the data actually written.
    const std::string expected = "<< /Type /XObject\n/Subtype /Image\n/Length " +
                                 std::to_string(parts.data.size()) + "\n" + filter +
                                 (c.oneBit ? "/ColorSpace /DeviceGray\n/BitsPerComponent 1\n"
                                           : "/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n") +
                                 "/Width 10\n/Height 2\n>>";
    EXPECT_EQ(parts.dict, expected);

    // Only unfiltered data can be compared byte for byte with the bitmap.
    if (*c.filter == '\0')
    {
        // Stored as the rows: 1-bit exactly as held, colour turned to red, green, blue.
        Bytes raw;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < (c.oneBit ? 2 : 10); ++x)
            {
                if (c.oneBit)
                {
                    // The two bytes of each 1-bit row, spare bits included, go in unchanged.
                    raw.push_back(bitmap.ScanLine(y)[x]);
                    continue;
                }
                const auto rgb = Expected(bitmap, x, y);
                raw.insert(raw.end(), rgb.begin(), rgb.end());
            }
        EXPECT_EQ(parts.data, raw);
    }
    // The builder's first five objects come before the image, so the image is object 6 and the
    // first name is lm0.
    EXPECT_EQ(Text(builder.XObjectResources()), "<< /lm0 6 0 R\n>>");
}

INSTANTIATE_TEST_SUITE_P(TAddImage, AddImageDictionary, testing::ValuesIn(kDictCases),
                         testsupport::TCaseName());

// ---- soft masks and resource names ----

TEST(TAddImage, ColourWithAlphaWritesTheSoftMaskFirst)
{
    TIEBitmap bitmap = Noise24(3, 2);
    bitmap.AddAlphaChannel();
    const Bytes alpha = {0, 50, 100, 150, 200, 255};
    std::copy(alpha.begin(), alpha.end(), bitmap.AlphaScanLine(0));

    TIEPDFBuilder builder;
    builder.AddPage(100, 100);
    // Colour with alpha makes two image streams: the soft mask first, then the image.
    builder.AddImage(0, 0, 0, 0, bitmap, 0, 1, TCompression::Lzw);
    ASSERT_EQ(builder.ImageStreamCount(), 2u);
    // Objects: catalog 1, resources 2, info 3, content 4, page 5, mask 6, image 7.
    EXPECT_EQ(builder.ImageStream(0).ObjectNumber(), 6);
    EXPECT_EQ(builder.ImageStream(1).ObjectNumber(), 7);
    EXPECT_TRUE(builder.ImageStream(0).IsSpooled());

    const TStreamParts mask = WrittenStream(builder.ImageStream(0));
    // The mask is stored unfiltered: Length 6 is one grey byte for each of the 3 x 2 pixels, taken
    // from the alpha plane.
    EXPECT_EQ(mask.dict, "<< /Length 6\n/Type /XObject\n/Subtype /Image\n/ColorSpace /DeviceGray\n"
                         "/BitsPerComponent 8\n/Width 3\n/Height 2\n>>");
    EXPECT_EQ(mask.data, alpha);
    const TStreamParts image = WrittenStream(builder.ImageStream(1));
    const std::string ending = "/Width 3\n/Height 2\n/SMask 6 0 R\n>>";
    // Only the ending is compared, where the image dictionary points at the mask as object 6.
    EXPECT_EQ(image.dict.substr(image.dict.size() - ending.size()), ending) << image.dict;

    // The mask has a list position but no name: the image is lm1.
    EXPECT_EQ(Text(builder.XObjectResources()), "<< /lm1 7 0 R\n>>");
    EXPECT_NE(Content(builder, 0).find("\n/lm1 Do\n"), std::string::npos);
}

// JPEG data holds the colours laid over white; the mask says so with Matte, so that readers
// take the white back out instead of applying the transparency twice.
TEST(TAddImage, JpegSoftMaskCarriesAWhiteMatte)
{
    TIEBitmap bitmap = Noise24(3, 2);
    bitmap.AddAlphaChannel();
    TIEPDFBuilder builder;
    builder.AddPage(100, 100);
    builder.AddImage(0, 0, 0, 0, bitmap, 0, 1, TCompression::Jpeg);
    ASSERT_EQ(builder.ImageStreamCount(), 2u);
    // Only the JPEG case adds a white Matte to the mask dictionary.
    EXPECT_EQ(WrittenStream(builder.ImageStream(0)).dict,
              "<< /Length 6\n/Type /XObject\n/Subtype /Image\n/ColorSpace /DeviceGray\n"
              "/BitsPerComponent 8\n/Width 3\n/Height 2\n/Matte [1 1 1 ]\n>>");
}

TEST(TAddImage, BilevelWithAlphaGetsNoSoftMask)
{
    TIEBitmap bitmap = Noise1(10, 2);
    bitmap.AddAlphaChannel();
    TIEPDFBuilder builder;
    builder.AddPage(100, 100);
    builder.AddImage(0, 0, 0, 0, bitmap, 0, 1, TCompression::G4);
    // A 1-bit picture drops its alpha: one stream, no SMask, and the name lm0.
    ASSERT_EQ(builder.ImageStreamCount(), 1u);
    EXPECT_EQ(WrittenStream(builder.ImageStream(0)).dict.find("SMask"), std::string::npos);
    EXPECT_EQ(Text(builder.XObjectResources()), "<< /lm0 6 0 R\n>>");
}

TEST(TAddImage, TwoPicturesShareThePageAndOneGraphicsState)
{
    TIEPDFBuilder builder;
    builder.AddPage(100, 100);
    builder.AddImage(10, 10, 0, 0, Noise24(2, 2), 0, 1, TCompression::None);
    builder.AddImage(10, 10, 50, 50, Noise1(2, 2), 0, 1, TCompression::G4);
    const std::string content = Content(builder, 0);
    // Each picture is drawn inside its own q … Q pair, the second following the first directly.
    EXPECT_EQ(content.find("\nq\n"), 0u);
    EXPECT_NE(content.find("\n/lm0 Do\nQ\nq\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\n/lm1 Do\nQ"), std::string::npos) << content;
    EXPECT_EQ(Text(builder.XObjectResources()), "<< /lm0 6 0 R\n/lm1 7 0 R\n>>");
    // Both pictures are drawn at opacity 1, so they share the single GSF255 state.
    EXPECT_EQ(Text(builder.ExtGStateResources()), "<< /GSF255 << /ca 1\n>>\n>>");
}

// The soft mask and the image of one picture, and then the next picture, keep the numbering
// of the whole document: pages and images interleave in the order they are added.
TEST(TAddImage, NumbersInterleaveWithPages)
{
    TIEBitmap withAlpha = Noise24(2, 2);
    withAlpha.AddAlphaChannel();
    TIEPDFBuilder builder;
    builder.AddPage(100, 100);                                           // 4, 5
    builder.AddImage(0, 0, 0, 0, withAlpha, 0, 1, TCompression::Jpeg);   // mask 6, image 7 -> lm1
    builder.AddPage(100, 100);                                           // 8, 9
    builder.AddImage(0, 0, 0, 0, Noise1(3, 3), 0, 1, TCompression::Rle); // 10 -> lm2
    EXPECT_EQ(Text(builder.XObjectResources()), "<< /lm1 7 0 R\n/lm2 10 0 R\n>>");
    // The second picture is drawn only on the second page.
    EXPECT_EQ(Content(builder, 0).find("/lm2"), std::string::npos);
    EXPECT_NE(Content(builder, 1).find("\n/lm2 Do\n"), std::string::npos);

    const std::string pdfText = pdftest::SaveToString(builder);
    // The saved document is searched through its own xref, so object 7 must sit where the table
    // says.
    EXPECT_EQ(pdftest::ObjectAt(pdfText, 7).find("7 0 obj\n<< /Type /XObject\n/Subtype /Image\n"),
              0u);
    EXPECT_NE(pdftest::ObjectAt(pdfText, 7).find("/SMask 6 0 R\n>>\nstream\n"), std::string::npos);
}

// ---- contract and failure ----

TEST(TAddImage, RefusesWhatIsOutsideItsContract)
{
    TIEPDFBuilder noPage;
    // Without a page, AddImage refuses and adds no stream.
    EXPECT_THROW(noPage.AddImage(0, 0, 0, 0, Noise24(2, 2), 0, 1, TCompression::None),
                 std::logic_error);
    EXPECT_EQ(noPage.ImageStreamCount(), 0u);

    TIEPDFBuilder builder;
    builder.AddPage(10, 10);
    // An out-of-range compression value and an empty bitmap are both refused, leaving no stream
    // and no drawing behind.
    EXPECT_THROW(builder.AddImage(0, 0, 0, 0, Noise24(2, 2), 0, 1, static_cast<TCompression>(6)),
                 std::logic_error);
    EXPECT_THROW(builder.AddImage(0, 0, 0, 0, TIEBitmap(), 0, 1, TCompression::None),
                 std::logic_error);
    EXPECT_EQ(builder.ImageStreamCount(), 0u);
    EXPECT_EQ(Content(builder, 0), "");
}

// Sets an environment variable for one test and puts the old value back.
class TScopedEnv
{
public:
    // Remembers any previous value, then overwrites the variable.
    TScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    // Restores the previous value, or removes the variable if it had none. Copying is deleted so
    // this happens once.
    ~TScopedEnv()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    TScopedEnv(const TScopedEnv&) = delete;
    TScopedEnv& operator=(const TScopedEnv&) = delete;

private:
    // The caller's pointer is kept, so the name must outlive this object.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Without a spool file the error reaches the caller; the image belongs to the builder but is
// neither drawn nor named.
TEST(TAddImage, SpoolFailureLeavesTheImageUndrawn)
{
    testsupport::TTempDir dir;
    TIEPDFBuilder builder;
    builder.AddPage(10, 10);
    {
        // TMPDIR points at a directory that does not exist, so creating the spool file throws.
        const TScopedEnv tmp("TMPDIR", (dir / "missing").string());
        EXPECT_THROW(builder.AddImage(0, 0, 0, 0, Noise1(8, 8), 0, 1, TCompression::G4),
                     platform::ETempFileError);
    }
    // The stream stays counted, as the sixth object, but the page content and the XObject names
    // stay empty.
    EXPECT_EQ(builder.ImageStreamCount(), 1u);
    EXPECT_EQ(builder.ObjectCount(), 6);
    EXPECT_EQ(Content(builder, 0), "");
    EXPECT_EQ(Text(builder.XObjectResources()), "<< >>");
}

// ---- round trips: every compression, rendered by poppler and decoded by a second reader ----

struct TPicture
{
    const char* name;
    std::function<TIEBitmap()> make;
    bool smooth; // close to the source after JPEG coding
};

// Built once on first use. The cases include odd widths, a single pixel, and a 5000-pixel column
// and row.
const std::vector<TPicture>& BilevelPictures()
{
    static const std::vector<TPicture> pictures = {
        {"TextPage", [] { return TextPage1(301, 200); }, true},
        {"Noise", [] { return Noise1(64, 48); }, false},
        {"AllWhite", [] { return Uniform1(40, 30, true); }, true},
        {"AllBlack", [] { return Uniform1(40, 30, false); }, true},
        {"Width13", [] { return Noise1(13, 7, 5); }, false},
        {"OnePixel", [] { return Noise1(1, 1, 6); }, false},
        {"OneColumn", [] { return Noise1(1, 5000, 7); }, false},
        {"OneRow", [] { return Noise1(5000, 1, 8); }, false},
    };
    return pictures;
}

const std::vector<TPicture>& ColourPictures()
{
    static const std::vector<TPicture> pictures = {
        {"ColourPage", [] { return ColourPage24(301, 200); }, false},
        {"Gradient", [] { return Gradient24(120, 90); }, true},
        {"Noise", [] { return Noise24(64, 48); }, false},
        {"AllWhite", [] { return Uniform24(40, 30, 255); }, true},
        {"AllBlack", [] { return Uniform24(40, 30, 0); }, true},
        {"Width13", [] { return Noise24(13, 7, 5); }, false},
        {"OnePixel", [] { return Noise24(1, 1, 6); }, false},
        {"OneColumn", [] { return Gradient24(1, 5000); }, true},
        {"OneRow", [] { return Gradient24(5000, 1); }, true},
    };
    return pictures;
}

// Renders every page of a PDF with one pdftoppm run at 288 dpi: four pixels a point. Below
// four times enlargement poppler smooths images, so a picture shown at one point a pixel is
// checked at the centre of each 4 x 4 block, where it is drawn unsmoothed.
constexpr int kZoom = 4;

// Each page becomes a file named with a dash and its number. Keying the map by that number puts
// pages in numeric order, whatever the file names sort like.
std::vector<testsupport::TRgbImage> RenderAllPages(const std::filesystem::path& pdfPath)
{
    testsupport::TTempDir dir;
    const auto result = testsupport::RunCommand(
        {"pdftoppm", "-r", std::to_string(72 * kZoom), pdfPath.string(), (dir / "page").string()});
    // A failed run is reported and yields no pages, so the caller's page-count check fails.
    if (result.exitCode != 0)
    {
        ADD_FAILURE() << "pdftoppm failed: " << result.output;
        return {};
    }
    std::map<int, std::filesystem::path> files; // page number -> file
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    {
        const std::string stem = entry.path().stem().string();
        files[std::stoi(stem.substr(stem.rfind('-') + 1))] = entry.path();
    }
    std::vector<testsupport::TRgbImage> pages;
    for (const auto& [number, file] : files)
        pages.push_back(testsupport::ReadPnm(file));
    return pages;
}

struct TMatrixCase
{
    bool oneBit;
    TCompression compression;
};

// Names the case by pixel format and compression index, e.g. Bilevel2.
void PrintTo(const TMatrixCase& c, std::ostream* os)
{
    *os << (c.oneBit ? "Bilevel" : "Colour") << pdf::IndexOfCompression(c.compression);
}

class AddImageRoundTrip : public testing::TestWithParam<TMatrixCase>
{
};

// One document per pixel format and compression, one page per picture at one point a pixel.
// Lossless data must come back exactly from poppler and, for fax and LZW data, from libtiff;
// JPEG data must match libjpeg's own decoding and, for smooth pictures, the source.
TEST_P(AddImageRoundTrip, PopplerAndASecondDecoderSeeThePicture)
{
    const TMatrixCase& c = GetParam();
    const std::vector<TPicture>& pictures = c.oneBit ? BilevelPictures() : ColourPictures();
    std::vector<TIEBitmap> bitmaps;
    TIEPDFBuilder builder;
    for (const TPicture& picture : pictures)
    {
        bitmaps.push_back(picture.make());
        const TIEBitmap& bitmap = bitmaps.back();
        // Each page has the bitmap's size, so the picture fills it at one point a pixel.
        builder.AddPage(bitmap.Width(), bitmap.Height());
        builder.AddImage(0, 0, 0, 0, bitmap, 0, 1, c.compression);
    }
    ASSERT_EQ(builder.ImageStreamCount(), pictures.size());

    // JPEG applies only to colour. For 1-bit pictures it is Group 3 fax, and it counts with G4 and
    // G3 as fax.
    const bool jpeg = !c.oneBit && c.compression == TCompression::Jpeg;
    const bool lzw = c.compression == TCompression::Lzw;
    const bool fax =
        c.oneBit && (c.compression == TCompression::G4 || c.compression == TCompression::G3 ||
                     c.compression == TCompression::Jpeg);
    testsupport::TTempDir dir;
    std::vector<Bytes> encoded;
    // The encoded data of each image stream is taken before the document is saved.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        encoded.push_back(WrittenStream(builder.ImageStream(i)).data);

    const auto pdfPath = dir / "matrix.pdf";
    builder.SaveToFile(pdfPath, pdftest::FixedInfo());
    EXPECT_TRUE(testsupport::QpdfCheck(pdfPath));
    const auto pages = RenderAllPages(pdfPath);
    ASSERT_EQ(pages.size(), pictures.size());

    for (std::size_t i = 0; i < pictures.size(); ++i)
    {
        SCOPED_TRACE(pictures[i].name);
        const TIEBitmap& bitmap = bitmaps[i];
        const testsupport::TRgbImage& page = pages[i];
        ASSERT_EQ(page.width, bitmap.Width() * kZoom);
        ASSERT_EQ(page.height, bitmap.Height() * kZoom);
        // Samples the centre of each pixel's 4 x 4 block. Pixel (2, 1) is read at (10, 6).
        const auto shown = [&page](int x, int y)
        { return page.At(x * kZoom + kZoom / 2, y * kZoom + kZoom / 2); };

        if (jpeg)
        {
            const testsupport::TDecodedJpeg decoded = testsupport::DecodeWithLibjpeg(encoded[i]);
            ASSERT_EQ(decoded.width, bitmap.Width());
            ASSERT_EQ(decoded.height, bitmap.Height());
            int largest = 0;
            long long sourceError = 0;
            for (int y = 0; y < bitmap.Height(); ++y)
                for (int x = 0; x < bitmap.Width(); ++x)
                    for (int k = 0; k < 3; ++k)
                    {
                        const std::size_t at =
                            (static_cast<std::size_t>(y) * bitmap.Width() + x) * 3 + k;
                        const int rendered = shown(x, y)[k];
                        // The largest channel difference between poppler's rendering and libjpeg's
                        // decoding.
                        largest = std::max(largest, std::abs(rendered - int{decoded.rgb[at]}));
                        sourceError += std::abs(rendered - int{Expected(bitmap, x, y)[k]});
                    }
            EXPECT_LE(largest, 3) << "poppler and libjpeg disagree";
            if (pictures[i].smooth)
            {
                // Smooth pictures must also stay within an average of 3 a channel of the source.
                EXPECT_LE(static_cast<double>(sourceError) /
                              static_cast<double>(3 * bitmap.Width() * bitmap.Height()),
                          3.0);
            }
            continue;
        }

        int wrong = 0;
        // The search stops after five wrong pixels to keep the output short.
        for (int y = 0; y < bitmap.Height() && wrong < 5; ++y)
            for (int x = 0; x < bitmap.Width() && wrong < 5; ++x)
            {
                const auto want = Expected(bitmap, x, y);
                const std::uint8_t* got = shown(x, y);
                if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2])
                {
                    ++wrong;
                    ADD_FAILURE() << "pixel " << x << "," << y << " rendered " << int{got[0]} << " "
                                  << int{got[1]} << " " << int{got[2]} << ", expected "
                                  << int{want[0]} << " " << int{want[1]} << " " << int{want[2]};
                }
            }

        if (fax)
        {
            // libtiff reads the fax bits the encoder was given: the bitmap's own rows.
            const Bytes rows = testsupport::DecodeWithLibtiff(
                dir.Path(),
                c.compression == TCompression::G4 ? testsupport::TTiffCoding::Group4
                                                  : testsupport::TTiffCoding::Group3TwoD,
                encoded[i], bitmap.Width(), bitmap.Height());
            ASSERT_EQ(rows.size(), bitmap.RowBytes() * bitmap.Height());
            // Spare bits at the row end are not compared. For example, 13 pixels in 2 row bytes
            // leave 3 spare bits, so the last byte is compared under 0xF8.
            const int spare = static_cast<int>(bitmap.RowBytes() * 8) - bitmap.Width();
            const auto lastMask = static_cast<std::uint8_t>(0xFF << spare);
            for (int y = 0; y < bitmap.Height(); ++y)
                for (std::size_t b = 0; b < bitmap.RowBytes(); ++b)
                {
                    const std::uint8_t mask = b + 1 == bitmap.RowBytes() ? lastMask : 0xFF;
                    ASSERT_EQ(rows[y * bitmap.RowBytes() + b] & mask, bitmap.ScanLine(y)[b] & mask)
                        << "row " << y << " byte " << b;
                }
        }
        if (lzw)
        {
            // The PDF rows: 1-bit as held, colour as red, green, blue.
            Bytes expected;
            for (int y = 0; y < bitmap.Height(); ++y)
            {
                if (c.oneBit)
                {
                    expected.insert(expected.end(), bitmap.ScanLine(y),
                                    bitmap.ScanLine(y) + bitmap.RowBytes());
                    continue;
                }
                for (int x = 0; x < bitmap.Width(); ++x)
                {
                    const auto rgb = Expected(bitmap, x, y);
                    expected.insert(expected.end(), rgb.begin(), rgb.end());
                }
            }
            // The row length handed to libtiff is the bitmap's RowBytes.
            EXPECT_EQ(testsupport::DecodeWithLibtiff(
                          dir.Path(), testsupport::TTiffCoding::Lzw, encoded[i],
                          static_cast<int>(bitmap.RowBytes()), bitmap.Height()),
                      expected);
        }
    }
}

// A picture with transparency, laid over the white page by poppler through its soft mask:
// the mask's rows must line up with the picture's, top row first.
TEST(TAddImage, SoftMaskShowsThePageThrough)
{
    TIEBitmap bitmap = Gradient24(48, 36);
    bitmap.AddAlphaChannel();
    // The top 12 rows are fully transparent. Below them the left half is opaque and the right half
    // has alpha 100.
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            bitmap.AlphaScanLine(y)[x] =
                static_cast<std::uint8_t>(y < 12 ? 0 : (x < 24 ? 255 : 100));
    for (const TCompression compression :
         {TCompression::None, TCompression::Jpeg, TCompression::Lzw})
    {
        SCOPED_TRACE(pdf::IndexOfCompression(compression));
        TIEPDFBuilder builder;
        builder.AddPage(48, 36);
        builder.AddImage(0, 0, 0, 0, bitmap, 0, 1, compression);
        testsupport::TTempDir dir;
        const auto pdfPath = dir / "mask.pdf";
        builder.SaveToFile(pdfPath, pdftest::FixedInfo());
        EXPECT_TRUE(testsupport::QpdfCheck(pdfPath));
        const auto pages = RenderAllPages(pdfPath);
        ASSERT_EQ(pages.size(), 1u);
        // Lossless data must match within rounding; JPEG data on average (its blocks ring at
        // the edge between the white and the coloured rows), while where the mask is 0 the
        // page must show through whatever the JPEG holds there.
        const bool jpeg = compression == TCompression::Jpeg;
        long long totalError = 0;
        int wrong = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 48; ++x)
            {
                const int a = bitmap.AlphaScanLine(y)[x];
                const auto source = Expected(bitmap, x, y);
                const std::uint8_t* got = pages[0].At(x * kZoom + kZoom / 2, y * kZoom + kZoom / 2);
                for (int k = 0; k < 3; ++k)
                {
                    // The source laid over white, rounded. Source 40 under alpha 100 gives (4000 +
                    // 255 * 155 + 127) / 255 = 171.
                    const int want = (source[k] * a + 255 * (255 - a) + 127) / 255;
                    const int error = std::abs(int{got[k]} - want);
                    totalError += error;
                    // Lossless data, and fully transparent pixels in any coding, must be within 2.
                    // Visible JPEG pixels are only judged by the average below. The first five
                    // misses are reported.
                    if (error > ((jpeg && a != 0) ? 255 : 2) && ++wrong <= 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << k << ": "
                                      << int{got[k]} << ", expected " << want;
                }
            }
        // The average error a channel must stay within 1 for lossless data and 4 for JPEG.
        EXPECT_LE(static_cast<double>(totalError) / (48 * 36 * 3), jpeg ? 4.0 : 1.0);
    }
}

std::vector<TMatrixCase> MatrixCases()
{
    std::vector<TMatrixCase> cases;
    // Every compression index, for both 1-bit and colour pictures.
    for (const bool oneBit : {true, false})
        for (int index = 0; index < pdf::kCompressionCount; ++index)
            cases.push_back({oneBit, pdf::CompressionOfIndex(index)});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TAddImage, AddImageRoundTrip, testing::ValuesIn(MatrixCases()),
                         [](const auto& testInfo)
                         {
                             // Test names follow the same pattern as PrintTo, such as Colour4.
                             return std::string(testInfo.param.oneBit ? "Bilevel" : "Colour") +
                                    std::to_string(
                                        pdf::IndexOfCompression(testInfo.param.compression));
                         });

} // namespace
