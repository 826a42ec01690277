#include "pdf/TTextLayerFont.h"

#include "pdf/EPdfError.h"
#include "pdf/PdfFormat.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pdf
{

namespace
{

// Big-endian writers for the font's tables.
void PutU16(std::string& out, int value)
{
    const auto v = static_cast<std::uint16_t>(value);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v & 0xFF);
}

void PutU32(std::string& out, std::uint32_t value)
{
    PutU16(out, static_cast<int>(value >> 16));
    PutU16(out, static_cast<int>(value & 0xFFFF));
}

void PutTag(std::string& out, std::string_view tag)
{
    out.append(tag.substr(0, 4));
}

void SetU32(std::string& out, std::size_t at, std::uint32_t value)
{
    out[at] = static_cast<char>(value >> 24);
    out[at + 1] = static_cast<char>((value >> 16) & 0xFF);
    out[at + 2] = static_cast<char>((value >> 8) & 0xFF);
    out[at + 3] = static_cast<char>(value & 0xFF);
}

// The sum of a table's big-endian 32-bit words, the last one padded with zeros.
std::uint32_t TableChecksum(std::string_view data)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < data.size(); i += 4)
    {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
        {
            word <<= 8;
            if (i + k < data.size())
                word |= static_cast<std::uint8_t>(data[i + k]);
        }
        sum += word;
    }
    return sum;
}

constexpr int kGlyphCount = 2;
constexpr std::uint32_t kFontDate = 3786912000u;

std::string HeadTable()
{
    std::string t;
    PutU32(t, 0x00010000); // version
    PutU32(t, 0x00010000); // fontRevision
    PutU32(t, 0);          // checkSumAdjustment, set once the whole font is known
    PutU32(t, 0x5F0F3CF5); // magicNumber
    PutU16(t, 0x000B);     // flags: baseline and left side bearing at 0, integer scaling
    PutU16(t, kTextFontUnits);
    // Created and modified: a fixed moment (2024-01-01, in seconds since 1904), so that the
    // font, like the document, comes out the same every time.
    for (int i = 0; i < 2; ++i)
    {
        PutU32(t, 0);
        PutU32(t, kFontDate);
    }
    PutU16(t, 0); // xMin
    PutU16(t, kTextFontDescent);
    PutU16(t, kTextFontUnits); // xMax
    PutU16(t, kTextFontAscent);
    PutU16(t, 0); // macStyle
    PutU16(t, 8); // lowestRecPPEM
    PutU16(t, 2); // fontDirectionHint
    PutU16(t, 0); // indexToLocFormat: short offsets
    PutU16(t, 0); // glyphDataFormat
    return t;
}

std::string HheaTable()
{
    std::string t;
    PutU32(t, 0x00010000);
    PutU16(t, kTextFontAscent);
    PutU16(t, kTextFontDescent);
    PutU16(t, 0);              // lineGap
    PutU16(t, kTextFontUnits); // advanceWidthMax
    PutU16(t, 0);              // minLeftSideBearing
    PutU16(t, 0);              // minRightSideBearing
    PutU16(t, 0);              // xMaxExtent
    PutU16(t, 1);              // caretSlopeRise
    PutU16(t, 0);              // caretSlopeRun
    PutU16(t, 0);              // caretOffset
    for (int i = 0; i < 4; ++i)
        PutU16(t, 0); // reserved
    PutU16(t, 0);     // metricDataFormat
    PutU16(t, kGlyphCount);
    return t;
}

std::string MaxpTable()
{
    std::string t;
    PutU32(t, 0x00010000);
    PutU16(t, kGlyphCount);
    // maxPoints, maxContours, maxCompositePoints, maxCompositeContours, maxZones,
    // maxTwilightPoints, maxStorage, maxFunctionDefs, maxInstructionDefs, maxStackElements,
    // maxSizeOfInstructions, maxComponentElements, maxComponentDepth
    const std::array<int, 13> limits = {0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    for (const int value : limits)
        PutU16(t, value);
    return t;
}

std::string HmtxTable()
{
    std::string t;
    for (int glyph = 0; glyph < kGlyphCount; ++glyph)
    {
        PutU16(t, kTextFontUnits); // advanceWidth
        PutU16(t, 0);              // leftSideBearing
    }
    return t;
}

std::string LocaTable()
{
    // Every glyph starts and ends at 0: no glyph has an outline.
    std::string t;
    for (int i = 0; i <= kGlyphCount; ++i)
        PutU16(t, 0);
    return t;
}

std::string CmapTable()
{
    // One Windows Unicode subtable (format 4) with only the closing segment: the font is
    // reached through the identifiers of the PDF, never through characters.
    std::string t;
    PutU16(t, 0);      // version
    PutU16(t, 1);      // numTables
    PutU16(t, 3);      // platformID: Windows
    PutU16(t, 1);      // encodingID: Unicode BMP
    PutU32(t, 12);     // offset of the subtable
    PutU16(t, 4);      // format
    PutU16(t, 24);     // length
    PutU16(t, 0);      // language
    PutU16(t, 2);      // segCountX2
    PutU16(t, 2);      // searchRange
    PutU16(t, 0);      // entrySelector
    PutU16(t, 0);      // rangeShift
    PutU16(t, 0xFFFF); // endCode
    PutU16(t, 0);      // reservedPad
    PutU16(t, 0xFFFF); // startCode
    PutU16(t, 1);      // idDelta
    PutU16(t, 0);      // idRangeOffset
    return t;
}

std::string NameTable()
{
    // Family, subfamily, full name and PostScript name, in Windows UTF-16BE.
    const std::array<std::pair<int, std::string_view>, 4> names = {{
        {1, kTextFontName},
        {2, "Regular"},
        {4, kTextFontName},
        {6, kTextFontName},
    }};
    std::string strings;
    std::string t;
    PutU16(t, 0); // format
    PutU16(t, static_cast<int>(names.size()));
    PutU16(t, 6 + 12 * static_cast<int>(names.size())); // stringOffset
    for (const auto& [id, text] : names)
    {
        PutU16(t, 3);     // platformID
        PutU16(t, 1);     // encodingID
        PutU16(t, 0x409); // languageID: English (United States)
        PutU16(t, id);
        PutU16(t, static_cast<int>(2 * text.size()));
        PutU16(t, static_cast<int>(strings.size()));
        for (const char c : text)
            PutU16(strings, static_cast<unsigned char>(c));
    }
    return t + strings;
}

std::string Os2Table()
{
    std::string t;
    PutU16(t, 4);              // version
    PutU16(t, kTextFontUnits); // xAvgCharWidth
    PutU16(t, 400);            // usWeightClass
    PutU16(t, 5);              // usWidthClass
    PutU16(t, 0);              // fsType: installable
    // subscript and superscript sizes and offsets, strikeout size and position
    const std::array<int, 10> metrics = {650, 600, 0, 75, 650, 600, 0, 350, 50, 250};
    for (const int value : metrics)
        PutU16(t, value);
    PutU16(t, 0);       // sFamilyClass
    t.append(10, '\0'); // panose
    for (int i = 0; i < 4; ++i)
        PutU32(t, 0);             // ulUnicodeRange1..4
    PutTag(t, "VLMR");            // achVendID
    PutU16(t, 0x0040);            // fsSelection: regular
    PutU16(t, 0x0020);            // usFirstCharIndex
    PutU16(t, 0xFFFF);            // usLastCharIndex
    PutU16(t, kTextFontAscent);   // sTypoAscender
    PutU16(t, kTextFontDescent);  // sTypoDescender
    PutU16(t, 0);                 // sTypoLineGap
    PutU16(t, kTextFontAscent);   // usWinAscent
    PutU16(t, -kTextFontDescent); // usWinDescent
    PutU32(t, 1);                 // ulCodePageRange1: Latin 1
    PutU32(t, 0);                 // ulCodePageRange2
    PutU16(t, 500);               // sxHeight
    PutU16(t, 700);               // sCapHeight
    PutU16(t, 0);                 // usDefaultChar
    PutU16(t, 0x20);              // usBreakChar
    PutU16(t, 1);                 // usMaxContext
    return t;
}

std::string PostTable()
{
    std::string t;
    PutU32(t, 0x00030000); // format 3: no glyph names
    PutU32(t, 0);          // italicAngle
    PutU16(t, -100);       // underlinePosition
    PutU16(t, 50);         // underlineThickness
    PutU32(t, 0);          // isFixedPitch: every glyph is as wide, but that is our own doing
    for (int i = 0; i < 4; ++i)
        PutU32(t, 0); // memory needs
    return t;
}

} // namespace

void AppendHex4(std::string& out, unsigned value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
}

std::string BuildEmptyTrueTypeFont()
{
    // Tables in the order of their tags, as the directory lists them.
    const std::array<std::pair<std::string_view, std::string>, 10> tables = {{
        {"OS/2", Os2Table()},
        {"cmap", CmapTable()},
        {"glyf", std::string()},
        {"head", HeadTable()},
        {"hhea", HheaTable()},
        {"hmtx", HmtxTable()},
        {"loca", LocaTable()},
        {"maxp", MaxpTable()},
        {"name", NameTable()},
        {"post", PostTable()},
    }};
    const int count = static_cast<int>(tables.size());
    int power = 1;
    int log2 = 0;
    while (power * 2 <= count)
    {
        power *= 2;
        ++log2;
    }
    std::string font;
    PutU32(font, 0x00010000); // TrueType outlines
    PutU16(font, count);
    PutU16(font, power * 16); // searchRange
    PutU16(font, log2);       // entrySelector
    PutU16(font, count * 16 - power * 16);

    std::uint32_t offset = 12 + 16 * static_cast<std::uint32_t>(count);
    std::string body;
    std::size_t headAt = 0;
    for (const auto& [tag, data] : tables)
    {
        PutTag(font, tag);
        PutU32(font, TableChecksum(data));
        PutU32(font, offset);
        PutU32(font, static_cast<std::uint32_t>(data.size()));
        if (tag == "head")
            headAt = body.size();
        body += data;
        body.append((4 - data.size() % 4) % 4, '\0');
        offset =
            12 + 16 * static_cast<std::uint32_t>(count) + static_cast<std::uint32_t>(body.size());
    }
    font += body;
    // The whole font sums to 0xB1B0AFBA once the adjustment is in the head table.
    SetU32(font, 12 + 16 * static_cast<std::size_t>(count) + headAt + 8,
           0xB1B0AFBAu - TableChecksum(font));
    return font;
}

std::string BuildToUnicodeCMap(const std::vector<char32_t>& characters)
{
    std::string text = "/CIDInit /ProcSet findresource begin\n"
                       "12 dict begin\n"
                       "begincmap\n"
                       "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                       "/CMapName /Adobe-Identity-UCS def\n"
                       "/CMapType 2 def\n"
                       "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // At most 100 entries a block.
    for (std::size_t first = 0; first < characters.size(); first += 100)
    {
        const std::size_t last = std::min(characters.size(), first + 100);
        AppendInteger(text, static_cast<std::int64_t>(last - first));
        text += " beginbfchar\n";
        for (std::size_t k = first; k < last; ++k)
        {
            text += '<';
            AppendHex4(text, static_cast<unsigned>(k + 1));
            text += "> <";
            const char32_t c = characters[k];
            if (c >= 0x10000)
            {
                const char32_t v = c - 0x10000;
                AppendHex4(text, static_cast<unsigned>(0xD800 + (v >> 10)));
                AppendHex4(text, static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
            }
            else
                AppendHex4(text, static_cast<unsigned>(c));
            text += ">\n";
        }
        text += "endbfchar\n";
    }
    text += "endcmap\n"
            "CMapName currentdict /CMap defineresource pop\n"
            "end\n"
            "end\n";
    return text;
}

std::uint16_t TTextLayerFont::IdentifierOf(char32_t character)
{
    const auto found = identifiers.find(character);
    if (found != identifiers.end())
        return found->second;
    if (characters.size() >= 0xFFFF)
        throw EPdfError("The text layer uses more than 65535 different characters.");
    characters.push_back(character);
    const auto identifier = static_cast<std::uint16_t>(characters.size());
    identifiers.emplace(character, identifier);
    return identifier;
}

void TTextLayerFont::Finish()
{
    toUnicode->AppendData(BuildToUnicodeCMap(characters));
    // Identifier 0 stays on .notdef; every other one draws the empty glyph 1.
    std::string map;
    PutU16(map, 0);
    for (std::size_t k = 0; k < characters.size(); ++k)
        PutU16(map, 1);
    cidToGid->AppendData(map);
}

} // namespace pdf
