#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace settings
{

// Small text routines shared by the windows, the message table and the updater start.
class TTextTools
{
public:
    // Cuts the text at each occurrence of the separator: every piece before a separator is an
    // entry (an empty one too); the piece after the last separator is one only when it is not
    // empty. "a||b" and "a||b||" give a, b; "a||||b" gives a, "", b; "||a" gives "", a; ""
    // gives nothing. An empty separator gives the text as the only entry (none when empty).
    static std::vector<std::string> SplitText(std::string_view text,
                                              std::string_view separator = "||");

    // Replaces the first occurrence of the pattern again and again until none is left. When
    // the replacement holds the pattern (or the pattern is empty) the text comes back
    // unchanged. Every call the program makes ends: its replacements (numbers, a version)
    // never hold the pattern's first character, so each step removes one of them.
    static std::string ReplaceText(std::string_view text, std::string_view pattern,
                                   std::string_view replacement);

    // Each byte lowered by one, taken as an unsigned 8-bit value (so 0x00 becomes 0xFF): the
    // decoding of the texts that the program keeps shifted.
    static std::string DecodeShifted(std::string_view text);
    // The inverse of DecodeShifted, for preparing such texts.
    static std::string EncodeShifted(std::string_view text);

    // Names compared without regard to ASCII case, as section, key and component names are.
    static bool SameName(std::string_view a, std::string_view b);
    // The text without blanks (space, tab, CR, LF, VT, FF) at both ends.
    static std::string_view Trim(std::string_view text);

    // Every blank (character 32) replaced by "^".
    static std::string BlanksToCarets(std::string_view text);
};

} // namespace settings
