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
};

} // namespace

const TControlPlace* TWindowEdition::PlaceOf(std::string_view name) const
{
    for (const TControlPlace& place : places)
    {
        if (place.name == name)
            return &place;
    }
    return nullptr;
}

const TWindowEdition& CurrentWindowEdition()
{
    return kCurrent;
}

} // namespace ui
