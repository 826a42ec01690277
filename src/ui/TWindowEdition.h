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
    // For a label whose text may be longer than the design's in some language: how far its text
    // may reach before it meets its neighbour (the leftmost x for a label that keeps its right
    // edge, else the rightmost x); a longer text is drawn condensed to fit. 0: no limit.
    int textLimit = 0;
};

// A design-time font of one control that differs from its window's font (found by object
// name anywhere in the window). The size is the em height in pixels.
struct TControlFont
{
    std::string_view name;
    std::string_view family;
    int pixels;
    bool bold = false;
};

// A window other than the main window laid out differently by a build: its client size and the
// places of its controls. An empty layout (width 0) keeps the window's own design.
struct TWindowLayout
{
    int clientWidth = 0;
    int clientHeight = 0;
    std::string_view fontFamily; // design font of the window; empty: its own
    int fontPixels = 0;
    std::span<const TControlPlace> places;
    std::span<const TControlFont> fonts;
};

// Where the page-layout preview opens beside the main window: to its right when more than
// `room` pixels are free there, else `step` pixels left of it when more than `room` pixels lie
// to its left, else `fromRight` pixels left of the screen's right edge (0: at its left edge).
struct TPreviewPlaceRule
{
    int room;
    int step;
    int fromRight;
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

    // Which windows, menus and timers exist, and how some commands behave.
    bool hasConvertMenu; // PopupMenuDo (PM_DoS, PM_DoM); else the button converts at once
    bool hasFolderAndFinishDialogs; // else success is a plain message box: path, line, text
    bool hasDoubleClickTimer; // TimerDbClik turns a double click into the preview; else at once
    bool hasUpdateTimer;      // TimerUpgrade
    bool versionFromMessages; // LabelVer shows "MS_Ver" with "%1" replaced by the version
    bool alignsLabels;        // the language centres labels on the controls they name
    bool ownOpenFilter;       // the open dialog's filter names the formats in message texts
    bool languageSelectorHandCursor;
    bool pageNumberFollowsRows; // CheckBoxNum moves up with the rows the paper choice hides
    int pictureSizeComboWidth;  // ComboBoxSize with the picture-size choice
    int paperComboWidth;        // ComboBoxSize otherwise
    int comboItemHeight;        // entries of the drop-down lists; 0: the style's
    bool previewComesToFront;   // BtnPrev with the layout preview open raises it
    TPreviewPlaceRule previewPlace;
    std::span<const TControlFont> fonts; // design fonts of single controls
    TWindowLayout picturePreview;        // TFrmPreview
    TWindowLayout layoutPreview;         // TFrmPreviewPDF

    // The design place of a control, or nullptr when the table has none.
    const TControlPlace* PlaceOf(std::string_view name) const;
};

// The current build (velmora 3.1).
const TWindowEdition& CurrentWindowEdition();
// The earlier build (velmora-classic 2.8).
const TWindowEdition& EarlierWindowEdition();
const TWindowEdition& WindowEditionOf(settings::TEdition edition);

} // namespace ui
