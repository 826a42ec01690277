#include "platform/TFileReplacement.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <utility>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

namespace
{

namespace fs = std::filesystem;

std::string Reason(const char* what, int error)
{
    return std::string(what) + ": " + std::strerror(error);
}

// Symbolic links followed at most this deep, like the system's own path lookup.
constexpr int kMaxLinks = 40;
constexpr int kMaxNameDraws = 100;
// Room left in a 255-byte file name for the dot, the suffix and ".tmp".
constexpr std::size_t kMaxHintLength = 200;

std::string RandomSuffix()
{
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

fs::path TemporaryName(const fs::path& folder, const std::string& hint)
{
    return folder / ("." + hint.substr(0, kMaxHintLength) + "." + RandomSuffix() + ".tmp");
}

// The process's umask, read without changing it where the system tells it (changing it even
// for a moment would race with other threads creating files).
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
    {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

const char* KindOf(mode_t mode)
{
    return S_ISDIR(mode)                    ? "a folder"
           : S_ISFIFO(mode)                 ? "a pipe (FIFO)"
           : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
           : S_ISSOCK(mode)                 ? "a socket"
                                            : "not a regular file";
}

// An unnamed file can be given a name through /proc/self/fd; without /proc only with the
// CAP_DAC_READ_SEARCH capability, so the named way is taken there.
bool CanNameUnnamedFiles()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

bool g_namedStagingOnly = false;

void SyncFolder(int folderFd)
{
    // Makes the rename itself durable; the new content is in place either way.
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0)
    {
        ::fsync(fd);
        ::close(fd);
    }
}

fs::path FolderOf(const fs::path& file)
{
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// The folder, held by a descriptor that only reaches it (no read right needed). Throws
// EFileError naming shown.
int HoldFolder(const fs::path& folder, const fs::path& shown)
{
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
    {
        const int error = errno;
        throw EFileError(shown, Reason("cannot create a new file in the folder", error), error);
    }
    return fd;
}

} // namespace

void TFileReplacement::UseNamedStagingOnly(bool namedOnly)
{
    g_namedStagingOnly = namedOnly;
}

bool TFileReplacement::NamedStagingOnly()
{
    return g_namedStagingOnly;
}

fs::path ResolveWriteTarget(const fs::path& path)
{
    fs::path current = path;
    for (int depth = 0; depth <= kMaxLinks; ++depth)
    {
        struct stat info
        {
        };
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec)
            throw EFileError(path, "cannot follow the symbolic link: " + ec.message(), ec.value());
        current = next.is_absolute() ? next : FolderOf(current) / next;
    }
    throw EFileError(path, Reason("cannot follow the symbolic link", ELOOP), ELOOP);
}

TFileReplacement::TTargetCheck TFileReplacement::CheckTarget(const fs::path& target)
{
    TTargetCheck check;
    check.resolved = ResolveWriteTarget(target);
    struct stat info
    {
    };
    if (::stat(check.resolved.c_str(), &info) == 0)
    {
        if (!S_ISREG(info.st_mode))
            throw EFileError(target, std::string("is ") + KindOf(info.st_mode) +
                                         ", not a file that can be replaced");
        // A file that may not be written keeps its content, even where its folder would let a
        // new file be renamed over it.
        if (::faccessat(AT_FDCWD, check.resolved.c_str(), W_OK, AT_EACCESS) != 0)
            throw EFileError(target, Reason("may not be written", errno), errno);
        check.mode = info.st_mode & 0777;
        check.existed = true;
        check.owner = info.st_uid;
        check.group = info.st_gid;
    }
    else if (errno != ENOENT)
        throw EFileError(target, Reason("cannot be examined", errno), errno);
    else
        check.mode = 0666 & ~CurrentUmask();
    return check;
}

TFileReplacement::TFileReplacement(const fs::path& target)
{
    const TTargetCheck check = CheckTarget(target);
    m_target = check.resolved;
    m_mode = check.mode;
    m_old = check;
    m_folder = FolderOf(m_target);
    m_folderFd = HoldFolder(m_folder, target);
    Stage(m_folder, m_target.filename().string());
}

THeldFolder::THeldFolder(const fs::path& folder)
    : m_path(folder.empty() ? fs::path(".") : folder), m_fd(HoldFolder(m_path, m_path))
{
}

THeldFolder::~THeldFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TFileReplacement TFileReplacement::InFolder(const THeldFolder& folder)
{
    TFileReplacement staged;
    staged.m_folder = folder.Path();
    staged.m_mode = 0666 & ~CurrentUmask();
    staged.m_folderFd = ::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (staged.m_folderFd < 0)
    {
        const int error = errno;
        throw EFileError(folder.Path(), Reason("cannot create a new file in the folder", error),
                         error);
    }
    staged.Stage(staged.m_folder, "velmora");
    return staged;
}

TFileReplacement TFileReplacement::InFolder(const fs::path& folder)
{
    return InFolder(THeldFolder(folder));
}

void TFileReplacement::Stage(const fs::path& folder, const std::string& hint)
{
    if (!g_namedStagingOnly && CanNameUnnamedFiles())
    {
        m_fd = ::openat(m_folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            return;
        // Refused by the file system (or a system without O_TMPFILE): a named file instead.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        {
            const int error = errno;
            throw EFileError(m_target.empty() ? folder : m_target,
                             Reason("cannot create a new file in the folder", error), error);
        }
    }
    for (int draw = 0; draw < kMaxNameDraws; ++draw)
    {
        const fs::path candidate = TemporaryName(folder, hint);
        const std::string name = candidate.filename().string();
        m_fd = ::openat(m_folderFd, name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd >= 0)
        {
            m_stagedPath = candidate;
            m_stagedName = name;
            return;
        }
        if (errno != EEXIST)
        {
            const int error = errno;
            throw EFileError(m_target.empty() ? folder : m_target,
                             Reason("cannot create a new file in the folder", error), error);
        }
    }
    throw EFileError(m_target.empty() ? folder : m_target,
                     "cannot find a free name for a new file in the folder", EEXIST);
}

TFileReplacement::~TFileReplacement()
{
    Discard();
}

TFileReplacement::TFileReplacement(TFileReplacement&& other) noexcept
    : m_target(std::move(other.m_target)), m_folder(std::move(other.m_folder)),
      m_stagedPath(std::move(other.m_stagedPath)), m_stagedName(std::move(other.m_stagedName)),
      m_folderFd(std::exchange(other.m_folderFd, -1)), m_fd(std::exchange(other.m_fd, -1)),
      m_mode(other.m_mode), m_old(std::move(other.m_old)), m_prepared(other.m_prepared),
      m_done(std::exchange(other.m_done, true))
{
    other.m_stagedPath.clear();
    other.m_stagedName.clear();
}

void TFileReplacement::Discard() noexcept
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_done && !m_stagedName.empty() && m_folderFd >= 0)
        ::unlinkat(m_folderFd, m_stagedName.c_str(), 0);
    m_done = true;
    if (m_folderFd >= 0)
        ::close(m_folderFd);
    m_folderFd = -1;
}

void TFileReplacement::FinishCommit()
{
    m_done = true;
    ::close(m_fd);
    m_fd = -1;
    SyncFolder(m_folderFd);
    ::close(m_folderFd);
    m_folderFd = -1;
}

void TFileReplacement::CheckHeldFolder(const fs::path& folder, const fs::path& target) const
{
    struct stat now
    {
    };
    struct stat held
    {
    };
    if (m_folderFd < 0 || ::fstat(m_folderFd, &held) != 0 || ::stat(folder.c_str(), &now) != 0 ||
        now.st_dev != held.st_dev || now.st_ino != held.st_ino)
        throw EFileError(target, "is not in the folder the new content was written in (the "
                                 "folder was moved or replaced meanwhile)");
}

int TFileReplacement::LinkUnnamed(const std::string& name) const
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(m_fd);
    if (::linkat(AT_FDCWD, procPath.c_str(), m_folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    const int error = errno;
    if (error == EEXIST)
        return error;
    if (::linkat(m_fd, "", m_folderFd, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    return errno == EEXIST ? EEXIST : error;
}

int TFileReplacement::DuplicateDescriptor() const
{
    const int fd = m_fd < 0 ? -1 : ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
    {
        const int error = m_fd < 0 ? EBADF : errno;
        throw EFileError(ShownName(), Reason("cannot write the new content", error), error);
    }
    return fd;
}

fs::path TFileReplacement::ShownName() const
{
    return m_target.empty() ? m_folder : m_target;
}

void TFileReplacement::Write(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const char*>(data);
    while (count > 0)
    {
        const ssize_t written = m_fd < 0 ? -1 : ::write(m_fd, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            const int error = m_fd < 0 ? EBADF : written < 0 ? errno : ENOSPC;
            throw EFileError(ShownName(), Reason("cannot write the new content", error), error);
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

void TFileReplacement::PrepareForCommit()
{
    if (m_done || m_fd < 0)
        throw EFileError(ShownName(), "the new content is already put in place or given up");
    if (m_prepared)
        return;
    // The old owner and group where this process may give them (root may; others only a group
    // they belong to): otherwise the file simply stays this process's.
    if (m_old.existed &&
        ::fchown(m_fd, static_cast<uid_t>(m_old.owner), static_cast<gid_t>(m_old.group)) != 0)
    {
        // Not this process's to give (EPERM): the new file is its own, as any new file is.
    }
    if (::fchmod(m_fd, static_cast<mode_t>(m_mode)) != 0)
        throw EFileError(ShownName(), Reason("cannot set the permissions", errno), errno);
    // Flushed before it takes the name, so that a crash never leaves the name on an empty or
    // partial file. File systems that cannot flush (EINVAL) have nothing to wait for.
    if (::fsync(m_fd) != 0 && errno != EINVAL)
        throw EFileError(ShownName(), Reason("cannot flush the new content to disk", errno), errno);
    m_prepared = true;
}

void TFileReplacement::Commit()
{
    if (m_target.empty())
        throw EFileError(m_folder, "a file staged in a folder is given its name by CommitIfFree");
    CommitReplacing(m_target);
}

void TFileReplacement::CommitReplacing(const fs::path& target)
{
    try
    {
        // Looked at again: the target may have changed since the start, and its permission
        // bits now are the ones to keep. Never renamed over anything but a regular file.
        const TTargetCheck check = CheckTarget(target);
        CheckHeldFolder(FolderOf(check.resolved), target);
        m_mode = check.mode;
        m_old = check;
        m_prepared = false;
        PrepareForCommit();
        if (IsUnnamed())
        {
            // The unnamed file gets a temporary name and is renamed over the target: only
            // these two quick steps give it a name that is not the target's.
            int error = EEXIST;
            for (int draw = 0; draw < kMaxNameDraws && error == EEXIST; ++draw)
            {
                const fs::path candidate =
                    TemporaryName(m_folder, check.resolved.filename().string());
                error = LinkUnnamed(candidate.filename().string());
                if (error == 0)
                {
                    m_stagedPath = candidate;
                    m_stagedName = candidate.filename().string();
                }
            }
            if (error != 0)
                throw EFileError(target, Reason("cannot put the new content in place", error),
                                 error);
        }
        // Relative to the folder held: should its path be changed after the look above, the
        // file still lands in the folder it was written in, never elsewhere.
        if (::renameat(m_folderFd, m_stagedName.c_str(), m_folderFd,
                       check.resolved.filename().c_str()) != 0)
            throw EFileError(target, Reason("cannot put the new content in place", errno), errno);
    }
    catch (...)
    {
        Discard();
        throw;
    }
    FinishCommit();
}

namespace
{

// Gives a complete file its final name only while that name is free: an atomic rename without
// replacing where the file system offers one, else a hard link and unlink, else a check and a
// rename, all inside one folder held by a descriptor. False when the name is taken. Throws
// EFileError, naming shown, for any other failure.
bool RenameInFolderIfFree(int folderFd, const std::string& from, const std::string& to,
                          const fs::path& shown)
{
    if (::renameat2(folderFd, from.c_str(), folderFd, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)
    {
        if (::linkat(folderFd, from.c_str(), folderFd, to.c_str(), 0) == 0)
        {
            ::unlinkat(folderFd, from.c_str(), 0);
            return true;
        }
        if (errno == EEXIST)
            return false;
        if (errno == EPERM || errno == ENOTSUP || errno == ENOSYS)
        {
            // Neither way exists here: a last look for the name is all that is left.
            struct stat info
            {
            };
            if (::fstatat(folderFd, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                return false;
            if (::renameat(folderFd, from.c_str(), folderFd, to.c_str()) == 0)
                return true;
        }
    }
    throw EFileError(shown, Reason("cannot put the new content in place", errno), errno);
}

} // namespace

bool TFileReplacement::CommitIfFree(const fs::path& name)
{
    PrepareForCommit();
    CheckHeldFolder(FolderOf(name), name);
    const std::string leaf = name.filename().string();
    if (IsUnnamed())
    {
        // Linking fails on a name that is taken: nothing else is ever replaced.
        const int error = LinkUnnamed(leaf);
        if (error == EEXIST)
            return false;
        if (error != 0)
            throw EFileError(name, Reason("cannot put the new content in place", error), error);
    }
    else if (!RenameInFolderIfFree(m_folderFd, m_stagedName, leaf, name))
        return false;
    FinishCommit();
    return true;
}

void CheckReplaceableTarget(const fs::path& target, const std::vector<TKeptFile>& kept)
{
    struct stat info
    {
    };
    if (::stat(target.c_str(), &info) != 0)
        return; // a new file, or one the staging will report on
    if (!S_ISREG(info.st_mode))
        throw EFileError(target, std::string("is ") + KindOf(info.st_mode) +
                                     ", not a file that can be replaced");
    for (const TKeptFile& file : kept)
    {
        struct stat other
        {
        };
        if (::stat(file.path.c_str(), &other) == 0 && other.st_dev == info.st_dev &&
            other.st_ino == info.st_ino)
            throw EFileError(target, "is " + file.role + "; the document would replace it");
    }
}

void ReplaceFileContent(const fs::path& target, std::string_view content)
{
    TFileReplacement replacement(target);
    replacement.Write(content.data(), content.size());
    replacement.Commit();
}

} // namespace platform
