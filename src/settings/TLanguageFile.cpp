/*
 * Turns a window's section of a language file into property lines. WindowSection reads every key
 * with its value and passes each through SplitKey. ReadWindowSection loads the file first, and any
 * EIniError from loading gives an empty list instead of reaching the caller.
 */
#include "settings/TLanguageFile.h"

#include "settings/TIniFile.h"
#include "settings/TTextTools.h"

namespace settings
{

TPropertyLine TLanguageFile::SplitKey(std::string_view key, std::string value)
{
    key = TTextTools::Trim(key);
    const auto point = key.find('.');
    if (point == std::string_view::npos)
        return {"", std::string(key), std::move(value)};
    // Both halves are trimmed again: " Form . Caption " gives component "Form" and property
    // "Caption", and "A.B.C" gives "A" and "B.C".
    return {std::string(TTextTools::Trim(key.substr(0, point))),
            std::string(TTextTools::Trim(key.substr(point + 1))), std::move(value)};
}

std::vector<TPropertyLine> TLanguageFile::WindowSection(const TIniFile& file,
                                                        std::string_view section)
{
    std::vector<TPropertyLine> lines;
    for (auto& entry : file.ReadSectionValues(section))
        lines.push_back(SplitKey(entry.key, std::move(entry.value)));
    return lines;
}

std::vector<TPropertyLine> TLanguageFile::ReadWindowSection(const std::filesystem::path& file,
                                                            std::string_view section)
{
    try
    {
        return WindowSection(TIniFile::Load(file), section);
    }
    catch (const EIniError&)
    {
        return {};
    }
}

} // namespace settings
