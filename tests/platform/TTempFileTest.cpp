/*
 * Checks TTempFile, a spool file with mode 0600 that has no link in its folder. It is made without
 * a name, or made under its name and removed at once, in a given folder or in the system folder
 * taken from TMPDIR. Each file still reports a name of the form ~ietemp- followed by eight
 * uppercase hex digits and .tmp, and it is written, rewound and read back through its handle. A
 * failed creation throws ETempFileError, whose message carries the full name and the system error
 * text.
 */
#include "platform/TTempFile.h"

#include "platform/TFileReplacement.h"
#include "support/TestSupport.h"

#include <csignal>
#include <filesystem>
#include <regex>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{

using platform::ETempFileError;
using platform::TTempFile;

// True when the folder holds no entry, which shows that no temporary file was left behind.
bool IsEmptyFolder(const std::filesystem::path& folder)
{
    return std::filesystem::is_empty(folder);
}

// Made without a name, or (where the file system refuses that) under its name and removed at
// once: either way it is never seen in the folder.
TEST(TTempFile, NamedByThePatternAndGoneFromTheFolderAtOnce)
{
    for (const bool namedOnly : {false, true})
    {
        SCOPED_TRACE(namedOnly ? "created under its name" : "created without a name");
        // The named-only mode is switched on just around the constructor and switched off again
        // before any check, so a failing expectation cannot leave it on for later tests.
        platform::TFileReplacement::UseNamedStagingOnly(namedOnly);
        testsupport::TTempDir dir;
        TTempFile file(dir.Path().string());
        platform::TFileReplacement::UseNamedStagingOnly(false);
        // Every regex metacharacter in the folder path gets a backslash in front ($& is the whole
        // match), so the folder is matched literally and only the file part is a pattern.
        const std::regex pattern(std::regex_replace(dir.Path().string(),
                                                    std::regex(R"([.^$|()\[\]{}*+?\\])"),
                                                    R"(\$&)") +
                                 "/~ietemp-[0-9A-F]{8}\\.tmp");
        EXPECT_TRUE(std::regex_match(file.Name(), pattern)) << file.Name();
        EXPECT_TRUE(IsEmptyFolder(dir.Path()));
        EXPECT_FALSE(std::filesystem::exists(file.Name()));

        struct stat info
        {
        };
        ASSERT_EQ(::fstat(file.Handle(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // No link count in either mode: the open file has no name on disk.
        EXPECT_EQ(info.st_nlink, 0u);
        const char data[] = "spooled";
        // sizeof data counts the terminating NUL, so the bytes read back can be compared as a C
        // string.
        file.Write(data, sizeof data);
        char back[sizeof data] = {};
        EXPECT_EQ(file.ReadAt(0, back, sizeof back), sizeof back);
        EXPECT_STREQ(back, data);
    }
}

TEST(TTempFile, KeepsWhatIsWrittenUntilClosed)
{
    testsupport::TTempDir dir;
    TTempFile file(dir.Path().string());
    std::string data(100'000, '\0');
    // Bytes repeat every 251 positions, so a chunk read back from a wrong offset would not match
    // the data.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i % 251);
    // Two writes of 60000 and 40000 bytes check that the second write continues where the first
    // one ended.
    file.Write(data.data(), 60'000);
    file.Write(data.data() + 60'000, data.size() - 60'000);
    EXPECT_EQ(file.Size(), data.size());

    // The buffer is 10 bytes longer than the data, so the second read asks for more than is left
    // and must return only the 99990 remaining bytes.
    std::string back(data.size() + 10, 'x');
    file.Rewind();
    EXPECT_EQ(file.Read(back.data(), 10), 10u);
    EXPECT_EQ(file.Read(back.data() + 10, back.size() - 10), data.size() - 10);
    back.resize(data.size());
    EXPECT_EQ(back, data);
    // At the end of the file a read returns 0 and fails in no other way.
    EXPECT_EQ(file.Read(back.data(), 1), 0u);
    file.Rewind();
    EXPECT_EQ(file.Read(back.data(), 3), 3u);
    EXPECT_EQ(back.substr(0, 3), data.substr(0, 3));
}

TEST(TTempFile, NamesDoNotCollide)
{
    testsupport::TTempDir dir;
    std::vector<std::unique_ptr<TTempFile>> files;
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i)
    {
        // All 50 files are kept open at the same time, so a repeated name cannot come from a name
        // being reused after a file was closed.
        files.push_back(std::make_unique<TTempFile>(dir.Path().string()));
        names.insert(files.back()->Name());
    }
    EXPECT_EQ(names.size(), files.size());
}

TEST(TTempFile, FailureNamesTheFullFileName)
{
    testsupport::TTempDir dir;
    const std::string missing = (dir / "missing").string();
    try
    {
        TTempFile file(missing);
        FAIL() << "created a file in a missing folder";
    }
    catch (const ETempFileError& error)
    {
        // The message must hold the folder, the generated name and the system text for a missing
        // folder.
        const std::regex message("Unable to create " + missing +
                                 "/~ietemp-[0-9A-F]{8}\\.tmp: No such file or directory");
        EXPECT_TRUE(std::regex_match(std::string(error.what()), message)) << error.what();
    }
}

TEST(TTempFile, SystemFolderFollowsTmpdir)
{
    testsupport::TTempDir dir;
    const char* old = std::getenv("TMPDIR");
    // TMPDIR is saved and restored at the end, or unset if it was unset before, so later tests see
    // the environment unchanged.
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TMPDIR", dir.Path().c_str(), 1);
    EXPECT_EQ(TTempFile::SystemTempFolder(), dir.Path().string());
    TTempFile file;
    // rfind with start position 0 only matches at the beginning, so this checks that the name
    // starts with the folder and the ~ietemp- prefix.
    EXPECT_EQ(file.Name().rfind(dir.Path().string() + "/~ietemp-", 0), 0u);
    if (old != nullptr)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

TEST(TTempFile, NothingIsLeftWhenTheProcessIsKilled)
{
    testsupport::TTempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // The child makes the file, writes to it and kills itself, so no destructor runs; the
        // empty folder afterwards proves that no name was ever left to clean up.
        TTempFile file(dir.Path().string());
        file.Write("data", 4);
        ::raise(SIGKILL);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Confirms that the child died by the signal and did not reach _exit.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(IsEmptyFolder(dir.Path()));
}

} // namespace
