#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform
{

// The hand-over of files from a second start of the desktop program to the copy that runs:
// the running copy listens on a local socket that only its user can reach, a second start
// with files connects, sends them in one message and ends once the running copy has taken
// them.
//
// A message, in this order:
//   "VLMHAND1"           8 bytes, the kind and version of the message
//   count                4 bytes, big-endian: how many paths follow (1 .. kMaxPaths)
//   size                 4 bytes, big-endian: the bytes after the header (.. kMaxBodyBytes)
//   token                the desktop's activation token that the second start was given
//                        (printable ASCII, at most kMaxTokenBytes, often empty), then one NUL
//   paths                each an absolute path's own bytes followed by one NUL byte
// The running copy answers kTakenReply once it has the whole message and closes the
// connection. Paths are file names as the system keeps them: bytes, not necessarily UTF-8. The
// token lets the running window come forward where the compositor asks for one (Wayland's
// activation).
namespace handover
{
inline constexpr std::string_view kMagic = "VLMHAND1";
inline constexpr std::size_t kHeaderBytes = 16;
inline constexpr std::uint32_t kMaxPaths = 10000;
inline constexpr std::size_t kMaxPathBytes = 4095; // without its NUL, as the system's PATH_MAX
inline constexpr std::size_t kMaxBodyBytes = std::size_t{1} << 20;
inline constexpr std::size_t kMaxTokenBytes = 255;
inline constexpr char kTakenReply = 'K';
inline constexpr const char* kSocketName = "Quenlo_Velmora.socket";
} // namespace handover

// True when a path can travel in a message: absolute, not longer than kMaxPathBytes, without
// NUL bytes.
bool IsHandOverPath(std::string_view path);

// True when an activation token can travel: printable ASCII without blanks, at most
// kMaxTokenBytes (the empty token too).
bool IsHandOverToken(std::string_view token);

// The messages that carry the paths, in their order, each with the token: several when one
// would pass a limit. Throws std::invalid_argument for a path or token that cannot travel
// (see IsHandOverPath, IsHandOverToken).
std::vector<std::string> EncodeHandOver(const std::vector<std::string>& paths,
                                        std::string_view token = {});

// Reads one message as its bytes arrive and refuses it at the first byte that breaks the form
// or a limit (the limits are checked from the header, before the paths are read).
class THandOverDecoder
{
public:
    enum class TState
    {
        NeedMore,
        Complete,
        Refused
    };

    // Takes the next bytes. Bytes after a complete message refuse it.
    TState Feed(std::string_view bytes);
    TState State() const { return m_state; }
    // The paths of a complete message, in the order sent, and its activation token.
    const std::vector<std::string>& Paths() const { return m_paths; }
    const std::string& Token() const { return m_token; }
    // Why the message was refused (a sentence), empty otherwise.
    const std::string& Reason() const { return m_reason; }

private:
    TState Refuse(std::string reason);
    TState CheckHeader();
    TState CheckBody();

    TState m_state = TState::NeedMore;
    std::string m_buffer;
    std::uint32_t m_count = 0;
    std::size_t m_bodyBytes = 0;
    bool m_headerRead = false;
    std::vector<std::string> m_paths;
    std::string m_token;
    std::string m_reason;
};

// Where the running copy listens: "$XDG_RUNTIME_DIR/Quenlo_Velmora.socket" when that variable
// names an absolute folder; else "Quenlo_Velmora-<user id>.d/Quenlo_Velmora.socket" in the
// temporary folder, a folder only that user may enter (see PrepareHandOverFolder).
std::filesystem::path HandOverSocketPath();
std::filesystem::path HandOverSocketPath(const char* xdgRuntimeDir,
                                         const std::filesystem::path& temporaryFolder,
                                         unsigned userId);

// Makes sure the socket's folder exists, is a real folder (no link) of this user and closed to
// everyone else; makes it (mode 0700) when it is missing. False when it cannot be used.
bool PrepareHandOverFolder(const std::filesystem::path& socketPath);

// True when the process at the other end of a connected local socket runs as the given user
// (the system's own word on the peer, SO_PEERCRED).
bool PeerIsUser(int socketFd, uid_t userId);

// Listens on the socket path for second starts: a socket left by a copy that crashed is
// replaced (only the holder of the single-instance lock may call this, so no live copy
// listens there); the socket file is made readable and writable by its user alone. Gives the
// listening descriptor (non-blocking, close-on-exec), or -1 when the folder cannot be used or
// the socket cannot be made.
int ListenForHandOver(const std::filesystem::path& socketPath);

enum class THandOverResult
{
    Taken,      // the running copy has the paths
    NoListener, // nothing listens there (yet)
    Failed      // a listener of another user, a refusal, an error or no answer in time
};

// Sends the paths (and the token, see EncodeHandOver) to the copy listening on the socket
// path, each message over its own connection, and waits for each answer up to the timeout.
// The listener must run as listenerUser.
THandOverResult SendHandOver(const std::filesystem::path& socketPath,
                             const std::vector<std::string>& paths,
                             std::chrono::milliseconds timeout, uid_t listenerUser,
                             std::string_view token = {});

} // namespace platform
