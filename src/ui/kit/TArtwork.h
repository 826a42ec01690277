#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <filesystem>

namespace ui::kit
{

// The program's pictures by name: "<art folder>/<name>.png", with "<name>@2x.png" taken on
// screens of twice the density when it is there. The art folder is "art/" in the program
// folder. A missing picture gives an empty pixmap: the control then draws nothing.
class TArtwork
{
public:
    static QPixmap Pixmap(const QString& name, qreal devicePixelRatio = 1.0);
    static QImage Image(const QString& name);
    static QIcon Icon(const QString& name);

    static std::filesystem::path Folder();
    // Sets the folder (for tests and for a program folder other than the executable's).
    static void SetFolder(const std::filesystem::path& folder);
};

} // namespace ui::kit
