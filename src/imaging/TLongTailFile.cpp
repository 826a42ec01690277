#include "imaging/TLongTailFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging
{

namespace
{

constexpr std::size_t kHeadBytes = 4096;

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

private:
    int m_fd;
};

} // namespace

TLongTailFile::TLongTailFile(std::filesystem::path path) : m_path(std::move(path))
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
    TFd fd(::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0)
        Fail(std::string("cannot open the file (") + std::strerror(errno) + ").");
    struct stat info{};
    if (::fstat(fd.Get(), &info) != 0)
        Fail(std::string("cannot examine the file (") + std::strerror(errno) + ").");
    if (!S_ISREG(info.st_mode))
        Fail("not a regular file.");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size == 0)
        Fail("the file is empty.");
    if (size > kMaxLongTailFileBytes)
        Fail("the file is too large for a picture.");
    m_bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < m_bytes.size())
    {
        const ssize_t got = ::read(fd.Get(), m_bytes.data() + done, m_bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail(std::string("cannot read the file (") + std::strerror(errno) + ").");
        if (got == 0)
            break; // the file shrank while it was read
        done += static_cast<std::size_t>(got);
    }
    m_bytes.resize(done);
    if (m_bytes.empty())
        Fail("the file is empty.");
}

std::span<const std::uint8_t> TLongTailFile::Head() const
{
    return {m_bytes.data(), std::min(m_bytes.size(), kHeadBytes)};
}

void TLongTailFile::Fail(const std::string& reason) const
{
    throw EImageError(m_path, reason);
}

void CheckFrameSize(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0)
        throw EImageError(path, "the picture has no pixels.");
    if (width > kMaxFramePixels || height > kMaxFramePixels / width)
        throw EImageError(path, "the picture is larger than " +
                                    std::to_string(kMaxFramePixels) + " pixels (" +
                                    std::to_string(width) + " x " + std::to_string(height) +
                                    ").");
    if (width > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        height > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        throw EImageError(path, "the picture is too wide or too tall.");
}

void CheckFrameIndex(const std::filesystem::path& path, int frame, int frameCount)
{
    if (frame < 0 || frame >= frameCount)
        throw EImageError(path, "the file has no frame " + std::to_string(frame) + " (it has " +
                                    std::to_string(frameCount) + ").");
}

void DropOpaqueAlpha(TIEBitmap& bitmap)
{
    if (!bitmap.HasAlphaChannel())
        return;
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        const std::uint8_t* row = bitmap.AlphaScanLine(y);
        if (std::any_of(row, row + bitmap.Width(), [](std::uint8_t a) { return a != 255; }))
            return;
    }
    bitmap.DropAlphaChannel();
}

} // namespace imaging
