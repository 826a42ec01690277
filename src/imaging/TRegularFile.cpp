/*
 * Opens a path as a descriptor, refusing anything that is not a regular file, and reads bytes from
 * it at given positions. The constructor checks the type with stat before opening and with fstat
 * after; SystemReason and NotRegularReason turn errno and mode values into messages. ReadHead and
 * ReadAll go through ReadAt, which uses pread, so the descriptor's own offset never moves. The
 * object owns the descriptor until Release or ReleaseToStream hands it on; after that it holds -1
 * and closes nothing.
 */
#include "imaging/TRegularFile.h"

#include "imaging/IPictureReader.h"
#include "platform/EFileError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging
{

namespace
{

// Callers pass errno captured straight after the failing call, because later calls may overwrite
// it.
std::string SystemReason(int error)
{
    switch (error)
    {
    case ENOENT:
        return "The file does not exist.";
    case ELOOP:
        return "The path is a symbolic link that points to itself or to a loop.";
    case EACCES:
        return "The file may not be read (permission denied).";
    case ENOTDIR:
        return "A part of the path is not a folder.";
    default:
        return std::string("The file cannot be opened: ") + std::strerror(error) + ".";
    }
}

std::string NotRegularReason(mode_t mode)
{
    // Directory is tested first; any type not named here is called a special file.
    const char* what = S_ISDIR(mode)                    ? "a folder"
                       : S_ISFIFO(mode)                 ? "a pipe (FIFO)"
                       : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                       : S_ISSOCK(mode)                 ? "a socket"
                                                        : "a special file";
    return std::string("The path names ") + what + ", not a picture file.";
}

// Reads exactly up to count bytes at offset; returns how many were read.
std::size_t ReadAt(int fd, const std::filesystem::path& path, std::uint8_t* buffer,
                   std::size_t count, std::uint64_t offset)
{
    // Short reads are continued and EINTR is retried. At end of file the loop stops early, so a
    // file that shrank since opening gives fewer bytes than asked for.
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t got =
            ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            throw EImageError(path, std::string("The file cannot be read: ") +
                                        std::strerror(errno) + ".");
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

TRegularFile::TRegularFile(const std::filesystem::path& path) : m_path(path)
{
    // O_NONBLOCK: opening a FIFO without a writer must not wait; the type check below then
    // refuses it. Symbolic links are followed (a picture may be reached through one), but a
    // loop ends in ELOOP at once.
    // Looked at before opening too, so that a device is never opened at all.
    struct stat before
    {
    };
    // stat follows symbolic links, so the type checked is that of the link's target.
    if (::stat(path.c_str(), &before) != 0)
        throw EImageError(path, SystemReason(errno));
    if (!S_ISREG(before.st_mode))
        throw EImageError(path, NotRegularReason(before.st_mode));
    int fd = -1;
    do
    {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        // Out of descriptors or memory: the machine's fault, not the picture's, so not an
        // unreadable picture either.
        if (errno == EMFILE || errno == ENFILE || errno == ENOMEM)
            throw platform::EFileError(path, SystemReason(errno), errno);
        throw EImageError(path, SystemReason(errno));
    }
    struct stat info
    {
    };
    // The path may be replaced between stat and open, so the object actually opened is checked
    // again.
    if (::fstat(fd, &info) != 0)
    {
        // errno is saved first because close may change it.
        const int error = errno;
        ::close(fd);
        throw EImageError(path, SystemReason(error));
    }
    if (!S_ISREG(info.st_mode))
    {
        ::close(fd);
        throw EImageError(path, NotRegularReason(info.st_mode));
    }
    // Regular files never block; clear the flag so that libraries see an ordinary descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    // If F_GETFL fails, the descriptor keeps O_NONBLOCK.
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_fd = fd;
    // The size is fixed here; ReadHead and ReadAll use it even if the file changes later.
    m_size = static_cast<std::uint64_t>(info.st_size);
}

TRegularFile::~TRegularFile()
{
    Close();
}

// The moved-from object gets -1, so its destructor closes nothing.
TRegularFile::TRegularFile(TRegularFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_path(std::move(other.m_path))
{
}

TRegularFile& TRegularFile::operator=(TRegularFile&& other) noexcept
{
    // Without this check, a self-move would close the descriptor it then keeps.
    if (this != &other)
    {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_path = std::move(other.m_path);
    }
    return *this;
}

void TRegularFile::Close() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::vector<std::uint8_t> TRegularFile::ReadHead(std::size_t maxBytes) const
{
    // Example: a 65536-byte head asked of a 1000-byte file reads 1000 bytes.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, m_size));
    std::vector<std::uint8_t> bytes(want);
    bytes.resize(ReadAt(m_fd, m_path, bytes.data(), want, 0));
    return bytes;
}

std::vector<std::uint8_t> TRegularFile::ReadAll(std::size_t limit) const
{
    // The limit is compared with the size at opening, not with the file's current size.
    if (m_size > limit)
        throw EImageError(m_path, "The file is larger than " + std::to_string(limit) +
                                      " bytes, the most that is read for this format.");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(m_size));
    bytes.resize(ReadAt(m_fd, m_path, bytes.data(), bytes.size(), 0));
    return bytes;
}

int TRegularFile::Release()
{
    return std::exchange(m_fd, -1);
}

std::unique_ptr<std::FILE, int (*)(std::FILE*)> TRegularFile::ReleaseToStream()
{
    // If fdopen fails, the object still owns the descriptor and closes it later.
    std::FILE* stream = ::fdopen(m_fd, "rb");
    if (stream == nullptr)
        throw EImageError(m_path, "The file cannot be opened as a stream.");
    m_fd = -1;
    return {stream, &std::fclose};
}

TRegularFile OpenRegularFile(const std::filesystem::path& path)
{
    return TRegularFile(path);
}

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path, std::size_t limit)
{
    // The temporary object closes its descriptor when the full expression ends.
    return TRegularFile(path).ReadAll(limit);
}

} // namespace imaging
