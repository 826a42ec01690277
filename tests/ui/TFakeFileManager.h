#pragma once

#include <QMutex>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>
#include <vector>

namespace testsupport
{

// A stand-in for the desktop's file manager: it owns org.freedesktop.FileManager1 on a session
// bus and records every call. It answers from a thread of its own, so that a caller on the test's
// thread may wait for the reply.
class TFakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    struct TCall
    {
        QString method;
        QStringList uris;
        QString startupId;
    };

    TFakeFileManager();
    std::vector<TCall> Calls() const;
    void ClearCalls();

public slots:
    void ShowFolders(const QStringList& uris, const QString& startupId);
    void ShowItems(const QStringList& uris, const QString& startupId);
    void ShowItemProperties(const QStringList& uris, const QString& startupId);

private:
    void Record(const char* method, const QStringList& uris, const QString& startupId);

    mutable QMutex m_mutex;
    std::vector<TCall> m_calls;
};

// A private session bus for the test process: a dbus-daemon of its own, made the process's
// session bus (DBUS_SESSION_BUS_ADDRESS) before anything connects to one, and ended with the
// object. Empty Address() when no daemon could be started.
class TPrivateSessionBus
{
public:
    TPrivateSessionBus();
    ~TPrivateSessionBus();
    TPrivateSessionBus(const TPrivateSessionBus&) = delete;
    TPrivateSessionBus& operator=(const TPrivateSessionBus&) = delete;
    const QString& Address() const { return m_address; }

private:
    QString m_address;
    std::unique_ptr<QProcess> m_daemon;
};

// The fake file manager on the bus, serving from its own thread while the object lives.
class TFileManagerService
{
public:
    // Connects to the bus at address and takes the file manager's name. Ok() tells whether
    // it did (a real file manager on the bus keeps the name).
    explicit TFileManagerService(const QString& address);
    ~TFileManagerService();
    bool Ok() const { return m_ok; }
    TFakeFileManager& Fake() { return *m_fake; }
    // Gives the name up (the bus then has no file manager) or takes it again.
    void Unregister();
    bool Register();

private:
    QThread m_thread;
    TFakeFileManager* m_fake; // lives in m_thread, deleted when it ends
    QString m_connectionName;
    bool m_ok = false;
};

// The fake file manager of the whole test program, on a private session bus that becomes the
// process's session bus when the tests start (before anything connects to a bus, since a
// connection once made stays), so that no test reaches a real desktop's file manager. Null when
// no bus could be started (dbus-daemon missing) or the name was taken. Tests that use it give
// the name back with Register() if they Unregister() it.
TFileManagerService* SharedFileManagerService();

} // namespace testsupport
