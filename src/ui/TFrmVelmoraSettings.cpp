// The settings column of the main window: how its controls react to each other, and the
// conversion settings read from them.
#include "ui/TFrmVelmora.h"

#include "convert/PageGeometry.h"
#include "pdf/TCompression.h"
#include "settings/TStoredSettings.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TSpinEdit.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace ui
{
namespace
{

// While the program itself writes the width and height fields, the width field's Tag is -1 and
// the size handler leaves the custom size and the margin alone.
class TSizeGuard
{
public:
    // While a guard lives, the width field's Tag is -1, so SpinEditWidthChange returns at once.
    // The destructor writes 0 rather than the earlier value, so guards do not nest: an inner guard
    // that ends clears the mark even while an outer one is still alive. That is why copying is
    // deleted and each guard is kept to the block that writes the fields.
    explicit TSizeGuard(QWidget* field) : m_field(field) { m_field->setProperty("Tag", -1); }
    ~TSizeGuard() { m_field->setProperty("Tag", 0); }
    TSizeGuard(const TSizeGuard&) = delete;
    TSizeGuard& operator=(const TSizeGuard&) = delete;

private:
    QWidget* m_field;
};

} // namespace

// The paper table's names come first, in table order, then the picture-size entry and the custom
// entry, so a low index picks a table row. A language file may later replace these entries, but
// only with a list of the same length.
void TFrmVelmora::FillPaperList()
{
    QStringList names;
    for (const convert::TPaperRow& row : convert::PaperSizeTable)
        names << QString::fromLatin1(row.name);
    names << QStringLiteral("第一幅图片尺寸") << QStringLiteral("自定义");
    ComboBoxSize->SetItems(names);
    ComboBoxSize->setCurrentIndex(0);
}

void TFrmVelmora::ComboBoxSizeChange()
{
    // The choice decides which controls are usable and visible, then which values are written into
    // the width and height fields. The preview is redrawn after that.
    const int choice = ComboBoxSize->currentIndex();
    const bool custom = choice == convert::kCustomChoice;
    const bool pictureSize = choice == convert::kPictureSizeChoice;

    // Width and height can be typed only for the custom size. Orientation applies only to a table
    // paper, so it is off for both the custom choice and the picture-size choice.
    SpinEditWidth->setEnabled(custom);
    SpinEditHeight->setEnabled(custom);
    CheckBoxHor->setEnabled(!custom && !pictureSize);
    LabelLandscape->setEnabled(!custom && !pictureSize);

    {
        // The guard covers every programmatic write below, so those writes are not stored as the
        // custom size and do not reset the margin.
        const TSizeGuard guard(SpinEditWidth);
        const bool paperControls = !pictureSize;
        LabelScale->setVisible(pictureSize);
        SpinEditScale->setVisible(pictureSize);
        // The page-number box moves up to the row of the controls that are hidden (in the
        // builds whose column closes up).
        if (m_windowEdition.pageNumberFollowsRows)
        {
            // The page-number box goes 37 pixels below the last row still visible: the compression
            // list when the picture size hides the position row, otherwise the position list. Its
            // label stays 3 pixels above it.
            const QWidget* rowAbove = pictureSize ? static_cast<QWidget*>(ComboBoxCop)
                                                  : static_cast<QWidget*>(ComboBoxPos);
            CheckBoxNum->move(CheckBoxNum->x(), rowAbove->y() + 37);
            LabelNum->move(LabelNum->x(), CheckBoxNum->y() - 3);
        }
        ComboBoxSize->resize(pictureSize ? m_windowEdition.pictureSizeComboWidth
                                         : m_windowEdition.paperComboWidth,
                             ComboBoxSize->height());
        LabelLandscape->setVisible(paperControls && !custom);
        CheckBoxHor->setVisible(paperControls && !custom);
        LabelPos->setVisible(paperControls);
        ComboBoxPos->setVisible(paperControls);
        LabelMerge->setVisible(paperControls);
        ComboBoxMerge->setVisible(paperControls);

        if (pictureSize)
        {
            RefreshFirstPictureSize();
        }
        else if (custom)
        {
            // This restores the last size the user typed while the custom choice was on.
            // SpinEditWidthChange stores that size only while the fields are enabled.
            SpinEditWidth->SetValue(CustomWidth);
            SpinEditHeight->SetValue(CustomHeight);
        }
        else if (choice >= 0 && choice < convert::kPaperRowCount)
        {
            const convert::TPageSize page =
                convert::PaperPageSize(choice, CheckBoxHor->isChecked());
            SpinEditWidth->SetValue(page.width);
            SpinEditHeight->SetValue(page.height);
        }
    }
    RefreshLayoutPreview();
}

void TFrmVelmora::SpinEditWidthChange()
{
    // A non-zero Tag means a TSizeGuard is alive, so the program itself is writing the fields.
    if (SpinEditWidth->property("Tag").toInt() != 0)
        return;
    // The fields are enabled only for the custom choice, so only sizes the user types are kept as
    // CustomWidth and CustomHeight.
    if (SpinEditWidth->isEnabled())
    {
        CustomWidth = SpinEditWidth->IntValue();
        CustomHeight = SpinEditHeight->IntValue();
    }
    if (ComboBoxSize->currentIndex() == convert::kPictureSizeChoice)
    {
        // A new margin changes the page made around the first picture.
        RefreshFirstPictureSize();
    }
    else
    {
        // A margin that leaves no room on the page goes back to 0, silently; setting it runs
        // this handler once more with a margin that fits.
        const int doubledMargin = convert::DoubledMargin(SpinEditMargin->Value());
        // The check is made against both sides. When either side is smaller than the doubled
        // margin, the margin is reset.
        if (SpinEditWidth->IntValue() < doubledMargin || SpinEditHeight->IntValue() < doubledMargin)
            SpinEditMargin->SetValue(0);
    }
    RefreshLayoutPreview();
}

void TFrmVelmora::SpinEditScaleChange()
{
    RefreshFirstPictureSize();
    RefreshLayoutPreview();
}

void TFrmVelmora::ComboBoxPosChange()
{
    RefreshLayoutPreview();
}

void TFrmVelmora::CheckBoxNumClick()
{
    RefreshLayoutPreview();
}

void TFrmVelmora::RefreshFirstPictureSize()
{
    if (ComboBoxSize->currentIndex() != convert::kPictureSizeChoice)
        return;
    // This method runs both from ComboBoxSizeChange, already inside a guard, and from the scale
    // handler, which has none.
    const TSizeGuard guard(SpinEditWidth);
    const convert::TPageSize picture = FirstPictureSize();
    // A picture with a zero or negative side counts as unknown, and FirstPicturePageSize gets
    // false for it.
    const bool known = picture.width > 0 && picture.height > 0;
    const convert::TPageSize page =
        convert::FirstPicturePageSize(known, picture.width, picture.height, FirstPictureRotation(),
                                      SpinEditScale->IntValue(), SpinEditMargin->Value());
    // The fields are written only when the page size differs from what they already hold.
    if (page.width != SpinEditWidth->IntValue() || page.height != SpinEditHeight->IntValue())
    {
        SpinEditWidth->SetValue(page.width);
        SpinEditHeight->SetValue(page.height);
    }
}

convert::ConversionSettings TFrmVelmora::ReadConversionSettings() const
{
    convert::ConversionSettings request;
    // An out-of-range index is pulled into 0..kCustomChoice, so the conversion always gets a table
    // row or one of the two special choices.
    request.paperChoice = std::clamp(ComboBoxSize->ClampedIndex(), 0, convert::kCustomChoice);
    request.landscape = CheckBoxHor->isChecked();
    request.scale = SpinEditScale->IntValue();
    request.margin = SpinEditMargin->Value();
    request.position = std::clamp(ComboBoxPos->ClampedIndex(), 0, convert::kPositionListCount - 1);
    // An empty merge list reads as "None", the same rule that LayoutPreviewRequest uses.
    request.merge = ComboBoxMerge->count() > 0 ? ComboBoxMerge->currentText().toStdString()
                                               : std::string("None");
    request.compression = pdf::CompressionOfIndex(ComboBoxCop->ClampedIndex());
    request.quality = SpinEditQuality->IntValue();
    request.pageNumbers = CheckBoxNum->isChecked();
    request.title = EditTitle->text().toStdString();
    request.author = EditAuthor->text().toStdString();
    request.subject = EditSubject->text().toStdString();
    request.keywords = EditKeywords->text().toStdString();
    request.keepJpeg = PM_KeepJpeg->isChecked();
    // Text languages are set only when recognition is on. With no stored list, the defaults for
    // the program language are used.
    if (PM_Ocr->isChecked())
        request.textLanguages =
            m_textLanguages.empty() ? settings::DefaultTextLanguages(m_language) : m_textLanguages;

    // The page around the first picture is worked out whatever the choice is; ApplyPaperChoice
    // then picks between it, the stored custom size and the paper table.
    const convert::TPageSize picture = FirstPictureSize();
    const bool known = picture.width > 0 && picture.height > 0;
    const convert::TPageSize firstPage =
        convert::FirstPicturePageSize(known, picture.width, picture.height, FirstPictureRotation(),
                                      request.scale, request.margin);
    convert::ApplyPaperChoice(request, CustomWidth, CustomHeight, firstPage);
    return request;
}

} // namespace ui
