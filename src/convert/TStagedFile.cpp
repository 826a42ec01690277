/*
 * Wraps a platform::TFileReplacement that stages a new document and gives it its name only on
 * commit; the class mostly forwards to it and adds paths for writing and for messages.
 * ReleaseDescriptor hands out the write descriptor once and remembers that it did. MakeOutputName
 * picks a free name for one-page output by testing names with lstat and falling back to a local
 * time stamp.
 */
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

// yymmddhhnnsszzz of the current local time.
std::string LocalTimeStamp()
{
    const auto now = std::chrono::system_clock::now();
    const auto sinceEpoch = now.time_since_epoch();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The milliseconds come from the same time point as the seconds, so the last three digits
    // belong to that second.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000;
    std::tm local{};
    // localtime_r fills a struct owned by the caller, so concurrent calls do not share the static
    // result of localtime.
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
    // lstat does not follow symbolic links, so a link counts as taken even when it points nowhere.
    return lstat(path.c_str(), &info) == 0;
}

} // namespace

TStagedFile::TStagedFile(const std::filesystem::path& folder)
    : m_replacement(platform::TFileReplacement::InFolder(folder))
{
}

TStagedFile::TStagedFile(const platform::THeldFolder& folder)
    : m_replacement(platform::TFileReplacement::InFolder(folder))
{
}

TStagedFile::TStagedFile(platform::TFileReplacement replacement)
    : m_replacement(std::move(replacement))
{
}

std::unique_ptr<TStagedFile> TStagedFile::Replacing(const std::filesystem::path& target)
{
    return std::make_unique<TStagedFile>(platform::TFileReplacement(target));
}

TStagedFile::~TStagedFile() = default;

std::filesystem::path TStagedFile::Path() const
{
    if (!m_replacement.IsUnnamed())
        return m_replacement.StagedPath();
    // A file with no name can still be opened by path through its descriptor's entry under
    // /proc/self/fd.
    return "/proc/self/fd/" + std::to_string(m_replacement.Descriptor());
}

std::filesystem::path TStagedFile::DisplayName() const
{
    // An empty target means the file was staged in a folder.
    return m_replacement.Target().empty() ? m_replacement.Folder() : m_replacement.Target();
}

int TStagedFile::ReleaseDescriptor()
{
    // Only the first call gets a descriptor; later calls give -1 without asking the replacement
    // again.
    if (m_released)
        return -1;
    m_released = true;
    return m_replacement.DuplicateDescriptor();
}

void TStagedFile::CommitReplacing(const std::filesystem::path& target)
{
    m_replacement.CommitReplacing(target);
}

bool TStagedFile::CommitIfFree(const std::filesystem::path& target)
{
    return m_replacement.CommitIfFree(target);
}

std::filesystem::path MakeOutputName(const std::filesystem::path& picturePath,
                                     const std::filesystem::path& outputFolder)
{
    // The base name ends before the last dot of the file name.
    const std::string fileName = picturePath.filename().string();
    const std::size_t dot = fileName.rfind('.');
    // Only the last dot counts: "scan.tar.gz" gives "scan.tar", and "scan" stays "scan".
    const std::string baseName = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    std::filesystem::path name = outputFolder / (baseName + ".pdf");
    // The loop repeats while even the stamped name exists, taking a fresh time stamp each round.
    while (Exists(name))
        name = outputFolder / (baseName + "-" + LocalTimeStamp() + ".pdf");
    return name;
}

} // namespace convert
