#pragma once

#include "settings/TComponentNames.h"

#include <span>
#include <string_view>

namespace ui
{

// Where a control of the main window sits in the design, and which edges it keeps its distance
// to (kit::TAnchor bits). A width or height of 0 leaves the control at its natural size.
struct TControlPlace
{
    std::string_view name;
    int left;
    int top;
    int width;
    int height;
    unsigned anchors;
    // For a label that keeps its right edge when its text changes (it ends just before the
    // control it names): that edge; 0 for a label that grows to the right.
    int rightEdge = 0;
};

// What one build of the desktop program draws differently in the main window: its size, the
// place of every control, its design fonts and which features it has. The window's code is the
// same for every build; only this table differs.
struct TWindowEdition
{
    settings::TEdition edition;
    int clientWidth;
    int clientHeight;
    std::string_view versionCaption; // written into LabelVer at start; empty: left to the texts
    std::string_view windowFontName;
    int windowFontHeight; // cell height in pixels
    std::string_view versionFontName;
    int versionFontPixels;        // em height in pixels
    bool languageSelectorVisible; // LabelLanguage and ImageLanguage
    bool startsUpdater;
    bool hasPerPageMode;       // the convert menu offers one PDF per page
    bool singularFileInStatus; // the status line says "1 file" for one picture
    std::span<const TControlPlace> places;

    // The design place of a control, or nullptr when the table has none.
    const TControlPlace* PlaceOf(std::string_view name) const;
};

// The current build (velmora 3.1).
const TWindowEdition& CurrentWindowEdition();

} // namespace ui
