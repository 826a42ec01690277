// The texts and looks of a language on the main window, the language menu and the status line.
#include "ui/TFrmVelmora.h"

#include "settings/TEditionInfo.h"
#include "settings/TLanguageLook.h"
#include "settings/TStatusLine.h"
#include "settings/TUpdater.h"
#include "ui/TEditionLayout.h"
#include "ui/TLanguageApplier.h"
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
    // 1. The language and its file.
    m_language = language;
    const std::filesystem::path file = LanguageFileOf(m_programFolder, language);

    {
        // Replacing and reselecting list entries is not a choice of the user: the handlers stay
        // quiet until the lists are whole again.
        const QSignalBlocker blockPos(ComboBoxPos);
        const QSignalBlocker blockSize(ComboBoxSize);
        const QSignalBlocker blockMerge(ComboBoxMerge);
        const QSignalBlocker blockCop(ComboBoxCop);

        // 2. The selections a new list of entries would lose.
        const int position = ComboBoxPos->currentIndex();
        const int paper = ComboBoxSize->currentIndex();
        const int merge = ComboBoxMerge->currentIndex();
        const int compression = ComboBoxCop->currentIndex();

        // 3. and 4. The messages, then the window's texts.
        m_messages.LoadMessages(file);
        ApplyFormLanguage(this, "FrmVelmora", file);

        // 5. The flag.
        ShowLanguageFlag(flagIndex);

        // 6. The two special paper choices follow the messages, whatever the section said.
        const int count = ComboBoxSize->count();
        if (count >= 2)
        {
            ComboBoxSize->setItemText(count - 1, Message("MS_Custom"));
            ComboBoxSize->setItemText(count - 2, Message("MS_FirstPic"));
        }

        // 7. and 8. The selections again.
        ComboBoxPos->setCurrentIndex(position);
        ComboBoxSize->setCurrentIndex(paper);
        ComboBoxCop->setCurrentIndex(compression);
        if (ComboBoxMerge->count() == 0)
            ComboBoxMerge->addItem(QStringLiteral("None"));
        ComboBoxMerge->setCurrentIndex(merge >= 0 && merge < ComboBoxMerge->count() ? merge : 0);
    }

    // The check boxes are named by their labels, which the language may have changed.
    kit::RefreshLabelNames(this);

    // 9. The language's look: fonts, title, section labels, skin.
    const settings::TLanguageLook look = settings::TLanguageLooks::LookOf(language, Edition());
    const std::string& fontName = look.windowFont.name;
    const QFont windowFont = QFontOf(look.windowFont);
    SetWindowFont(this, windowFont);
    const QString title = QString::fromStdString(look.applicationTitle);
    // The title goes on this window alone: an application display name would be appended by
    // Qt to the title of every other window and dialog, whose titles are their captions.
    setWindowTitle(title);
    const auto fontOf = [&](const QWidget* widget, const settings::TDesignFont& designFont)
    {
        QFont font = widget->font();
        kit::SetDesignFamily(font, fontName);
        font.setPixelSize(PixelSizeOfFont(designFont));
        return font;
    };
    // 10. The labels and buttons with fonts of their own. In a build whose status labels keep
    // their design fonts, only the two section labels follow the language.
    for (QLabel* label : {LabelWait, LabelImage, LabelPDF, LabelInfo, LabelLanguage})
    {
        const bool sectionLabel = label == LabelImage || label == LabelPDF;
        if (!sectionLabel && !look.statusLabelsTakeWindowFont)
            continue;
        QFont font = fontOf(label, look.windowFont);
        font.setBold(sectionLabel && look.boldSectionLabels);
        label->setFont(font);
    }
    LabelVer->setFont(fontOf(LabelVer, look.versionLabelFont));
    const std::array<kit::TBitmapButton*, 4> bigButtons = {BtnOpenFiles, BtnOpenFolder, BtnConvert,
                                                           BtnHelp};
    for (kit::TBitmapButton* button : bigButtons)
        button->setFont(fontOf(button, look.bigButtonFont));
    // A caption too wide for its button is drawn smaller; the row keeps one size.
    kit::TBitmapButton::ShareCaptionSize(bigButtons);
    if (m_windowEdition.versionFromMessages)
        RefreshVersionLabel();
    PaintSkinOfLanguage();
    for (QLabel* label : findChildren<QLabel*>())
        AutoSizeLabel(label);

    // 11. Labels centred on the controls they name (in the builds that align them).
    if (m_windowEdition.alignsLabels)
    {
        const auto centre = [](QWidget* label, const QWidget* partner)
        { label->move(label->x(), partner->y() + (partner->height() - label->height()) / 2); };
        centre(LabelTitle, EditTitle);
        centre(LabelAuthor, EditAuthor);
        centre(LabelSubject, EditSubject);
        centre(Labelkeyword, EditKeywords);
        centre(LabelImage, BtnAscend);
        centre(LabelLanguage, ImageLanguage);
        LabelPDF->move(LabelPDF->x(), LabelImage->y());
        LabelWait->move(LabelWait->x(), RzProgressBar1->y() - LabelWait->height() - 4);
    }

    // 12. The dialogs' titles.
    OpenImageEnDialog1->SetTitle(Message("MS_SelImage"));
    SaveDialog1->SetTitle(Message("MS_SaveAs"));

    // 13. The sort buttons after the label, which may have grown.
    BtnAscend->move(LabelImage->x() + LabelImage->width() + 13, BtnAscend->y());
    BtnDescend->move(BtnAscend->x() + 26, BtnDescend->y());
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
        m_messages, PictureCount(), m_windowEdition.singularFileInStatus)));
    LabelInfo->adjustSize();
}

} // namespace ui
