#pragma once

#include <filesystem>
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

    // "Options.ini" in the program folder, or in the per-user settings folder when the program
    // folder cannot be written (a system-wide install) and a per-user folder is known.
    static std::filesystem::path SettingsFile(const std::string& programFolder);
    static std::filesystem::path SettingsFile(const std::string& programFolder,
                                              const std::filesystem::path& userSettingsFolder);
};

} // namespace platform
