/*
 * Checks TSingleInstanceLock, which tells a starting program whether another instance already
 * holds a lock file. The first lock on a file sees no other instance. Later locks on the same file
 * see one until the first lock is destroyed or its process dies. A lock file that cannot be
 * opened, is a symbolic link or belongs to another user never blocks the program. DefaultPath
 * chooses where the lock lives from a preferred folder, a fallback folder and a user id.
 */
#include "platform/TSingleInstanceLock.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

using platform::TSingleInstanceLock;
using testsupport::TTempDir;
using testsupport::WriteFileText;

namespace
{

TEST(TSingleInstanceLock, SecondHolderSeesTheFirst)
{
    TTempDir dir;
    const auto file = dir / TSingleInstanceLock::kName;
    // The first lock is held through a unique_ptr so that reset() can destroy it in the middle of
    // the test, releasing the lock before the last check.
    auto first = std::make_unique<TSingleInstanceLock>(file);
    EXPECT_FALSE(first->AnotherInstanceRuns());
    // This temporary lock is made while the first one still lives, so it must report the other
    // instance; it is destroyed at the end of the statement.
    EXPECT_TRUE(TSingleInstanceLock(file).AnotherInstanceRuns());
    first.reset();
    EXPECT_FALSE(TSingleInstanceLock(file).AnotherInstanceRuns());
}

TEST(TSingleInstanceLock, LockOfAKilledProcessIsReleased)
{
    TTempDir dir;
    const auto file = dir / TSingleInstanceLock::kName;
    int ready[2];
    // The pipe makes the parent wait until the child really holds the lock; without it the
    // parent's check could run before the child took the lock.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        const TSingleInstanceLock lock(file);
        const char byte = lock.AnotherInstanceRuns() ? 'n' : 'y';
        [[maybe_unused]] const auto written = write(ready[1], &byte, 1);
        // The child stays alive, holding the lock, until it is killed, so the lock can only be
        // released by the process dying and not by a destructor.
        pause();
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(byte, 'y');
    EXPECT_TRUE(TSingleInstanceLock(file).AnotherInstanceRuns());
    kill(child, SIGKILL);
    // SIGKILL skips every destructor in the child, and waitpid makes sure the process is gone, so
    // the next check shows that the system dropped the lock together with the process.
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(TSingleInstanceLock(file).AnotherInstanceRuns());
}

TEST(TSingleInstanceLock, UnusableLockFileLetsTheProgramRun)
{
    TTempDir dir;
    // The parent folder does not exist, so the file cannot be opened; the lock then reports no
    // other instance instead of stopping the program.
    EXPECT_FALSE(TSingleInstanceLock(dir / "missing" / "lock").AnotherInstanceRuns());
    // A symbolic link in place of the lock file is not followed.
    std::filesystem::create_symlink(dir / "elsewhere", dir / "link");
    EXPECT_FALSE(TSingleInstanceLock(dir / "link").AnotherInstanceRuns());
    // Had the lock followed the dangling link, it would have created this file.
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));
}

TEST(TSingleInstanceLock, FileOfAnotherUserIsNoLock)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    TTempDir dir;
    const auto file = dir / "lock";
    WriteFileText(file, "");
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    const TSingleInstanceLock held(file);
    EXPECT_FALSE(held.AnotherInstanceRuns());
    // The foreign file was not locked, so another attempt does not see an instance either.
    EXPECT_FALSE(TSingleInstanceLock(file).AnotherInstanceRuns());
}

TEST(TSingleInstanceLock, DefaultPathPerUser)
{
    TTempDir dir;
    // An absolute, existing first folder takes the fixed name as it is; a null, relative or
    // missing first folder falls back to the second folder, and the name then gets a dash and the
    // user id, so uid 7 gives a name ending in "-7".
    EXPECT_EQ(TSingleInstanceLock::DefaultPath(dir.Path().c_str(), "/tmp", 1000),
              dir / "Quenlo_Velmora");
    EXPECT_EQ(TSingleInstanceLock::DefaultPath(nullptr, "/var/tmp", 1000),
              std::filesystem::path("/var/tmp/Quenlo_Velmora-1000"));
    EXPECT_EQ(TSingleInstanceLock::DefaultPath("relative", "/tmp", 7),
              std::filesystem::path("/tmp/Quenlo_Velmora-7"));
    EXPECT_EQ(TSingleInstanceLock::DefaultPath((dir / "missing").c_str(), "/tmp", 7),
              std::filesystem::path("/tmp/Quenlo_Velmora-7"));
}

} // namespace
