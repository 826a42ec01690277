#include "convert/TStagedFile.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;
using testsupport::ReadFileText;
using testsupport::TTempDir;
using testsupport::WriteFileText;

int FileCount(const fs::path& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

TEST(TStagedFile, ReplacesTheTargetOnlyOnCommit)
{
    TTempDir dir;
    const fs::path target = dir / "out.pdf";
    WriteFileText(target, "old document");
    chmod(target.c_str(), 0640);
    {
        convert::TStagedFile staged(dir.Path());
        EXPECT_EQ(staged.Path().parent_path(), dir.Path());
        WriteFileText(staged.Path(), "new document");
        EXPECT_EQ(ReadFileText(target), "old document");
        staged.CommitReplacing(target);
    }
    EXPECT_EQ(ReadFileText(target), "new document");
    EXPECT_EQ(FileCount(dir.Path()), 1);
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
    EXPECT_EQ(ReadFileText(target), "old document");
    EXPECT_EQ(FileCount(dir.Path()), 1);
}

TEST(TStagedFile, CommitIfFreeNeverReplaces)
{
    TTempDir dir;
    const fs::path taken = dir / "a.pdf";
    WriteFileText(taken, "someone else's");
    convert::TStagedFile staged(dir.Path());
    WriteFileText(staged.Path(), "page");
    EXPECT_FALSE(staged.CommitIfFree(taken));
    EXPECT_EQ(ReadFileText(taken), "someone else's");
    EXPECT_TRUE(staged.CommitIfFree(dir / "b.pdf"));
    EXPECT_EQ(ReadFileText(dir / "b.pdf"), "page");
    EXPECT_EQ(FileCount(dir.Path()), 2);
}

TEST(TStagedFile, MissingFolderIsAnError)
{
    TTempDir dir;
    EXPECT_THROW(convert::TStagedFile(dir / "no-such-folder"), convert::EConversionError);
}

TEST(MakeOutputName, NamedAfterThePictureAndNeverTaken)
{
    TTempDir dir;
    EXPECT_EQ(convert::MakeOutputName("/pictures/a.jpg", dir.Path()), dir / "a.pdf");
    EXPECT_EQ(convert::MakeOutputName("/pictures/scan.v2.tiff", dir.Path()), dir / "scan.v2.pdf");
    EXPECT_EQ(convert::MakeOutputName("/pictures/noext", dir.Path()), dir / "noext.pdf");

    WriteFileText(dir / "a.pdf", "x");
    const fs::path stamped = convert::MakeOutputName("/other/a.png", dir.Path());
    EXPECT_EQ(stamped.parent_path(), dir.Path());
    EXPECT_TRUE(std::regex_match(stamped.filename().string(), std::regex(R"(a-\d{15}\.pdf)")))
        << stamped;
}

} // namespace
