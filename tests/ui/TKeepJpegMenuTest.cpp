// The checkable "Keep JPEG pictures unchanged" item of both builds: in the convert menu (or,
// in the earlier build, which has none, at the foot of the list's menu), in every language,
// read into the conversion settings, and kept in the settings file that both builds share.
#include "UiTestSupport.h"

#include "support/TestSupport.h"
#include "ui/TFrmVelmora.h"
#include "ui/TWindowEdition.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace
{

namespace fs = std::filesystem;
using testsupport::TTempDir;

using uitest::kBuilds;
using uitest::TBuildCase;

// Runs once for each build in kBuilds. The constructor copies the shipped language files into a
// fresh program folder, so every window can find its languages.
class TKeepJpegItem : public testing::TestWithParam<TBuildCase>
{
protected:
    TKeepJpegItem() { uitest::CopyShippedLanguages(m_program.Path()); }
    // Closes a window still open when a test ends.
    ~TKeepJpegItem() override
    {
        if (m_window)
            m_window->close();
    }

    // Tests call CloseWindow before opening again, so each window is closed before the next
    // replaces it. Events are processed after show, so the window is settled before it is
    // inspected.
    ui::TFrmVelmora& Open(const ui::TWindowEdition& edition)
    {
        m_window = std::make_unique<ui::TFrmVelmora>(edition, m_program.Path().string() + "/");
        m_window->show();
        uitest::ProcessEvents();
        return *m_window;
    }
    void CloseWindow()
    {
        // The settings test reads Options.ini right after this call, so the window's settings must
        // be written by close.
        m_window->close();
        m_window.reset();
    }
    fs::path SettingsFile() const { return m_program / "Options.ini"; }

    TTempDir m_program;
    std::unique_ptr<ui::TFrmVelmora> m_window;
};

TEST_P(TKeepJpegItem, CheckableInTheConvertMenuAndRead)
{
    ui::TFrmVelmora& window = Open(GetParam().edition());
    ASSERT_NE(window.Conversion().PM_KeepJpeg, nullptr);
    EXPECT_EQ(window.Conversion().PM_KeepJpeg->objectName(), QStringLiteral("PM_KeepJpeg"));
    EXPECT_TRUE(window.Conversion().PM_KeepJpeg->isCheckable());
    EXPECT_FALSE(window.Conversion().PM_KeepJpeg->isChecked());
    // The edition decides which menu holds the item. It is the convert menu when one exists,
    // otherwise the picture list's menu.
    QMenu* menu = window.Conversion().PopupMenuDo ? window.Conversion().PopupMenuDo
                                                  : window.PictureList().PopupMenu1;
    // At the menu's foot among the options, after the separator below the commands.
    const QList<QAction*> actions = menu->actions();
    const qsizetype at = actions.indexOf(window.Conversion().PM_KeepJpeg);
    ASSERT_GT(at, 0);
    EXPECT_TRUE(actions[at - 1]->isSeparator());
    // In both menus, PM_Ocr stays the last action and the new item sits above it.
    EXPECT_EQ(actions.back(), window.Conversion().PM_Ocr);
    EXPECT_EQ(menu == window.Conversion().PopupMenuDo, GetParam().edition().hasConvertMenu);
    EXPECT_FALSE(window.Conversion().ReadConversionSettings().keepJpeg);

    // Triggering the action toggles its check, and ReadConversionSettings follows that state.
    window.Conversion().PM_KeepJpeg->trigger();
    EXPECT_TRUE(window.Conversion().PM_KeepJpeg->isChecked());
    EXPECT_TRUE(window.Conversion().ReadConversionSettings().keepJpeg);
}

TEST_P(TKeepJpegItem, CaptionInEveryLanguage)
{
    const struct
    {
        const char* language;
        const char* caption;
    } kCaptions[] = {{"English", "Keep JPEG pictures unchanged"},
                     {"Chinese", "保持 JPEG 图片原样"},
                     {"German", "JPEG-Bilder unverändert übernehmen"},
                     {"French", "Conserver les images JPEG telles quelles"}};
    for (const auto& c : kCaptions)
    {
        // Each round writes a settings file with only the language, then opens and closes its own
        // window.
        testsupport::WriteFileText(SettingsFile(),
                                   std::string("[LANGUAGE]\nDefault=") + c.language + "\n");
        ui::TFrmVelmora& window = Open(GetParam().edition());
        EXPECT_EQ(window.Conversion().PM_KeepJpeg->text(), QString::fromUtf8(c.caption))
            << c.language;
        CloseWindow();
    }
}

// Switched on in one build, the item is on in the other after a restart, and off again once
// switched off.
TEST_P(TKeepJpegItem, KeptInTheSettingsFileForBothBuilds)
{
    const ui::TWindowEdition& edition = GetParam().edition();
    // The other build is found by comparing the edition's address with the current one.
    const ui::TWindowEdition& other = &edition == &ui::CurrentWindowEdition()
                                          ? ui::EarlierWindowEdition()
                                          : ui::CurrentWindowEdition();
    Open(edition);
    CloseWindow();
    // A window that never touched the item writes no KeepJPEG key at all.
    EXPECT_EQ(testsupport::ReadFileText(SettingsFile()).find("KeepJPEG"), std::string::npos);

    // Checking the item writes KeepJPEG=1, which the other build reads back as checked.
    Open(edition).Conversion().PM_KeepJpeg->setChecked(true);
    CloseWindow();
    EXPECT_NE(testsupport::ReadFileText(SettingsFile()).find("KeepJPEG=1"), std::string::npos);
    EXPECT_TRUE(Open(other).Conversion().PM_KeepJpeg->isChecked());
    CloseWindow();
    ui::TFrmVelmora& again = Open(edition);
    EXPECT_TRUE(again.Conversion().PM_KeepJpeg->isChecked());
    // Unchecking in the first build must turn the item off in the other build, not just leave the
    // key unwritten.
    again.Conversion().PM_KeepJpeg->setChecked(false);
    CloseWindow();
    EXPECT_FALSE(Open(other).Conversion().PM_KeepJpeg->isChecked());
}

INSTANTIATE_TEST_SUITE_P(TFrmVelmora, TKeepJpegItem, testing::ValuesIn(kBuilds),
                         testsupport::TCaseName{});

} // namespace
