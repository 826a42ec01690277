// The searchable text item of both builds: where it sits, its caption in the window's language,
// its state kept in Options.ini, and the languages a conversion reads with.

#include "UiTestSupport.h"
#include "support/TestSupport.h"
#include "ui/TFrmVelmora.h"
#include "ui/TWindowEdition.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{

namespace fs = std::filesystem;
using testsupport::TTempDir;

using uitest::kBuilds;
using uitest::TBuildCase;

// Each case runs in its own fresh temporary folder holding the shipped language files, so the
// Options.ini written in one build's run never reaches another build's run.
class TTextLayerMenu : public testing::TestWithParam<TBuildCase>
{
protected:
    TTextLayerMenu() { uitest::CopyShippedLanguages(m_folder.Path()); }

    // The folder is handed over with a trailing "/" appended; the window reads Options.ini from
    // there on opening, which is why each round writes the file before calling Open.
    std::unique_ptr<ui::TFrmVelmora> Open()
    {
        return std::make_unique<ui::TFrmVelmora>(GetParam().edition(),
                                                 m_folder.Path().string() + "/");
    }

    TTempDir m_folder;
};

TEST_P(TTextLayerMenu, ItemIsKeptInTheSettingsAndGivesTheWindowsLanguages)
{
    struct TLanguageCase
    {
        const char* language;
        QString caption;
        const char* textLanguages;
    };
    // German yields only "eng" while Chinese adds "chi_sim", so the text languages follow the
    // window's language for some languages but not for every one.
    const TLanguageCase languages[] = {
        {"Chinese", QStringLiteral("可搜索文本 (OCR)"), "chi_sim+eng"},
        {"English", QStringLiteral("Searchable text (OCR)"), "eng"},
        {"German", QStringLiteral("Durchsuchbarer Text (OCR)"), "eng"},
    };
    for (const TLanguageCase& c : languages)
    {
        // Rewriting the file holds only the language, so the item starts unchecked and with no
        // stored languages in every round.
        testsupport::WriteFileText(m_folder / "Options.ini",
                                   std::string("[LANGUAGE]\nDefault=") + c.language + "\n");
        auto window = Open();
        ASSERT_NE(window->Conversion().PM_Ocr, nullptr);
        // In the convert menu; the earlier build, which converts from the button at once, has
        // it at the foot of the list's menu.
        QMenu* menu = window->Conversion().PopupMenuDo ? window->Conversion().PopupMenuDo
                                                       : window->PictureList().PopupMenu1;
        ASSERT_FALSE(menu->actions().isEmpty());
        EXPECT_EQ(menu->actions().back(), window->Conversion().PM_Ocr) << c.language;
        EXPECT_EQ(window->Conversion().PM_Ocr->text(), c.caption) << c.language;
        EXPECT_TRUE(window->Conversion().PM_Ocr->isCheckable());
        EXPECT_FALSE(window->Conversion().PM_Ocr->isChecked());
        // An empty languages string is what the settings carry while the item is unchecked.
        EXPECT_EQ(window->Conversion().ReadConversionSettings().textLanguages, "") << c.language;

        // Triggering a checkable action flips its check, so this turns the item on and the
        // languages become the window's own.
        window->Conversion().PM_Ocr->trigger();
        EXPECT_EQ(window->Conversion().ReadConversionSettings().textLanguages, c.textLanguages)
            << c.language;
        window->close();
        // The file is read only after the window is destroyed, so OCR=1 is expected to be written
        // by the time close and destruction are done.
        window.reset();
        const std::string ini = testsupport::ReadFileText(m_folder / "Options.ini");
        EXPECT_NE(ini.find("OCR=1"), std::string::npos) << ini;

        window = Open();
        EXPECT_TRUE(window->Conversion().PM_Ocr->isChecked()) << c.language;
        // Turning the item off again before closing leaves the state as this round found it.
        window->Conversion().PM_Ocr->trigger();
        window->close();
    }
    // Languages stored by hand win over the window's language.
    testsupport::WriteFileText(m_folder / "Options.ini",
                               "[LANGUAGE]\nDefault=English\n[OPTION]\nOCR=1\n"
                               "OCRLanguages=eng+deu\n");
    auto window = Open();
    // No trigger is needed here because OCR=1 is already in the file, and "eng+deu" differs from
    // the "eng" that English alone gives.
    EXPECT_EQ(window->Conversion().ReadConversionSettings().textLanguages, "eng+deu");
    window->close();
}

INSTANTIATE_TEST_SUITE_P(TTextLayerMenu, TTextLayerMenu, testing::ValuesIn(kBuilds),
                         testsupport::TCaseName());

} // namespace
