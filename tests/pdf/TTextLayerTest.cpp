// The invisible text layer: its exact operators, its font program (checked by fontTools), and
// what poppler and MuPDF make of a document with it: the words found, placed and copied as
// written, and the page drawn exactly as without them.

#include "pdf/TTextLayer.h"
#include "PdfTestUtil.h"
#include "imaging/TIEBitmap.h"
#include "pdf/TTextLayerFont.h"
#include "support/TestSupport.h"
#include "support/TextLayerChecks.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace
{

using pdf::TTextBox;
using pdf::TTextLayer;
using pdf::TTextLine;
using pdf::TTextWord;
using testsupport::TTempDir;

TTextLine Line(TTextBox box, std::vector<TTextWord> words)
{
    TTextLine line;
    line.box = box;
    line.words = std::move(words);
    return line;
}

TTextWord Word(std::string text, TTextBox box)
{
    return TTextWord{std::move(text), box, /*confidence=*/90};
}

// A picture of stripes, so that a layer that drew anything would show on it.
imaging::TIEBitmap Stripes(int width, int height)
{
    imaging::TIEBitmap bitmap(width, height, imaging::TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t v = ((x / 7 + y / 5) % 2) ? 230 : 40;
            row[3 * x] = v;
            row[3 * x + 1] = static_cast<std::uint8_t>(255 - v);
            row[3 * x + 2] = v;
        }
    }
    return bitmap;
}

void WriteText(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(TTextLayer, LinesAreTextObjectsWithEachWordStretchedToItsBox)
{
    pdf::TIEPDFBuilder builder;
    builder.AddPage(200, 100);
    TTextLayer layer;
    layer.width = 100;
    layer.height = 50;
    layer.lines.push_back(
        Line({10, 10, 90, 30}, {Word("Ab", {10, 12, 40, 30}), Word("c", {50, 14, 60, 30})}));
    // The picture's box is 100 x 50 points at (20, 10): one pixel is one point.
    builder.AddTextLayer(layer, 20, 10, 100, 50);
    const auto& data = builder.PageContent(0).Data();
    // Size 20 (the line's height); baseline 100 - (10 + 30) + 0.2 x 20; "Ab" 30 points over two
    // glyphs of 20: 75 %; the space spans the 10-point gap; "c" 10 points over one glyph: 50 %.
    EXPECT_EQ(std::string(data.begin(), data.end()), "\nq\nBT\n/FT 20.00 Tf\n3 Tr"
                                                     "\n1 0 0 1 30.00 64.00 Tm\n75.00 Tz"
                                                     "\n<00010002> Tj\n50.00 Tz\n<0003> Tj"
                                                     "\n1 0 0 1 70.00 64.00 Tm\n50.00 Tz"
                                                     "\n<0004> Tj\nET\nQ");
}

TEST(TTextLayer, ToUnicodeMapWritesSurrogatePairsBeyondTheBasicPlane)
{
    const std::string map = pdf::BuildToUnicodeCMap({U'A', U'中', U'\U00020BB7'});
    EXPECT_NE(map.find("3 beginbfchar\n<0001> <0041>\n<0002> <4E2D>\n<0003> <D842DFB7>\n"
                       "endbfchar\n"),
              std::string::npos)
        << map;
    // More than 100 characters take several blocks.
    std::vector<char32_t> many;
    for (char32_t c = 0x4E00; c < 0x4E00 + 150; ++c)
        many.push_back(c);
    const std::string blocks = pdf::BuildToUnicodeCMap(many);
    EXPECT_NE(blocks.find("100 beginbfchar\n"), std::string::npos);
    EXPECT_NE(blocks.find("50 beginbfchar\n<0065> <4E64>\n"), std::string::npos);
}

TEST(TTextLayer, LayerWithoutWordsLeavesTheDocumentAsItWas)
{
    const auto make = [](bool withLayer)
    {
        pdf::TIEPDFBuilder builder;
        builder.AddPage(200, 100);
        builder.AddImage(100, 50, 20, 10, Stripes(40, 20), 0, 1, pdf::TCompression::None);
        if (withLayer)
        {
            TTextLayer layer;
            layer.width = 40;
            layer.height = 20;
            builder.AddTextLayer(layer, 20, 10, 100, 50);
            layer.lines.push_back(Line({0, 0, 10, 10}, {Word("\t", {0, 0, 10, 10})}));
            builder.AddTextLayer(layer, 20, 10, 100, 50);
        }
        return pdftest::SaveToString(builder);
    };
    // Compared without the random file identifiers; not printed (the image's bytes).
    EXPECT_TRUE(pdftest::WithoutId(make(true)) == pdftest::WithoutId(make(false)));
}

// The font program read by an independent parser: the tables a TrueType font needs, two glyphs
// without outlines, the checksums and the whole-font adjustment right.
TEST(TTextLayer, FontProgramIsAValidTrueTypeFontWithoutOutlines)
{
    TTempDir dir;
    WriteText(dir / "font.ttf", pdf::BuildEmptyTrueTypeFont());
    WriteText(dir / "check.py", R"(import struct, sys
from fontTools.ttLib import TTFont
data = open(sys.argv[1], 'rb').read()
padded = data + b'\0' * (-len(data) % 4)
total = sum(struct.unpack('>%dI' % (len(padded) // 4), padded)) & 0xFFFFFFFF
assert total == 0xB1B0AFBA, hex(total)
font = TTFont(sys.argv[1], checkChecksums=2)
for tag in ['OS/2', 'cmap', 'glyf', 'head', 'hhea', 'hmtx', 'loca', 'maxp', 'name', 'post']:
    assert tag in font, tag
assert font['maxp'].numGlyphs == 2
assert font['head'].unitsPerEm == 1000
assert font['hhea'].ascent == 800 and font['hhea'].descent == -200
glyf = font['glyf']
for name in font.getGlyphOrder():
    assert glyf[name].numberOfContours == 0, name
    assert font['hmtx'][name][0] == 1000, name
assert font['name'].getDebugName(6) == 'VelmoraText'
print('ok')
)");
    const auto result = testsupport::RunCommand(
        {"/usr/bin/python3", (dir / "check.py").string(), (dir / "font.ttf").string()});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output, "ok\n");
}

// A page with a picture and a layer over it, in the box of the picture.
class TTextLayerDocument : public testing::Test
{
protected:
    void SetUp() override
    {
        // The picture is 100 x 50 pixels drawn in 200 x 100 points at (50, 40): two points a
        // pixel.
        TTextLayer layer;
        layer.width = 100;
        layer.height = 50;
        layer.lines.push_back(
            Line({5, 5, 95, 15}, {Word("Receipt", {5, 5, 40, 15}), Word("total:", {45, 5, 70, 15}),
                                  Word("12,50", {75, 5, 95, 15})}));
        layer.lines.push_back(Line({5, 20, 60, 32}, {Word("扫描收据", {5, 20, 45, 32}),
                                                     Word("𠮷野家", {48, 20, 60, 32})}));
        layer.lines.push_back(Line({5, 36, 80, 46}, {Word("(a\\b)", {5, 36, 30, 46})}));
        Write(m_with, &layer);
        Write(m_without, nullptr);
    }

    void Write(const std::filesystem::path& file, const TTextLayer* layer)
    {
        pdf::TIEPDFBuilder builder;
        builder.AddPage(300, 200);
        builder.AddImage(200, 100, 50, 40, Stripes(100, 50), 0, 1, pdf::TCompression::Jpeg);
        if (layer)
            builder.AddTextLayer(*layer, 50, 40, 200, 100);
        builder.AddText("7", "Times-Roman", 150, 180, 10, 0, 0, 1, 0, 1, 0, 1);
        WriteText(file, pdftest::SaveToString(builder));
    }

    TTempDir m_dir;
    std::filesystem::path m_with = m_dir / "with.pdf";
    std::filesystem::path m_without = m_dir / "without.pdf";
};

TEST_F(TTextLayerDocument, IsValidAndGivesItsWordsBackInOrder)
{
    EXPECT_TRUE(testsupport::QpdfCheck(m_with));
    const std::string text = testsupport::PdfText(m_with);
    EXPECT_NE(text.find("Receipt total: 12,50"), std::string::npos) << text;
    EXPECT_NE(testsupport::WithoutSpaces(text).find("扫描收据𠮷野家(a\\b)7"), std::string::npos)
        << text;
}

TEST_F(TTextLayerDocument, WordsLieWhereThePictureShowsThem)
{
    struct TExpected
    {
        const char* text;
        double xMin, yMin, xMax, yMax; // the word's pixel box, two points a pixel, from (50, 40)
    };
    const TExpected expected[] = {{"Receipt", 60, 50, 130, 70},
                                  {"total:", 140, 50, 190, 70},
                                  {"12,50", 200, 50, 240, 70},
                                  {"(a\\b)", 60, 112, 110, 132}};
    const std::vector<testsupport::TPdfWord> words = testsupport::PdfWords(m_with);
    for (const TExpected& e : expected)
    {
        const auto found = std::find_if(words.begin(), words.end(),
                                        [&](const auto& w) { return w.text == e.text; });
        ASSERT_NE(found, words.end()) << e.text;
        EXPECT_NEAR(found->xMin, e.xMin, 0.5) << e.text;
        EXPECT_NEAR(found->xMax, e.xMax, 0.5) << e.text;
        EXPECT_NEAR(found->yMin, e.yMin, 0.5) << e.text;
        EXPECT_NEAR(found->yMax, e.yMax, 0.5) << e.text;
    }
}

TEST_F(TTextLayerDocument, PageRendersExactlyAsWithoutTheLayer)
{
    for (const int dpi : {72, 150})
    {
        const auto popplerWith = testsupport::RenderPdfPage(m_with, 1, dpi);
        const auto popplerWithout = testsupport::RenderPdfPage(m_without, 1, dpi);
        ASSERT_GT(popplerWith.width, 0);
        EXPECT_EQ(popplerWith.pixels, popplerWithout.pixels) << "poppler at " << dpi;
        const auto mupdfWith = testsupport::RenderPdfPageWithMupdf(m_with, 1, dpi);
        const auto mupdfWithout = testsupport::RenderPdfPageWithMupdf(m_without, 1, dpi);
        ASSERT_GT(mupdfWith.width, 0);
        EXPECT_EQ(mupdfWith.pixels, mupdfWithout.pixels) << "MuPDF at " << dpi;
    }
}

} // namespace
