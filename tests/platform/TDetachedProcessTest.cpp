/*
 * Checks that TDetachedProcess::Start runs an executable as a session leader, with its argument
 * vector passed unchanged, standard input on /dev/null, and no descriptor that lacked
 * close-on-exec. It also checks that Start gives no process id when the path cannot be executed.
 * The first test drives a shell script that writes what it saw into a file beside itself. The test
 * then reaps the child with waitpid, so the started process is still a child of the test process.
 */
#include "platform/TDetachedProcess.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::TDetachedProcess;
using testsupport::ReadFileText;
using testsupport::TTempDir;
using testsupport::WriteFileText;

namespace
{

TEST(TDetachedProcess, ArgumentsArriveUnchangedInANewSession)
{
    TTempDir dir;
    const auto script = dir / "report";
    // Writes each argument on a line, then its session id and its own id, then where its
    // standard input leads, and whether it got the descriptor named in VELMORA_TEST_FD.
    WriteFileText(script, "#!/bin/sh\n"
                          "out=\"$(dirname \"$0\")/out\"\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out\"\n"
                          "read -r pid comm state ppid pgrp sid rest < /proc/$$/stat\n"
                          "echo \"sid=$sid pid=$$\" >> \"$out\"\n"
                          "readlink /proc/$$/fd/0 >> \"$out\"\n"
                          "[ -e /proc/$$/fd/$VELMORA_TEST_FD ] && echo leaked >> \"$out\"\n"
                          "exit 0\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // A descriptor of ours without close-on-exec must not reach the child.
    const int inherited = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(inherited, 0);
    // The script reads the descriptor number from this variable, so it must be set before Start.
    // The overwrite flag 1 replaces any value already in the environment.
    setenv("VELMORA_TEST_FD", std::to_string(inherited).c_str(), 1);

    // A shell would split, unquote, expand or drop these. Getting them back line for line, with
    // the empty one as an empty line, shows no shell parses them.
    const std::vector<std::string> args = {"1 2", "it's", "\"q\"", "$(touch x)", "", "a^b"};
    const auto pid = TDetachedProcess::Start(script, args);
    // Closed only after Start, so the descriptor was still open while the child was made; a
    // "leaked" line in the output would mean it crossed.
    close(inherited);
    ASSERT_TRUE(pid.has_value());
    int status = 0;
    ASSERT_EQ(waitpid(*pid, &status, 0), *pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string pidText = std::to_string(*pid);
    // A session id equal to the child's own process id means the child leads a new session.
    EXPECT_EQ(ReadFileText(dir / "out"), "1 2\nit's\n\"q\"\n$(touch x)\n\na^b\nsid=" + pidText +
                                             " pid=" + pidText + "\n/dev/null\n");
    // No file named x means the command substitution in the fourth argument was never run.
    EXPECT_FALSE(std::filesystem::exists(dir / "x"));
}

TEST(TDetachedProcess, NothingToStartGivesNothing)
{
    TTempDir dir;
    WriteFileText(dir / "not-executable", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(chmod((dir / "not-executable").c_str(), 0644), 0);
    EXPECT_FALSE(TDetachedProcess::Start(dir / "missing", {}).has_value());
    // A folder and a file without execute bits count as nothing to start, just as a missing path
    // does.
    EXPECT_FALSE(TDetachedProcess::Start(dir.Path(), {}).has_value());
    EXPECT_FALSE(TDetachedProcess::Start(dir / "not-executable", {}).has_value());
}

} // namespace
