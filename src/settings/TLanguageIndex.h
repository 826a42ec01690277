#pragma once

#include "settings/TComponentNames.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings
{

// One language offered by the language menu.
struct TLanguageEntry
{
    std::string name; // menu caption, stored language name, base name of its files
    // Position among the offered languages (0 for the first): the menu item's Tag and the
    // index of the flag picture that the item and the main window's flag show. A flag bitmap
    // wider than one picture adds several pictures to the strip and so shifts the pictures of
    // the languages after it.
    int tag = 0;
    std::filesystem::path languageFile; // <folder>/<name>.isl, which exists
    // <folder>/<name>.bmp when it is a Windows bitmap; empty when it is missing or not a
    // bitmap, and then one blank (white) 18 x 13 picture stands in.
    std::filesystem::path flagFile;
    int flagPictures = 1;     // pictures this language adds to the strip
    int firstFlagPicture = 0; // where its own pictures begin in the strip

    std::string ComponentName() const { return "PM_" + name; }
};

// The language index "Lug.idx" and the flag strip built from it.
class TLanguageIndex
{
public:
    static constexpr int kFlagWidth = 18;
    static constexpr int kFlagHeight = 13;

    // Reads "<folder>/Lug.idx": one name a line (CR LF, CR or LF), blanks and control
    // characters at both ends dropped, empty lines skipped. A name is offered when it can
    // serve as a component name (letters, digits and underscores, not beginning with a digit;
    // "PM_" plus the name not naming another component of the main window of that build nor
    // an earlier language, without regard to case) and its language file exists. No index
    // gives no languages.
    static std::vector<TLanguageEntry> Read(const std::filesystem::path& languagesFolder,
                                            TEdition edition);

    // The entry whose name equals the given name exactly (case matters); the last when several
    // do. nullptr when none does.
    static const TLanguageEntry* Find(const std::vector<TLanguageEntry>& languages,
                                      std::string_view name);

    static bool IsIdentifier(std::string_view name);

    // Width in pixels of a Windows bitmap file (BITMAPCOREHEADER or a later header), or
    // nothing when the file is missing or not such a bitmap.
    static std::optional<int> BitmapWidth(const std::filesystem::path& file);
    // Pictures a flag bitmap of that width gives: one per 18 pixels, at least one.
    static int FlagPicturesForWidth(int width);

    // "<program folder>Languages/<name>.isl"; empty for a name that no language can have
    // (see IsIdentifier), such as one holding "/" or "..".
    static std::filesystem::path LanguageFilePath(const std::string& programFolder,
                                                  std::string_view language);
    static std::filesystem::path LanguagesFolder(const std::string& programFolder);
};

} // namespace settings
