/*
 * Decides a language's look from two facts: whether the name is exactly "Chinese", and the
 * edition. The earlier edition uses one point-sized font for the window, the version label and the
 * big buttons, and leaves status labels and preview captions as designed. The current edition uses
 * pixel heights, and the label and button fonts are derived from the window font.
 */
#include "settings/TLanguageLook.h"

#include "settings/TUpdater.h"

namespace settings
{

TLanguageLook TLanguageLooks::LookOf(std::string_view language, TEdition edition)
{
    const bool chinese = IsChinese(language);
    TLanguageLook look;
    look.applicationTitle = TUpdater::ProductName(language);
    look.boldSectionLabels = !chinese;
    look.face = chinese ? TFaceChoice::Chinese : TFaceChoice::English;
    if (edition == TEdition::Earlier)
    {
        look.windowFont = chinese ? TDesignFont{"宋体", 9, TFontUnit::Points}
                                  : TDesignFont{"Tahoma", 8, TFontUnit::Points};
        look.versionLabelFont = look.windowFont;
        look.bigButtonFont = look.windowFont;
        look.statusLabelsTakeWindowFont = false;
        look.previewCaptionTakesWindowFont = false;
        look.previewCaptionBold = true; // as designed
        return look;
    }
    look.windowFont = chinese ? TDesignFont{"微软雅黑", 20, TFontUnit::Pixels}
                              : TDesignFont{"Tahoma", 16, TFontUnit::Pixels};
    const int height = look.windowFont.size;
    // Chinese: window 20, version label 18, buttons 20. Other languages: window 16, version label
    // 16, buttons 17.
    look.versionLabelFont = {look.windowFont.name, chinese ? height - 2 : height,
                             TFontUnit::Pixels};
    look.bigButtonFont = {look.windowFont.name, chinese ? height : height + 1, TFontUnit::Pixels};
    look.statusLabelsTakeWindowFont = true;
    look.previewCaptionTakesWindowFont = true;
    look.previewCaptionBold = !chinese;
    return look;
}

} // namespace settings
