/*
 * Finds the program's pictures as PNG files in one art folder and loads them as pixmaps, images or
 * icons. The folder is kept in a function-local static: it is empty until SetFolder is called, and
 * while it is empty the "art" folder beside the executable is used. Every loader builds its path
 * through PathOf, so a change of folder affects all later loads.
 */
#include "ui/kit/TArtwork.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ui::kit
{
namespace
{

std::filesystem::path& FolderSetting()
{
    // Empty means no folder was set.
    static std::filesystem::path folder;
    return folder;
}

QString PathOf(const QString& name, const char* suffix)
{
    const std::filesystem::path file = TArtwork::Folder() / (name.toStdString() + suffix);
    return QString::fromStdString(file.string());
}

} // namespace

std::filesystem::path TArtwork::Folder()
{
    if (FolderSetting().empty())
        return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "art";
    return FolderSetting();
}

void TArtwork::SetFolder(const std::filesystem::path& folder)
{
    FolderSetting() = folder;
}

QPixmap TArtwork::Pixmap(const QString& name, qreal devicePixelRatio)
{
    // The double-density file is tried only on screens denser than 1.0. It falls back to the plain
    // file when it is missing or cannot be read.
    if (devicePixelRatio > 1.0)
    {
        const QString twice = PathOf(name, "@2x.png");
        if (QFileInfo::exists(twice))
        {
            QPixmap pixmap(twice);
            if (!pixmap.isNull())
            {
                // Marking the ratio makes the 2x file draw at the same logical size as the plain
                // one.
                pixmap.setDevicePixelRatio(2.0);
                return pixmap;
            }
        }
    }
    return QPixmap(PathOf(name, ".png"));
}

QImage TArtwork::Image(const QString& name)
{
    return QImage(PathOf(name, ".png"));
}

QIcon TArtwork::Icon(const QString& name)
{
    // Both sizes are added when present, and QIcon picks between them by the size it draws at.
    // With neither file, the icon stays null.
    QIcon icon;
    const QString once = PathOf(name, ".png");
    if (QFileInfo::exists(once))
        icon.addFile(once);
    const QString twice = PathOf(name, "@2x.png");
    if (QFileInfo::exists(twice))
        icon.addFile(twice);
    return icon;
}

} // namespace ui::kit
