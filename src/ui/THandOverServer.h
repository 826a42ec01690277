#pragma once

#include <QByteArray>
#include <QObject>

#include <filesystem>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace ui
{

// The running copy's end of the hand-over: listens on the hand-over socket and reports the
// paths that a second start sends. A connection from another user is closed at once; a message
// that breaks the form or a limit, or does not arrive whole within a few seconds, is dropped
// without a word, and so are connections beyond a handful at a time.
class THandOverServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxConnections = 8;
    static constexpr int kMessageTimeoutMs = 5000;

    explicit THandOverServer(QObject* parent = nullptr);
    ~THandOverServer() override;

    // Listens on the socket path (see platform::ListenForHandOver); false when it cannot.
    bool Listen(const std::filesystem::path& socketPath);
    bool IsListening() const;

signals:
    // The paths of one message, in the order sent, and the activation token the sender was
    // given by the desktop (empty when none).
    void PathsArrived(const std::vector<std::filesystem::path>& paths, const QByteArray& token);

private:
    void NewConnection();
    void Drop(QLocalSocket* socket);

    QLocalServer* m_server = nullptr;
    int m_open = 0;
};

} // namespace ui
