#pragma once

#include "settings/TComponentNames.h"

#include <string>
#include <string_view>

namespace settings
{

enum class TFontUnit
{
    Pixels, // cell height in pixels, internal leading included
    Points,
};

struct TDesignFont
{
    std::string name;
    int size = 0;
    TFontUnit unit = TFontUnit::Pixels;

    bool operator==(const TDesignFont&) const = default;
};

// Which skin face picture the main window paints.
enum class TFaceChoice
{
    Chinese, // ImageFaceCN
    English, // ImageFaceEN
};

// What a language decides besides texts, as data for the windows.
struct TLanguageLook
{
    TDesignFont windowFont;       // every window, and every control without a font of its own
    std::string applicationTitle; // task-bar title: the product name in the language's form
    bool boldSectionLabels;       // LabelImage, LabelPDF
    TDesignFont versionLabelFont; // LabelVer
    TDesignFont bigButtonFont;    // BtnOpenFiles, BtnOpenFolder, BtnConvert, BtnHelp
    // LabelWait, LabelImage, LabelPDF, LabelInfo and LabelLanguage take the window font's name
    // and size (the current build); otherwise LabelWait, LabelInfo and LabelLanguage keep
    // their design-time fonts.
    bool statusLabelsTakeWindowFont;
    // The preview windows' LabelCaption takes the window font's name and size and is centred
    // in the 32-pixel title band (the current build); otherwise it stays as designed.
    bool previewCaptionTakesWindowFont;
    bool previewCaptionBold;
    TFaceChoice face;
};

class TLanguageLooks
{
public:
    // Only the exact name "Chinese" (case matters) counts as Chinese.
    static bool IsChinese(std::string_view language) { return language == "Chinese"; }
    static TLanguageLook LookOf(std::string_view language, TEdition edition);
};

} // namespace settings
