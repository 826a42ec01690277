#include "ui/TSettingsColumn.h"

#include "convert/SettingsChoices.h"
#include "pdf/TCompression.h"
#include "settings/TComponentNames.h"
#include "settings/TStoredSettings.h"
#include "ui/TControlMaker.h"
#include "ui/TEditionLayout.h"
#include "ui/TPartContext.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TAccessible.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TControls.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TSeparator.h"
#include "ui/kit/TSpinEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <memory>
#include <variant>

namespace ui
{
namespace
{

// While the program itself writes the width and height fields, the width field's Tag is -1 and
// the size handler leaves the custom size and the margin alone.
class TSizeGuard
{
public:
    explicit TSizeGuard(QWidget* field) : m_field(field) { m_field->setProperty("Tag", -1); }
    ~TSizeGuard() { m_field->setProperty("Tag", 0); }
    TSizeGuard(const TSizeGuard&) = delete;
    TSizeGuard& operator=(const TSizeGuard&) = delete;

private:
    QWidget* m_field;
};

// The number fields: limits, arrow step, the value an emptied field stands for, decimals, first
// value.
constexpr TSpinRange kScaleRange{convert::kMinScale, convert::kMaxScale, 10, 5, 0,
                                 convert::kMaxScale};
constexpr TSpinRange kWidthRange{convert::kMinPageSide, convert::kMaxPageSide, 5, 1, 0, 595};
constexpr TSpinRange kHeightRange{convert::kMinPageSide, convert::kMaxPageSide, 5, 1, 0, 842};
constexpr TSpinRange kMarginRange{0, convert::kMaxMargin, 0.5, 0, 1, 1.0};
constexpr TSpinRange kQualityRange{0, convert::kMaxQuality, 10, 5, 0, convert::kMaxQuality};

using TColumn = TSettingsColumn;

// A control of the column and the label that names it (none for the preview button).
struct TColumnRow
{
    QLabel* TColumn::*label;
    const char* labelName;
    std::variant<kit::TFlatComboBox * TColumn::*, kit::TSpinEdit * TColumn::*,
                 kit::TFlatCheckBox * TColumn::*, QLineEdit * TColumn::*, QToolButton * TColumn::*>
        field;
    const char* fieldName;
    TSpinRange range = {}; // a number field's
    int choice = 0;        // a list's first choice
    bool labelAfter = false;
};

// The column from top to bottom, the order the keyboard meets it in. The page-number box
// stands before its label.
// clang-format off
const TColumnRow kColumnRows[] = {
    {&TColumn::LabelPaper,     "LabelPaper",     &TColumn::ComboBoxSize,    "ComboBoxSize"},
    {&TColumn::LabelScale,     "LabelScale",     &TColumn::SpinEditScale,   "SpinEditScale",   kScaleRange},
    {&TColumn::LabelLandscape, "LabelLandscape", &TColumn::CheckBoxHor,     "CheckBoxHor"},
    {&TColumn::LabelWidth,     "LabelWidth",     &TColumn::SpinEditWidth,   "SpinEditWidth",   kWidthRange},
    {&TColumn::LabelHeight,    "LabelHeight",    &TColumn::SpinEditHeight,  "SpinEditHeight",  kHeightRange},
    {&TColumn::LabelMargin,    "LabelMargin",    &TColumn::SpinEditMargin,  "SpinEditMargin",  kMarginRange},
    {&TColumn::Labelcompress,  "Labelcompress",  &TColumn::ComboBoxCop,     "ComboBoxCop",     {}, convert::kDefaultCompressionChoice},
    {&TColumn::LabelQuality,   "LabelQuality",   &TColumn::SpinEditQuality, "SpinEditQuality", kQualityRange},
    {&TColumn::LabelPos,       "LabelPos",       &TColumn::ComboBoxPos,     "ComboBoxPos",     {}, convert::kCentrePosition},
    {&TColumn::LabelMerge,     "LabelMerge",     &TColumn::ComboBoxMerge,   "ComboBoxMerge"},
    {&TColumn::LabelNum,       "LabelNum",       &TColumn::CheckBoxNum,     "CheckBoxNum",     {}, 0, true},
    {nullptr,                  nullptr,          &TColumn::BtnPrev,         "BtnPrev"},
    {&TColumn::LabelTitle,     "LabelTitle",     &TColumn::EditTitle,       "EditTitle"},
    {&TColumn::LabelAuthor,    "LabelAuthor",    &TColumn::EditAuthor,      "EditAuthor"},
    {&TColumn::LabelSubject,   "LabelSubject",   &TColumn::EditSubject,     "EditSubject"},
    {&TColumn::Labelkeyword,   "Labelkeyword",   &TColumn::EditKeywords,    "EditKeywords"},
};
// clang-format on

// Makes the control of a row into its member of the column.
struct TMakeField
{
    TColumn& column;
    const TControlMaker& make;
    const TColumnRow& row;
    const QIcon& previewGlyph;

    QWidget* operator()(kit::TFlatComboBox* TColumn::*field) const
    {
        return column.*field = make.ComboBox(row.fieldName, row.choice);
    }
    QWidget* operator()(kit::TSpinEdit* TColumn::*field) const
    {
        return column.*field = make.SpinEdit(row.fieldName, row.range);
    }
    QWidget* operator()(kit::TFlatCheckBox* TColumn::*field) const
    {
        return column.*field = make.CheckBox(row.fieldName);
    }
    QWidget* operator()(QLineEdit* TColumn::*field) const
    {
        return column.*field = make.Edit(row.fieldName);
    }
    QWidget* operator()(QToolButton* TColumn::*field) const
    {
        auto* button = new QToolButton(&make.Window());
        kit::NameControl(button, row.fieldName);
        button->setText(make.Design(row.fieldName, "Caption"));
        button->setIcon(previewGlyph);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        return column.*field = button;
    }
};

convert::TPageSize FirstPicturePage(const convert::TFirstPicture& picture, int scale, double margin)
{
    const bool known = picture.size.width > 0 && picture.size.height > 0;
    return convert::FirstPicturePageSize(known, picture.size.width, picture.size.height,
                                         picture.rotation, scale, margin);
}

} // namespace

TSettingsColumn::TSettingsColumn(const TPartContext& context, const TControlMaker& make,
                                 const QIcon& previewGlyph, TFirstPictureSource firstPicture)
    : QObject(&make.Window()), m_context(context), m_firstPicture(std::move(firstPicture))
{
    CreateControls(make, previewGlyph);
    ConnectControls();
}

void TSettingsColumn::CreateControls(const TControlMaker& make, const QIcon& previewGlyph)
{
    LabelPDF = make.Label("LabelPDF");
    RzSeparator1 = new kit::TSeparator(&make.Window());
    kit::NameControl(RzSeparator1, "RzSeparator1");
    RzSeparator1->SetColor(kit::kSelectionColor);
    for (const TColumnRow& row : kColumnRows)
    {
        if (row.label && !row.labelAfter)
            this->*row.label = make.Label(row.labelName);
        QWidget* field = std::visit(TMakeField{*this, make, row, previewGlyph}, row.field);
        if (row.label && row.labelAfter)
            this->*row.label = make.Label(row.labelName);
        // The field is named by the label beside it.
        if (row.label)
            kit::LabelControl(this->*row.label, field);
    }
    // The size fields show the size of a paper choice until the custom choice opens them.
    SpinEditWidth->setEnabled(false);
    SpinEditWidth->setProperty("Tag", 0);
    SpinEditHeight->setEnabled(false);
}

void TSettingsColumn::ConnectControls()
{
    // Code that sets these controls runs their handlers too, as a user's change would; the
    // loading of the settings and the language hold the signals back where that must not be.
    using Self = TSettingsColumn;
    connect(ComboBoxSize, &QComboBox::currentIndexChanged, this, &Self::ComboBoxSizeChange);
    connect(CheckBoxHor, &QCheckBox::toggled, this, &Self::ComboBoxSizeChange);
    connect(SpinEditWidth, &kit::TSpinEdit::ValueChanged, this, &Self::SpinEditWidthChange);
    connect(SpinEditHeight, &kit::TSpinEdit::ValueChanged, this, &Self::SpinEditWidthChange);
    connect(SpinEditMargin, &kit::TSpinEdit::ValueChanged, this, &Self::SpinEditWidthChange);
    connect(SpinEditScale, &kit::TSpinEdit::ValueChanged, this, &Self::SpinEditScaleChange);
    connect(ComboBoxPos, &QComboBox::currentIndexChanged, this, &Self::ComboBoxPosChange);
    connect(ComboBoxMerge, &QComboBox::currentIndexChanged, this, &Self::ComboBoxPosChange);
    connect(CheckBoxNum, &QCheckBox::toggled, this, &Self::CheckBoxNumClick);

    for (QWidget* control : std::initializer_list<QWidget*>{BtnPrev, CheckBoxHor, CheckBoxNum})
        kit::ShowFocusMark(control);
}

void TSettingsColumn::FillPaperList()
{
    // The names of the paper table, then the two special choices, as the window's design
    // lists them.
    const std::optional<std::string> items =
        settings::DesignText("FrmVelmora", "ComboBoxSize", "Items", m_context.edition.edition);
    ComboBoxSize->SetItems(
        QString::fromStdString(items.value_or(std::string())).split(QStringLiteral("||")));
    ComboBoxSize->setCurrentIndex(0);
}

void TSettingsColumn::ComboBoxSizeChange()
{
    const int choice = ComboBoxSize->currentIndex();
    const bool custom = choice == convert::kCustomChoice;
    const bool pictureSize = choice == convert::kPictureSizeChoice;

    SpinEditWidth->setEnabled(custom);
    SpinEditHeight->setEnabled(custom);
    CheckBoxHor->setEnabled(!custom && !pictureSize);
    LabelLandscape->setEnabled(!custom && !pictureSize);
    {
        const TSizeGuard guard(SpinEditWidth);
        ArrangeForPaperChoice(choice);
        // The size fields show the page size of the choice.
        if (pictureSize)
        {
            RefreshFirstPictureSize();
        }
        else if (custom)
        {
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
    emit LayoutChanged();
}

void TSettingsColumn::ArrangeForPaperChoice(int choice)
{
    const TWindowEdition& edition = m_context.edition;
    const bool custom = choice == convert::kCustomChoice;
    const bool pictureSize = choice == convert::kPictureSizeChoice;
    const bool paperControls = !pictureSize;
    LabelScale->setVisible(pictureSize);
    SpinEditScale->setVisible(pictureSize);
    // The page-number box moves up to the row of the controls that are hidden (in the builds
    // whose column closes up).
    if (edition.pageNumberFollowsRows)
    {
        const QWidget* rowAbove =
            pictureSize ? static_cast<QWidget*>(ComboBoxCop) : static_cast<QWidget*>(ComboBoxPos);
        CheckBoxNum->move(CheckBoxNum->x(), rowAbove->y() + 37);
        LabelNum->move(LabelNum->x(), CheckBoxNum->y() - 3);
    }
    ComboBoxSize->resize(pictureSize ? edition.pictureSizeComboWidth : edition.paperComboWidth,
                         ComboBoxSize->height());
    LabelLandscape->setVisible(paperControls && !custom);
    CheckBoxHor->setVisible(paperControls && !custom);
    LabelPos->setVisible(paperControls);
    ComboBoxPos->setVisible(paperControls);
    LabelMerge->setVisible(paperControls);
    ComboBoxMerge->setVisible(paperControls);
}

void TSettingsColumn::SpinEditWidthChange()
{
    if (SpinEditWidth->property("Tag").toInt() != 0)
        return;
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
        if (SpinEditWidth->IntValue() < doubledMargin || SpinEditHeight->IntValue() < doubledMargin)
            SpinEditMargin->SetValue(0);
    }
    emit LayoutChanged();
}

void TSettingsColumn::SpinEditScaleChange()
{
    RefreshFirstPictureSize();
    emit LayoutChanged();
}

void TSettingsColumn::ComboBoxPosChange()
{
    emit LayoutChanged();
}

void TSettingsColumn::CheckBoxNumClick()
{
    emit LayoutChanged();
}

void TSettingsColumn::RefreshFirstPictureSize()
{
    if (ComboBoxSize->currentIndex() != convert::kPictureSizeChoice)
        return;
    const TSizeGuard guard(SpinEditWidth);
    const convert::TPageSize page =
        FirstPicturePage(m_firstPicture(), SpinEditScale->IntValue(), SpinEditMargin->Value());
    if (page.width != SpinEditWidth->IntValue() || page.height != SpinEditHeight->IntValue())
    {
        SpinEditWidth->SetValue(page.width);
        SpinEditHeight->SetValue(page.height);
    }
}

convert::ConversionSettings TSettingsColumn::ReadColumnSettings() const
{
    convert::ConversionSettings request;
    request.paperChoice = std::clamp(ComboBoxSize->ClampedIndex(), 0, convert::kCustomChoice);
    request.landscape = CheckBoxHor->isChecked();
    request.scale = SpinEditScale->IntValue();
    request.margin = SpinEditMargin->Value();
    request.position = std::clamp(ComboBoxPos->ClampedIndex(), 0, convert::kPositionListCount - 1);
    request.merge = ComboBoxMerge->count() > 0 ? ComboBoxMerge->currentText().toStdString()
                                               : std::string("None");
    request.compression = pdf::CompressionOfIndex(ComboBoxCop->ClampedIndex());
    request.quality = SpinEditQuality->IntValue();
    request.pageNumbers = CheckBoxNum->isChecked();
    request.title = EditTitle->text().toStdString();
    request.author = EditAuthor->text().toStdString();
    request.subject = EditSubject->text().toStdString();
    request.keywords = EditKeywords->text().toStdString();
    // Only the picture-size choice reads the first picture (which may read its file's header).
    const convert::TPageSize firstPage =
        request.paperChoice == convert::kPictureSizeChoice
            ? FirstPicturePage(m_firstPicture(), request.scale, request.margin)
            : convert::TPageSize{1, 1};
    convert::ApplyPaperChoice(request, CustomWidth, CustomHeight, firstPage);
    return request;
}

void TSettingsColumn::LoadSettings(const settings::TStoredSettings& stored)
{
    CustomWidth = stored.customWidth;
    CustomHeight = stored.customHeight;
    {
        // Setting the controls one by one must not run their handlers against half-loaded
        // values; the paper choice handler runs once at the end instead.
        const std::array<QObject*, 11> controls = {ComboBoxCop,     ComboBoxSize,  CheckBoxHor,
                                                   SpinEditScale,   SpinEditWidth, SpinEditHeight,
                                                   ComboBoxPos,     ComboBoxMerge, SpinEditMargin,
                                                   SpinEditQuality, CheckBoxNum};
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (QObject* control : controls)
            blockers.push_back(std::make_unique<QSignalBlocker>(control));

        ComboBoxCop->setCurrentIndex(stored.compression);
        ComboBoxSize->setCurrentIndex(stored.paperSize);
        CheckBoxHor->setChecked(stored.landscape);
        SpinEditScale->SetValue(stored.scale);
        SpinEditWidth->SetValue(595);
        SpinEditHeight->SetValue(842);
        ComboBoxPos->setCurrentIndex(stored.position);
        ComboBoxMerge->setCurrentIndex(stored.merge);
        SpinEditMargin->SetValue(stored.margin);
        SpinEditQuality->SetValue(stored.jpegQuality);
        CheckBoxNum->setChecked(stored.pageNumbers);
    }
    ComboBoxSizeChange();
}

void TSettingsColumn::SaveSettings(settings::TStoredSettings& stored) const
{
    stored.compression = ComboBoxCop->ClampedIndex();
    stored.landscape = CheckBoxHor->isChecked();
    stored.paperSize = ComboBoxSize->ClampedIndex();
    stored.scale = SpinEditScale->IntValue();
    stored.customWidth = CustomWidth;
    stored.customHeight = CustomHeight;
    stored.position = ComboBoxPos->ClampedIndex();
    stored.merge = ComboBoxMerge->ClampedIndex();
    stored.margin = SpinEditMargin->Value();
    stored.jpegQuality = SpinEditQuality->IntValue();
    stored.pageNumbers = CheckBoxNum->isChecked();
}

void TSettingsColumn::SetLocked(bool locked)
{
    // The three controls whose enabled state depends on the paper choice get back what they
    // had; every other control of the column is simply enabled again.
    QWidget* const kept[] = {CheckBoxHor, SpinEditWidth, SpinEditHeight};
    QWidget* const others[] = {ComboBoxSize, SpinEditScale,   SpinEditMargin, CheckBoxNum,
                               ComboBoxCop,  SpinEditQuality, ComboBoxPos,    ComboBoxMerge,
                               BtnPrev,      EditTitle,       EditAuthor,     EditSubject,
                               EditKeywords};
    if (locked)
    {
        m_savedEnabled.clear();
        for (QWidget* control : kept)
        {
            m_savedEnabled.push_back(control->isEnabledTo(&m_context.window));
            control->setEnabled(false);
        }
    }
    else
    {
        for (std::size_t i = 0; i < std::size(kept); ++i)
            kept[i]->setEnabled(i < m_savedEnabled.size() ? m_savedEnabled[i] : true);
        m_savedEnabled.clear();
    }
    for (QWidget* control : others)
        control->setEnabled(!locked);
}

void TSettingsColumn::KeepChoicesAcross(const std::function<void()>& applyTexts)
{
    // Replacing and reselecting list entries is not a choice of the user: the handlers stay
    // quiet until the lists are whole again.
    const QSignalBlocker blockPos(ComboBoxPos);
    const QSignalBlocker blockSize(ComboBoxSize);
    const QSignalBlocker blockMerge(ComboBoxMerge);
    const QSignalBlocker blockCop(ComboBoxCop);

    // The selections a new list of entries would lose.
    const int position = ComboBoxPos->currentIndex();
    const int paper = ComboBoxSize->currentIndex();
    const int merge = ComboBoxMerge->currentIndex();
    const int compression = ComboBoxCop->currentIndex();

    applyTexts();

    // The two special paper choices follow the messages, whatever the texts said.
    const int count = ComboBoxSize->count();
    if (count >= 2)
    {
        ComboBoxSize->setItemText(count - 1, m_context.Message("MS_Custom"));
        ComboBoxSize->setItemText(count - 2, m_context.Message("MS_FirstPic"));
    }

    // The selections again.
    ComboBoxPos->setCurrentIndex(position);
    ComboBoxSize->setCurrentIndex(paper);
    ComboBoxCop->setCurrentIndex(compression);
    if (ComboBoxMerge->count() == 0)
        ComboBoxMerge->addItem(QStringLiteral("None"));
    ComboBoxMerge->setCurrentIndex(merge >= 0 && merge < ComboBoxMerge->count() ? merge : 0);
}

void TSettingsColumn::AlignLabels()
{
    CentreLabelOn(LabelTitle, EditTitle);
    CentreLabelOn(LabelAuthor, EditAuthor);
    CentreLabelOn(LabelSubject, EditSubject);
    CentreLabelOn(Labelkeyword, EditKeywords);
}

} // namespace ui
