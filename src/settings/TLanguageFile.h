#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace settings
{

class TIniFile;

// One line of a window's section: which component, which property, what value.
struct TPropertyLine
{
    std::string component; // empty: the window itself
    std::string property;  // may hold a further "." (a sub-object's property: addresses nothing)
    std::string value;

    bool operator==(const TPropertyLine&) const = default;
};

// A language file ("<name>.isl") read for the windows.
class TLanguageFile
{
public:
    // Cuts a key at its first ".": the trimmed text before it is the component, the trimmed
    // text after it the property; a key without "." is a property of the window itself.
    static TPropertyLine SplitKey(std::string_view key, std::string value);

    // The section's lines in file order, each value looked up by its key's name (so a repeated
    // key gives its first value again), within the section's key block.
    static std::vector<TPropertyLine> WindowSection(const TIniFile& file, std::string_view section);
    // The same from a file; a missing or unreadable file or section gives no lines.
    static std::vector<TPropertyLine> ReadWindowSection(const std::filesystem::path& file,
                                                        std::string_view section);
};

} // namespace settings
