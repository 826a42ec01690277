// The picture preview window: its three lines for a frame of a file, a missing file and an
// unreadable one; pictures shrunk to fit but never enlarged; zooming around the mouse.
#include "UiTestSupport.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "ui/TFrmPreview.h"
#include "ui/TLanguageApplier.h"
#include "ui/kit/TFormShadow.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{

namespace fs = std::filesystem;
using testsupport::TTempDir;
using ui::TFrmPreview;

// The path text as the window prints it, built from the native std::string form.
QString Shown(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

TEST(TFrmPreview, SecondPageOfAThreePageTiff)
{
    TTempDir dir;
    const fs::path file = dir / "scan.tif";
    // Three pages of different sizes, so the size line shows which page was read: index 1, counted
    // from zero, is the 64x48 one.
    testsupport::WriteTiff(file, {testsupport::SolidTiffPage(30, 20, {255, 0, 0}),
                                  testsupport::SolidTiffPage(64, 48, {0, 255, 0}),
                                  testsupport::SolidTiffPage(10, 10, {0, 0, 255})});
    TFrmPreview preview;
    EXPECT_EQ(preview.size(), QSize(829, 591));
    preview.Load(file, 1);
    // The name and index lines do not wait for the picture.
    EXPECT_EQ(preview.LabelFile1->text(), "File name: " + Shown(file));
    EXPECT_EQ(preview.LabelIndex1->text(), QStringLiteral("Image index: 1"));
    // The size line only appears once loading ends, so the test waits before checking it.
    preview.WaitUntilLoaded();
    EXPECT_EQ(preview.LabelSize1->text(), QStringLiteral("Size: 64x48"));
    EXPECT_EQ(preview.ImageEnView1->PictureSize(), QSize(64, 48));
    // The picture is smaller than the view, so the zoom stays at 1 instead of enlarging it.
    EXPECT_DOUBLE_EQ(preview.ImageEnView1->Zoom(), 1.0); // smaller than the view: own size
}

TEST(TFrmPreview, MissingFileShowsNothingAndUnreadableFileNoSize)
{
    TTempDir dir;
    TFrmPreview preview;
    // A missing file ends at once: IsLoaded is already true without a wait, and all three lines
    // read N/A.
    preview.Load(dir / "moved-away.jpg", 0);
    EXPECT_TRUE(preview.IsLoaded());
    EXPECT_EQ(preview.LabelFile1->text(), QStringLiteral("N/A"));
    EXPECT_EQ(preview.LabelIndex1->text(), QStringLiteral("N/A"));
    EXPECT_EQ(preview.LabelSize1->text(), QStringLiteral("N/A"));
    EXPECT_FALSE(preview.ImageEnView1->HasPicture());

    const fs::path broken = dir / "broken.jpg";
    // A file with text in place of a picture: the name and index lines still show, only the size
    // stays N/A.
    testsupport::WriteFileText(broken, "no picture here");
    preview.Load(broken, 0);
    preview.WaitUntilLoaded();
    EXPECT_EQ(preview.LabelFile1->text(), "File name: " + Shown(broken));
    EXPECT_EQ(preview.LabelIndex1->text(), QStringLiteral("Image index: 0"));
    EXPECT_EQ(preview.LabelSize1->text(), QStringLiteral("N/A"));
    EXPECT_FALSE(preview.ImageEnView1->HasPicture());
}

TEST(TFrmPreview, LargePictureIsShrunkToFitAndZoomsAroundTheMouse)
{
    TTempDir dir;
    const fs::path file = dir / "wide.jpg";
    testsupport::WritePhotoJpeg(file, 2000, 1000);
    TFrmPreview preview;
    // Shown so the viewport has its real size, which the fit zoom is computed against.
    preview.show();
    preview.Load(file, 0);
    preview.WaitUntilLoaded();
    EXPECT_EQ(preview.LabelSize1->text(), QStringLiteral("Size: 2000x1000"));
    ui::TPictureView& view = *preview.ImageEnView1;
    const QSize room = view.viewport()->size();
    // The fit zoom is the smaller of the two ratios, so all of the picture fits; an 800x600
    // viewport, say, gives min(0.4, 0.6) = 0.4.
    EXPECT_DOUBLE_EQ(view.Zoom(), std::min(room.width() / 2000.0, room.height() / 1000.0));

    // The scene point under the anchor before and after zooming must stay within two pixels:
    // zooming keeps that point under the mouse.
    const QPoint anchor(600, 100);
    const QPointF before = view.mapToScene(anchor);
    view.ZoomAt(anchor, 4.0);
    const QPointF after = view.mapToScene(anchor);
    EXPECT_GT(view.Zoom(), 1.0);
    EXPECT_NEAR(after.x(), before.x(), 2.0);
    EXPECT_NEAR(after.y(), before.y(), 2.0);
}

// Every line of the window's section in each shipped language reaches a control, and the
// English prefixes make the lines.
TEST(TFrmPreview, ShippedLanguagesReachTheWindow)
{
    // The files from the source tree, so the shipped texts are checked and not copies.
    const fs::path folder = fs::path(VELMORA_SOURCE_DIR) / "resources/Languages";
    for (const char* language : {"English", "Chinese", "French", "German"})
    {
        TFrmPreview preview;
        const fs::path file = folder / (std::string(language) + ".isl");
        // The keys of the FrmPreview section that reach no control; an empty list means each key
        // lands somewhere.
        EXPECT_TRUE(ui::UnreachedLanguageKeys(&preview, "FrmPreview", file).empty()) << language;
    }
    TTempDir dir;
    const fs::path picture = dir / "photo.png";
    testsupport::WriteSolidPng(picture, 1024, 768, {10, 20, 30});
    TFrmPreview preview;
    // Set beforehand, so the check below sees where the language leaves the caption: centred in
    // the 32-pixel title band.
    preview.LabelCaption->setText(QStringLiteral("Preview"));
    ui::ApplyWindowLanguage(&preview, "FrmPreview", folder / "English.isl", "English");
    preview.Load(picture, 0);
    preview.WaitUntilLoaded();
    EXPECT_EQ(preview.LabelSize1->text(), QStringLiteral("Size: 1024x768"));
    EXPECT_EQ(preview.LabelIndex1->text(), QStringLiteral("Image index: 0"));
    // Centring in the band: a 16-pixel-high label, say, sits at y = (32 - 16) / 2 = 8.
    EXPECT_EQ(preview.LabelCaption->y(), (32 - preview.LabelCaption->height()) / 2);
}

// The language's window font reaches the controls that have none of their own, although the
// application's style sheet polished them before the language came.
TEST(TFrmPreview, ControlsWithoutAFontOfTheirOwnWearTheLanguagesFont)
{
    const fs::path folder = fs::path(VELMORA_SOURCE_DIR) / "resources/Languages";
    for (const char* language : {"Chinese", "English"})
    {
        SCOPED_TRACE(language);
        TFrmPreview preview;
        // Shown first, so the style sheet has polished the controls before the language comes, the
        // case this test is about.
        preview.show();
        ui::ApplyWindowLanguage(&preview, "FrmPreview", folder / (std::string(language) + ".isl"),
                                language);
        for (QWidget* control :
             {static_cast<QWidget*>(preview.LabelFile1), static_cast<QWidget*>(preview.LabelSize1),
              static_cast<QWidget*>(preview.BtnOk)})
        {
            SCOPED_TRACE(control->objectName().toStdString());
            // Family and pixel size are compared separately, so the failure names which of the two
            // did not follow the window.
            EXPECT_EQ(control->font().families(), preview.font().families());
            EXPECT_EQ(control->font().pixelSize(), preview.font().pixelSize());
        }
    }
}

} // namespace
