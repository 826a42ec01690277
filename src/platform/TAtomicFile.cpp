#include "platform/TAtomicFile.h"

#include <cerrno>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

std::string ErrnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

// Closes a descriptor and, unless released, removes the temporary file it belongs to.
class TTemporaryFile
{
public:
    TTemporaryFile(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}
    ~TTemporaryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    int Fd() const { return m_fd; }
    const std::filesystem::path& Path() const { return m_path; }
    // Closes the descriptor; true when the system reports no error.
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    void Keep() { m_path.clear(); }

private:
    int m_fd;
    std::filesystem::path m_path;
};

TTemporaryFile CreateBeside(const std::filesystem::path& target, mode_t mode)
{
    std::random_device random;
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto candidate = folder / ("." + target.filename().string() + ".tmp" +
                                         std::to_string(random() & 0xFFFFFFu));
        const int fd =
            ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0)
            return TTemporaryFile(fd, candidate);
        if (errno != EEXIST)
            throw EFileError(target, ErrnoText("cannot create a temporary file beside it"));
    }
    throw EFileError(target, "cannot find a free name for a temporary file beside it");
}

} // namespace

void TAtomicFile::Replace(const std::filesystem::path& path, std::string_view content)
{
    std::filesystem::path target = path;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec))
    {
        target = std::filesystem::weakly_canonical(path, ec);
        if (ec)
            throw EFileError(path, "cannot follow the symbolic link: " + ec.message());
    }

    mode_t mode = 0666; // narrowed by the umask for a new file
    bool existed = false;
    struct stat info
    {
    };
    if (::stat(target.c_str(), &info) == 0)
    {
        if (!S_ISREG(info.st_mode))
            throw EFileError(target, "is not a regular file");
        existed = true;
        mode = info.st_mode & 07777;
        // A file that may not be written keeps its content, even though its folder would let
        // a new file be renamed over it.
        const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (probe < 0)
            throw EFileError(target, ErrnoText("may not be written"));
        ::close(probe);
    }
    else if (errno != ENOENT)
        throw EFileError(target, ErrnoText("cannot be examined"));

    TTemporaryFile temporary = CreateBeside(target, mode);
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0)
    {
        const ssize_t written = ::write(temporary.Fd(), data, left);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            throw EFileError(target, ErrnoText("cannot write the new content"));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (existed && ::fchmod(temporary.Fd(), mode) != 0)
        throw EFileError(target, ErrnoText("cannot keep the file's permissions"));
    if (::fsync(temporary.Fd()) != 0)
        throw EFileError(target, ErrnoText("cannot flush the new content to disk"));
    if (!temporary.Close())
        throw EFileError(target, ErrnoText("cannot close the new content"));
    if (::rename(temporary.Path().c_str(), target.c_str()) != 0)
        throw EFileError(target, ErrnoText("cannot put the new content in place"));
    temporary.Keep();

    // Make the rename itself durable; the new content is in place either way.
    const std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0)
    {
        ::fsync(folderFd);
        ::close(folderFd);
    }
}

} // namespace platform
