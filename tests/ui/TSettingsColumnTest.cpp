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

class TSettingsColumnTest : public ::testing::Test
{
protected:
    std::string ProgramFolder() const { return m_folder.Path().string() + "/"; }
    fs::path OptionsFile() const { return m_folder / "Options.ini"; }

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
    const auto window = MakeWindow();
    window->ComboBoxSize->setCurrentIndex(4); // A4
    EXPECT_EQ(window->SpinEditWidth->IntValue(), 595);
    EXPECT_EQ(window->SpinEditHeight->IntValue(), 842);
    window->CheckBoxHor->click();
    EXPECT_EQ(window->SpinEditWidth->IntValue(), 842);
    EXPECT_EQ(window->SpinEditHeight->IntValue(), 595);
    EXPECT_FALSE(window->SpinEditWidth->isEnabled());
    EXPECT_FALSE(window->SpinEditHeight->isEnabled());
    EXPECT_EQ(window->ComboBoxSize->width(), 243);
}

TEST_F(TSettingsColumnTest, CustomSizeIsKeptAcrossPaperChoices)
{
    const auto window = MakeWindow();
    window->ComboBoxSize->setCurrentIndex(13);
    EXPECT_TRUE(window->SpinEditWidth->isEnabled());
    EXPECT_FALSE(window->CheckBoxHor->isVisibleTo(window.get()));
    EXPECT_FALSE(window->LabelLandscape->isVisibleTo(window.get()));
    EXPECT_EQ(window->SpinEditWidth->IntValue(), 595);
    EXPECT_EQ(window->SpinEditHeight->IntValue(), 842);

    Type(window->SpinEditWidth, "500");
    EXPECT_EQ(window->CustomWidth, 500);
    window->ComboBoxSize->setCurrentIndex(4);
    // Writing A4 into the fields leaves the custom size alone.
    EXPECT_EQ(window->CustomWidth, 500);
    window->ComboBoxSize->setCurrentIndex(13);
    EXPECT_EQ(window->SpinEditWidth->IntValue(), 500);
    EXPECT_EQ(window->SpinEditHeight->IntValue(), 842);
}

TEST_F(TSettingsColumnTest, AMarginWithoutRoomGoesBackToZero)
{
    const auto window = MakeWindow();
    window->ComboBoxSize->setCurrentIndex(6); // A6, 297 x 421
    window->SpinEditMargin->SetValue(6);      // doubled margin 340 > 297
    EXPECT_EQ(window->SpinEditMargin->Value(), 0.0);
    window->SpinEditMargin->SetValue(5); // 283 fits
    EXPECT_EQ(window->SpinEditMargin->Value(), 5.0);
    // A paper change does not run the rule.
    window->SpinEditMargin->SetValue(4);
    window->ComboBoxSize->setCurrentIndex(6);
    EXPECT_EQ(window->SpinEditMargin->Value(), 4.0);
}

TEST_F(TSettingsColumnTest, PictureSizeChoiceHidesThePageControlsAndMovesPageNumbersUp)
{
    const auto window = MakeWindow();
    window->ComboBoxSize->setCurrentIndex(12);
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             window->LabelLandscape, window->CheckBoxHor, window->LabelPos, window->ComboBoxPos,
             window->LabelMerge, window->ComboBoxMerge})
        EXPECT_FALSE(hidden->isVisibleTo(window.get())) << hidden->objectName().toStdString();
    EXPECT_TRUE(window->SpinEditScale->isVisibleTo(window.get()));
    EXPECT_EQ(window->ComboBoxSize->width(), 157);
    EXPECT_EQ(window->CheckBoxNum->y(), 311);
    EXPECT_EQ(window->LabelNum->y(), 308);
    // No picture: the page is 1 x 1.
    EXPECT_EQ(window->SpinEditWidth->IntValue(), 1);
    EXPECT_EQ(window->SpinEditHeight->IntValue(), 1);

    window->ComboBoxSize->setCurrentIndex(4);
    EXPECT_EQ(window->CheckBoxNum->y(), 363);
    EXPECT_EQ(window->LabelNum->y(), 360);
    EXPECT_TRUE(window->ComboBoxPos->isVisibleTo(window.get()));
}

// The painted box of a check box in a picture of the window: the bounding rectangle of the
// pixels in the frame colour, looked for from a little above and left of the control to its
// right and bottom edges (the combo box below has a frame of the same colour).
QRect PaintedBox(const QImage& window, const QWidget* checkBox)
{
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
    const auto window = MakeWindow();
    window->ComboBoxSize->setCurrentIndex(4); // A4
    QImage picture = window->grab().toImage();
    EXPECT_EQ(PaintedBox(picture, window->CheckBoxHor), QRect(931, 151, 13, 13));
    EXPECT_EQ(PaintedBox(picture, window->CheckBoxNum), QRect(708, 363, 13, 13));

    window->ComboBoxSize->setCurrentIndex(window->ComboBoxSize->count() - 2); // picture size
    picture = window->grab().toImage();
    EXPECT_EQ(PaintedBox(picture, window->CheckBoxNum), QRect(708, 311, 13, 13));
    EXPECT_EQ(window->LabelNum->y(), 308);
}

TEST_F(TSettingsColumnTest, PictureSizeChoiceMakesThePageAroundTheFirstPicture)
{
    const fs::path picture = m_folder / "wide.png";
    testsupport::WriteSolidPng(picture, 1000, 500, {200, 30, 30});
    const auto window = MakeWindow("Size=12\nScale=50\nMargin=1\n");
    window->AddPictureFiles({picture});
    QElapsedTimer clock;
    clock.start();
    while (window->PictureCount() < 1 && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(window->PictureCount(), 1);
    uitest::ProcessEvents();
    // 1000 x 50 % + 57 (the doubled margin of 1 cm), 500 x 50 % + 57.
    EXPECT_EQ(window->SpinEditWidth->IntValue(), 557);
    EXPECT_EQ(window->SpinEditHeight->IntValue(), 307);

    window->PM_SelAll->trigger();
    window->PM_R90->trigger();
    EXPECT_EQ(window->SpinEditWidth->IntValue(), 307);
    EXPECT_EQ(window->SpinEditHeight->IntValue(), 557);
    EXPECT_EQ(window->ReadConversionSettings().pageWidth, 307);
}

struct TStoredCase
{
    const char* name;
    const char* options;
    std::function<void(ui::TFrmVelmora&)> check;
    const char* key;
    const char* saved;
};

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
    auto window = MakeWindow(c.options);
    c.check(*window);
    window->close();
    EXPECT_EQ(Saved(c.key), c.saved);
}

const TStoredCase kStoredCases[] = {
    {"scale-500", "Scale=500\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SpinEditScale->text(), "100"); }, "Scale", "100"},
    {"quality-minus-3", "JPEGQuality=-3\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SpinEditQuality->text(), "0"); }, "JPEGQuality", "0"},
    {"margin-12", "Margin=12\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SpinEditMargin->text(), "10.0"); }, "Margin", "10"},
    {"margin-1.26", "Margin=1.26\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.SpinEditMargin->text(), "1.3"); }, "Margin", "1.3"},
    {"cop-hex-5", "Cop=0x5\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.ComboBoxCop->currentText(), "LZW"); }, "Cop", "5"},
    {"cop-not-a-number", "Cop=abc\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.ComboBoxCop->currentText(), "JPEG"); }, "Cop", "4"},
    {"hor-2", "Hor=2\n", [](ui::TFrmVelmora& w) { EXPECT_TRUE(w.CheckBoxHor->isChecked()); }, "Hor",
     "1"},
    {"custom-width-20000", "Size=13\nWidth=20000\n",
     [](ui::TFrmVelmora& w)
     {
         EXPECT_EQ(w.SpinEditWidth->text(), "10000");
         EXPECT_EQ(w.ReadConversionSettings().pageWidth, 10000);
     },
     "Width", "20000"},
    {"size-out-of-list", "Size=99\n",
     [](ui::TFrmVelmora& w) { EXPECT_EQ(w.ComboBoxSize->currentIndex(), 4); }, "Size", "4"},
};
INSTANTIATE_TEST_SUITE_P(TSettingsColumnTest, TStoredValueTest, ::testing::ValuesIn(kStoredCases),
                         testsupport::TCaseName());

TEST_F(TSettingsColumnTest, TypedValuesReachTheEngineWithinTheirRanges)
{
    const auto window = MakeWindow("Size=13\n");
    Type(window->SpinEditQuality, "1000");
    Type(window->SpinEditWidth, "99999");
    Type(window->SpinEditHeight, "0");
    Type(window->SpinEditMargin, "");
    const convert::ConversionSettings read = window->ReadConversionSettings();
    EXPECT_EQ(read.quality, 100);
    EXPECT_EQ(read.pageWidth, 10000);
    EXPECT_EQ(read.pageHeight, 1);
    EXPECT_EQ(read.margin, 0.0);
    EXPECT_EQ(read.paperChoice, 13);

    // Blank scale and quality count as 5.
    Type(window->SpinEditQuality, "");
    Type(window->SpinEditScale, "");
    EXPECT_EQ(window->ReadConversionSettings().quality, 5);
    EXPECT_EQ(window->ReadConversionSettings().scale, 5);

    // Editing finished shows the clamped value.
    Type(window->SpinEditQuality, "1000");
    emit window->SpinEditQuality->editingFinished();
    EXPECT_EQ(window->SpinEditQuality->text(), "100");
}

TEST_F(TSettingsColumnTest, NumberFieldsRefuseSignsAndLettersAndStepWithinRange)
{
    const auto window = MakeWindow();
    Type(window->SpinEditMargin, "-1a2.55");
    EXPECT_EQ(window->SpinEditMargin->text(), "12.5");
    window->SpinEditQuality->SetValue(95);
    window->SpinEditQuality->stepBy(1);
    EXPECT_EQ(window->SpinEditQuality->text(), "100");
    window->SpinEditQuality->stepBy(1);
    EXPECT_EQ(window->SpinEditQuality->text(), "100");
}

TEST_F(TSettingsColumnTest, ListChoicesReachTheEngineWithinTheirLists)
{
    const auto window = MakeWindow("Pos=7\nMerge=5\nCop=2\n");
    window->CheckBoxNum->click();
    window->EditTitle->setText(QStringLiteral("标题"));
    const convert::ConversionSettings read = window->ReadConversionSettings();
    EXPECT_EQ(read.position, 7);
    EXPECT_EQ(read.merge, "2 x 2");
    EXPECT_EQ(read.compression, pdf::TCompression::G4);
    EXPECT_TRUE(read.pageNumbers);
    EXPECT_EQ(read.title, "标题");
    EXPECT_EQ(read.pageWidth, 595);

    window->ComboBoxCop->setCurrentIndex(-1);
    window->ComboBoxPos->setCurrentIndex(-1);
    EXPECT_EQ(window->ReadConversionSettings().compression, pdf::TCompression::None);
    EXPECT_EQ(window->ReadConversionSettings().position, 0);
}

} // namespace
