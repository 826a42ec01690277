/*
 * Runs a modal, widget-based folder browser that starts on the caller's folder, the desktop or the
 * home folder, and writes the chosen folder back through the reference argument.
 */
#include "ui/TPickFolder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QStringList>

#include <system_error>

namespace ui
{

namespace
{

QString StartFolder(const std::filesystem::path& folder)
{
    if (!folder.empty())
        return QFile::decodeName(QByteArray::fromStdString(folder.native()));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (!desktop.isEmpty() && QDir(desktop).exists())
        return desktop;
    return QDir::homePath();
}

} // namespace

bool PickFolder(const QString& title, std::filesystem::path& folder, QWidget* owner)
{
    std::error_code error;
    // The folder is emptied before the browser opens, so a folder that is gone is neither the
    // start place nor handed back on cancel. An error from the check counts as missing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error))
        folder.clear();

    QFileDialog dialog(owner, title, StartFolder(folder));
    dialog.setObjectName(QStringLiteral("FolderBrowser"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog |
                      QFileDialog::DontResolveSymlinks);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    // An accepted browser with no selection counts as a cancel.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    folder = std::filesystem::path(QFile::encodeName(chosen.first()).toStdString());
    return true;
}

} // namespace ui
