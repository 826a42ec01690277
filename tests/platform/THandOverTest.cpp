/*
 * Tests the hand-over protocol. EncodeHandOver turns absolute paths and an optional token into
 * framed messages, and THandOverDecoder takes bytes in any pieces and ends in Complete or Refused.
 * The socket helpers choose and prepare the socket's folder, listen, check the peer's user and
 * send paths. A message is the magic, then the path count and the body size as 4-byte big-endian
 * numbers, then a body of NUL-ended fields: the token first, then each path. Helpers build
 * messages by hand so the decoder is tested apart from the encoder. TListener plays the receiving
 * process on a thread so SendHandOver runs over a real socket.
 */
#include "platform/THandOver.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::EncodeHandOver;
using platform::THandOverDecoder;
using platform::THandOverResult;
using testsupport::TTempDir;
namespace handover = platform::handover;
using namespace std::chrono_literals;

namespace
{

using TState = THandOverDecoder::TState;

// Most significant byte first; for example 13 gives the bytes 00 00 00 0d.
std::string BigEndian(std::uint32_t value)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    return out;
}

// Count and size are taken as given, so a test can announce numbers that disagree with the body.
std::string Header(std::uint32_t count, std::uint32_t size)
{
    return std::string(handover::kMagic) + BigEndian(count) + BigEndian(size);
}

// The bytes after the header: the token's field (empty unless given), then the paths.
std::string Body(std::initializer_list<std::string_view> paths, std::string_view token = {})
{
    // The token field is always present; an empty token still adds one NUL.
    std::string body(token);
    body.push_back('\0');
    for (const std::string_view path : paths)
    {
        body += path;
        body.push_back('\0');
    }
    return body;
}

// Count and size match the body, giving a well-formed message.
std::string MessageOf(std::initializer_list<std::string_view> paths, std::string_view token = {})
{
    const std::string body = Body(paths, token);
    return Header(static_cast<std::uint32_t>(paths.size()),
                  static_cast<std::uint32_t>(body.size())) +
           body;
}

TState Decode(const std::string& bytes, THandOverDecoder& decoder)
{
    return decoder.Feed(bytes);
}

TEST(THandOverEncode, ExactBytesOfOneMessage)
{
    const std::vector<std::string> messages = EncodeHandOver({"/a/b.jpg", "/c"});
    ASSERT_EQ(messages.size(), 1u);
    // Worked sizes: the body is "\0" (1), "/a/b.jpg\0" (9) and "/c\0" (3), which makes 13 = 0x0d.
    // Adding the 8-byte magic and two 4-byte numbers gives 29. With the token, "tok-1\0" (6) plus
    // "/c\0" (3) = 9, for 25 in all.
    EXPECT_EQ(messages[0], std::string("VLMHAND1\0\0\0\x02\0\0\0\x0d\0/a/b.jpg\0/c\0", 29));
    EXPECT_EQ(EncodeHandOver({"/c"}, "tok-1").at(0),
              std::string("VLMHAND1\0\0\0\x01\0\0\0\x09tok-1\0/c\0", 25));
}

TEST(THandOverEncode, PathsThatCannotTravelAreRefused)
{
    // Relative, empty, NUL-holding and 4096-byte paths are refused, while the 4095-byte path on
    // the next check passes. One bad path refuses the whole call.
    for (const std::string& bad : {std::string("relative.jpg"), std::string(),
                                   std::string("/a\0b", 4), "/" + std::string(4095, 'x')})
        EXPECT_THROW(EncodeHandOver({"/fine", bad}), std::invalid_argument) << bad.size();
    EXPECT_NO_THROW(EncodeHandOver({"/" + std::string(4094, 'x')}));
    // Tokens with a blank, non-ASCII bytes, a newline or 256 characters are refused; 255
    // characters pass.
    for (const std::string& bad : {std::string("a b"), std::string("caf\xc3\xa9"),
                                   std::string(256, 't'), std::string("a\nb")})
        EXPECT_THROW(EncodeHandOver({"/fine"}, bad), std::invalid_argument) << bad;
    EXPECT_NO_THROW(EncodeHandOver({"/fine"}, std::string(255, 't')));
}

// More paths or bytes than one message may hold go in several, in order, each within the
// limits, and every one decodes.
TEST(THandOverEncode, AFloodIsSplitIntoMessagesWithinTheLimits)
{
    std::vector<std::string> many;
    // Twice the per-message path limit plus five needs three messages by count alone.
    for (std::uint32_t i = 0; i < handover::kMaxPaths * 2 + 5; ++i)
        many.push_back("/p/" + std::to_string(i));
    // 300 paths of 4001 bytes each exceed one body's byte limit and are expected to need two
    // messages.
    std::vector<std::string> long_(300, "/" + std::string(4000, 'L'));
    for (const auto& [name, paths, expected] :
         {std::tuple{"count", many, std::size_t{3}}, std::tuple{"bytes", long_, std::size_t{2}}})
    {
        const std::vector<std::string> messages = EncodeHandOver(paths);
        EXPECT_EQ(messages.size(), expected) << name;
        std::vector<std::string> back;
        for (const std::string& message : messages)
        {
            // Each message decodes on its own with a fresh decoder, and concatenating their paths
            // must give the input order back.
            EXPECT_LE(message.size(), handover::kHeaderBytes + handover::kMaxBodyBytes) << name;
            THandOverDecoder decoder;
            ASSERT_EQ(decoder.Feed(message), TState::Complete) << name << decoder.Reason();
            back.insert(back.end(), decoder.Paths().begin(), decoder.Paths().end());
        }
        EXPECT_EQ(back, paths) << name;
    }
}

// Names are the system's bytes: one that is not UTF-8 arrives unchanged, whether the message
// comes in one piece or a byte at a time.
TEST(THandOverDecode, RoundTripKeepsEveryByteInAnyPieces)
{
    // The first path holds bytes that are not UTF-8, so the decoder must pass bytes through
    // without any text conversion.
    const std::vector<std::string> paths = {"/home/u/\xb2\xe2\xca\xd4.jpg", "/home/u/照片 1.png",
                                            "/tmp/a::b/scan.tif", "/"};
    const std::string message = EncodeHandOver(paths, "kwin-42_x.y").at(0);
    THandOverDecoder whole;
    ASSERT_EQ(whole.Feed(message), TState::Complete);
    EXPECT_EQ(whole.Paths(), paths);
    EXPECT_EQ(whole.Token(), "kwin-42_x.y");

    THandOverDecoder byByte;
    // Fed one byte at a time, the decoder must say NeedMore until the last byte, so it keeps
    // partial state between Feed calls.
    for (std::size_t i = 0; i < message.size(); ++i)
    {
        const TState state = byByte.Feed(message.substr(i, 1));
        ASSERT_EQ(state, i + 1 == message.size() ? TState::Complete : TState::NeedMore) << i;
    }
    EXPECT_EQ(byByte.Paths(), paths);
}

struct TBadMessage
{
    const char* name;
    std::string bytes;
    // When set, the first kHeaderBytes bytes alone must already be refused.
    bool refusedAtHeader; // refused before any path byte is read
};

// gtest prints the case name instead of the raw bytes in failure output.
void PrintTo(const TBadMessage& c, std::ostream* os)
{
    *os << c.name;
}

// too-many-paths gives each path 3 bytes, so only the count is at fault. size-cannot-hold-count
// needs at least 1 + 3×2 = 7 bytes, not 6. fewer-than-announced has a body of 1 + 3 + 4 = 8 but
// announces 3 paths. more-than-announced has 7 bytes holding two paths for a count of 1.
// last-path-unended lacks the final NUL, and token-unended lacks any NUL.
const std::vector<TBadMessage> kBadMessages = {
    {"garbage", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", true},
    {"binary-noise",
     std::string("\xff\xfe\x00\x01\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b", 16), true},
    {"older-version", "VLMHAND0" + BigEndian(1) + BigEndian(3) + Body({"/a"}), true},
    {"no-paths", Header(0, 0), true},
    {"too-many-paths", Header(handover::kMaxPaths + 1, 3 * (handover::kMaxPaths + 1)), true},
    {"oversize", Header(1, handover::kMaxBodyBytes + 1), true},
    {"size-cannot-hold-count", Header(3, 6) + std::string("\0/a\0/b", 6), true},
    {"relative-path", MessageOf({"/ok", "pictures/a.jpg"}), false},
    {"empty-path", MessageOf({"/ok", ""}), false},
    {"path-too-long", MessageOf({"/" + std::string(4095, 'x')}), false},
    {"fewer-than-announced", Header(3, 8) + Body({"/a", "/b/"}), false},
    {"more-than-announced", Header(1, 7) + Body({"/a", "/b"}), false},
    {"last-path-unended", Header(1, 5) + std::string("\0/abc", 5), false},
    {"token-unended", Header(1, 4) + "abcd", false},
    {"token-not-ascii", MessageOf({"/a"}, "caf\xc3\xa9"), false},
    {"token-with-blank", MessageOf({"/a"}, "a b"), false},
    {"token-too-long", MessageOf({"/a"}, std::string(256, 't')), false},
    {"bytes-after-the-end", MessageOf({"/a"}) + "x", false},
};

class THandOverRefusal : public testing::TestWithParam<TBadMessage>
{
};

TEST_P(THandOverRefusal, IsRefusedWithAReasonAndNoPaths)
{
    const TBadMessage& c = GetParam();
    THandOverDecoder decoder;
    EXPECT_EQ(Decode(c.bytes, decoder), TState::Refused);
    EXPECT_FALSE(decoder.Reason().empty());
    EXPECT_TRUE(decoder.Paths().empty());
    // Once refused, nothing more is taken.
    EXPECT_EQ(decoder.Feed(MessageOf({"/a"})), TState::Refused);
    if (c.refusedAtHeader)
    {
        THandOverDecoder early;
        EXPECT_EQ(early.Feed(std::string_view(c.bytes).substr(0, handover::kHeaderBytes)),
                  TState::Refused);
    }
}

INSTANTIATE_TEST_SUITE_P(THandOverDecode, THandOverRefusal, testing::ValuesIn(kBadMessages),
                         testsupport::TCaseName());

// A scratch folder closed to other users, as the runtime folder is.
void MakePrivate(const TTempDir& dir)
{
    // The folder checks below demand a folder that only its owner may enter.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0700), 0);
}

TEST(THandOverPath, SocketPathPrefersTheRuntimeFolder)
{
    TTempDir dir;
    // A usable runtime folder holds the socket directly. A null, empty, relative or missing one
    // falls back to a folder under the second argument named with the user id (1000 here).
    EXPECT_EQ(platform::HandOverSocketPath(dir.Path().c_str(), "/tmp", 1000),
              dir / "Quenlo_Velmora.socket");
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative", "/no/such/dir"})
        EXPECT_EQ(platform::HandOverSocketPath(runtime, "/tmp", 1000),
                  std::filesystem::path("/tmp/Quenlo_Velmora-1000.d/Quenlo_Velmora.socket"))
            << (runtime ? runtime : "null");
}

TEST(THandOverPath, FolderMustBeOursAndClosed)
{
    TTempDir dir;
    MakePrivate(dir);
    const auto made = dir / "new.d" / "s";
    // The argument is the socket path, so its parent folder is the one created, with mode 0700.
    ASSERT_TRUE(platform::PrepareHandOverFolder(made));
    struct stat info
    {
    };
    ASSERT_EQ(stat((dir / "new.d").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const auto open = dir / "open.d";
    ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
    // chmod after mkdir so the umask cannot narrow the bits; the folder is truly open to others.
    ASSERT_EQ(chmod(open.c_str(), 0755), 0);
    EXPECT_FALSE(platform::PrepareHandOverFolder(open / "s"));

    // A link to a private folder is no folder of ours to trust.
    ASSERT_EQ(symlink((dir / "new.d").c_str(), (dir / "link.d").c_str()), 0);
    // Refused even though the link leads to a private folder.
    EXPECT_FALSE(platform::PrepareHandOverFolder(dir / "link.d" / "s"));
}

// A tiny listener as the running copy has it: accepts one connection at a time, decodes the
// message and answers; records what it took.
class TListener
{
public:
    // ListenForHandOver gives a negative descriptor on failure, and the thread is started only
    // when listening works. A reply other than kTakenReply lets tests see how the sender treats
    // it.
    explicit TListener(const std::filesystem::path& socket, char reply = handover::kTakenReply)
        : m_fd(platform::ListenForHandOver(socket)), m_reply(reply)
    {
        if (m_fd >= 0)
            m_thread = std::thread([this] { Run(); });
    }
    // The thread is joined before the descriptor is closed, so Run never polls a closed
    // descriptor.
    ~TListener()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            close(m_fd);
    }
    bool Listens() const { return m_fd >= 0; }
    std::vector<std::string> Taken()
    {
        std::lock_guard lock(m_mutex);
        return m_taken;
    }

private:
    // The 20 ms poll timeout bounds how long the destructor waits for the stop flag. The listener
    // reads until the decoder leaves NeedMore or the peer closes, and answers only a Complete
    // message. A refused message gets the connection closed with no reply.
    void Run()
    {
        while (!m_stop)
        {
            pollfd entry{m_fd, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            const int client = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            THandOverDecoder decoder;
            char buffer[4096];
            while (decoder.State() == TState::NeedMore)
            {
                const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
                if (got <= 0)
                    break;
                decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(got)));
            }
            if (decoder.State() == TState::Complete)
            {
                {
                    std::lock_guard lock(m_mutex);
                    m_taken.insert(m_taken.end(), decoder.Paths().begin(), decoder.Paths().end());
                }
                // MSG_NOSIGNAL makes a vanished sender an error return instead of a SIGPIPE.
                [[maybe_unused]] const auto sent = send(client, &m_reply, 1, MSG_NOSIGNAL);
            }
            close(client);
        }
    }

    int m_fd;
    char m_reply;
    // Atomic because the test thread writes it while the listener thread reads it; m_mutex guards
    // m_taken across the same two threads.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_taken;
};

TEST(THandOverSocket, PathsReachTheListenerInOrder)
{
    TTempDir dir;
    MakePrivate(dir);
    const auto socket = dir / "s";
    TListener listener(socket);
    ASSERT_TRUE(listener.Listens());
    struct stat info
    {
    };
    ASSERT_EQ(lstat(socket.c_str(), &info), 0);
    // lstat reads the socket file's own bits, which must be owner-only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::vector<std::string> paths;
    // Three more paths than one message may hold, so SendHandOver needs two connections. They must
    // still arrive in order.
    for (std::uint32_t i = 0; i < handover::kMaxPaths + 3; ++i) // two connections
        paths.push_back("/pictures/" + std::to_string(i) + ".jpg");
    EXPECT_EQ(platform::SendHandOver(socket, paths, 20s, getuid()), THandOverResult::Taken);
    EXPECT_EQ(listener.Taken(), paths);
}

TEST(THandOverSocket, NoListenerAndRefusals)
{
    TTempDir dir;
    MakePrivate(dir);
    // No socket file at all means no listener.
    EXPECT_EQ(platform::SendHandOver(dir / "missing", {"/a"}, 2s, getuid()),
              THandOverResult::NoListener);

    // A socket file left by a copy that crashed: nobody listens, and a new listener takes its
    // place.
    const auto stale = dir / "stale";
    {
        // Closing the listening descriptor leaves the socket file behind, as a crashed process
        // would.
        const int fd = platform::ListenForHandOver(stale);
        ASSERT_GE(fd, 0);
        close(fd); // the file stays, as after a crash
    }
    ASSERT_TRUE(std::filesystem::exists(stale));
    // Connecting to the stale file fails, which SendHandOver reports as no listener. A new
    // listener then replaces the file.
    EXPECT_EQ(platform::SendHandOver(stale, {"/a"}, 2s, getuid()), THandOverResult::NoListener);
    {
        TListener listener(stale);
        ASSERT_TRUE(listener.Listens());
        EXPECT_EQ(platform::SendHandOver(stale, {"/a"}, 10s, getuid()), THandOverResult::Taken);
    }

    // Paths go to no listener of another user.
    {
        TListener listener(dir / "other");
        // The expected user differs from the peer's real one, so the result is Failed. The
        // listener receiving no paths shows nothing was delivered.
        EXPECT_EQ(platform::SendHandOver(dir / "other", {"/private"}, 10s, getuid() + 1),
                  THandOverResult::Failed);
        EXPECT_TRUE(listener.Taken().empty());
    }
    // A listener that answers anything but "taken".
    {
        // Any reply but kTakenReply makes the send count as failed.
        TListener listener(dir / "no", 'N');
        EXPECT_EQ(platform::SendHandOver(dir / "no", {"/a"}, 10s, getuid()),
                  THandOverResult::Failed);
    }
    // A regular file where the socket would be is not removed, and nothing listens.
    testsupport::WriteFileText(dir / "file", "keep");
    // A regular file in the socket's place gives -1 and is kept.
    EXPECT_EQ(platform::ListenForHandOver(dir / "file"), -1);
    EXPECT_TRUE(std::filesystem::exists(dir / "file"));
}

TEST(THandOverSocket, PeerUserIsTheSystemsWord)
{
    // Both ends of a socket pair belong to this process, so the peer is the running user; a -1
    // descriptor gives false.
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(platform::PeerIsUser(pair[0], getuid()));
    EXPECT_FALSE(platform::PeerIsUser(pair[0], getuid() + 1));
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(platform::PeerIsUser(-1, getuid()));
}

// Run as root (as CI does), a process of another user connects: the peer check names that user.
TEST(THandOverSocket, PeerOfAnotherUserIsSeenAsSuch)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user";
    TTempDir dir;
    // The folder and the socket are opened to others so a process of another user can reach and
    // connect to it.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const auto path = dir / "s";
    const int listenFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(listen(listenFd, 1), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The group is changed before the user, because after setuid the process may no longer
        // change its group. Exit codes 2 and 3 mark which step failed.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        _exit(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 ? 0 : 3);
    }
    const int client = accept(listenFd, nullptr, nullptr);
    ASSERT_GE(client, 0);
    // The peer is the other user, not root, though root made the socket.
    EXPECT_FALSE(platform::PeerIsUser(client, geteuid()));
    EXPECT_TRUE(platform::PeerIsUser(client, 65534));
    close(client);
    close(listenFd);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
