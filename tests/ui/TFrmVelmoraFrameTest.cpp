// The main window's frame: creation and closing, the settings file, skin, shadow, moving, the
// updater and help.
#include "UiTestSupport.h"

#include "support/TestSupport.h"
#include "ui/TFrmVelmora.h"
#include "ui/TWindowEdition.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A program folder of the test's own, with the shipped language files.
class TFrameTest : public ::testing::Test
{
protected:
    TFrameTest()
    {
        std::filesystem::copy(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/Languages",
                              m_folder / "Languages", std::filesystem::copy_options::recursive);
    }

    std::string ProgramFolder() const { return m_folder.Path().string() + "/"; }

    std::unique_ptr<ui::TFrmVelmora> MakeWindow()
    {
        return std::make_unique<ui::TFrmVelmora>(ui::CurrentWindowEdition(), ProgramFolder());
    }

    testsupport::TTempDir m_folder;
};

TEST_F(TFrameTest, CreatesTheWindowAtItsDesignSize)
{
    const auto window = MakeWindow();
    EXPECT_EQ(window->size(), QSize(962, 575));
    EXPECT_EQ(window->ProgramFolder(), ProgramFolder());
    EXPECT_EQ(window->LabelVer->text(), "V3.1.0.0");
    EXPECT_FALSE(window->LabelLanguage->isVisibleTo(window.get()));
    EXPECT_FALSE(window->ImageLanguage->isVisibleTo(window.get()));
}

} // namespace
