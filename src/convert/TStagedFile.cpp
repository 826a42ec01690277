#include "convert/TStagedFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace convert
{

namespace
{

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// yymmddhhnnsszzz of the current local time.
std::string LocalTimeStamp()
{
    const auto now = std::chrono::system_clock::now();
    const auto sinceEpoch = now.time_since_epoch();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d%02d%02d%02d%02d%02d%03d", local.tm_year % 100,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

bool Exists(const std::filesystem::path& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

} // namespace

TStagedFile::TStagedFile(const std::filesystem::path& folder)
{
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        char name[40];
        std::snprintf(name, sizeof name, ".velmora-%08x%08x.tmp", random(), random());
        const std::filesystem::path candidate = folder / name;
        // 0666 less the umask: the finished document gets the permissions of any new file.
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            m_fd = fd;
            m_path = candidate;
            return;
        }
        if (errno != EEXIST)
            throw EConversionError("Cannot create a file in " + folder.string() + ": " +
                                   ErrnoText(errno));
    }
    throw EConversionError("Cannot find a free temporary name in " + folder.string());
}

TStagedFile::~TStagedFile()
{
    if (m_fd >= 0)
        close(m_fd);
    if (!m_committed && !m_path.empty())
        unlink(m_path.c_str());
}

int TStagedFile::ReleaseDescriptor()
{
    return std::exchange(m_fd, -1);
}

void TStagedFile::CommitReplacing(const std::filesystem::path& target)
{
    struct stat old;
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        chmod(m_path.c_str(), old.st_mode & 0777);
    if (rename(m_path.c_str(), target.c_str()) != 0)
        throw EConversionError("Cannot save " + target.string() + ": " + ErrnoText(errno));
    m_committed = true;
}

bool TStagedFile::CommitIfFree(const std::filesystem::path& target)
{
    // Renaming without replacing is atomic where the file system offers it; a hard link is
    // the next best way; a last check for the name is all that is left on the others.
    if (renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
    {
        m_committed = true;
        return true;
    }
    if (errno == EEXIST)
        return false;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
    {
        if (link(m_path.c_str(), target.c_str()) == 0)
        {
            unlink(m_path.c_str());
            m_committed = true;
            return true;
        }
        if (errno == EEXIST)
            return false;
        if (errno == EPERM || errno == ENOTSUP || errno == ENOSYS)
        {
            if (Exists(target))
                return false;
            if (rename(m_path.c_str(), target.c_str()) == 0)
            {
                m_committed = true;
                return true;
            }
        }
    }
    throw EConversionError("Cannot save " + target.string() + ": " + ErrnoText(errno));
}

std::filesystem::path MakeOutputName(const std::filesystem::path& picturePath,
                                     const std::filesystem::path& outputFolder)
{
    // The base name ends before the last dot of the file name.
    const std::string fileName = picturePath.filename().string();
    const std::size_t dot = fileName.rfind('.');
    const std::string baseName = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    std::filesystem::path name = outputFolder / (baseName + ".pdf");
    while (Exists(name))
        name = outputFolder / (baseName + "-" + LocalTimeStamp() + ".pdf");
    return name;
}

} // namespace convert
