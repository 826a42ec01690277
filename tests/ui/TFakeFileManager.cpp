/*
 * Runs a private dbus-daemon and a fake org.freedesktop.FileManager1 object for the whole test
 * program. A gtest global environment first makes the bus, which puts its address into
 * DBUS_SESSION_BUS_ADDRESS. Only if that address is not empty does it make the service, which
 * moves the fake onto its own thread, exports its slots at the file manager path and takes the
 * well-known name. Every exported slot funnels into Record, which appends under the mutex, so
 * Calls and ClearCalls on the test's thread see a consistent list. Teardown reverses the order:
 * the service goes first, then the daemon.
 */
#include "ui/TFakeFileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutexLocker>
#include <QProcess>

#include <gtest/gtest.h>

namespace testsupport
{

namespace
{

// The well-known name the fake claims; registerService fails when another owner already holds it
// on the same bus, leaving Ok() false.
constexpr const char* kService = "org.freedesktop.FileManager1";
constexpr const char* kPath = "/org/freedesktop/FileManager1";

// Starts the bus and the fake when the tests start and ends them when they are over, while the
// application object still exists.
class TFileManagerEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The bus comes first because its constructor is what makes it the process's session bus,
        // before any test connects to one.
        s_bus = std::make_unique<TPrivateSessionBus>();
        // An empty address means dbus-daemon did not start or printed nothing; then no service is
        // made and SharedFileManagerService returns null.
        if (!s_bus->Address().isEmpty())
            s_service = std::make_unique<TFileManagerService>(s_bus->Address());
    }
    void TearDown() override
    {
        // Service before bus, so the connection and the fake's thread end while the daemon they
        // talk to still runs.
        s_service.reset();
        s_bus.reset();
    }

    static std::unique_ptr<TPrivateSessionBus> s_bus;
    static std::unique_ptr<TFileManagerService> s_service;
};
std::unique_ptr<TPrivateSessionBus> TFileManagerEnvironment::s_bus;
std::unique_ptr<TFileManagerService> TFileManagerEnvironment::s_service;
// Registering during static initialisation makes gtest run SetUp before the first test and
// TearDown after the last; gtest owns the environment from here on.
[[maybe_unused]] testing::Environment* const kFileManagerEnvironment =
    testing::AddGlobalTestEnvironment(new TFileManagerEnvironment);

} // namespace

TFileManagerService* SharedFileManagerService()
{
    const auto& service = TFileManagerEnvironment::s_service;
    // Null both when no service exists and when it exists but could not take the name, so callers
    // need one check.
    return service && service->Ok() ? service.get() : nullptr;
}

TFakeFileManager::TFakeFileManager() = default;

std::vector<TFakeFileManager::TCall> TFakeFileManager::Calls() const
{
    // Returns a copy, so the caller reads it after the lock is dropped while the fake's thread may
    // keep recording.
    QMutexLocker lock(&m_mutex);
    return m_calls;
}

void TFakeFileManager::ClearCalls()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

void TFakeFileManager::Record(const char* method, const QStringList& uris, const QString& startupId)
{
    // Record runs on the fake's thread while Calls and ClearCalls run on the test's, hence the
    // shared mutex.
    QMutexLocker lock(&m_mutex);
    m_calls.push_back({QString::fromLatin1(method), uris, startupId});
}

void TFakeFileManager::ShowFolders(const QStringList& uris, const QString& startupId)
{
    Record("ShowFolders", uris, startupId);
}

void TFakeFileManager::ShowItems(const QStringList& uris, const QString& startupId)
{
    Record("ShowItems", uris, startupId);
}

void TFakeFileManager::ShowItemProperties(const QStringList& uris, const QString& startupId)
{
    Record("ShowItemProperties", uris, startupId);
}

TPrivateSessionBus::TPrivateSessionBus() : m_daemon(std::make_unique<QProcess>())
{
    // The daemon stays this process's child, so that it is ended and reaped here.
    m_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"),
                     QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1"),
                     QStringLiteral("--nosyslog")});
    // On any failure m_address stays empty, which the environment takes as no bus.
    if (!m_daemon->waitForStarted(10000))
        return;
    // The address comes as one line once the daemon listens.
    while (!m_daemon->canReadLine() && m_daemon->state() == QProcess::Running)
        m_daemon->waitForReadyRead(10000);
    // With --print-address=1 the address arrives on standard output; the loop above ends when a
    // line is ready or the daemon has exited, so a dead daemon gives an empty line instead of a
    // hang.
    const QString address = QString::fromLocal8Bit(m_daemon->readLine()).trimmed();
    if (address.isEmpty())
        return;
    m_address = address;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit());
}

TPrivateSessionBus::~TPrivateSessionBus()
{
    // A daemon that never started or already exited needs no ending.
    if (m_daemon->state() == QProcess::NotRunning)
        return;
    // Ask first, kill only if it is still running after five seconds; waitForFinished reaps it.
    m_daemon->terminate();
    if (!m_daemon->waitForFinished(5000))
    {
        m_daemon->kill();
        m_daemon->waitForFinished(5000);
    }
}

TFileManagerService::TFileManagerService(const QString& address)
    : m_fake(new TFakeFileManager), m_connectionName(QStringLiteral("velmora-fake-file-manager"))
{
    // The move happens before the thread starts and before registering, so incoming calls are
    // delivered on m_thread.
    m_fake->moveToThread(&m_thread);
    // The fake has no parent; it is deleted on its own thread when m_thread finishes, which is why
    // the destructor quits and waits.
    QObject::connect(&m_thread, &QThread::finished, m_fake, &QObject::deleteLater);
    m_thread.start();
    // A named connection, so the destructor, Register and Unregister find it again by name without
    // keeping the object.
    QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected())
        return;
    // Calls reach the object on its own thread, so they are answered while the caller waits.
    if (!bus.registerObject(QString::fromLatin1(kPath), m_fake, QDBusConnection::ExportAllSlots))
        return;
    m_ok = Register();
}

TFileManagerService::~TFileManagerService()
{
    // Unexport and disconnect before stopping the thread, so no call arrives for the fake while it
    // is being deleted.
    QDBusConnection bus(m_connectionName);
    bus.unregisterObject(QString::fromLatin1(kPath));
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_thread.quit();
    m_thread.wait();
}

void TFileManagerService::Unregister()
{
    QDBusConnection(m_connectionName).unregisterService(QString::fromLatin1(kService));
}

bool TFileManagerService::Register()
{
    return QDBusConnection(m_connectionName).registerService(QString::fromLatin1(kService));
}

} // namespace testsupport
