#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>

namespace ui
{

// What the desktop does for us: showing a file in the file manager, its properties sheet,
// opening a folder or a document. The file manager is reached through the freedesktop
// org.freedesktop.FileManager1 interface on the session bus; documents and folders through the
// desktop's opener (QDesktopServices).
class TDesktopServices
{
public:
    // Asks the file manager to open the file's folder with the file selected. False when there
    // is no session bus, no file manager answers or it refuses the call.
    static bool ShowItemInFileManager(const std::filesystem::path& file);
    // Asks the file manager for the file's properties sheet. False as above.
    static bool ShowItemProperties(const std::filesystem::path& file);
    // Opens the folder in the desktop's file manager; a failure is not reported.
    static void OpenFolder(const std::filesystem::path& folder);
    // Opens an address (web page or file URL) with the desktop's opener; a blank address does
    // nothing.
    static void OpenDocument(const QString& address);

    // The file: URL of a path, made from the path's bytes: every byte other than an unreserved
    // character or "/" is percent-encoded, so names that are not UTF-8 keep their bytes. A
    // relative path is taken from the current folder.
    static QUrl FileUrlFromPath(const std::filesystem::path& path);
    // The same URL as text, as the file manager interface takes it.
    static QString FileUriFromPath(const std::filesystem::path& path);

    // The well-known name, object path and interface of the file manager service.
    static const char* const kFileManagerService;
    static const char* const kFileManagerPath;
    static const char* const kFileManagerInterface;
};

} // namespace ui
