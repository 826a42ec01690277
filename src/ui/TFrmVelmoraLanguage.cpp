// The texts and looks of a language on the main window, the language menu and the status line.
#include "ui/TFrmVelmora.h"

#include "settings/TLanguageLook.h"
#include "settings/TUpdater.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TImageList.h"

#include <QAction>
#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>

namespace ui
{

void TFrmVelmora::ApplyLanguage(const std::string& language, int flagIndex)
{
    m_language = language;
    m_messages.LoadMessages(settings::TLanguageIndex::LanguageFilePath(m_programFolder, language));
    ShowLanguageFlag(flagIndex);
    {
        const QSignalBlocker blocker(ComboBoxSize);
        const int count = ComboBoxSize->count();
        if (count >= 2)
        {
            ComboBoxSize->setItemText(count - 1, Message("MS_Custom"));
            ComboBoxSize->setItemText(count - 2, Message("MS_FirstPic"));
        }
    }
    const settings::TLanguageLook look = settings::TLanguageLooks::LookOf(language, Edition());
    const QString title = QString::fromStdString(look.applicationTitle);
    QGuiApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    PaintSkinOfLanguage();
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

void TFrmVelmora::RefreshStatusLine()
{
    const int count = PictureCount();
    QString text = Message("MS_Total").replace(QStringLiteral("%1"), QString::number(count));
    text += QLatin1Char(' ') + Message(count > 0 ? "MS_Tip2" : "MS_Tip1");
    LabelInfo->setText(text);
    LabelInfo->adjustSize();
}

} // namespace ui
