#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform
{

// The folder the program runs from, and where its settings file lives.
class TProgramFolder
{
public:
    // Folder of the running executable (/proc/self/exe, links resolved), always ending in one
    // "/". Throws std::runtime_error when the system cannot tell.
    static std::string Current();
    // Folder of the given executable path, always ending in one "/" ("/" for a file in the
    // root).
    static std::string OfExecutable(const std::filesystem::path& executable);

    // True when a file can be created in the folder: a probe file is made and removed again.
    static bool IsWritable(const std::filesystem::path& folder);

    // The per-user settings folder: $XDG_CONFIG_HOME/velmora when that variable holds an
    // absolute path, else ~/.config/velmora; empty when no home folder is known.
    static std::filesystem::path UserSettingsFolder();
    static std::filesystem::path UserSettingsFolder(const char* xdgConfigHome, const char* home);

    // The per-user runtime folder: xdgRuntimeDir (the value of XDG_RUNTIME_DIR) when it holds an
    // absolute path to a folder; nothing otherwise, and the caller falls back on a per-user name
    // in TemporaryFolder().
    static std::optional<std::filesystem::path> UserRuntimeFolder(const char* xdgRuntimeDir);
    // The system's folder for temporary files, "/tmp" when it cannot tell.
    static std::filesystem::path TemporaryFolder();

    // The file that `cmake --install` and the package put into the program folder to mark it
    // as installed.
    static constexpr const char* kInstallMarker = "system-install";
    // True for a program folder that was installed (it holds kInstallMarker) or that lies under
    // a system prefix (/usr, /opt): such a folder never holds settings, whoever may write it.
    static bool IsSystemInstall(const std::string& programFolder);

    // "Options.ini" in the program folder (a self-contained copy, as in the build folder or
    // unpacked in a user's own folder), or in the per-user settings folder when the program
    // folder is a system install or cannot be written, provided a per-user folder is known.
    static std::filesystem::path SettingsFile(const std::string& programFolder);
    static std::filesystem::path SettingsFile(const std::string& programFolder,
                                              const std::filesystem::path& userSettingsFolder);
};

} // namespace platform
