// The texts and looks of a language on the main window, the language menu and the status line.
#include "ui/TFrmVelmora.h"

#include "settings/TEditionInfo.h"
#include "settings/TLanguageLook.h"
#include "settings/TStatusLine.h"
#include "settings/TUpdater.h"
#include "ui/TBusyPanel.h"
#include "ui/TConvertFlow.h"
#include "ui/TEditionLayout.h"
#include "ui/TLanguageApplier.h"
#include "ui/TPictureListPanel.h"
#include "ui/TSettingsColumn.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TAccessible.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TDialogHolder.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TFonts.h"
#include "ui/kit/TImageList.h"
#include "ui/kit/TProgressBar.h"

#include <QAction>
#include <QBitmap>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>

#include <array>
#include <initializer_list>

namespace ui
{

void TFrmVelmora::ApplyLanguage(const std::string& language, int flagIndex)
{
    m_language = language;
    ApplyLanguageTexts(LanguageFileOf(m_programFolder, language), flagIndex);
    // The check boxes are named by their labels, which the language may have changed.
    kit::RefreshLabelNames(this);

    // The language's look: fonts, title, section labels, skin.
    const settings::TLanguageLook look = settings::TLanguageLooks::LookOf(language, Edition());
    ApplyLanguageFonts(look);
    // The title goes on this window alone: an application display name would be appended by
    // Qt to the title of every other window and dialog, whose titles are their captions.
    setWindowTitle(QString::fromStdString(look.applicationTitle));
    if (m_windowEdition.versionFromMessages)
        RefreshVersionLabel();
    PaintSkinOfLanguage();
    for (QLabel* label : findChildren<QLabel*>())
        AutoSizeLabel(label);
    if (m_windowEdition.alignsLabels)
        AlignLabels();

    // The dialogs' titles.
    m_pictures->OpenImageEnDialog1->SetTitle(Message("MS_SelImage"));
    m_conversion->SaveDialog1->SetTitle(Message("MS_SaveAs"));

    // The sort buttons after the label, which may have grown.
    QWidget* label = m_pictures->LabelImage;
    QWidget* ascend = m_pictures->BtnAscend;
    ascend->move(label->x() + label->width() + 13, ascend->y());
    m_pictures->BtnDescend->move(ascend->x() + 26, m_pictures->BtnDescend->y());
}

void TFrmVelmora::ApplyLanguageTexts(const std::filesystem::path& file, int flagIndex)
{
    // The lists of the column keep their choices across the new texts.
    m_column->KeepChoicesAcross(
        [&]
        {
            m_messages.LoadMessages(file);
            ApplyFormLanguage(this, "FrmVelmora", file);
            ShowLanguageFlag(flagIndex);
        });
}

void TFrmVelmora::ApplyLanguageFonts(const settings::TLanguageLook& look)
{
    const std::string& fontName = look.windowFont.name;
    SetWindowFont(this, QFontOf(look.windowFont));
    const auto fontOf = [&](const QWidget* widget, const settings::TDesignFont& designFont)
    {
        QFont font = widget->font();
        kit::SetDesignFamily(font, fontName);
        font.setPixelSize(PixelSizeOfFont(designFont));
        return font;
    };
    // The labels with fonts of their own. In a build whose status labels keep their design
    // fonts, only the two section labels follow the language.
    QLabel* const sectionLabels[] = {m_pictures->LabelImage, m_column->LabelPDF};
    for (QLabel* label : sectionLabels)
    {
        QFont font = fontOf(label, look.windowFont);
        font.setBold(look.boldSectionLabels);
        label->setFont(font);
    }
    if (look.statusLabelsTakeWindowFont)
    {
        for (QLabel* label : {m_busy->LabelWait, LabelInfo, LabelLanguage})
        {
            QFont font = fontOf(label, look.windowFont);
            font.setBold(false);
            label->setFont(font);
        }
    }
    LabelVer->setFont(fontOf(LabelVer, look.versionLabelFont));
    // A caption too wide for its button is drawn smaller; the row of big buttons keeps one size.
    const std::array<kit::TBitmapButton*, 4> bigButtons = {
        m_pictures->BtnOpenFiles, m_pictures->BtnOpenFolder, m_conversion->BtnConvert, BtnHelp};
    for (kit::TBitmapButton* button : bigButtons)
        button->setFont(fontOf(button, look.bigButtonFont));
    kit::TBitmapButton::ShareCaptionSize(bigButtons);
}

void TFrmVelmora::AlignLabels()
{
    // Labels centred on the controls they name.
    m_column->AlignLabels();
    CentreLabelOn(m_pictures->LabelImage, m_pictures->BtnAscend);
    CentreLabelOn(LabelLanguage, ImageLanguage);
    m_column->LabelPDF->move(m_column->LabelPDF->x(), m_pictures->LabelImage->y());
    QLabel* wait = m_busy->LabelWait;
    wait->move(wait->x(), m_busy->RzProgressBar1->y() - wait->height() - 4);
}

void TFrmVelmora::BuildLanguageMenu()
{
    PopupMenuLanguage->clear();
    LanguageFlags->Clear();
    m_languages = settings::TLanguageIndex::Read(
        settings::TLanguageIndex::LanguagesFolder(m_programFolder), Edition());
    for (const settings::TLanguageEntry& entry : m_languages)
    {
        // A flag bitmap is a strip of 18-pixel pictures on a magenta background.
        QImage strip;
        if (!entry.flagFile.empty())
            strip.load(QString::fromStdString(entry.flagFile.string()));
        for (int i = 0; i < entry.flagPictures; ++i)
        {
            QPixmap picture(settings::TLanguageIndex::kFlagWidth,
                            settings::TLanguageIndex::kFlagHeight);
            picture.fill(Qt::white);
            if (!strip.isNull())
            {
                QImage part = strip.copy(i * settings::TLanguageIndex::kFlagWidth, 0,
                                         settings::TLanguageIndex::kFlagWidth,
                                         settings::TLanguageIndex::kFlagHeight);
                picture = QPixmap::fromImage(part);
                picture.setMask(QBitmap::fromImage(
                    part.createMaskFromColor(qRgb(255, 0, 255), Qt::MaskInColor)));
            }
            LanguageFlags->Add(QIcon(picture));
        }
        auto* item = new QAction(QString::fromStdString(entry.name), PopupMenuLanguage);
        item->setObjectName(QString::fromStdString(entry.ComponentName()));
        item->setProperty("Tag", entry.tag);
        item->setIcon(LanguageFlags->Icon(entry.firstFlagPicture));
        connect(item, &QAction::triggered, this, [this, item] { LanguageItemClick(item); });
        PopupMenuLanguage->addAction(item);
    }
}

QAction* TFrmVelmora::FindLanguageItem(const std::string& language) const
{
    QAction* found = nullptr;
    const QString name = QString::fromStdString(language);
    for (QAction* item : PopupMenuLanguage->actions())
    {
        if (item->objectName().mid(3) == name)
            found = item;
    }
    return found;
}

void TFrmVelmora::LanguageItemClick(QAction* item)
{
    const std::string name = item->objectName().mid(3).toStdString();
    if (name == m_language)
        return;
    ApplyLanguage(name, item->property("Tag").toInt());
    RefreshStatusLine();
}

void TFrmVelmora::ShowLanguageFlag(int flagIndex)
{
    QPixmap flag(settings::TLanguageIndex::kFlagWidth, settings::TLanguageIndex::kFlagHeight);
    flag.fill(Qt::transparent);
    {
        QPainter painter(&flag);
        LanguageFlags->Icon(flagIndex).paint(&painter, flag.rect());
    }
    ImageLanguage->setPixmap(flag);
}

void TFrmVelmora::LabelLanguageClick()
{
    PopupMenuLanguage->popup(ImageLanguage->mapToGlobal(QPoint(0, ImageLanguage->height())));
}

void TFrmVelmora::RefreshVersionLabel()
{
    const std::string_view version = settings::EditionInfo(Edition()).version;
    QString text = Message("MS_Ver");
    text.replace(QStringLiteral("%1"),
                 QString::fromUtf8(version.data(), static_cast<qsizetype>(version.size())));
    LabelVer->setText(text);
    LabelVer->adjustSize();
}

void TFrmVelmora::RefreshStatusLine()
{
    LabelInfo->setText(QString::fromStdString(settings::StatusLineText(
        m_messages, m_pictures->PictureCount(), m_windowEdition.singularFileInStatus)));
    LabelInfo->adjustSize();
}

} // namespace ui
