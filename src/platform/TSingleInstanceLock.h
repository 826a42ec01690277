#pragma once

#include <filesystem>
#include <string>

namespace platform
{

// Lets one copy of the program run per user: an exclusive flock on a file named after the
// lock. The system drops the lock when the process ends, however it ends.
class TSingleInstanceLock
{
public:
    static constexpr const char* kName = "Quenlo_Velmora";

    // Takes the lock on DefaultPath().
    TSingleInstanceLock();
    // Takes the lock on the given file (created when missing, mode 0600).
    explicit TSingleInstanceLock(const std::filesystem::path& lockFile);
    ~TSingleInstanceLock();
    TSingleInstanceLock(const TSingleInstanceLock&) = delete;
    TSingleInstanceLock& operator=(const TSingleInstanceLock&) = delete;

    // True when another process holds the lock. When the lock file cannot be used at all (no
    // such folder, a file of another user) this gives false: the program then runs rather
    // than refusing to start.
    bool AnotherInstanceRuns() const { return m_anotherInstance; }

    // "$XDG_RUNTIME_DIR/Quenlo_Velmora" when that variable names an absolute folder; else, in
    // the shared temporary folder, "Quenlo_Velmora-<user id>" so that users do not share it.
    static std::filesystem::path DefaultPath();
    static std::filesystem::path DefaultPath(const char* xdgRuntimeDir,
                                             const std::filesystem::path& temporaryFolder,
                                             unsigned userId);

private:
    int m_fd = -1;
    bool m_anotherInstance = false;
};

} // namespace platform
