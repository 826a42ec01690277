/*
 * Tests TProgramFolder, which finds the running program's folder and decides where the settings
 * file Options.ini lives. OfExecutable drops the last component of an executable path, and Current
 * applies that to this test binary. IsWritable answers whether a new file can be made in a folder,
 * leaving it empty. UserSettingsFolder derives the per-user folder from given XDG_CONFIG_HOME and
 * HOME values. SettingsFile picks the program folder or that user folder, using IsWritable and
 * IsSystemInstall.
 */
#include "platform/TProgramFolder.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

using platform::TProgramFolder;
using testsupport::TTempDir;
using testsupport::WriteFileText;

namespace
{

TEST(TProgramFolder, FolderOfAnExecutableEndsInOneSlash)
{
    // The result keeps one trailing slash, and a program at the root gives "/". The third case
    // shows only the last component is dropped, whatever it holds, while a blank in a folder name
    // stays.
    EXPECT_EQ(TProgramFolder::OfExecutable("/usr/lib/velmora/velmora"), "/usr/lib/velmora/");
    EXPECT_EQ(TProgramFolder::OfExecutable("/velmora"), "/");
    EXPECT_EQ(TProgramFolder::OfExecutable("/opt/v ml/velmora (deleted)"), "/opt/v ml/");
}

TEST(TProgramFolder, CurrentIsTheFolderOfThisTestProgram)
{
    const std::string folder = TProgramFolder::Current();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // program_invocation_short_name is glibc's short name of this binary, so the folder must hold
    // a regular file of that name.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + program_invocation_short_name));
}

TEST(TProgramFolder, WriteTestLeavesNothingBehind)
{
    TTempDir dir;
    EXPECT_TRUE(TProgramFolder::IsWritable(dir.Path()));
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
    // A missing folder and a regular file both count as not writable.
    EXPECT_FALSE(TProgramFolder::IsWritable(dir / "missing"));
    WriteFileText(dir / "file", "x");
    EXPECT_FALSE(TProgramFolder::IsWritable(dir / "file"));
}

struct TUserFolderCase
{
    const char* name;
    const char* xdgConfigHome;
    const char* home;
    const char* expected;
};
void PrintTo(const TUserFolderCase& c, std::ostream* os)
{
    *os << c.name;
}

class UserSettingsFolder : public testing::TestWithParam<TUserFolderCase>
{
};

TEST_P(UserSettingsFolder, FromTheEnvironment)
{
    const TUserFolderCase& c = GetParam();
    EXPECT_EQ(TProgramFolder::UserSettingsFolder(c.xdgConfigHome, c.home),
              std::filesystem::path(c.expected));
}

// XDG_CONFIG_HOME is used only when it is non-empty and absolute; otherwise HOME/.config is used.
// A missing or relative HOME then gives an empty path.
INSTANTIATE_TEST_SUITE_P(
    TProgramFolder, UserSettingsFolder,
    testing::Values(TUserFolderCase{"xdg-set", "/x/conf", "/home/u", "/x/conf/velmora"},
                    TUserFolderCase{"xdg-unset", nullptr, "/home/u", "/home/u/.config/velmora"},
                    TUserFolderCase{"xdg-empty", "", "/home/u", "/home/u/.config/velmora"},
                    TUserFolderCase{"xdg-relative-ignored", "conf", "/home/u",
                                    "/home/u/.config/velmora"},
                    TUserFolderCase{"nothing-known", nullptr, nullptr, ""},
                    TUserFolderCase{"home-relative-ignored", nullptr, "home", ""}),
    testsupport::TCaseName());

TEST(TProgramFolder, SettingsFileBesideTheProgramWhenItsFolderIsWritable)
{
    TTempDir dir;
    const std::string programFolder = dir.Path().string() + "/";
    // A writable program folder keeps the settings beside the program.
    EXPECT_EQ(TProgramFolder::SettingsFile(programFolder, dir / "user"),
              std::filesystem::path(programFolder + "Options.ini"));
}

TEST(TProgramFolder, SettingsFileOfTheUserWhenTheProgramFolderIsNotWritable)
{
    TTempDir dir;
    // A "folder" that is a regular file cannot take a new file, not even for root.
    WriteFileText(dir / "installed", "x");
    const std::string programFolder = (dir / "installed").string() + "/";
    EXPECT_EQ(TProgramFolder::SettingsFile(programFolder, dir / "user" / "velmora"),
              dir / "user" / "velmora" / "Options.ini");
    // Without any per-user folder the program folder is kept.
    EXPECT_EQ(TProgramFolder::SettingsFile(programFolder, {}),
              std::filesystem::path(programFolder + "Options.ini"));
}

// An installed program folder keeps no settings even where it may be written (root may write
// /usr/lib/velmora); a copy without the mark keeps them beside itself.
TEST(TProgramFolder, SystemInstallKeepsSettingsPerUserEvenWhenWritable)
{
    TTempDir dir;
    std::filesystem::create_directories(dir / "installed");
    std::filesystem::create_directories(dir / "copy");
    WriteFileText(dir / "installed" / TProgramFolder::kInstallMarker, "installed\n");
    const std::string installed = (dir / "installed").string() + "/";
    const std::string copy = (dir / "copy").string() + "/";
    // The installed folder is writable, so only the marker file can make it count as a system
    // install.
    ASSERT_TRUE(TProgramFolder::IsWritable(installed));

    EXPECT_TRUE(TProgramFolder::IsSystemInstall(installed));
    EXPECT_FALSE(TProgramFolder::IsSystemInstall(copy));
    // These prefixes count as installed by path alone. The near misses below show the match stops
    // at whole folder names, not raw string prefixes.
    for (const char* folder : {"/usr/lib/velmora/", "/usr/local/lib/velmora/", "/opt/velmora/"})
        EXPECT_TRUE(TProgramFolder::IsSystemInstall(folder)) << folder;
    for (const char* folder : {"/home/ann/velmora/", "/usr-local/velmora/", "/optical/v/"})
        EXPECT_FALSE(TProgramFolder::IsSystemInstall(folder)) << folder;

    const std::filesystem::path user = dir / "config" / "velmora";
    EXPECT_EQ(TProgramFolder::SettingsFile(installed, user), user / "Options.ini");
    // An installed folder sends settings to the user folder even though the marker or path would
    // allow writing beside the program.
    EXPECT_EQ(TProgramFolder::SettingsFile("/usr/lib/velmora/", user), user / "Options.ini");
    EXPECT_EQ(TProgramFolder::SettingsFile(copy, user),
              std::filesystem::path(copy + "Options.ini"));
}

} // namespace
