/*
 * Constant tables describe how each of two builds draws the main window. For each build they give
 * its client size, each control's design place and kit::TAnchor edges, label right edges and text
 * limits, single-control fonts and feature switches; for the earlier build they also give the
 * layouts of the two preview windows. Each TWindowEdition points by span into file-scope arrays of
 * static storage, so the spans and the pointers PlaceOf returns stay valid for the whole run.
 * Callers pick a table with WindowEditionOf and look up a control's place by its object name.
 */
#include "ui/TWindowEdition.h"

#include "ui/kit/TAnchors.h"

#include <array>

namespace ui
{
namespace
{

using namespace kit;

// Every control of the main window of the current build, at its design place.
constexpr std::array kCurrentPlaces = std::to_array<TControlPlace>({
    {"ImageBk", 0, 0, 962, 575, kAnchorAll},
    {"LabelMove", 0, 0, 962, 112, kAnchorLeftTopRight},
    {"LabelVer", 90, 90, 0, 0, kAnchorTopLeft},
    {"BtnOpenFiles", 268, 28, 100, 82, kAnchorTopLeft},
    {"BtnOpenFolder", 374, 28, 100, 82, kAnchorTopLeft},
    {"BtnConvert", 762, 28, 100, 82, kAnchorTopRight},
    {"BtnHelp", 868, 28, 82, 82, kAnchorTopRight},
    {"BtnSysMinSize", 858, 1, 33, 20, kAnchorTopRight},
    {"BtnSysClose", 891, 1, 47, 20, kAnchorTopRight},
    {"LabelLanguage", 760, 6, 0, 0, kAnchorTopRight},
    {"ImageLanguage", 829, 7, 18, 13, kAnchorTopRight},
    {"LabelImage", 8, 118, 0, 0, kAnchorTopLeft},
    {"BtnAscend", 77, 114, 21, 21, kAnchorTopLeft},
    {"BtnDescend", 103, 114, 21, 21, kAnchorTopLeft},
    {"LabelPDF", 704, 118, 0, 0, kAnchorTopRight},
    {"RzSeparator1", 704, 140, 245, 1, kAnchorTopRight},
    {"RzPanel1", 8, 140, 690, 401, kAnchorAll},
    {"PanelState", 215, 230, 271, 52, kAnchorTopLeft},
    {"LabelInfo", 13, 549, 0, 0, kAnchorBottomLeft},
    // The settings column.
    {"LabelPaper", 708, 149, 0, 0, kAnchorTopRight},
    {"ComboBoxSize", 708, 170, 157, 28, kAnchorTopRight},
    {"LabelScale", 870, 149, 0, 0, kAnchorTopRight},
    {"SpinEditScale", 870, 170, 81, 28, kAnchorTopRight},
    {"LabelLandscape", 905, 149, 0, 0, kAnchorTopRight, 929},
    {"CheckBoxHor", 931, 151, 17, 17, kAnchorTopRight},
    {"LabelWidth", 708, 201, 0, 0, kAnchorTopRight},
    {"SpinEditWidth", 708, 222, 76, 28, kAnchorTopRight},
    {"LabelHeight", 789, 201, 0, 0, kAnchorTopRight},
    {"SpinEditHeight", 789, 222, 76, 28, kAnchorTopRight},
    {"LabelMargin", 870, 201, 0, 0, kAnchorTopRight},
    {"SpinEditMargin", 870, 222, 81, 28, kAnchorTopRight},
    {"Labelcompress", 708, 253, 0, 0, kAnchorTopRight},
    {"ComboBoxCop", 708, 274, 157, 28, kAnchorTopRight},
    {"LabelQuality", 870, 253, 0, 0, kAnchorTopRight},
    {"SpinEditQuality", 870, 274, 82, 28, kAnchorTopRight},
    {"LabelPos", 708, 305, 0, 0, kAnchorTopRight},
    {"ComboBoxPos", 708, 326, 157, 28, kAnchorTopRight},
    {"LabelMerge", 870, 305, 0, 0, kAnchorTopRight},
    {"ComboBoxMerge", 870, 326, 82, 28, kAnchorTopRight},
    {"CheckBoxNum", 708, 363, 17, 17, kAnchorTopRight},
    {"LabelNum", 728, 360, 0, 0, kAnchorTopRight},
    {"BtnPrev", 798, 378, 153, 26, kAnchorTopRight},
    {"LabelTitle", 764, 413, 0, 0, kAnchorTopRight, 795},
    {"EditTitle", 798, 409, 153, 28, kAnchorTopRight},
    {"LabelAuthor", 764, 445, 0, 0, kAnchorTopRight, 795},
    {"EditAuthor", 798, 441, 153, 28, kAnchorTopRight},
    {"LabelSubject", 764, 477, 0, 0, kAnchorTopRight, 795},
    {"EditSubject", 798, 473, 153, 28, kAnchorTopRight},
    {"Labelkeyword", 750, 509, 0, 0, kAnchorTopRight, 795},
    {"EditKeywords", 798, 505, 153, 28, kAnchorTopRight},
});

// The current build's table. Its client size matches ImageBk's place, 962 by 575, so the
// background covers the window. With no single-control fonts and empty preview layouts (width 0),
// those windows keep their own design. The preview rule traces as follows: to the right of the
// main window when more than 569 pixels are free there, else 570 pixels left of it when more than
// 569 lie to its left, else at the screen's left edge because fromRight is 0. The paper width 243
// takes ComboBoxSize from x 708 to 951, the right edge of SpinEditScale (870 + 81); the
// picture-size width 157 is its design width.
constexpr TWindowEdition kCurrent{
    .edition = settings::TEdition::Current,
    .clientWidth = 962,
    .clientHeight = 575,
    .versionCaption = "V3.1.0.0",
    .windowFontName = "微软雅黑",
    .windowFontHeight = 20,
    .versionFontName = "Tahoma",
    .versionFontPixels = 12,
    .languageSelectorVisible = false,
    .startsUpdater = true,
    .hasPerPageMode = true,
    .singularFileInStatus = true,
    .places = kCurrentPlaces,
    .hasConvertMenu = true,
    .hasFolderAndFinishDialogs = true,
    .hasDoubleClickTimer = true,
    .hasUpdateTimer = true,
    .versionFromMessages = false,
    .alignsLabels = true,
    .ownOpenFilter = true,
    .languageSelectorHandCursor = true,
    .pageNumberFollowsRows = true,
    .pictureSizeComboWidth = 157,
    .paperComboWidth = 243,
    .comboItemHeight = 0,
    .previewComesToFront = false,
    .previewPlace = {.room = 569, .step = 570, .fromRight = 0},
    .fonts = {},
    .picturePreview = {},
    .layoutPreview = {},
};

// The earlier build: a smaller window with the settings column packed tighter. Labels size
// themselves to their texts; those left of their controls keep their right edge, so a longer
// text grows to the left instead of under its control. A text longer than the room up to its
// neighbour (or the column's edge) is condensed to fit.
constexpr std::array kEarlierPlaces = std::to_array<TControlPlace>({
    {"ImageBk", 0, 0, 812, 516, kAnchorAll},
    {"LabelMove", 0, 0, 812, 112, kAnchorLeftTopRight},
    {"LabelVer", 90, 90, 0, 0, kAnchorTopLeft},
    {"BtnOpenFiles", 268, 28, 100, 82, kAnchorTopLeft},
    {"BtnOpenFolder", 374, 28, 100, 82, kAnchorTopLeft},
    {"BtnConvert", 612, 28, 100, 82, kAnchorTopRight},
    {"BtnHelp", 718, 28, 82, 82, kAnchorTopRight},
    {"BtnSysMinSize", 724, 1, 33, 20, kAnchorTopRight},
    {"BtnSysClose", 757, 1, 47, 20, kAnchorTopRight},
    {"LabelLanguage", 630, 6, 0, 0, kAnchorTopRight},
    {"ImageLanguage", 607, 7, 18, 13, kAnchorTopRight},
    {"LabelImage", 16, 118, 0, 0, kAnchorTopLeft},
    {"BtnAscend", 77, 114, 21, 21, kAnchorTopLeft},
    {"BtnDescend", 103, 114, 21, 21, kAnchorTopLeft},
    {"RzPanel1", 8, 136, 560, 346, kAnchorAll},
    {"PanelState", 142, 213, 271, 52, kAnchorTopLeft},
    {"LabelInfo", 13, 495, 0, 0, kAnchorBottomLeft},
    {"LabelPDF", 574, 118, 0, 0, kAnchorTopRight},
    {"RzSeparator1", 574, 136, 225, 1, kAnchorTopRight},
    // The settings column.
    {"LabelPaper", 580, 145, 0, 0, kAnchorTopRight},
    {"ComboBoxSize", 578, 162, 116, 21, kAnchorTopRight},
    {"LabelLandscape", 760, 145, 0, 0, kAnchorTopRight, 780, 698},
    {"CheckBoxHor", 782, 144, 19, 15, kAnchorTopRight},
    {"LabelScale", 710, 166, 0, 0, kAnchorTopRight, 749, 698},
    {"SpinEditScale", 751, 162, 50, 21, kAnchorTopRight},
    {"LabelWidth", 614, 192, 0, 0, kAnchorTopRight, 642, 576},
    {"SpinEditWidth", 644, 188, 50, 21, kAnchorTopRight},
    {"LabelHeight", 721, 192, 0, 0, kAnchorTopRight, 749, 698},
    {"SpinEditHeight", 751, 188, 50, 21, kAnchorTopRight},
    {"LabelMargin", 593, 217, 0, 0, kAnchorTopRight, 642, 576},
    {"SpinEditMargin", 644, 213, 50, 21, kAnchorTopRight},
    {"LabelNum", 760, 217, 0, 0, kAnchorTopRight, 780, 698},
    {"CheckBoxNum", 782, 216, 19, 15, kAnchorTopRight},
    {"Labelcompress", 614, 242, 0, 0, kAnchorTopRight, 642, 576},
    {"ComboBoxCop", 644, 238, 157, 21, kAnchorTopRight},
    {"LabelQuality", 614, 267, 0, 0, kAnchorTopRight, 642, 576},
    {"SpinEditQuality", 644, 263, 50, 21, kAnchorTopRight},
    {"LabelPos", 580, 291, 0, 0, kAnchorTopRight, 0, 696},
    {"ComboBoxPos", 578, 307, 116, 21, kAnchorTopRight},
    {"LabelMerge", 701, 291, 0, 0, kAnchorTopRight, 0, 800},
    {"ComboBoxMerge", 699, 307, 102, 21, kAnchorTopRight},
    {"BtnPrev", 699, 335, 102, 25, kAnchorTopRight},
    {"LabelTitle", 618, 382, 0, 0, kAnchorTopRight, 646},
    {"EditTitle", 648, 378, 153, 21, kAnchorTopRight},
    {"LabelAuthor", 618, 408, 0, 0, kAnchorTopRight, 646},
    {"EditAuthor", 648, 404, 153, 21, kAnchorTopRight},
    {"LabelSubject", 618, 434, 0, 0, kAnchorTopRight, 646},
    {"EditSubject", 648, 430, 153, 21, kAnchorTopRight},
    {"Labelkeyword", 606, 460, 0, 0, kAnchorTopRight, 646},
    {"EditKeywords", 648, 456, 153, 21, kAnchorTopRight},
});

// White "Tahoma" 11 pixels on the header and the status line; the language leaves these be.
constexpr std::array kEarlierFonts = std::to_array<TControlFont>({
    {"LabelVer", "Tahoma", 11},
    {"BtnOpenFiles", "Tahoma", 11},
    {"BtnOpenFolder", "Tahoma", 11},
    {"BtnConvert", "Tahoma", 11},
    {"BtnHelp", "Tahoma", 11},
    {"LabelLanguage", "Tahoma", 11, true},
    {"LabelWait", "Tahoma", 11},
    {"LabelInfo", "Tahoma", 11},
});

// One bold 12-pixel caption font, shared by both preview layouts below; each of their place tables
// has a LabelCaption for it to match.
constexpr std::array kEarlierCaptionFont = std::to_array<TControlFont>({
    {"LabelCaption", "Tahoma", 12, true},
});

// The picture preview's places within its 634 by 452 client area, where ImageBk and LabelMove span
// the full width. BtnOk is anchored right and bottom, so it keeps its distance to that corner: 536
// + 83 = 619 leaves 15 pixels to the right edge, and 414 + 25 = 439 leaves 13 to the bottom,
// whatever size the window takes.
constexpr std::array kEarlierPicturePreviewPlaces = std::to_array<TControlPlace>({
    {"ImageBk", 0, 0, 634, 452, kAnchorAll},
    {"LabelCaption", 16, 8, 500, 16, kAnchorTopLeft},
    {"LabelMove", 0, 0, 634, 32, kAnchorLeftTopRight},
    {"ImageEnView1", 8, 38, 618, 354, kAnchorAll},
    {"BtnOk", 536, 414, 83, 25, kAnchorRight | kAnchorBottom},
    {"BtnSysClose", 577, 1, 47, 20, kAnchorTopRight},
    {"LabelSize", 336, 400, 0, 0, kAnchorBottomLeft},
    {"LabelFile", 336, 416, 0, 0, kAnchorBottomLeft},
    {"LabelIndex", 336, 432, 0, 0, kAnchorBottomLeft},
    {"LabelFile1", 12, 398, 500, 16, kAnchorBottomLeft},
    {"LabelIndex1", 12, 414, 500, 16, kAnchorBottomLeft},
    {"LabelSize1", 12, 430, 500, 16, kAnchorBottomLeft},
});

// The layout preview's places within 434 by 412. BtnOk again ends 15 pixels from the right edge
// (336 + 83 = 419) and follows the bottom-right corner when the window grows.
constexpr std::array kEarlierLayoutPreviewPlaces = std::to_array<TControlPlace>({
    {"ImageBk", 0, 0, 434, 412, kAnchorAll},
    {"LabelCaption", 16, 8, 300, 16, kAnchorTopLeft},
    {"LabelMove", 0, 0, 434, 32, kAnchorLeftTopRight},
    {"ImageEnView1", 10, 38, 414, 334, kAnchorAll},
    {"BtnOk", 336, 380, 83, 25, kAnchorRight | kAnchorBottom},
    {"BtnSysClose", 377, 1, 47, 20, kAnchorTopRight},
});

// The earlier build's table. An empty versionCaption with versionFromMessages set leaves LabelVer
// to the message texts. The paper width 223 takes ComboBoxSize from x 578 to 801, the right edge
// of SpinEditScale (751 + 50). The preview rule: to the right of the main window when more than
// 449 pixels are free, else 434 pixels left of it (the layout preview's own width) when more than
// 449 lie to its left, else 450 pixels left of the screen's right edge. In the places, LabelPos
// grows right but is condensed past x 696, before LabelMerge at 701.
constexpr TWindowEdition kEarlier{
    .edition = settings::TEdition::Earlier,
    .clientWidth = 812,
    .clientHeight = 516,
    .versionCaption = {},
    // "Tahoma" 11 pixels high: a 13-pixel cell.
    .windowFontName = "Tahoma",
    .windowFontHeight = 13,
    .versionFontName = "Tahoma",
    .versionFontPixels = 11,
    .languageSelectorVisible = true,
    .startsUpdater = false,
    .hasPerPageMode = false,
    .singularFileInStatus = false,
    .places = kEarlierPlaces,
    .hasConvertMenu = false,
    .hasFolderAndFinishDialogs = false,
    .hasDoubleClickTimer = false,
    .hasUpdateTimer = false,
    .versionFromMessages = true,
    .alignsLabels = false,
    .ownOpenFilter = false,
    .languageSelectorHandCursor = false,
    .pageNumberFollowsRows = false,
    .pictureSizeComboWidth = 116,
    .paperComboWidth = 223,
    .comboItemHeight = 13,
    .previewComesToFront = true,
    .previewPlace = {.room = 449, .step = 434, .fromRight = 450},
    .fonts = kEarlierFonts,
    .picturePreview = {.clientWidth = 634,
                       .clientHeight = 452,
                       .fontFamily = "Tahoma",
                       .fontPixels = 11,
                       .places = kEarlierPicturePreviewPlaces,
                       .fonts = kEarlierCaptionFont},
    .layoutPreview = {.clientWidth = 434,
                      .clientHeight = 412,
                      .fontFamily = "Tahoma",
                      .fontPixels = 11,
                      .places = kEarlierLayoutPreviewPlaces,
                      .fonts = kEarlierCaptionFont},
};

} // namespace

// Scans the main window's places in order and returns the first whose name matches exactly, case
// included. The preview layouts are not searched, and a name listed only among the fonts, such as
// LabelWait, gives nullptr, so callers must check the result before using it.
const TControlPlace* TWindowEdition::PlaceOf(std::string_view name) const
{
    for (const TControlPlace& place : places)
    {
        if (place.name == name)
            return &place;
    }
    return nullptr;
}

// Returns a reference to the static table, which stays valid for the whole run.
const TWindowEdition& CurrentWindowEdition()
{
    return kCurrent;
}

const TWindowEdition& EarlierWindowEdition()
{
    return kEarlier;
}

const TWindowEdition& WindowEditionOf(settings::TEdition edition)
{
    // Only Earlier selects the earlier table; every other value falls back to the current one.
    return edition == settings::TEdition::Earlier ? kEarlier : kCurrent;
}

} // namespace ui
