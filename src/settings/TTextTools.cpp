/*
 * Stateless string helpers. Each one returns a new string, or for Trim a view into its input.
 */
#include "settings/TTextTools.h"

#include "platform/TAscii.h"

namespace settings
{

std::vector<std::string> TTextTools::SplitText(std::string_view text, std::string_view separator)
{
    std::vector<std::string> entries;
    // An empty separator would match at every position and the loop below would never move on.
    if (separator.empty())
    {
        if (!text.empty())
            entries.emplace_back(text);
        return entries;
    }
    std::size_t start = 0;
    for (auto at = text.find(separator); at != std::string_view::npos;
         at = text.find(separator, start))
    {
        entries.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    // A trailing separator leaves start at the end, so it adds no empty entry.
    if (start < text.size())
        entries.emplace_back(text.substr(start));
    return entries;
}

std::string TTextTools::ReplaceText(std::string_view text, std::string_view pattern,
                                    std::string_view replacement)
{
    std::string result(text);
    // If the replacement held the pattern, each step would make a new occurrence and the loop
    // would never end.
    if (pattern.empty() || replacement.find(pattern) != std::string_view::npos)
        return result;
    // An occurrence left of the one just replaced cannot appear, so the search goes on from
    // where a new one could overlap the replacement; the result is that of searching afresh.
    std::size_t from = 0;
    for (auto at = result.find(pattern, from); at != std::string::npos;
         at = result.find(pattern, from))
    {
        result.replace(at, pattern.size(), replacement);
        // The search steps back by pattern length minus one, because a new occurrence can begin
        // inside the replacement. With "%11", pattern "%1" and replacement "%", the first step
        // gives "%1", from stays 0, and the second step gives "%".
        from = at >= pattern.size() - 1 ? at - (pattern.size() - 1) : 0;
    }
    return result;
}

std::string TTextTools::DecodeShifted(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(static_cast<unsigned char>(c) - 1u);
    return result;
}

std::string TTextTools::EncodeShifted(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(static_cast<unsigned char>(c) + 1u);
    return result;
}

bool TTextTools::SameName(std::string_view a, std::string_view b)
{
    return platform::EqualsIgnoringAsciiCase(a, b);
}

std::string_view TTextTools::Trim(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    // find_last_not_of cannot give npos here, since a non-blank was found at first.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string TTextTools::BlanksToCarets(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c == ' ')
            c = '^';
    return result;
}

} // namespace settings
