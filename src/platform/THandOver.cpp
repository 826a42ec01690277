/*
 * Hands a list of absolute paths and an activation token to a running copy over a Unix stream
 * socket. EncodeHandOver splits the paths into messages that each stay within kMaxPaths and
 * kMaxBodyBytes. SendHandOver sends each message on its own connection, checks that the listener
 * belongs to the expected user, and waits for a one-byte reply. On the receiving side,
 * THandOverDecoder collects a message's bytes as they arrive, checking the header and then the
 * body, and any error makes it refuse for good. The socket's folder is created private to the
 * user, and ListenForHandOver only replaces a stale socket the user owns.
 */
#include "platform/THandOver.h"

#include "platform/TProgramFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform
{

namespace
{

using namespace handover;

// Writes the four bytes most significant first, so 0x00000102 becomes 00 00 01 02, the order
// GetBigEndian reads back.
void PutBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Needs at least four bytes in its input; the caller always passes a four-byte substring of the
// header.
std::uint32_t GetBigEndian(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

// Message layout: magic, path count, body size, the token and a NUL, then each path from first up
// to end followed by a NUL. bodyBytes must already count the token, its NUL and every path's NUL,
// as EncodeHandOver does.
std::string Message(const std::vector<std::string>& paths, std::size_t first, std::size_t end,
                    std::string_view token, std::size_t bodyBytes)
{
    std::string message(kMagic);
    PutBigEndian(message, static_cast<std::uint32_t>(end - first));
    PutBigEndian(message, static_cast<std::uint32_t>(bodyBytes));
    message += token;
    message.push_back('\0');
    for (std::size_t i = first; i < end; ++i)
    {
        message += paths[i];
        message.push_back('\0');
    }
    return message;
}

// Closes a descriptor when it goes out of scope.
class TFd
{
public:
    explicit TFd(int fd) : m_fd(fd) {}
    ~TFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return m_fd; }
    // Gives up ownership so the destructor leaves the descriptor open for the caller.
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Fails for an empty path or one that leaves no room for the terminating NUL in sun_path;
// otherwise copies the text together with its NUL.
bool FillAddress(const std::filesystem::path& socketPath, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    const std::string& text = socketPath.native();
    if (text.empty() || text.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return true;
}

using TClock = std::chrono::steady_clock;

// Waits until the descriptor is ready for the events or the deadline passes.
bool AwaitReady(int fd, short events, TClock::time_point deadline)
{
    // Recomputes the time left on each pass, so a poll interrupted by a signal retries only for
    // the remaining time rather than the whole timeout.
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int rc = ::poll(&entry, 1, static_cast<int>(left.count()));
        if (rc > 0)
            return true;
        if (rc < 0 && errno != EINTR)
            return false;
    }
}

bool WriteAll(int fd, std::string_view bytes, TClock::time_point deadline)
{
    while (!bytes.empty())
    {
        // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        const ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (written > 0)
        {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            AwaitReady(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

// One message over one connection: connects, checks who listens, sends, awaits the answer.
THandOverResult SendOne(const std::filesystem::path& socketPath, std::string_view message,
                        TClock::time_point deadline, uid_t listenerUser)
{
    sockaddr_un address{};
    if (!FillAddress(socketPath, address))
        return THandOverResult::Failed;
    // The socket is non-blocking, so neither connect nor the reply wait can run past the deadline.
    TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0)
        return THandOverResult::Failed;
    int rc = 0;
    do
        rc = ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
    {
        // ENOENT means no socket file exists, and ECONNREFUSED means nothing is listening on it;
        // both tell the caller that no copy is running.
        if (errno == ENOENT || errno == ECONNREFUSED)
            return THandOverResult::NoListener;
        // A full backlog: the connection completes once the listener accepts.
        if (errno != EAGAIN && errno != EINPROGRESS)
            return THandOverResult::Failed;
        if (!AwaitReady(fd.Get(), POLLOUT, deadline))
            return THandOverResult::Failed;
        int error = 0;
        socklen_t size = sizeof(error);
        // SO_ERROR gives the outcome of the connection that finished in the background.
        if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return error == ECONNREFUSED ? THandOverResult::NoListener : THandOverResult::Failed;
    }
    // Paths are private: they go only to a listener of the expected user.
    if (!PeerIsUser(fd.Get(), listenerUser))
        return THandOverResult::Failed;
    if (!WriteAll(fd.Get(), message, deadline))
        return THandOverResult::Failed;
    // Exactly one reply byte settles the result. A closed connection (recv returns 0) or any byte
    // other than kTakenReply counts as Failed.
    for (;;)
    {
        char reply = 0;
        const ssize_t got = ::recv(fd.Get(), &reply, 1, 0);
        if (got == 1)
            return reply == kTakenReply ? THandOverResult::Taken : THandOverResult::Failed;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            AwaitReady(fd.Get(), POLLIN, deadline))
            continue;
        return THandOverResult::Failed;
    }
}

} // namespace

// An absolute path with no NUL byte, within kMaxPathBytes. A NUL would cut the path short in a
// NUL-separated body.
bool IsHandOverPath(std::string_view path)
{
    return !path.empty() && path.front() == '/' && path.size() <= kMaxPathBytes &&
           path.find('\0') == std::string_view::npos;
}

// Printable ASCII without the space (0x21 to 0x7E). An empty token passes, and is sent as a lone
// NUL.
bool IsHandOverToken(std::string_view token)
{
    if (token.size() > kMaxTokenBytes)
        return false;
    for (const char ch : token)
        if (ch < 0x21 || ch > 0x7E)
            return false;
    return true;
}

std::vector<std::string> EncodeHandOver(const std::vector<std::string>& paths,
                                        std::string_view token)
{
    if (!IsHandOverToken(token))
        throw std::invalid_argument("An activation token handed to the running copy must be "
                                    "printable ASCII of at most 255 characters.");
    // The token and its NUL open every message's body. For the token "ab" the body starts at 3
    // bytes, and a path "/x" adds 3 more.
    const std::size_t tokenBytes = token.size() + 1;
    std::vector<std::string> messages;
    std::size_t first = 0;
    std::size_t bodyBytes = tokenBytes;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        if (!IsHandOverPath(paths[i]))
            throw std::invalid_argument("A path handed to the running copy must be absolute, "
                                        "without NUL bytes and at most 4095 bytes long.");
        const std::size_t bytes = paths[i].size() + 1;
        // A message is closed before path i when it already holds kMaxPaths paths or when path i
        // would push it past kMaxBodyBytes. The i > first test stops an empty message from ever
        // being emitted.
        if (i > first && (i - first == kMaxPaths || bodyBytes + bytes > kMaxBodyBytes))
        {
            messages.push_back(Message(paths, first, i, token, bodyBytes));
            first = i;
            bodyBytes = tokenBytes;
        }
        bodyBytes += bytes;
    }
    // An empty path list yields no messages at all.
    if (first < paths.size())
        messages.push_back(Message(paths, first, paths.size(), token, bodyBytes));
    return messages;
}

// Refusal is final: Feed returns Refused from then on, and the partial data is dropped.
THandOverDecoder::TState THandOverDecoder::Refuse(std::string reason)
{
    m_state = TState::Refused;
    m_reason = std::move(reason);
    m_buffer.clear();
    m_paths.clear();
    m_token.clear();
    return m_state;
}

THandOverDecoder::TState THandOverDecoder::Feed(std::string_view bytes)
{
    if (m_state == TState::Refused)
        return m_state;
    if (m_state == TState::Complete)
        return bytes.empty() ? m_state : Refuse("Bytes follow the end of the message.");
    // Never more than the message announced (or, before the header, the header).
    const std::size_t wanted =
        (m_headerRead ? kHeaderBytes + m_bodyBytes : kHeaderBytes) - m_buffer.size();
    // Bytes that run past the header are split: the header is checked first, and the remainder is
    // fed again against the body size it announces. For example, 20 bytes arriving at once become
    // kHeaderBytes for the header, and the rest is checked against the body length.
    if (!m_headerRead && bytes.size() > wanted)
    {
        m_buffer.append(bytes.substr(0, wanted));
        if (CheckHeader() == TState::Refused)
            return m_state;
        return Feed(bytes.substr(wanted));
    }
    // A chunk longer than what remains of the message is refused whole rather than partly kept.
    if (bytes.size() > wanted)
        return Refuse("Bytes follow the end of the message.");
    m_buffer.append(bytes);
    if (!m_headerRead)
    {
        if (m_buffer.size() == kHeaderBytes)
            CheckHeader();
        return m_state;
    }
    if (m_buffer.size() == kHeaderBytes + m_bodyBytes)
        return CheckBody();
    return m_state;
}

THandOverDecoder::TState THandOverDecoder::CheckHeader()
{
    const std::string_view header(m_buffer);
    if (header.substr(0, kMagic.size()) != kMagic)
        return Refuse("The message does not begin as a hand-over does.");
    m_count = GetBigEndian(header.substr(8, 4));
    m_bodyBytes = GetBigEndian(header.substr(12, 4));
    if (m_count == 0 || m_count > kMaxPaths)
        return Refuse("The message announces " + std::to_string(m_count) + " paths.");
    if (m_bodyBytes > kMaxBodyBytes)
        return Refuse("The message announces " + std::to_string(m_bodyBytes) + " bytes of paths.");
    // Every path needs at least "/" and a NUL, and the token needs its NUL. So three paths need at
    // least 7 body bytes.
    if (m_bodyBytes < 1 + 2 * std::size_t{m_count})
        return Refuse("The message's size cannot hold its paths.");
    m_headerRead = true;
    if (m_buffer.size() == kHeaderBytes + m_bodyBytes)
        return CheckBody();
    return m_state;
}

// The body must be exactly the token and then m_count NUL-terminated paths. Trailing bytes without
// a NUL, or a count that differs in either direction, are refused.
THandOverDecoder::TState THandOverDecoder::CheckBody()
{
    std::string_view body = std::string_view(m_buffer).substr(kHeaderBytes);
    const std::size_t tokenEnd = body.find('\0');
    if (tokenEnd == std::string_view::npos || !IsHandOverToken(body.substr(0, tokenEnd)))
        return Refuse("The message's activation token is too long or not printable ASCII.");
    std::string token(body.substr(0, tokenEnd));
    body.remove_prefix(tokenEnd + 1);
    std::vector<std::string> paths;
    paths.reserve(m_count);
    while (!body.empty())
    {
        const std::size_t end = body.find('\0');
        if (end == std::string_view::npos)
            return Refuse("The last path of the message has no end.");
        const std::string_view path = body.substr(0, end);
        if (!IsHandOverPath(path))
            return Refuse("The message holds a path that is empty, relative or too long.");
        if (paths.size() == m_count)
            return Refuse("The message holds more paths than it announces.");
        paths.emplace_back(path);
        body.remove_prefix(end + 1);
    }
    if (paths.size() != m_count)
        return Refuse("The message holds fewer paths than it announces.");
    m_paths = std::move(paths);
    m_token = std::move(token);
    // The raw bytes are freed once the paths and token are taken out.
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_state = TState::Complete;
    return m_state;
}

// Uses the runtime folder when UserRuntimeFolder gives one. Otherwise it uses a folder in the
// temporary folder whose name carries the user id: user 1000 gets a name ending "-1000.d".
std::filesystem::path HandOverSocketPath(const char* xdgRuntimeDir,
                                         const std::filesystem::path& temporaryFolder,
                                         unsigned userId)
{
    if (const auto runtime = TProgramFolder::UserRuntimeFolder(xdgRuntimeDir))
        return *runtime / kSocketName;
    return temporaryFolder / ("Quenlo_Velmora-" + std::to_string(userId) + ".d") / kSocketName;
}

std::filesystem::path HandOverSocketPath()
{
    return HandOverSocketPath(std::getenv("XDG_RUNTIME_DIR"), TProgramFolder::TemporaryFolder(),
                              ::getuid());
}

bool PrepareHandOverFolder(const std::filesystem::path& socketPath)
{
    const std::filesystem::path folder = socketPath.parent_path();
    if (folder.empty())
        return false;
    // An existing folder is accepted here, and the checks below decide whether it may be used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info
    {
    };
    // lstat: a link put there by someone else leads nowhere of ours.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // The folder must belong to the effective user and give no rights to group or others.
    // Otherwise another user could reach or replace the socket.
    return info.st_uid == ::geteuid() && (info.st_mode & 0077) == 0;
}

// SO_PEERCRED reports the user of the process on the other end of the connection. Only an answer
// of exactly the expected size counts.
bool PeerIsUser(int socketFd, uid_t userId)
{
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof(peer))
        return false;
    return peer.uid == userId;
}

// Returns a listening descriptor that the caller now owns, or -1 on any failure.
int ListenForHandOver(const std::filesystem::path& socketPath)
{
    sockaddr_un address{};
    if (!FillAddress(socketPath, address) || !PrepareHandOverFolder(socketPath))
        return -1;
    TFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.Get() < 0)
        return -1;
    // Whatever is left at the path is a socket of a copy that ended without removing it.
    struct stat info
    {
    };
    if (::lstat(socketPath.c_str(), &info) == 0)
    {
        // Anything other than a socket owned by this user is left in place, and listening is
        // refused.
        if (!S_ISSOCK(info.st_mode) || info.st_uid != ::geteuid())
            return -1;
        ::unlink(socketPath.c_str());
    }
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return -1;
    // The socket file is limited to the owner before listen, and it is removed again if either
    // step fails.
    if (::chmod(socketPath.c_str(), 0600) != 0 || ::listen(fd.Get(), 16) != 0)
    {
        ::unlink(socketPath.c_str());
        return -1;
    }
    return fd.Release();
}

// All messages share one deadline. The first message's result passes through, so NoListener can
// reach the caller. A failure after some messages were taken is reported as Failed. An empty path
// list returns Taken without connecting.
THandOverResult SendHandOver(const std::filesystem::path& socketPath,
                             const std::vector<std::string>& paths,
                             std::chrono::milliseconds timeout, uid_t listenerUser,
                             std::string_view token)
{
    const std::vector<std::string> messages = EncodeHandOver(paths, token);
    const TClock::time_point deadline = TClock::now() + timeout;
    bool first = true;
    for (const std::string& message : messages)
    {
        const THandOverResult result = SendOne(socketPath, message, deadline, listenerUser);
        if (result != THandOverResult::Taken)
            return first ? result : THandOverResult::Failed;
        first = false;
    }
    return THandOverResult::Taken;
}

} // namespace platform
