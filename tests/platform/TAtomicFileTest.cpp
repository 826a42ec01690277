/*
 * Tests TAtomicFile::Replace on real files in a temporary folder. It covers replacing content,
 * keeping permission bits, and writing through a symbolic link to its target. It also checks that
 * a folder or a read-only file is refused with EFileError. The last test makes a write fail part
 * way under a file size limit, then checks that the old content stays and no temporary file is
 * left.
 */
#include "platform/TAtomicFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>
#include <unistd.h>

using platform::EFileError;
using platform::TAtomicFile;
using testsupport::ReadFileText;
using testsupport::TTempDir;
using testsupport::WriteFileText;

namespace
{

TEST(TAtomicFile, CreatesAndReplaces)
{
    TTempDir dir;
    TAtomicFile::Replace(dir / "a", "first");
    EXPECT_EQ(ReadFileText(dir / "a"), "first");
    TAtomicFile::Replace(dir / "a", "second, longer");
    TAtomicFile::Replace(dir / "a", "3");
    EXPECT_EQ(ReadFileText(dir / "a"), "3");
    // Exactly one name in the folder: no temporary file is left beside the target.
    EXPECT_EQ(testsupport::FileNamesIn(dir.Path()).size(), 1u);
}

TEST(TAtomicFile, KeepsPermissionBits)
{
    TTempDir dir;
    WriteFileText(dir / "a", "old");
    ASSERT_EQ(chmod((dir / "a").c_str(), 0640), 0);
    TAtomicFile::Replace(dir / "a", "new");
    struct stat info
    {
    };
    ASSERT_EQ(stat((dir / "a").c_str(), &info), 0);
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(TAtomicFile, SymbolicLinkStaysAndItsTargetIsReplaced)
{
    TTempDir dir;
    std::filesystem::create_directory(dir / "real");
    WriteFileText(dir / "real" / "Options.ini", "old");
    std::filesystem::create_symlink(dir / "real" / "Options.ini", dir / "link.ini");
    TAtomicFile::Replace(dir / "link.ini", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(ReadFileText(dir / "real" / "Options.ini"), "new");
}

TEST(TAtomicFile, FolderInPlaceOfFileIsRefused)
{
    TTempDir dir;
    std::filesystem::create_directory(dir / "a");
    EXPECT_THROW(TAtomicFile::Replace(dir / "a", "x"), EFileError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a"));
}

TEST(TAtomicFile, ReadOnlyFileIsLeftAlone)
{
    // Root ignores permission bits, so the refusal could not be observed.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    TTempDir dir;
    WriteFileText(dir / "a", "old");
    ASSERT_EQ(chmod((dir / "a").c_str(), 0444), 0);
    EXPECT_THROW(TAtomicFile::Replace(dir / "a", "new"), EFileError);
    EXPECT_EQ(ReadFileText(dir / "a"), "old");
}

TEST(TAtomicFile, WriteFailingPartWayLeavesOldContentAndNoTemporaryFile)
{
    TTempDir dir;
    WriteFileText(dir / "a", "old content");
    // The child replaces, the parent looks.
    const int exitCode = testsupport::RunWithFileSizeLimit(
        100,
        [&]
        {
            try
            {
                // 5000 bytes exceed the limit of 100 given to RunWithFileSizeLimit, so the write
                // fails part way; only a thrown EFileError makes the child return 0.
                TAtomicFile::Replace(dir / "a", std::string(5000, 'n'));
            }
            catch (const EFileError&)
            {
                return 0;
            }
            return 1;
        });
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(ReadFileText(dir / "a"), "old content");
    EXPECT_EQ(testsupport::FileNamesIn(dir.Path()).size(), 1u);
}

} // namespace
