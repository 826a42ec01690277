#include "ui/TDesktopServices.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QStringList>

#include <system_error>

namespace ui
{

const char* const TDesktopServices::kFileManagerService = "org.freedesktop.FileManager1";
const char* const TDesktopServices::kFileManagerPath = "/org/freedesktop/FileManager1";
const char* const TDesktopServices::kFileManagerInterface = "org.freedesktop.FileManager1";

namespace
{

// A file manager that is being started by the bus may take a moment to answer; one that does
// not answer in this time counts as absent.
constexpr int kFileManagerTimeoutMs = 5000;

std::filesystem::path AbsolutePath(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal();
}

QByteArray EncodedFileUri(const std::filesystem::path& path)
{
    const std::string bytes = AbsolutePath(path).native();
    return QByteArray("file://") +
           QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())).toPercentEncoding("/");
}

// Calls one method of the file manager with the file's URI and an empty startup id.
bool CallFileManager(const char* method, const std::filesystem::path& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // A name that nobody owns and the bus cannot start is not worth a call that waits.
    QDBusConnectionInterface* busInterface = bus.interface();
    const QString service = QString::fromLatin1(TDesktopServices::kFileManagerService);
    if (busInterface && !busInterface->isServiceRegistered(service).value())
    {
        const QStringList activatable = busInterface->activatableServiceNames().value();
        if (!activatable.contains(service))
            return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QString::fromLatin1(TDesktopServices::kFileManagerPath),
        QString::fromLatin1(TDesktopServices::kFileManagerInterface), QString::fromLatin1(method));
    call << QStringList{TDesktopServices::FileUriFromPath(file)} << QString();
    const QDBusMessage reply = bus.call(call, QDBus::Block, kFileManagerTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace

QUrl TDesktopServices::FileUrlFromPath(const std::filesystem::path& path)
{
    return QUrl::fromEncoded(EncodedFileUri(path), QUrl::StrictMode);
}

QString TDesktopServices::FileUriFromPath(const std::filesystem::path& path)
{
    return QString::fromLatin1(EncodedFileUri(path));
}

bool TDesktopServices::ShowItemInFileManager(const std::filesystem::path& file)
{
    return CallFileManager("ShowItems", file);
}

bool TDesktopServices::ShowItemProperties(const std::filesystem::path& file)
{
    return CallFileManager("ShowItemProperties", file);
}

void TDesktopServices::OpenFolder(const std::filesystem::path& folder)
{
    QDesktopServices::openUrl(FileUrlFromPath(folder));
}

void TDesktopServices::OpenDocument(const QString& address)
{
    const QString trimmed = address.trimmed();
    if (trimmed.isEmpty())
        return;
    QDesktopServices::openUrl(QUrl::fromUserInput(trimmed));
}

} // namespace ui
