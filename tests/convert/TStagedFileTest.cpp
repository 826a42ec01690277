/*
 * Tests TStagedFile and MakeOutputName. TStagedFile writes output to a staged file in the target's
 * folder and puts it in place only on commit. Each test counts the files left in a temporary
 * folder to show that no staged file outlives a commit or destruction. CommitReplacing overwrites
 * the target and keeps its permission bits, and CommitIfFree takes only a name not yet in use.
 * Replacing stages for a given target, follows a symbolic link and refuses targets that are not
 * regular files. MakeOutputName picks a free PDF name from a picture's stem.
 */
#include "convert/TStagedFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using testsupport::ReadFileText;
using testsupport::TTempDir;
using testsupport::WriteFileText;

TEST(TStagedFile, ReplacesTheTargetOnlyOnCommit)
{
    TTempDir dir;
    const fs::path target = dir / "out.pdf";
    WriteFileText(target, "old document");
    // Mode 0640 lets the test show that the committed file takes the target's permission bits.
    chmod(target.c_str(), 0640);
    {
        convert::TStagedFile staged(dir.Path());
        WriteFileText(staged.Path(), "new document");
        // Until the commit the target still holds its old content.
        EXPECT_EQ(ReadFileText(target), "old document");
        staged.CommitReplacing(target);
    }
    EXPECT_EQ(ReadFileText(target), "new document");
    // Only out.pdf remains, because the staged file became the target rather than a second file.
    EXPECT_EQ(testsupport::FileNamesIn(dir.Path()).size(), 1u);
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST(TStagedFile, UncommittedFileIsRemovedAndTargetKept)
{
    TTempDir dir;
    const fs::path target = dir / "out.pdf";
    WriteFileText(target, "old document");
    {
        convert::TStagedFile staged(dir.Path());
        WriteFileText(staged.Path(), "half a docu");
    }
    // Leaving scope without a commit deletes the staged file and keeps the target.
    EXPECT_EQ(ReadFileText(target), "old document");
    EXPECT_EQ(testsupport::FileNamesIn(dir.Path()).size(), 1u);
}

TEST(TStagedFile, CommitIfFreeNeverReplaces)
{
    TTempDir dir;
    const fs::path taken = dir / "a.pdf";
    WriteFileText(taken, "someone else's");
    convert::TStagedFile staged(dir.Path());
    WriteFileText(staged.Path(), "page");
    // a.pdf exists, so CommitIfFree returns false and the staged file stays uncommitted, still
    // usable for another name.
    EXPECT_FALSE(staged.CommitIfFree(taken));
    EXPECT_EQ(ReadFileText(taken), "someone else's");
    EXPECT_TRUE(staged.CommitIfFree(dir / "b.pdf"));
    EXPECT_EQ(ReadFileText(dir / "b.pdf"), "page");
    EXPECT_EQ(testsupport::FileNamesIn(dir.Path()).size(), 2u);
}

TEST(TStagedFile, MissingFolderIsAnError)
{
    TTempDir dir;
    // The folder must exist, or the constructor throws platform::EFileError.
    EXPECT_THROW(convert::TStagedFile(dir / "no-such-folder"), platform::EFileError);
}

TEST(TStagedFile, ReplacingRefusesATargetThatIsNoFileBeforeAnythingIsWritten)
{
    TTempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A FIFO and a device both throw; the FIFO survives and no staged file is left, so the check
    // comes before anything is created.
    EXPECT_THROW(convert::TStagedFile::Replacing(dir / "fifo"), platform::EFileError);
    EXPECT_THROW(convert::TStagedFile::Replacing("/dev/null"), platform::EFileError);
    EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
    EXPECT_EQ(testsupport::FileNamesIn(dir.Path()).size(), 1u);
}

// The job hands the staged file's descriptor to a writer that closes it; the content must
// still reach the target, through a symbolic link too.
TEST(TStagedFile, ReleasedDescriptorWritesTheCommittedFileThroughALink)
{
    TTempDir dir;
    fs::create_directory(dir / "real");
    WriteFileText(dir / "real" / "doc.pdf", "old");
    fs::create_symlink("real/doc.pdf", dir / "link.pdf");
    auto staged = convert::TStagedFile::Replacing(dir / "link.pdf");
    // DisplayName resolves the link to the file it points at.
    EXPECT_EQ(staged->DisplayName(), dir / "real/doc.pdf");
    const int fd = staged->ReleaseDescriptor();
    ASSERT_GE(fd, 0);
    // A second release gives -1, because the first release handed the descriptor to the caller.
    EXPECT_EQ(staged->ReleaseDescriptor(), -1);
    ASSERT_EQ(write(fd, "new", 3), 3);
    close(fd);
    // Committing through the link writes into real/doc.pdf and leaves link.pdf a symbolic link.
    staged->CommitReplacing(dir / "link.pdf");
    EXPECT_TRUE(fs::is_symlink(dir / "link.pdf"));
    EXPECT_EQ(ReadFileText(dir / "real" / "doc.pdf"), "new");
    // Two entries remain: the link and the folder real.
    EXPECT_EQ(testsupport::FileNamesIn(dir.Path()).size(), 2u);
}

TEST(MakeOutputName, NamedAfterThePictureAndNeverTaken)
{
    TTempDir dir;
    EXPECT_EQ(convert::MakeOutputName("/pictures/a.jpg", dir.Path()), dir / "a.pdf");
    EXPECT_EQ(convert::MakeOutputName("/pictures/scan.v2.tiff", dir.Path()), dir / "scan.v2.pdf");
    // Only the last extension is replaced (scan.v2.tiff becomes scan.v2.pdf), and a name without
    // an extension gains .pdf.
    EXPECT_EQ(convert::MakeOutputName("/pictures/noext", dir.Path()), dir / "noext.pdf");

    WriteFileText(dir / "a.pdf", "x");
    // a.pdf is now taken, so the name gets a hyphen and fifteen digits before .pdf; the regex
    // checks only that shape.
    const fs::path stamped = convert::MakeOutputName("/other/a.png", dir.Path());
    EXPECT_EQ(stamped.parent_path(), dir.Path());
    EXPECT_TRUE(std::regex_match(stamped.filename().string(), std::regex(R"(a-\d{15}\.pdf)")))
        << stamped;
}

} // namespace
