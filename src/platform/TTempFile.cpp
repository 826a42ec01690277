#include "platform/TTempFile.h"

#include "platform/TFileReplacement.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

// Names are drawn from a generator seeded once from the system's entropy.
std::uint32_t DrawNameNumber()
{
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::uint32_t> distribution(0, 0x7FFFFFFEu);
    return distribution(generator);
}

std::string NameNumberText(std::uint32_t number)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i)
    {
        text[static_cast<std::size_t>(i)] = kHex[number & 0xFu];
        number >>= 4;
    }
    return text;
}

// "<what> <name>: <the system's reason>".
ETempFileError Failure(const char* what, const std::string& name, int error)
{
    return ETempFileError(name, std::string(what) + " " + name + ": " + std::strerror(error),
                          error);
}

// A name can stay taken only through an outside process racing us; give up after many draws.
constexpr int kMaxDraws = 1000;

} // namespace

TTempFile::TTempFile()
{
    Create(SystemTempFolder());
}

TTempFile::TTempFile(const std::string& folder)
{
    Create(folder);
}

TTempFile::~TTempFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string TTempFile::SystemTempFolder()
{
    for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"})
    {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0')
            return value;
    }
    return "/tmp";
}

void TTempFile::Create(const std::string& folder)
{
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    m_name = prefix + "~ietemp-" + NameNumberText(DrawNameNumber()) + ".tmp";
    // Unnamed from the start where the file system allows it: not even a kill between
    // creating and removing the name can leave it behind.
    m_fd = TFileReplacement::NamedStagingOnly() ? -1
                                                : ::open(folder.empty() ? "." : folder.c_str(),
                                                         O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd >= 0)
        return;
    if (!TFileReplacement::NamedStagingOnly() && errno != EOPNOTSUPP && errno != EISDIR &&
        errno != EINVAL)
        throw Failure("Unable to create", m_name, errno);
    for (int draw = 0; draw < kMaxDraws; ++draw)
    {
        if (draw > 0)
            m_name = prefix + "~ietemp-" + NameNumberText(DrawNameNumber()) + ".tmp";
        m_fd = ::open(m_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (m_fd >= 0)
        {
            // Gone from the folder at once: only this handle reaches the data, and the system
            // frees it when the handle closes, however the process ends.
            ::unlink(m_name.c_str());
            return;
        }
        if (errno != EEXIST)
            break;
    }
    throw Failure("Unable to create", m_name, errno);
}

void TTempFile::Write(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t n =
            ::pwrite(m_fd, bytes + done, count - done, static_cast<off_t>(m_size + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            throw Failure("Unable to write to the temporary file", m_name, n < 0 ? errno : ENOSPC);
        }
        done += static_cast<std::size_t>(n);
    }
    m_size += count;
}

void TTempFile::Rewind()
{
    m_readPos = 0;
}

std::size_t TTempFile::Read(void* data, std::size_t count)
{
    const std::size_t done = ReadAt(m_readPos, data, count);
    m_readPos += done;
    return done;
}

std::size_t TTempFile::ReadAt(std::uint64_t offset, void* data, std::size_t count) const
{
    auto* bytes = static_cast<std::uint8_t*>(data);
    std::size_t done = 0;
    while (done < count)
    {
        const ssize_t n =
            ::pread(m_fd, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            throw Failure("Unable to read the temporary file", m_name, errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace platform
