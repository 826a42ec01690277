// The settings column of the main window: how its controls react to each other, the settings
// file through the controls, and the conversion settings read from them.
#include "UiTestSupport.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "ui/TFrmVelmora.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TSpinEdit.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// GoogleTest prints a rectangle as its place and size.
static void PrintTo(const QRect& rect, std::ostream* os)
{
    *os << rect.x() << "," << rect.y() << " " << rect.width() << " x " << rect.height();
}

namespace
{

namespace fs = std::filesystem;

// Each test builds its own window on a temporary program folder, and Options.ini in that folder is
// the settings file.
class TSettingsColumnTest : public ::testing::Test
{
protected:
    // The window takes the program folder as a string ending in "/".
    std::string ProgramFolder() const { return m_folder.Path().string() + "/"; }
    fs::path OptionsFile() const { return m_folder / "Options.ini"; }

    // The options are written under "[OPTION]" before the window is built. With no options, no
    // file is written, so the window starts without a settings file.
    std::unique_ptr<ui::TFrmVelmora> MakeWindow(const std::string& options = "")
    {
        if (!options.empty())
            testsupport::WriteFileText(OptionsFile(), "[OPTION]\n" + options);
        return std::make_unique<ui::TFrmVelmora>(ui::CurrentWindowEdition(), ProgramFolder());
    }

    // Types into a number field as a user would, replacing what it shows.
    static void Type(ui::kit::TSpinEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // The value a key got in the settings file.
    std::string Saved(const std::string& key) const
    {
        // The key is matched only at the start of a line after a newline, which the "[OPTION]"
        // header makes true for every key. If the value's line has no line end, find_first_of
        // returns npos and substr takes the rest of the file.
        const std::string text = testsupport::ReadFileText(OptionsFile());
        const std::string prefix = "\n" + key + "=";
        const size_t at = text.find(prefix);
        if (at == std::string::npos)
            return "<missing>";
        const size_t start = at + prefix.size();
        return text.substr(start, text.find_first_of("\r\n", start) - start);
    }

    testsupport::TTempDir m_folder;
};

TEST_F(TSettingsColumnTest, PaperRowsShowTheirSizeTurnedForLandscape)
{
    // Index 4 is A4: 595 x 842.
    const auto window = MakeWindow();
    window->SettingsColumn().ComboBoxSize->setCurrentIndex(4); // A4
    EXPECT_EQ(window->SettingsColumn().SpinEditWidth->IntValue(), 595);
    EXPECT_EQ(window->SettingsColumn().SpinEditHeight->IntValue(), 842);
    // Landscape swaps the two numbers, and the fields stay disabled for a named paper size.
    window->SettingsColumn().CheckBoxHor->click();
    EXPECT_EQ(window->SettingsColumn().SpinEditWidth->IntValue(), 842);
    EXPECT_EQ(window->SettingsColumn().SpinEditHeight->IntValue(), 595);
    EXPECT_FALSE(window->SettingsColumn().SpinEditWidth->isEnabled());
    EXPECT_FALSE(window->SettingsColumn().SpinEditHeight->isEnabled());
    EXPECT_EQ(window->SettingsColumn().ComboBoxSize->width(), 243);
}

TEST_F(TSettingsColumnTest, CustomSizeIsKeptAcrossPaperChoices)
{
    const auto window = MakeWindow();
    // Index 13 is the custom size: the fields are enabled, landscape is hidden, and they start
    // with A4's numbers.
    window->SettingsColumn().ComboBoxSize->setCurrentIndex(13);
    EXPECT_TRUE(window->SettingsColumn().SpinEditWidth->isEnabled());
    EXPECT_FALSE(window->SettingsColumn().CheckBoxHor->isVisibleTo(window.get()));
    EXPECT_FALSE(window->SettingsColumn().LabelLandscape->isVisibleTo(window.get()));
    EXPECT_EQ(window->SettingsColumn().SpinEditWidth->IntValue(), 595);
    EXPECT_EQ(window->SettingsColumn().SpinEditHeight->IntValue(), 842);

    // Typing into the width field stores the typed value as the custom width.
    Type(window->SettingsColumn().SpinEditWidth, "500");
    EXPECT_EQ(window->SettingsColumn().CustomWidth, 500);
    window->SettingsColumn().ComboBoxSize->setCurrentIndex(4);
    // Writing A4 into the fields leaves the custom size alone.
    EXPECT_EQ(window->SettingsColumn().CustomWidth, 500);
    window->SettingsColumn().ComboBoxSize->setCurrentIndex(13);
    EXPECT_EQ(window->SettingsColumn().SpinEditWidth->IntValue(), 500);
    EXPECT_EQ(window->SettingsColumn().SpinEditHeight->IntValue(), 842);
}

TEST_F(TSettingsColumnTest, AMarginWithoutRoomGoesBackToZero)
{
    const auto window = MakeWindow();
    // Expected numbers here fit about 28.35 points per centimetre: a 6 cm margin doubles to 12 cm,
    // that is 340, while 5 cm doubles to 283.
    window->SettingsColumn().ComboBoxSize->setCurrentIndex(6); // A6, 297 x 421
    window->SettingsColumn().SpinEditMargin->SetValue(6);      // doubled margin 340 > 297
    EXPECT_EQ(window->SettingsColumn().SpinEditMargin->Value(), 0.0);
    window->SettingsColumn().SpinEditMargin->SetValue(5); // 283 fits
    EXPECT_EQ(window->SettingsColumn().SpinEditMargin->Value(), 5.0);
    // A paper change does not run the rule.
    window->SettingsColumn().SpinEditMargin->SetValue(4);
    window->SettingsColumn().ComboBoxSize->setCurrentIndex(6);
    EXPECT_EQ(window->SettingsColumn().SpinEditMargin->Value(), 4.0);
}

TEST_F(TSettingsColumnTest, PictureSizeChoiceHidesThePageControlsAndMovesPageNumbersUp)
{
    const auto window = MakeWindow();
    // Index 12 is the picture-size choice: the page controls are hidden and the scale field is
    // shown.
    window->SettingsColumn().ComboBoxSize->setCurrentIndex(12);
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             window->SettingsColumn().LabelLandscape, window->SettingsColumn().CheckBoxHor,
             window->SettingsColumn().LabelPos, window->SettingsColumn().ComboBoxPos,
             window->SettingsColumn().LabelMerge, window->SettingsColumn().ComboBoxMerge})
        EXPECT_FALSE(hidden->isVisibleTo(window.get())) << hidden->objectName().toStdString();
    EXPECT_TRUE(window->SettingsColumn().SpinEditScale->isVisibleTo(window.get()));
    EXPECT_EQ(window->SettingsColumn().ComboBoxSize->width(), 157);
    // The page-number row moves up by 52 pixels, from 363 to 311, with its label 3 pixels above
    // the check box.
    EXPECT_EQ(window->SettingsColumn().CheckBoxNum->y(), 311);
    EXPECT_EQ(window->SettingsColumn().LabelNum->y(), 308);
    // No picture: the page is 1 x 1.
    EXPECT_EQ(window->SettingsColumn().SpinEditWidth->IntValue(), 1);
    EXPECT_EQ(window->SettingsColumn().SpinEditHeight->IntValue(), 1);

    window->SettingsColumn().ComboBoxSize->setCurrentIndex(4);
    EXPECT_EQ(window->SettingsColumn().CheckBoxNum->y(), 363);
    EXPECT_EQ(window->SettingsColumn().LabelNum->y(), 360);
    EXPECT_TRUE(window->SettingsColumn().ComboBoxPos->isVisibleTo(window.get()));
}

// The painted box of a check box in a picture of the window: the bounding rectangle of the
// pixels in the frame colour, looked for from a little above and left of the control to its
// right and bottom edges (the combo box below has a frame of the same colour).
QRect PaintedBox(const QImage& window, const QWidget* checkBox)
{
    // The search area reaches 3 pixels above and left of the control but not below it, because the
    // combo box underneath has a frame of the same colour. It is clipped to the picture. If no
    // pixel matches, the result is a null rectangle.
    const QRect around = checkBox->geometry().adjusted(-3, -3, 0, 0) & window.rect();
    QRect box;
    for (int y = around.top(); y <= around.bottom(); ++y)
    {
        for (int x = around.left(); x <= around.right(); ++x)
        {
            if (window.pixelColor(x, y) == ui::kit::kFrameColor)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The check boxes' boxes (not their controls' margins) sit where the layout puts them:
// landscape at 931,151; page numbers at 708,363, and at 708,311 with the picture-size choice,
// its label 3 pixels above.
TEST_F(TSettingsColumnTest, CheckBoxesArePaintedAtTheirPlaces)
{
    // The window is never shown; grab paints it into an image.
    const auto window = MakeWindow();
    window->SettingsColumn().ComboBoxSize->setCurrentIndex(4); // A4
    QImage picture = window->grab().toImage();
    EXPECT_EQ(PaintedBox(picture, window->SettingsColumn().CheckBoxHor), QRect(931, 151, 13, 13));
    EXPECT_EQ(PaintedBox(picture, window->SettingsColumn().CheckBoxNum), QRect(708, 363, 13, 13));

    window->SettingsColumn().ComboBoxSize->setCurrentIndex(
        window->SettingsColumn().ComboBoxSize->count() - 2); // picture size
    picture = window->grab().toImage();
    EXPECT_EQ(PaintedBox(picture, window->SettingsColumn().CheckBoxNum), QRect(708, 311, 13, 13));
    EXPECT_EQ(window->SettingsColumn().LabelNum->y(), 308);
}

TEST_F(TSettingsColumnTest, PictureSizeChoiceMakesThePageAroundTheFirstPicture)
{
    // The picture is 1000 x 500 so that the page's width and height differ.
    const fs::path picture = m_folder / "wide.png";
    testsupport::WriteSolidPng(picture, 1000, 500, {200, 30, 30});
    // Size=12 is the picture-size choice, with scale 50 % and a 1 cm margin.
    const auto window = MakeWindow("Size=12\nScale=50\nMargin=1\n");
    window->PictureList().AddPictureFiles({picture});
    QElapsedTimer clock;
    clock.start();
    // The list is polled for up to 10 seconds until the one picture has arrived.
    while (window->PictureList().PictureCount() < 1 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(window->PictureList().PictureCount(), 1);
    uitest::ProcessEvents();
    // 1000 x 50 % + 57 (the doubled margin of 1 cm), 500 x 50 % + 57.
    EXPECT_EQ(window->SettingsColumn().SpinEditWidth->IntValue(), 557);
    EXPECT_EQ(window->SettingsColumn().SpinEditHeight->IntValue(), 307);

    // Turning every picture a quarter turn swaps the page's width and height, and the engine reads
    // the turned width, 307.
    window->PictureList().PM_SelAll->trigger();
    window->PictureList().PM_R90->trigger();
    EXPECT_EQ(window->SettingsColumn().SpinEditWidth->IntValue(), 307);
    EXPECT_EQ(window->SettingsColumn().SpinEditHeight->IntValue(), 557);
    EXPECT_EQ(window->Conversion().ReadConversionSettings().pageWidth, 307);
}

// One stored-value case: options go into the settings file and check runs on the new window. After
// the window closes, key must hold saved in the file.
struct TStoredCase
{
    const char* name;
    const char* options;
    std::function<void(ui::TFrmVelmora&)> check;
    const char* key;
    const char* saved;
};

// gtest prints a case by its name only.
void PrintTo(const TStoredCase& c, std::ostream* os)
{
    *os << c.name;
}

class TStoredValueTest : public TSettingsColumnTest,
                         public ::testing::WithParamInterface<TStoredCase>
{
};

TEST_P(TStoredValueTest, ShowsAndSavesWhatTheControlsHold)
{
    const TStoredCase& c = GetParam();
    // The window reads the options file when it is built, and close writes the settings back
    // before Saved reads them.
    auto window = MakeWindow(c.options);
    c.check(*window);
    window->close();
    EXPECT_EQ(Saved(c.key), c.saved);
}

// Out-of-range or badly formed values are shown clamped or replaced, and saved as shown. Scale 500
// becomes 100, quality -3 becomes 0, and margin 12 becomes 10. A hex Cop is read as a number. The
// custom width is shown clamped to 10000 but saved as the 20000 it was given.
const TStoredCase kStoredCases[] = {
    {"scale-500", "Scale=500\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SettingsColumn().SpinEditScale->text(), "100"); },
     "Scale", "100"},
    {"quality-minus-3", "JPEGQuality=-3\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SettingsColumn().SpinEditQuality->text(), "0"); },
     "JPEGQuality", "0"},
    {"margin-12", "Margin=12\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SettingsColumn().SpinEditMargin->text(), "10.0"); },
     "Margin", "10"},
    {"margin-1.26", "Margin=1.26\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SettingsColumn().SpinEditMargin->text(), "1.3"); },
     "Margin", "1.3"},
    {"cop-hex-5", "Cop=0x5\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SettingsColumn().ComboBoxCop->currentText(), "LZW"); },
     "Cop", "5"},
    {"cop-not-a-number", "Cop=abc\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SettingsColumn().ComboBoxCop->currentText(), "JPEG"); },
     "Cop", "4"},
    {"hor-2", "Hor=2\n",
     [](ui::TFrmVelmora& w) { EXPECT_TRUE(w.SettingsColumn().CheckBoxHor->isChecked()); }, "Hor",
     "1"},
    {"custom-width-20000", "Size=13\nWidth=20000\n",
     [](ui::TFrmVelmora& w)
     {
         EXPECT_EQ(w.SettingsColumn().SpinEditWidth->text(), "10000");
         EXPECT_EQ(w.Conversion().ReadConversionSettings().pageWidth, 10000);
     },
     "Width", "20000"},
    {"size-out-of-list", "Size=99\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SettingsColumn().ComboBoxSize->currentIndex(), 4); },
     "Size", "4"},
};
// Each case runs as one instance of ShowsAndSavesWhatTheControlsHold.
INSTANTIATE_TEST_SUITE_P(TSettingsColumnTest, TStoredValueTest, ::testing::ValuesIn(kStoredCases),
                         testsupport::TCaseName());

TEST_F(TSettingsColumnTest, TypedValuesReachTheEngineWithinTheirRanges)
{
    // The custom size is chosen so that the width and height fields take typed values.
    const auto window = MakeWindow("Size=13\n");
    // Typed values are not clamped in the fields. Reading the settings clamps them: 1000 gives
    // 100, 99999 gives 10000, 0 gives 1, and a blank margin gives 0.
    Type(window->SettingsColumn().SpinEditQuality, "1000");
    Type(window->SettingsColumn().SpinEditWidth, "99999");
    Type(window->SettingsColumn().SpinEditHeight, "0");
    Type(window->SettingsColumn().SpinEditMargin, "");
    const convert::ConversionSettings read = window->Conversion().ReadConversionSettings();
    EXPECT_EQ(read.quality, 100);
    EXPECT_EQ(read.pageWidth, 10000);
    EXPECT_EQ(read.pageHeight, 1);
    EXPECT_EQ(read.margin, 0.0);
    EXPECT_EQ(read.paperChoice, 13);

    // Blank scale and quality count as 5.
    Type(window->SettingsColumn().SpinEditQuality, "");
    Type(window->SettingsColumn().SpinEditScale, "");
    EXPECT_EQ(window->Conversion().ReadConversionSettings().quality, 5);
    EXPECT_EQ(window->Conversion().ReadConversionSettings().scale, 5);

    // Editing finished shows the clamped value.
    Type(window->SettingsColumn().SpinEditQuality, "1000");
    // editingFinished is emitted by hand because the key clicks alone do not end the edit.
    emit window->SettingsColumn().SpinEditQuality->editingFinished();
    EXPECT_EQ(window->SettingsColumn().SpinEditQuality->text(), "100");
}

TEST_F(TSettingsColumnTest, NumberFieldsRefuseSignsAndLettersAndStepWithinRange)
{
    const auto window = MakeWindow();
    // The minus sign and the letter are refused, and the second "5" is refused once one decimal
    // digit is there, leaving "12.5".
    Type(window->SettingsColumn().SpinEditMargin, "-1a2.55");
    EXPECT_EQ(window->SettingsColumn().SpinEditMargin->text(), "12.5");
    // One step from 95 reaches 100, and another step stays at 100.
    window->SettingsColumn().SpinEditQuality->SetValue(95);
    window->SettingsColumn().SpinEditQuality->stepBy(1);
    EXPECT_EQ(window->SettingsColumn().SpinEditQuality->text(), "100");
    window->SettingsColumn().SpinEditQuality->stepBy(1);
    EXPECT_EQ(window->SettingsColumn().SpinEditQuality->text(), "100");
}

TEST_F(TSettingsColumnTest, ListChoicesReachTheEngineWithinTheirLists)
{
    // The list indices from the file are read back through the controls. Without a Size key, the
    // page stays at A4's 595 width.
    const auto window = MakeWindow("Pos=7\nMerge=5\nCop=2\n");
    window->SettingsColumn().CheckBoxNum->click();
    // A non-ASCII title reaches the engine unchanged.
    window->SettingsColumn().EditTitle->setText(QStringLiteral("标题"));
    const convert::ConversionSettings read = window->Conversion().ReadConversionSettings();
    EXPECT_EQ(read.position, 7);
    EXPECT_EQ(read.merge, "2 x 2");
    EXPECT_EQ(read.compression, pdf::TCompression::G4);
    EXPECT_TRUE(read.pageNumbers);
    EXPECT_EQ(read.title, "标题");
    EXPECT_EQ(read.pageWidth, 595);

    // With no entry chosen, the engine gets no compression and position 0.
    window->SettingsColumn().ComboBoxCop->setCurrentIndex(-1);
    window->SettingsColumn().ComboBoxPos->setCurrentIndex(-1);
    EXPECT_EQ(window->Conversion().ReadConversionSettings().compression, pdf::TCompression::None);
    EXPECT_EQ(window->Conversion().ReadConversionSettings().position, 0);
}

} // namespace
