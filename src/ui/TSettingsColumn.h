#pragma once

#include "convert/ConversionSettings.h"
#include "convert/PageGeometry.h"

#include <QObject>

#include <functional>

class QIcon;
class QLabel;
class QLineEdit;
class QToolButton;

namespace settings
{
struct TStoredSettings;
}

namespace ui
{

class TControlMaker;
struct TPartContext;

namespace kit
{
class TFlatCheckBox;
class TFlatComboBox;
class TSeparator;
class TSpinEdit;
} // namespace kit

// The settings column on the right of the main window: paper, scale, orientation, page size,
// margin, compression, quality, position, grid, page numbers, the layout preview's button and
// the document's information. It owns its controls and how they react to each other, and
// reads them into the settings of a conversion.
class TSettingsColumn : public QObject
{
    Q_OBJECT

public:
    using TFirstPictureSource = std::function<convert::TFirstPicture()>;

    TSettingsColumn(const TPartContext& context, const TControlMaker& make,
                    const QIcon& previewGlyph, TFirstPictureSource firstPicture);

    int CustomWidth = 595; // the page size the user typed for the custom choice
    int CustomHeight = 842;

    QLabel* LabelPDF = nullptr;
    kit::TSeparator* RzSeparator1 = nullptr;
    QLabel* LabelPaper = nullptr;
    kit::TFlatComboBox* ComboBoxSize = nullptr;
    QLabel* LabelScale = nullptr;
    kit::TSpinEdit* SpinEditScale = nullptr;
    QLabel* LabelLandscape = nullptr;
    kit::TFlatCheckBox* CheckBoxHor = nullptr;
    QLabel* LabelWidth = nullptr;
    kit::TSpinEdit* SpinEditWidth = nullptr; // display only, but for the custom choice
    QLabel* LabelHeight = nullptr;
    kit::TSpinEdit* SpinEditHeight = nullptr;
    QLabel* LabelMargin = nullptr;
    kit::TSpinEdit* SpinEditMargin = nullptr;
    QLabel* Labelcompress = nullptr;
    kit::TFlatComboBox* ComboBoxCop = nullptr;
    QLabel* LabelQuality = nullptr;
    kit::TSpinEdit* SpinEditQuality = nullptr;
    QLabel* LabelPos = nullptr;
    kit::TFlatComboBox* ComboBoxPos = nullptr;
    QLabel* LabelMerge = nullptr;
    kit::TFlatComboBox* ComboBoxMerge = nullptr;
    kit::TFlatCheckBox* CheckBoxNum = nullptr;
    QLabel* LabelNum = nullptr;
    QToolButton* BtnPrev = nullptr;
    QLabel* LabelTitle = nullptr;
    QLineEdit* EditTitle = nullptr;
    QLabel* LabelAuthor = nullptr;
    QLineEdit* EditAuthor = nullptr;
    QLabel* LabelSubject = nullptr;
    QLineEdit* EditSubject = nullptr;
    QLabel* Labelkeyword = nullptr;
    QLineEdit* EditKeywords = nullptr;

    void FillPaperList();
    void ComboBoxSizeChange();
    void SpinEditWidthChange();
    void SpinEditScaleChange();
    void ComboBoxPosChange();
    void CheckBoxNumClick();
    void RefreshFirstPictureSize();

    // The column as the engine takes it: typed values brought into their ranges, list choices
    // within their lists, the page size of the paper choice. Keeping JPEG files and the text
    // layer are not the column's; they stay off here.
    convert::ConversionSettings ReadColumnSettings() const;

    // The stored choices into the controls (their handlers held back, the paper choice's run
    // once at the end), and out of them.
    void LoadSettings(const settings::TStoredSettings& stored);
    void SaveSettings(settings::TStoredSettings& stored) const;

    // While a document is made the column takes no changes; afterwards each control gets back
    // the enabled state its paper choice gives it.
    void SetLocked(bool locked);

    // New texts for the column's lists (a language): the lists' choices are kept across
    // applyTexts, without running their handlers, and the two special paper choices take the
    // texts of the messages.
    void KeepChoicesAcross(const std::function<void()>& applyTexts);
    // Labels centred on the fields they name (the builds that align them).
    void AlignLabels();

signals:
    // A choice that shapes the page changed: the layout preview follows.
    void LayoutChanged();

private:
    void CreateControls(const TControlMaker& make, const QIcon& previewGlyph);
    void ConnectControls();
    // Shows, hides and moves the controls for the paper choice.
    void ArrangeForPaperChoice(int choice);

    const TPartContext& m_context;
    TFirstPictureSource m_firstPicture;
    std::vector<bool> m_savedEnabled; // CheckBoxHor, SpinEditWidth, SpinEditHeight
};

} // namespace ui
