/*
 * Works out where the program runs from and where its settings file goes. Current resolves
 * /proc/self/exe and OfExecutable turns that path into a folder string with one trailing slash.
 * SettingsFile appends "Options.ini" to that string, or to the per-user folder from
 * UserSettingsFolder when the program folder is a system install or cannot be written.
 * UserSettingsFolder uses XDG_CONFIG_HOME, then HOME, then the password entry's home folder. Each
 * overload that takes the environment's values as arguments does the work; the one without them
 * reads the process's own environment and passes it in.
 */
#include "platform/TProgramFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

namespace platform
{

std::string TProgramFolder::OfExecutable(const std::filesystem::path& executable)
{
    std::string folder = executable.parent_path().string();
    // Trailing slashes are dropped, but a lone "/" is kept so the root does not become empty. For
    // example, "/opt/app/bin" gains exactly one slash and becomes "/opt/app/bin/".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string TProgramFolder::Current()
{
    std::error_code ec;
    // The link is read with an error code instead of the throwing form, so the failure can be
    // reported below with the program's own message.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || executable.empty())
        throw std::runtime_error("The folder of the running program cannot be found "
                                 "(/proc/self/exe): " +
                                 ec.message());
    return OfExecutable(executable);
}

bool TProgramFolder::IsWritable(const std::filesystem::path& folder)
{
    // mkostemp replaces the six X's in place, so the name must be a mutable buffer. O_CLOEXEC
    // keeps the descriptor out of any child program started in between.
    std::string probe = (folder / ".velmora-write-test-XXXXXX").string();
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    // Any failure counts as "not writable", whatever the reason: a missing folder, no permission
    // or a read-only file system.
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::filesystem::path TProgramFolder::UserSettingsFolder(const char* xdgConfigHome,
                                                         const char* home)
{
    // Only absolute values count. A relative XDG_CONFIG_HOME is ignored, and the home folder is
    // used instead.
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
        return std::filesystem::path(xdgConfigHome) / "velmora";
    if (home != nullptr && home[0] == '/')
        return std::filesystem::path(home) / ".config" / "velmora";
    // An empty result tells SettingsFile that no per-user folder is known, so the settings stay in
    // the program folder.
    return {};
}

std::filesystem::path TProgramFolder::UserSettingsFolder()
{
    const char* home = std::getenv("HOME");
    std::string passwordHome;
    if (home == nullptr || home[0] == '\0')
    {
        struct passwd entry
        {
        };
        struct passwd* found = nullptr;
        // If 16384 bytes are too small for the entry's strings, getpwuid_r fails and passwordHome
        // stays empty.
        std::vector<char> buffer(16384);
        if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
            found != nullptr && found->pw_dir != nullptr)
            passwordHome = found->pw_dir;
        // home points into passwordHome, which lives until the call below returns. If the lookup
        // failed, home is "", and the result is empty unless XDG_CONFIG_HOME is absolute.
        home = passwordHome.c_str();
    }
    return UserSettingsFolder(std::getenv("XDG_CONFIG_HOME"), home);
}

bool TProgramFolder::IsSystemInstall(const std::string& programFolder)
{
    // The prefixes end in "/" so that a folder such as "/usrlocal/" does not match. Program
    // folders from Current always end in "/", so "/opt/" itself matches.
    for (const std::string_view prefix : {"/usr/", "/opt/"})
        if (programFolder.starts_with(prefix))
            return true;
    std::error_code ec;
    // With an error code, a folder that cannot be examined counts as not installed instead of
    // throwing.
    return std::filesystem::exists(std::filesystem::path(programFolder) / kInstallMarker, ec);
}

std::filesystem::path TProgramFolder::SettingsFile(const std::string& programFolder,
                                                   const std::filesystem::path& userSettingsFolder)
{
    // Root may write a system program folder too; settings there would outlive the package
    // and be shared by every user.
    if (userSettingsFolder.empty() ||
        (!IsSystemInstall(programFolder) && IsWritable(programFolder)))
        return std::filesystem::path(programFolder + "Options.ini");
    return userSettingsFolder / "Options.ini";
}

std::filesystem::path TProgramFolder::SettingsFile(const std::string& programFolder)
{
    return SettingsFile(programFolder, UserSettingsFolder());
}

std::optional<std::filesystem::path> TProgramFolder::UserRuntimeFolder(const char* xdgRuntimeDir)
{
    // An unset or relative value gives nothing, and the caller falls back on the temporary folder.
    if (xdgRuntimeDir == nullptr || xdgRuntimeDir[0] != '/')
        return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_directory(xdgRuntimeDir, ec))
        return std::nullopt;
    return std::filesystem::path(xdgRuntimeDir);
}

std::filesystem::path TProgramFolder::TemporaryFolder()
{
    std::error_code ec;
    // The standard call takes the folder from TMPDIR, TMP, TEMP or TEMPDIR, else "/tmp". It
    // reports an error when that path is not an existing directory, and this function then uses
    // "/tmp" anyway.
    std::filesystem::path temporary = std::filesystem::temp_directory_path(ec);
    if (ec)
        temporary = "/tmp";
    return temporary;
}

} // namespace platform
