/*
 * Tests TFileReplacement, which writes new content into a staged file and makes it the target only
 * at Commit, and the free functions ReplaceFileContent, CheckReplaceableTarget and
 * ResolveWriteTarget. The fixture's bool parameter sets the static UseNamedStagingOnly, choosing
 * between an unnamed staged file and a hidden named one beside the target. TearDown resets it
 * because the setting outlives each test. Each test checks the target's content and lists the
 * folder to prove no staged file remains. Tests also cover mode bits, owner, symbolic links,
 * refusal of non-file targets with EFileError, a file size limit and a process killed mid-write.
 */
#include "platform/TFileReplacement.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using platform::EFileError;
using platform::TFileReplacement;
using testsupport::FileNamesIn;
using testsupport::ReadFileText;
using testsupport::TTempDir;
using testsupport::WriteFileText;

// Masks with 07777 so file-type bits drop out while set-id and sticky bits stay visible. EXPECT is
// used because gtest's ASSERT cannot be used in a function returning a value.
unsigned ModeOf(const fs::path& path)
{
    struct stat info
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Every case runs twice: with the staged file unnamed (where the file system allows it) and
// with a named staged file, as on file systems that refuse unnamed files.
class TFileReplacementTest : public ::testing::TestWithParam<bool>
{
protected:
    // The flag is static, so it must be set before the TFileReplacement is made and cleared
    // afterwards. Otherwise it would leak into later tests.
    void SetUp() override { TFileReplacement::UseNamedStagingOnly(GetParam()); }
    void TearDown() override { TFileReplacement::UseNamedStagingOnly(false); }
    bool Named() const { return GetParam(); }
};

TEST_P(TFileReplacementTest, TargetChangesOnlyAtCommitAndNothingIsLeftBehind)
{
    TTempDir dir;
    const fs::path target = dir / "out.pdf";
    WriteFileText(target, "old content");
    {
        TFileReplacement staged(target);
        // This expects the temporary folder's file system to accept unnamed files whenever named
        // staging is not forced.
        EXPECT_EQ(staged.IsUnnamed(), !Named());
        staged.Write("new content, longer than the old");
        // Write alone must not touch the target.
        EXPECT_EQ(ReadFileText(target), "old content");
        // An unnamed staged file is not in the folder at all; a named one is hidden and
        // readable by its owner only.
        EXPECT_EQ(FileNamesIn(dir.Path()).size(), Named() ? 2u : 1u);
        if (Named())
        {
            // A named staged file sits in the target's own folder, and its name starts with a dot.
            EXPECT_EQ(staged.StagedPath().parent_path(), dir.Path());
            EXPECT_EQ(staged.StagedPath().filename().string().front(), '.');
        }
        struct stat info
        {
        };
        ASSERT_EQ(::fstat(staged.Descriptor(), &info), 0);
        // The staged file is owner-only (0600) whatever the umask. The target's final bits come
        // later; see PermissionBits.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        staged.Commit();
    }
    EXPECT_EQ(ReadFileText(target), "new content, longer than the old");
    // After Commit the folder holds exactly the target, so the staged name has gone.
    EXPECT_EQ(FileNamesIn(dir.Path()), std::set<std::string>{"out.pdf"});
}

TEST_P(TFileReplacementTest, GivenUpContentLeavesTheTargetAndNoFile)
{
    TTempDir dir;
    const fs::path target = dir / "out.pdf";
    WriteFileText(target, "old content");
    {
        TFileReplacement staged(target);
        // Leaving scope without Commit gives up the content. The old target stays as it was, and
        // no staged file is left behind.
        staged.Write("half a docu");
    }
    {
        TFileReplacement fresh(dir / "new.pdf");
        // Here no target existed before, and giving up must not create one.
        fresh.Write("never finished");
    }
    EXPECT_EQ(ReadFileText(target), "old content");
    EXPECT_EQ(FileNamesIn(dir.Path()), std::set<std::string>{"out.pdf"});
}

TEST_P(TFileReplacementTest, PermissionBits)
{
    struct TCase
    {
        const char* name;
        int oldMode; // -1: no old file
        unsigned expected;
    };
    // With umask 027, a new file's 0666 becomes 0640. The previous mask is restored after the
    // loop.
    const mode_t mask = ::umask(027);
    // Worked values: 0666 & ~027 = 0640 for a new file, and 07755 loses 07000 to give 0755.
    const TCase cases[] = {
        {"new file: 0666 less the umask", -1, 0640},
        {"old bits kept", 0604, 0604},
        {"set-id and sticky bits dropped", 07755, 0755},
    };
    for (const TCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        TTempDir dir;
        const fs::path target = dir / "a";
        if (row.oldMode >= 0)
        {
            WriteFileText(target, "old");
            ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(row.oldMode)), 0);
        }
        // ReplaceFileContent stages, writes and commits in one call, so it must carry over the old
        // file's bits.
        platform::ReplaceFileContent(target, "new");
        EXPECT_EQ(ModeOf(target), row.expected);
    }
    ::umask(mask);
}

// A file that root replaces stays its owner's, so that its owner may still write it.
TEST_P(TFileReplacementTest, OwnerAndGroupAreKeptWhereTheProcessMayGiveThem)
{
    // Only root can chown to ids other than its own, so the test is skipped otherwise.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    TTempDir dir;
    const fs::path target = dir / "a";
    WriteFileText(target, "old");
    // Ids other than the running user's, so keeping them shows the replacement took them from the
    // old file.
    ASSERT_EQ(::chown(target.c_str(), 4321, 4322), 0);
    platform::ReplaceFileContent(target, "new");
    struct stat info
    {
    };
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
    EXPECT_EQ(ReadFileText(target), "new");
}

TEST_P(TFileReplacementTest, SymbolicLinksAreWrittenThrough)
{
    struct TCase
    {
        const char* name;
        const char* linkTo; // relative to the link's folder, or absolute below the test folder
        bool targetExists;
    };
    // Each case names link.pdf's target in a different way. The final file is always real/doc.pdf.
    const TCase cases[] = {
        {"absolute link", "/real/doc.pdf", true},
        {"relative link", "real/doc.pdf", true},
        {"link to a link", "chain", true},
        {"dangling link makes the file it names", "real/doc.pdf", false},
    };
    for (const TCase& row : cases)
    {
        SCOPED_TRACE(row.name);
        TTempDir dir;
        fs::create_directory(dir / "real");
        if (row.targetExists)
            WriteFileText(dir / "real" / "doc.pdf", "old");
        const std::string to = row.linkTo;
        // Absolute cases get the test folder prefixed so the link stays inside it.
        fs::create_symlink(to.front() == '/' ? dir.Path().string() + to : to, dir / "link.pdf");
        // The chain case rebuilds the links as link.pdf -> chain -> real/doc.pdf, so two links
        // must be followed.
        if (to == "chain")
        {
            fs::remove(dir / "link.pdf");
            fs::create_symlink("real/doc.pdf", dir / "chain");
            fs::create_symlink("chain", dir / "link.pdf");
        }
        platform::ReplaceFileContent(dir / "link.pdf", "new");
        // The link itself survives; the content lands in the file it finally names. No stray file
        // in real/ means staging happens in the resolved file's folder.
        EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
        EXPECT_EQ(ReadFileText(dir / "real" / "doc.pdf"), "new");
        EXPECT_EQ(FileNamesIn(dir / "real"), std::set<std::string>{"doc.pdf"});
    }
}

TEST_P(TFileReplacementTest, TargetsThatAreNotFilesAreRefusedAndLeftAsTheyAre)
{
    TTempDir dir;
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A link to a FIFO is refused like the FIFO itself, so the check follows links.
    fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
    for (const fs::path& target : {dir / "folder", dir / "fifo", dir / "link-to-fifo"})
    {
        SCOPED_TRACE(target);
        try
        {
            TFileReplacement staged(target);
            ADD_FAILURE() << "a replacement was staged";
        }
        catch (const EFileError& error)
        {
            // The error names the path as given, the link included, not the resolved one.
            EXPECT_EQ(error.File(), target);
            EXPECT_NE(std::string(error.what()).find("not a file that can be replaced"),
                      std::string::npos)
                << error.what();
        }
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    // Three names, as created, so a refusal adds no staged file.
    EXPECT_EQ(FileNamesIn(dir.Path()).size(), 3u);

    // A device is refused before anything is created in its folder.
    EXPECT_THROW(TFileReplacement("/dev/null"), EFileError);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST_P(TFileReplacementTest, TargetTurnedIntoAFifoBeforeTheCommitIsNotReplaced)
{
    TTempDir dir;
    const fs::path target = dir / "out.pdf";
    // The target does not exist yet when staged.
    TFileReplacement staged(target);
    staged.Write("document");
    // A FIFO takes the target's name between Write and Commit. Commit checks the target again,
    // throws, leaves the FIFO and removes the staged file.
    ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
    EXPECT_THROW(staged.Commit(), EFileError);
    EXPECT_TRUE(fs::is_fifo(target));
    EXPECT_EQ(FileNamesIn(dir.Path()), std::set<std::string>{"out.pdf"});
}

TEST_P(TFileReplacementTest, CommitIfFreeNeverReplaces)
{
    TTempDir dir;
    WriteFileText(dir / "a.pdf", "someone else's");
    // InFolder stages with no target. CommitIfFree gives the staged file a name only if no file
    // holds that name.
    TFileReplacement staged = TFileReplacement::InFolder(dir.Path());
    staged.Write("page");
    // False leaves the existing file untouched and keeps the staged content for a second try.
    EXPECT_FALSE(staged.CommitIfFree(dir / "a.pdf"));
    EXPECT_EQ(ReadFileText(dir / "a.pdf"), "someone else's");
    EXPECT_TRUE(staged.CommitIfFree(dir / "b.pdf"));
    EXPECT_EQ(ReadFileText(dir / "b.pdf"), "page");
    EXPECT_EQ(FileNamesIn(dir.Path()), (std::set<std::string>{"a.pdf", "b.pdf"}));
}

TEST_P(TFileReplacementTest, RefusalsNameThePathAndTheSystemsReason)
{
    TTempDir dir;
    // The folder is missing, so staging fails with ENOENT. IsResourceFailure is false, unlike the
    // EFBIG case below.
    const fs::path target = dir / "missing" / "out.pdf";
    try
    {
        TFileReplacement staged(target);
        FAIL() << "staged in a missing folder";
    }
    catch (const EFileError& error)
    {
        EXPECT_EQ(error.File(), target);
        EXPECT_EQ(error.SystemError(), ENOENT);
        EXPECT_FALSE(error.IsResourceFailure());
        // Message format: the path, a colon, the failed step, then the system's text for the
        // errno.
        EXPECT_EQ(std::string(error.what()),
                  target.string() +
                      ": cannot create a new file in the folder: No such file or directory");
    }
}

TEST_P(TFileReplacementTest, FileSizeLimitLeavesTheOldContentAndNoStrayFile)
{
    TTempDir dir;
    const fs::path target = dir / "a";
    WriteFileText(target, "old content");
    // The lambda's result is the exit code checked below. It is 0 only if the write failed with
    // EFBIG marked as a resource failure, 2 for any other error, and 1 if nothing was thrown.
    const int exitCode = testsupport::RunWithFileSizeLimit(
        100,
        [&]
        {
            try
            {
                // 5000 bytes cannot fit under the 100-byte limit.
                platform::ReplaceFileContent(target, std::string(5000, 'n'));
            }
            catch (const EFileError& error)
            {
                return error.SystemError() == EFBIG && error.IsResourceFailure() ? 0 : 2;
            }
            return 1;
        });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ReadFileText(target), "old content");
    EXPECT_EQ(FileNamesIn(dir.Path()), std::set<std::string>{"a"});
}

// Each case is run with false and then true, and the name suffixes Unnamed and Named tell the runs
// apart.
INSTANTIATE_TEST_SUITE_P(Staging, TFileReplacementTest, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "Named" : "Unnamed"; });

// The point of an unnamed staged file: a process killed while writing leaves nothing behind.
TEST(TFileReplacement, KilledWhileWritingLeavesNothing)
{
    TTempDir dir;
    const fs::path target = dir / "out.pdf";
    WriteFileText(target, "old content");
    // The child stages and writes, then kills itself with SIGKILL, so no destructor runs. Exit
    // code 3 tells the parent the file system refused an unnamed file.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
    {
        TFileReplacement staged(target);
        if (!staged.IsUnnamed())
            ::_exit(3);
        staged.Write(std::string(100000, 'x'));
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "the temporary folder's file system refuses unnamed files";
    // A normal exit, including _exit(4), would mean the SIGKILL did not land.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadFileText(target), "old content");
    EXPECT_EQ(FileNamesIn(dir.Path()), std::set<std::string>{"out.pdf"});
}

TEST(CheckReplaceableTarget, RefusesNonFilesAndKeptFilesUnderAnyName)
{
    TTempDir dir;
    WriteFileText(dir / "Options.ini", "[OPTION]");
    WriteFileText(dir / "a.png", "picture");
    WriteFileText(dir / "old.pdf", "old");
    fs::create_symlink("Options.ini", dir / "settings-link");
    // A hard link gives the picture a second name, so the kept file must be recognised by
    // identity, not by name.
    fs::create_hard_link(dir / "a.png", dir / "hard.pdf");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Each kept file carries the wording used in its refusal message.
    const std::vector<platform::TKeptFile> kept = {{dir / "Options.ini", "the settings file"},
                                                   {dir / "a.png", "one of the pictures"}};
    struct TCase
    {
        const char* target;
        const char* refusal; // nullptr: accepted
    };
    // Old regular files and new names are accepted; refusals name the kept file or the kind of
    // non-file.
    const TCase cases[] = {
        {"new.pdf", nullptr},
        {"old.pdf", nullptr},
        {"Options.ini", "is the settings file"},
        {"settings-link", "is the settings file"},
        {"hard.pdf", "is one of the pictures"},
        {"fifo", "is a pipe (FIFO)"},
        {".", "is a folder"},
    };
    for (const TCase& row : cases)
    {
        SCOPED_TRACE(row.target);
        try
        {
            platform::CheckReplaceableTarget(dir / row.target, kept);
            EXPECT_EQ(row.refusal, nullptr) << "accepted";
        }
        catch (const EFileError& error)
        {
            ASSERT_NE(row.refusal, nullptr) << error.what();
            EXPECT_NE(std::string(error.what()).find(row.refusal), std::string::npos)
                << error.what();
        }
    }
    try
    {
        platform::CheckReplaceableTarget("/dev/null", kept);
        ADD_FAILURE() << "/dev/null accepted";
    }
    catch (const EFileError& error)
    {
        EXPECT_NE(std::string(error.what()).find("is a device"), std::string::npos);
    }
}

TEST(ResolveWriteTarget, LinkLoopIsAnError)
{
    TTempDir dir;
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    EXPECT_THROW(platform::ResolveWriteTarget(dir / "a"), EFileError);
    // A link loop throws, while a path that does not exist comes back unchanged.
    EXPECT_EQ(platform::ResolveWriteTarget(dir / "plain"), dir / "plain");
}

} // namespace
