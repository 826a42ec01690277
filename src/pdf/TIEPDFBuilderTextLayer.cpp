// The invisible text layer over a picture: the words read from it, drawn in rendering mode 3
// with a font of our own whose glyphs have no outlines, so that the page looks exactly as
// without them while viewers can search, select and copy the text.

#include "pdf/PdfFormat.h"
#include "pdf/TIEPDFBuilder.h"
#include "pdf/TTextLayer.h"
#include "pdf/TTextLayerFont.h"
#include "platform/TUtf8.h"

#include <algorithm>

namespace pdf
{

namespace
{

// The resource name of the text layer's font, apart from the standard fonts' F0, F1, ...
constexpr std::string_view kTextFontResource = "FT";

// The characters of a word, control characters left out.
std::u32string WordCharacters(std::string_view text)
{
    std::u32string characters;
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const char32_t c = platform::TUtf8::Decode(text, pos);
        if (c >= 0x20 && (c < 0x7F || c >= 0xA0))
            characters += c;
    }
    return characters;
}

// The identifiers of characters as a hexadecimal string.
std::string Codes(TTextLayerFont& font, std::u32string_view characters)
{
    std::string codes = "<";
    for (const char32_t c : characters)
        AppendHex4(codes, font.IdentifierOf(c));
    codes += '>';
    return codes;
}

void AppendScale(std::string& out, double percent)
{
    out += '\n';
    AppendFixed(out, percent);
    out += " Tz";
}

} // namespace

TTextLayerFont& TIEPDFBuilder::TextLayerFont()
{
    if (m_textFont)
        return *m_textFont;
    auto font = std::make_unique<TTextLayerFont>();
    font->type0 = std::make_unique<TIEPDFDictionaryObject>();
    font->cidFont = std::make_unique<TIEPDFDictionaryObject>();
    font->descriptor = std::make_unique<TIEPDFDictionaryObject>();
    font->fontFile = std::make_unique<TIEPDFStreamObject>();
    font->toUnicode = std::make_unique<TIEPDFStreamObject>();
    font->cidToGid = std::make_unique<TIEPDFStreamObject>();
    RegisterObject(*font->type0);
    RegisterObject(*font->cidFont);
    RegisterObject(*font->descriptor);
    RegisterObject(*font->fontFile);
    RegisterObject(*font->toUnicode);
    RegisterObject(*font->cidToGid);

    const std::string program = BuildEmptyTrueTypeFont();
    font->fontFile->Dict().Add("Length1", MakeInteger(static_cast<std::int64_t>(program.size())));
    font->fontFile->AppendData(program);

    TIEPDFDictionaryObject& descriptor = *font->descriptor;
    descriptor.Add("Type", MakeName("FontDescriptor"));
    descriptor.Add("FontName", MakeName(std::string(kTextFontName)));
    descriptor.Add("Flags", MakeInteger(4)); // symbolic: the glyphs stand outside any encoding
    auto box = std::make_unique<TIEPDFArrayObject>();
    for (const int value : {0, kTextFontDescent, kTextFontUnits, kTextFontAscent})
        box->Add(MakeInteger(value));
    descriptor.Add("FontBBox", std::move(box));
    descriptor.Add("ItalicAngle", MakeInteger(0));
    descriptor.Add("Ascent", MakeInteger(kTextFontAscent));
    descriptor.Add("Descent", MakeInteger(kTextFontDescent));
    descriptor.Add("CapHeight", MakeInteger(kTextFontAscent));
    descriptor.Add("StemV", MakeInteger(80));
    descriptor.Add("FontFile2", MakeRef(font->fontFile->ObjectNumber()));

    TIEPDFDictionaryObject& cid = *font->cidFont;
    cid.Add("Type", MakeName("Font"));
    cid.Add("Subtype", MakeName("CIDFontType2"));
    cid.Add("BaseFont", MakeName(std::string(kTextFontName)));
    auto system = std::make_unique<TIEPDFDictionaryObject>();
    system->Add("Registry", MakeString("Adobe"));
    system->Add("Ordering", MakeString("Identity"));
    system->Add("Supplement", MakeInteger(0));
    cid.Add("CIDSystemInfo", std::move(system));
    cid.Add("FontDescriptor", MakeRef(font->descriptor->ObjectNumber()));
    cid.Add("DW", MakeInteger(kTextFontUnits));
    cid.Add("CIDToGIDMap", MakeRef(font->cidToGid->ObjectNumber()));

    TIEPDFDictionaryObject& type0 = *font->type0;
    type0.Add("Type", MakeName("Font"));
    type0.Add("Subtype", MakeName("Type0"));
    type0.Add("BaseFont", MakeName(std::string(kTextFontName)));
    type0.Add("Encoding", MakeName("Identity-H"));
    auto descendants = std::make_unique<TIEPDFArrayObject>();
    descendants->Add(MakeRef(font->cidFont->ObjectNumber()));
    type0.Add("DescendantFonts", std::move(descendants));
    type0.Add("ToUnicode", MakeRef(font->toUnicode->ObjectNumber()));

    FontResources().Add(std::string(kTextFontResource), MakeRef(font->type0->ObjectNumber()));
    m_textFont = std::move(font);
    return *m_textFont;
}

void TIEPDFBuilder::AddTextLayer(const TTextLayer& layer, double x, double y, double width,
                                 double height)
{
    CheckNotSaved();
    CheckHasPage();
    if (layer.Empty() || layer.width <= 0 || layer.height <= 0 || width <= 0 || height <= 0)
        return;
    const double sx = width / layer.width;
    const double sy = height / layer.height;
    const double descent = -static_cast<double>(kTextFontDescent) / kTextFontUnits;

    std::string content;
    for (const TTextLine& line : layer.lines)
    {
        if (line.box.Height() <= 0 || line.words.empty())
            continue;
        // The glyph boxes of the line fill its height: the baseline lies a descent above its
        // foot.
        const double size = line.box.Height() * sy;
        const double baseline = FlipY(y + line.box.bottom * sy) + descent * size;
        std::string text;
        for (std::size_t w = 0; w < line.words.size(); ++w)
        {
            const TTextWord& word = line.words[w];
            const std::u32string characters = WordCharacters(word.text);
            if (characters.empty() || word.box.Width() <= 0)
                continue;
            // The font comes into the document with its first word.
            TTextLayerFont& font = TextLayerFont();
            const auto count = static_cast<double>(characters.size());
            text += '\n';
            text += "1 0 0 1 ";
            AppendFixed(text, x + word.box.left * sx);
            text += ' ';
            AppendFixed(text, baseline);
            text += " Tm";
            AppendScale(text, 100.0 * word.box.Width() * sx / (count * size));
            text += '\n';
            text += Codes(font, characters);
            text += " Tj";
            // A space stretched over the gap to the next word ends the word for search and copy.
            if (w + 1 < line.words.size())
            {
                const int gap = std::max(line.words[w + 1].box.left - word.box.right, 0);
                AppendScale(text, 100.0 * gap * sx / size);
                text += '\n';
                text += Codes(font, U" ");
                text += " Tj";
            }
        }
        if (text.empty())
            continue;
        content += "\nBT\n/";
        content += kTextFontResource;
        content += ' ';
        AppendFixed(content, size);
        content += " Tf\n3 Tr";
        content += text;
        content += "\nET";
    }
    if (content.empty())
        return;
    // Saved and restored, so that the scaling and rendering mode stay inside the layer.
    AppendToPage(CurrentPage(), "\nq" + content + "\nQ");
}

} // namespace pdf
