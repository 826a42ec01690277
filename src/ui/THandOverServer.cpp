/*
 * Takes paths handed over by a second start of the program over a local socket.
 * platform::ListenForHandOver prepares the descriptor, and QLocalServer listens on it. Each
 * connection that is admitted gets its own THandOverDecoder and a single-shot deadline. A complete
 * message gets a one-byte reply, the connection is closed, and PathsArrived carries the paths and
 * the token. A refused message, a peer of another effective user, a connection past the limit, or
 * one still unfinished at the deadline is aborted. m_open counts the live admitted sockets.
 */
#include "ui/THandOverServer.h"

#include "platform/THandOver.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <memory>

#include <unistd.h>

namespace ui
{

THandOverServer::THandOverServer(QObject* parent) : QObject(parent) {}

THandOverServer::~THandOverServer() = default;

bool THandOverServer::Listen(const std::filesystem::path& socketPath)
{
    const int fd = platform::ListenForHandOver(socketPath);
    if (fd < 0)
        return false;
    m_server = new QLocalServer(this);
    m_server->setMaxPendingConnections(kMaxConnections);
    // The server closes the descriptor and removes the socket file when it goes.
    if (!m_server->listen(fd))
    {
        ::close(fd);
        ::unlink(socketPath.c_str());
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &THandOverServer::NewConnection);
    return true;
}

bool THandOverServer::IsListening() const
{
    return m_server != nullptr && m_server->isListening();
}

void THandOverServer::Drop(QLocalSocket* socket)
{
    // abort discards anything unsent. Deletion is deferred because Drop can run inside one of the
    // socket's own signals.
    socket->abort();
    socket->deleteLater();
}

void THandOverServer::NewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection())
    {
        // Refused peers are dropped before the count rises, so they never take one of the
        // kMaxConnections places.
        if (m_open >= kMaxConnections ||
            !platform::PeerIsUser(static_cast<int>(socket->socketDescriptor()), ::geteuid()))
        {
            Drop(socket);
            continue;
        }
        ++m_open;
        // The count falls when the socket is destroyed, whichever way it ended: disconnect,
        // refusal or timeout.
        connect(socket, &QObject::destroyed, this, [this] { --m_open; });
        auto decoder = std::make_shared<platform::THandOverDecoder>();
        // The timer is a child of the socket, so it dies with it. It starts once at connection and
        // is never restarted, so the whole message must arrive within kMessageTimeoutMs.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this, socket] { Drop(socket); });
        deadline->start(kMessageTimeoutMs);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, decoder]
                {
                    using TState = platform::THandOverDecoder::TState;
                    const QByteArray bytes = socket->readAll();
                    // Once the decoder is Complete or Refused, later bytes are still read, so the
                    // buffer drains, and then ignored.
                    if (decoder->State() != TState::NeedMore)
                        return;
                    const TState state = decoder->Feed(std::string_view(
                        bytes.constData(), static_cast<std::size_t>(bytes.size())));
                    if (state == TState::Refused)
                    {
                        Drop(socket);
                        return;
                    }
                    if (state != TState::Complete)
                        return;
                    // The one-byte reply is written and flushed before disconnecting, so the
                    // sender can see its paths were taken.
                    socket->write(&platform::handover::kTakenReply, 1);
                    socket->flush();
                    socket->disconnectFromServer();
                    std::vector<std::filesystem::path> paths(decoder->Paths().begin(),
                                                             decoder->Paths().end());
                    emit PathsArrived(paths, QByteArray::fromStdString(decoder->Token()));
                });
    }
}

} // namespace ui
