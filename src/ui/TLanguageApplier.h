#pragma once

#include "settings/TComponentNames.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class QFont;
class QObject;
class QWidget;

namespace ui
{

// What a language file's line did to its object.
enum class TPropertyResult
{
    Applied,
    Ignored,    // no such property on that kind of object: the line does nothing
    NotANumber, // a whole-number property with a value that is not one: the section stops
};

// Fits a label marked "AutoSize" to its text; one marked with a "RightEdge" keeps that edge. A
// label given a "TextRoom" (pixels) whose text is wider than that is drawn condensed, down to
// three quarters of its width, and takes its window's font again when its text fits.
void AutoSizeLabel(QWidget* label);

// "<program folder>Languages/<language>.isl"; empty for a name no language can have.
std::filesystem::path LanguageFileOf(const std::string& programFolder, const std::string& language);

// The object of that name (matched without regard to case) owned by the window, the window
// itself for an empty name; nullptr when there is none.
QObject* FindComponent(QWidget* window, std::string_view name);

// Sets one property, named as the language files name it (Caption, Hint, Text, Title, Filter,
// Items, Left, Top, Width, Height, Tag, Color, Columns; without regard to case), on an object.
// A list whose number of entries is fixed (the paper, compression and position lists) keeps
// its entries when the line gives another number of them.
TPropertyResult SetPropertyText(QObject* object, std::string_view property,
                                const std::string& value, QWidget* window = nullptr);

// Applies the window's section of the language file, line by line in file order. A line naming
// no object or no property does nothing; a whole-number value that is not a number ends the
// section, the lines before it staying applied. A missing file or section does nothing.
void ApplyFormLanguage(QWidget* window, std::string_view section,
                       const std::filesystem::path& languageFile);

// Gives the window a new font and hands it to every control that has no font of its own. Qt
// does not carry a window's new font to controls that the application's style sheet has
// already polished.
void SetWindowFont(QWidget* window, const QFont& font);

// The language applied to a window other than the main window, right after it is made: its
// section, then the language's window font; the two preview windows also set their caption
// label's font and centre it in their 32-pixel title band.
void ApplyWindowLanguage(QWidget* window, std::string_view section,
                         const std::filesystem::path& languageFile, const std::string& language,
                         settings::TEdition edition = settings::TEdition::Current);

// The keys of the window's section of a language file that reach no object of the window or
// no property that object has ("component.property" as written); empty when every key does.
std::vector<std::string> UnreachedLanguageKeys(QWidget* window, std::string_view section,
                                               const std::filesystem::path& languageFile);

} // namespace ui
