/*
 * Collects PDF bytes in a 64 KiB buffer and writes them to a descriptor it owns, counting every
 * accepted byte as the position. Close must be called to get buffered data out: it flushes, syncs
 * and closes the file. The destructor only closes the descriptor, so anything still buffered is
 * dropped.
 */
#include "pdf/TFileSink.h"

#include "pdf/EPdfError.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace pdf
{

namespace
{

constexpr std::size_t kBufferSize = 1u << 16;

std::string SystemReason(int error)
{
    return std::strerror(error);
}

} // namespace

TFileSink::TFileSink(int fd, std::string fileName) : m_fd(fd), m_fileName(std::move(fileName))
{
    m_buffer.reserve(kBufferSize);
}

TFileSink::~TFileSink()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TFileSink::Write(const void* data, std::size_t count)
{
    if (m_fd < 0)
        throw EPdfError("The file " + m_fileName + " is already closed.");
    const auto* bytes = static_cast<const char*>(data);
    // The buffer is flushed first when the new bytes would overflow it, so bytes reach the file in
    // the order they were given.
    if (m_buffer.size() + count > kBufferSize)
        Flush();
    // A block of 64 KiB or more goes straight to the file after that flush instead of through the
    // buffer.
    if (count >= kBufferSize)
        WriteAll(bytes, count);
    else
    {
        m_buffer.insert(m_buffer.end(), bytes, bytes + count);
    }
    // Counted when accepted, even while still buffered, so Position equals the file offset the
    // next byte will have.
    m_position += count;
}

void TFileSink::Flush()
{
    WriteAll(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void TFileSink::WriteAll(const char* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t n = ::write(m_fd, bytes + done, count - done);
        // An interrupted write is simply retried.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so it is reported as no space left on the device.
        if (n <= 0)
            throw EPdfError("Unable to write to the file " + m_fileName + ": " +
                            SystemReason(n < 0 ? errno : ENOSPC));
        done += static_cast<std::size_t>(n);
    }
}

void TFileSink::Close()
{
    if (m_fd < 0)
        return;
    Flush();
    const int fd = m_fd;
    // Marked closed before syncing, so a throw below causes neither a second close in the
    // destructor nor further writes.
    m_fd = -1;
    // EINVAL and EROFS come from files that cannot be synced, and are not treated as failures.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
    {
        const int error = errno;
        ::close(fd);
        throw EPdfError("Unable to write to the file " + m_fileName + ": " + SystemReason(error));
    }
    if (::close(fd) != 0 && errno != EINTR)
        throw EPdfError("Unable to write to the file " + m_fileName + ": " + SystemReason(errno));
}

} // namespace pdf
