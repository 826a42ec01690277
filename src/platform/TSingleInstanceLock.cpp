/*
 * Keeps at most one running copy per user by holding an exclusive flock for the object's lifetime.
 * The constructor opens or creates the lock file and tries the lock once without waiting. Closing
 * the descriptor in the destructor, or the process ending, releases it. DefaultPath picks the
 * user's runtime folder when usable, else a user-numbered name in the temporary folder.
 */
#include "platform/TSingleInstanceLock.h"

#include "platform/TProgramFolder.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

std::filesystem::path TSingleInstanceLock::DefaultPath(const char* xdgRuntimeDir,
                                                       const std::filesystem::path& temporaryFolder,
                                                       unsigned userId)
{
    if (const auto runtime = TProgramFolder::UserRuntimeFolder(xdgRuntimeDir))
        return *runtime / kName;
    // For example, user 1000 with no runtime folder gets "/tmp/Quenlo_Velmora-1000".
    return temporaryFolder / (std::string(kName) + "-" + std::to_string(userId));
}

std::filesystem::path TSingleInstanceLock::DefaultPath()
{
    return DefaultPath(std::getenv("XDG_RUNTIME_DIR"), TProgramFolder::TemporaryFolder(),
                       ::getuid());
}

TSingleInstanceLock::TSingleInstanceLock() : TSingleInstanceLock(DefaultPath()) {}

TSingleInstanceLock::TSingleInstanceLock(const std::filesystem::path& lockFile)
{
    // O_NOFOLLOW refuses a symbolic link placed at the lock's name, and O_NOCTTY keeps the file
    // from becoming a controlling terminal.
    m_fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (m_fd < 0)
        return;
    struct stat info
    {
    };
    // A file that another user put there is no lock of ours.
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
    {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    int rc = 0;
    // The attempt is retried only when a signal interrupts it. LOCK_NB makes a held lock fail at
    // once with EWOULDBLOCK instead of waiting.
    do
        rc = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0)
    {
        // errno is read before close can change it. Any other error leaves the flag false, so the
        // program starts.
        m_anotherInstance = errno == EWOULDBLOCK;
        ::close(m_fd);
        m_fd = -1;
    }
}

TSingleInstanceLock::~TSingleInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace platform
