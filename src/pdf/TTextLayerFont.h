#pragma once

// The font of the invisible text layer: a TrueType program of our own whose glyphs have no
// outlines, embedded as the descendant of a Type 0 font (Identity-H). Each character the layer
// uses gets a character identifier of its own, in order of first use; every identifier draws the
// same empty glyph, and the ToUnicode map gives each its character back for search and copy.

#include "pdf/TIEPDFObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pdf
{

// Units per em of the text layer's font, and its ascent and descent in those units: a glyph
// box at size s reaches s x 0.8 above the baseline and s x 0.2 below it.
constexpr int kTextFontUnits = 1000;
constexpr int kTextFontAscent = 800;
constexpr int kTextFontDescent = -200;

// The text layer's font's name, in the document and in its own name table.
inline constexpr std::string_view kTextFontName = "VelmoraText";

// Appends the lowest 16 bits of value as four upper-case hexadecimal digits.
void AppendHex4(std::string& out, unsigned value);

// The whole TrueType program: tables cmap, glyf, head, hhea, hmtx, loca, maxp, name, OS/2 and
// post, two glyphs (.notdef and the empty glyph 1), both 1000 units wide and without outlines.
std::string BuildEmptyTrueTypeFont();

// The ToUnicode CMap for identifiers 1 .. characters.size() (identifier k stands for
// characters[k - 1]), in UTF-16BE with surrogate pairs beyond the basic plane.
std::string BuildToUnicodeCMap(const std::vector<char32_t>& characters);

// The objects of the text layer's font in one document, and its identifiers.
struct TTextLayerFont
{
    std::unique_ptr<TIEPDFDictionaryObject> type0;
    std::unique_ptr<TIEPDFDictionaryObject> cidFont;
    std::unique_ptr<TIEPDFDictionaryObject> descriptor;
    std::unique_ptr<TIEPDFStreamObject> fontFile;
    std::unique_ptr<TIEPDFStreamObject> toUnicode;
    std::unique_ptr<TIEPDFStreamObject> cidToGid;
    std::map<char32_t, std::uint16_t> identifiers; // character -> identifier
    std::vector<char32_t> characters;              // identifier k - 1 -> character

    // The identifier of a character, given at its first use. Throws EPdfError when the
    // 65535 identifiers of the encoding are used up.
    std::uint16_t IdentifierOf(char32_t character);
    // Fills the streams that depend on every character used: the ToUnicode map and the map of
    // identifiers to the empty glyph.
    void Finish();
};

} // namespace pdf
