#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings
{

// The two builds of the desktop program, as bits so that a table entry can name both.
enum class TEdition : unsigned
{
    Current = 1, // velmora 3.1
    Earlier = 2, // velmora-classic 2.8
};
inline constexpr unsigned kCurrentEdition = static_cast<unsigned>(TEdition::Current);
inline constexpr unsigned kEarlierEdition = static_cast<unsigned>(TEdition::Earlier);
inline constexpr unsigned kBothEditions = kCurrentEdition | kEarlierEdition;

// What sort of component a name stands for; it decides which properties a language file may
// set on it (PropertiesOf).
enum class TComponentKind
{
    Window, // the window itself (empty component name)
    Label,
    Button, // bitmap, push and tool buttons
    CheckBox,
    ComboBox, // pick-only drop-down list
    SpinEdit,
    Edit,
    Panel,
    Picture, // a still picture control (skin, faces, flag, icon)
    ProgressBar,
    Separator,
    ThumbnailView, // the picture list
    PictureView,   // single-picture view of the previews
    PopupMenu,
    MenuItem,
    OpenDialog,
    SaveDialog,
    Timer,
    ImageList,
};

// How a language file's value reaches a property of that name.
enum class TPropertyKind
{
    Unknown,     // not one of the names a language file may use: the line is ignored
    WholeNumber, // Left, Top, Width, Height, Tag, Color: converted to an integer
    Text,        // Caption, Hint, Text, Title, Filter: set unchanged
    StringList,  // Items: split at "||", replacing the entries
    Columns,     // Columns: split at "||", entry i captions column i
};

// One design-time text of a component: the property, the text the window is designed with
// (list entries joined by "||") and the builds that show it. A language file translates it
// unless it is not language at all (a file-type filter) or the code always replaces it with
// a text of the message table.
struct TDesignText
{
    std::string property;
    std::string text;
    unsigned editions = kBothEditions;
    bool translated = true;
};

struct TComponentInfo
{
    std::string name; // the object name; empty for the window itself
    TComponentKind kind = TComponentKind::Label;
    unsigned editions = kBothEditions; // builds whose window has this component
    std::vector<TDesignText> texts;
};

// One window: the section of a language file that applies to it, and what it owns.
struct TWindowInfo
{
    std::string section;   // "FrmVelmora", ...
    std::string className; // "TFrmVelmora", ...
    unsigned editions = kBothEditions;
    std::vector<TComponentInfo> components;
};

// Every window of both builds with every component that a language file can address, in
// design order. Components made at run time (the language menu's items "PM_<language>") are
// not listed: they exist only once the language index has been read.
const std::vector<TWindowInfo>& Windows();

// The window whose section name matches (without regard to case), or nullptr.
const TWindowInfo* FindWindowInfo(std::string_view section);

// The components of a window that exist in any of the given builds; empty for an unknown
// window.
std::vector<const TComponentInfo*> Components(std::string_view section,
                                              unsigned editions = kBothEditions);

// The component of that name (matched without regard to case; empty names the window itself),
// when it exists in any of the given builds; else nullptr.
const TComponentInfo* FindComponent(std::string_view section, std::string_view component,
                                    unsigned editions = kBothEditions);

bool IsKnownComponent(std::string_view section, std::string_view component,
                      unsigned editions = kBothEditions);

// True when a language file may set that property (without regard to case) on that component.
bool IsKnownProperty(std::string_view section, std::string_view component,
                     std::string_view property, unsigned editions = kBothEditions);

// The properties a language file may set on a component of that kind, in canonical spelling.
const std::vector<std::string>& PropertiesOf(TComponentKind kind);

// The kind of a property name (without regard to case).
TPropertyKind PropertyKindOf(std::string_view property);

// The design-time text of one property in one build, when the table has one.
std::optional<std::string> DesignText(std::string_view section, std::string_view component,
                                      std::string_view property, TEdition edition);

} // namespace settings
