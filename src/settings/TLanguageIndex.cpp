/*
 * Builds the list of offered languages from the index file. Read takes the index's bytes, decodes
 * them and splits them into lines. Each line is checked as a name, against the main window's
 * components and earlier names, and for an existing language file. An optional flag bitmap is
 * measured to count its pictures, and each language gets a running start position in the flag
 * strip. Path helpers join only names that pass IsIdentifier.
 */
#include "settings/TLanguageIndex.h"

#include "platform/TAscii.h"
#include "settings/TIniFile.h"
#include "settings/TTextCodec.h"
#include "settings/TTextTools.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_set>

namespace settings
{

namespace
{

// Section whose component names "PM_<name>" is checked against, so a language's menu item cannot
// share a name with a component of the main window.
constexpr std::string_view kMainWindowSection = "FrmVelmora";

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// CR LF is one break, and a lone CR or LF is one each. A text ending in a break yields a final
// empty line: "a\r\nb\n" gives "a", "b" and "". Empty text gives one empty line; Read drops such
// lines through IsIdentifier.
std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size())
    {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
        {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start =
            end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

// Uses the error_code overload, so a path that cannot be examined counts as not a regular file
// instead of throwing.
bool IsRegularFile(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

bool TLanguageIndex::IsIdentifier(std::string_view name)
{
    // ASCII only: any byte outside the ASCII letters, digits and underscore, including each byte
    // of a multi-byte UTF-8 letter, rejects the name.
    if (name.empty() || !(IsAsciiLetter(name.front()) || name.front() == '_'))
        return false;
    for (const char c : name)
        if (!(IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

std::optional<int> TLanguageIndex::BitmapWidth(const std::filesystem::path& file)
{
    // Only a regular file can be a bitmap; opening a pipe would wait for a writer.
    if (!IsRegularFile(file))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::array<unsigned char, 26> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    // The 14-byte file header plus the start of the info header. Fewer than 22 bytes cannot hold
    // even the core header's 16-bit width at offsets 18 and 19.
    if (in.gcount() < 22 || header[0] != 'B' || header[1] != 'M')
        return std::nullopt;
    const auto u32 = [&](std::size_t at)
    {
        return static_cast<std::uint32_t>(header[at]) |
               (static_cast<std::uint32_t>(header[at + 1]) << 8) |
               (static_cast<std::uint32_t>(header[at + 2]) << 16) |
               (static_cast<std::uint32_t>(header[at + 3]) << 24);
    };
    // The info header's size, at offset 14, tells its form: 12 for the core header, 40 or more for
    // the later ones, whose width is 32 bits at offset 18.
    const std::uint32_t infoSize = u32(14);
    if (infoSize == 12) // BITMAPCOREHEADER: 16-bit width
    {
        const int width = header[18] | (header[19] << 8);
        return width > 0 ? std::optional<int>(width) : std::nullopt;
    }
    if (infoSize < 40 || in.gcount() < 26)
        return std::nullopt;
    // Read as signed, so a width with the top bit set counts as negative and is rejected along
    // with zero.
    const auto width = static_cast<std::int32_t>(u32(18));
    return width > 0 ? std::optional<int>(width) : std::nullopt;
}

int TLanguageIndex::FlagPicturesForWidth(int width)
{
    // Integer division: width 54 gives 3 pictures, width 20 gives 1, and width 10 gives 0, which
    // is raised to 1.
    return width / kFlagWidth > 1 ? width / kFlagWidth : 1;
}

std::vector<TLanguageEntry> TLanguageIndex::Read(const std::filesystem::path& languagesFolder,
                                                 TEdition edition)
{
    std::vector<TLanguageEntry> languages;
    const auto indexFile = languagesFolder / "Lug.idx";
    if (!IsRegularFile(indexFile))
        return languages;
    std::optional<std::string> bytes;
    try
    {
        bytes = TIniFile::ReadFileBytes(indexFile); // nothing for an absurdly large index
    }
    catch (const EIniError&)
    {
        return languages; // an unreadable index offers no languages
    }
    if (!bytes)
        return languages;

    std::unordered_set<std::string> names; // lower-cased, as names are compared
    int nextPicture = 0;
    for (const auto& line : SplitLines(TTextCodec::DecodeFileText(*bytes)))
    {
        const std::string name(platform::TrimControls(line));
        if (!IsIdentifier(name))
            continue;
        const std::string componentName = "PM_" + name;
        // A name whose "PM_" component already exists in that edition's main window is skipped,
        // whatever its case.
        if (IsKnownComponent(kMainWindowSection, componentName, static_cast<unsigned>(edition)))
            continue;
        // Compared lower-cased, so "english" after "English" is skipped and the first spelling
        // wins.
        if (names.contains(platform::LowerAscii(name)))
            continue;
        const auto languageFile = languagesFolder / (name + ".isl");
        if (!IsRegularFile(languageFile))
            continue;
        // Recorded only after the language file is found. A name whose first line had no file can
        // therefore still be offered by a later line.
        names.insert(platform::LowerAscii(name));

        TLanguageEntry entry;
        entry.name = name;
        // The count already offered, so tags run 0, 1, 2 without gaps even when lines are skipped.
        entry.tag = static_cast<int>(languages.size());
        entry.languageFile = languageFile;
        const auto flagFile = languagesFolder / (name + ".bmp");
        if (const auto width = BitmapWidth(flagFile))
        {
            entry.flagFile = flagFile;
            entry.flagPictures = FlagPicturesForWidth(*width);
        }
        // Without a readable bitmap, flagPictures stays 1, so the blank picture still takes a
        // slot. Example: a 54-pixel flag at 0 makes the next language begin at 3.
        entry.firstFlagPicture = nextPicture;
        // Saturates: a few absurdly wide flag bitmaps must not wrap the count around.
        nextPicture = static_cast<int>(std::min<std::int64_t>(
            std::int64_t{nextPicture} + entry.flagPictures, std::numeric_limits<int>::max()));
        languages.push_back(std::move(entry));
    }
    return languages;
}

const TLanguageEntry* TLanguageIndex::Find(const std::vector<TLanguageEntry>& languages,
                                           std::string_view name)
{
    const TLanguageEntry* found = nullptr;
    // The loop does not stop at a match, so the last equal entry is returned.
    for (const auto& entry : languages)
        if (entry.name == name)
            found = &entry;
    return found;
}

std::filesystem::path TLanguageIndex::LanguagesFolder(const std::string& programFolder)
{
    // Plain string concatenation, not a path join, so the program folder must end with a
    // separator. "/opt/app/" gives "/opt/app/Languages", but "/opt/app" would give
    // "/opt/appLanguages".
    return std::filesystem::path(programFolder + "Languages");
}

std::filesystem::path TLanguageIndex::LanguageFilePath(const std::string& programFolder,
                                                       std::string_view language)
{
    // The name comes from the settings file: only a name the index could offer is joined
    // onto the folder, so a stored "../x" never reaches a file outside it.
    if (!IsIdentifier(language))
        return {};
    return LanguagesFolder(programFolder) / (std::string(language) + ".isl");
}

} // namespace settings
