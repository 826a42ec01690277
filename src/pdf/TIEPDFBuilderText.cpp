// Text in the fourteen standard Type 1 fonts: every viewer has them, so no font program is
// embedded. A font is entered in the shared resources the first time a page uses it.

#include "pdf/PdfFormat.h"
#include "pdf/TIEPDFBuilder.h"
#include "platform/TAscii.h"

#include <algorithm>

namespace pdf
{

// Returns a function-local static, so every call hands out the same array; FontNumber scans it in
// this order.
const std::array<const char*, 14>& TIEPDFBuilder::StandardFontNames()
{
    static const std::array<const char*, 14> kNames = {
        "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
        "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
        "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
        "Symbol",      "ZapfDingbats",
    };
    return kNames;
}

// Looks up the fonts already in use first, ignoring ASCII case, then enters a standard font only
// on an exact-case match. For example, "Courier" first gives 0 (F0), "Helvetica" then gives 1, and
// a later "courier" finds 0. But "courier" used before "Courier" matches no standard name and
// returns 0 without adding anything.
int TIEPDFBuilder::FontNumber(std::string_view fontName)
{
    for (std::size_t k = 0; k < m_fontNames.size(); ++k)
    {
        if (platform::EqualsIgnoringAsciiCase(m_fontNames[k], fontName))
            return static_cast<int>(k);
    }
    for (const char* standard : StandardFontNames())
    {
        if (fontName != standard)
            continue;
        // k is taken before the push below, so resource "F" k and position k in m_fontNames name
        // the same font.
        const int k = static_cast<int>(m_fontNames.size());
        auto font = std::make_unique<TIEPDFDictionaryObject>();
        font->Add("Type", MakeName("Font"));
        font->Add("Subtype", MakeName("Type1"));
        font->Add("BaseFont", MakeName(standard));
        font->Add("Encoding", MakeName("WinAnsiEncoding"));
        FontResources().Add("F" + std::to_string(k), std::move(font));
        m_fontNames.emplace_back(standard);
        return k;
    }
    // Not a standard font: the text names the document's first font.
    return 0;
}

void TIEPDFBuilder::AddText(std::string_view text, std::string_view fontName, double x, double y,
                            double size, double angle, std::uint32_t fillColor, double fillOpacity,
                            std::uint32_t strokeColor, double strokeOpacity,
                            std::uint8_t renderMode, double lineWidth)
{
    // Checked before FontNumber, so a call without a page enters no font resource.
    CheckHasPage();
    const int fontNumber = FontNumber(fontName);
    // y is the top of the text, and the baseline lies size points below it. On an 800-point-high
    // page, y = 100 and size 12 give FlipY(112) = 688.
    const double baseline = FlipY(y + size);

    std::string content;
    OpSave(content);
    // Translating before rotating turns the text about its baseline start.
    OpTranslate(content, x, baseline);
    OpRotate(content, angle);
    OpFillColor(content, fillColor);
    OpFillAlpha(content, fillOpacity);
    OpStrokeColor(content, strokeColor);
    OpStrokeAlpha(content, strokeOpacity);
    OpLineWidth(content, lineWidth);
    OpText(content, fontNumber, size, renderMode, text);
    // The restore keeps this text's colours, alphas and line width from reaching later content on
    // the page.
    OpRestore(content);
    AppendToPage(m_currentPage, content);
}

std::string TIEPDFBuilder::StandardFontFor(const TFontDescription& font)
{
    // Upper-casing makes the family match case-insensitive. "ROMAN" is tested first, so a family
    // containing both "Roman" and "Courier" gets Times. Symbol ignores the styles, and anything
    // else, an empty family included, gets Helvetica.
    const std::string family = platform::UpperAscii(font.family);
    const auto pick =
        [&font](const char* boldItalic, const char* bold, const char* italic, const char* plain)
    {
        if (font.bold && font.italic)
            return boldItalic;
        if (font.bold)
            return bold;
        return font.italic ? italic : plain;
    };
    if (family.find("ROMAN") != std::string::npos)
        return pick("Times-BoldItalic", "Times-Bold", "Times-Italic", "Times-Roman");
    if (family.find("SYMBOL") != std::string::npos)
        return "Symbol";
    if (family.find("COURIER") != std::string::npos)
        return pick("Courier-BoldOblique", "Courier-Bold", "Courier-Oblique", "Courier");
    return pick("Helvetica-BoldOblique", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica");
}

void TIEPDFBuilder::AddTextWithFont(std::string_view text, const TFontDescription& font, double x,
                                    double y, double size, double angle, double opacity)
{
    // Fill and stroke get the same colour and opacity, but render mode 0 only fills.
    AddText(text, StandardFontFor(font), x, y, size, angle, font.color, opacity, font.color,
            opacity, /*renderMode=*/0, /*lineWidth=*/1.0);
}

} // namespace pdf
