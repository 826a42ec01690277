/*
 * Starts a program detached from the caller through posix_spawn. TSpawnSetup owns the spawn
 * attributes and file actions for one call and releases them on every return. Start checks that
 * the program is an executable regular file and has the setup prepared. It then builds a
 * NULL-terminated argv with the program path first and spawns with the caller's environment.
 */
#include "platform/TDetachedProcess.h"

#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

// The caller's environment, passed unchanged to the child.
extern char** environ;

namespace platform
{

namespace
{

// posix_spawn attributes and file actions, released on every path.
class TSpawnSetup
{
public:
    TSpawnSetup()
    {
        // Each init result is kept so the destructor destroys only what was initialised, and
        // Prepare refuses if either init failed.
        m_attrOk = posix_spawnattr_init(&m_attr) == 0;
        m_actionsOk = posix_spawn_file_actions_init(&m_actions) == 0;
    }
    ~TSpawnSetup()
    {
        if (m_attrOk)
            posix_spawnattr_destroy(&m_attr);
        if (m_actionsOk)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    TSpawnSetup(const TSpawnSetup&) = delete;
    TSpawnSetup& operator=(const TSpawnSetup&) = delete;

    bool Prepare()
    {
        if (!m_attrOk || !m_actionsOk)
            return false;
        sigset_t noSignals;
        sigset_t defaultSignals;
        sigemptyset(&noSignals);
        sigemptyset(&defaultSignals);
        sigaddset(&defaultSignals, SIGPIPE);
        sigaddset(&defaultSignals, SIGCHLD);
        sigaddset(&defaultSignals, SIGHUP);
        sigaddset(&defaultSignals, SIGINT);
        sigaddset(&defaultSignals, SIGTERM);
        // The new session detaches the child from the caller's terminal. The empty mask and the
        // default handling of these five signals keep blocked signals, or these signals being
        // ignored, from carrying over. Standard input reads /dev/null, output and error stay
        // shared, and descriptors 3 and up are closed in the child.
        return posix_spawnattr_setflags(&m_attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK |
                                                     POSIX_SPAWN_SETSIGDEF) == 0 &&
               posix_spawnattr_setsigmask(&m_attr, &noSignals) == 0 &&
               posix_spawnattr_setsigdefault(&m_attr, &defaultSignals) == 0 &&
               posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, "/dev/null", O_RDONLY,
                                                0) == 0 &&
               posix_spawn_file_actions_addclosefrom_np(&m_actions, STDERR_FILENO + 1) == 0;
    }

    posix_spawnattr_t* Attr() { return &m_attr; }
    posix_spawn_file_actions_t* Actions() { return &m_actions; }

private:
    posix_spawnattr_t m_attr{};
    posix_spawn_file_actions_t m_actions{};
    bool m_attrOk = false;
    bool m_actionsOk = false;
};

} // namespace

std::optional<int> TDetachedProcess::Start(const std::filesystem::path& program,
                                           const std::vector<std::string>& arguments)
{
    struct stat info
    {
    };
    // Checked before any spawn setup, so a missing, non-regular or non-executable program gives
    // nothing.
    if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        ::access(program.c_str(), X_OK) != 0)
        return std::nullopt;

    TSpawnSetup setup;
    if (!setup.Prepare())
        return std::nullopt;

    std::string programText = program.string();
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(programText.data());
    // Mutable copies are needed because argv takes char*; they and programText must outlive the
    // posix_spawn call.
    std::vector<std::string> copies(arguments);
    for (auto& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, programText.c_str(), setup.Actions(), setup.Attr(), argv.data(),
                    environ) != 0)
        return std::nullopt;
    return static_cast<int>(pid);
}

} // namespace platform
