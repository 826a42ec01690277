/*
 * Checks how the updater is started: the six arguments it gets for a language and edition, the
 * help page for each language, and that nothing starts without an updater program or for the
 * earlier edition. A small shell script put in the updater's place shows that Start hands over the
 * six arguments separately. Only the exact name Chinese selects the Chinese addresses; any other
 * name gets the English ones.
 */
#include "settings/TUpdater.h"
#include "settings/TEditionInfo.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

using settings::TEdition;
using settings::TUpdater;
using testsupport::ReadFileText;
using testsupport::TTempDir;
using testsupport::WriteFileText;

namespace
{

TEST(TUpdater, ChineseArguments)
{
    // The first argument is above the 32-bit range (2^32 = 4294967296), so a conversion that
    // narrowed it would show here.
    const auto args = TUpdater::Arguments(4294967301u, "Chinese", TEdition::Current);
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[0], "4294967301");
    EXPECT_EQ(args[1], "Velmora^图片转PDF");
    EXPECT_EQ(args[2], "3.1.0.0");
    EXPECT_EQ(args[3], "Chinese");
    EXPECT_EQ(args[4], "https://www.quenlo.cn/upgrade/upgrade-cn.asp?id=velmora");
    EXPECT_EQ(args[5], "https://www.quenlo.cn/");
}

TEST(TUpdater, AnyOtherNameGetsTheEnglishPair)
{
    // A difference of case or an added suffix both fall back to English, and the language name is
    // still passed on as given.
    for (const char* language : {"English", "chinese", "Chinese_TW"})
    {
        const auto args = TUpdater::Arguments(17, language, TEdition::Current);
        ASSERT_EQ(args.size(), 6u);
        EXPECT_EQ(args[0], "17");
        EXPECT_EQ(args[1], "Velmora^Picture^To^PDF");
        EXPECT_EQ(args[2], "3.1.0.0");
        EXPECT_EQ(args[3], language);
        EXPECT_EQ(args[4], "https://www.quenlo.com/upgrade/upgrade-en.asp?id=velmora");
        EXPECT_EQ(args[5], "https://www.quenlo.com/");
        for (const auto& arg : args)
            EXPECT_EQ(arg.find(' '), std::string::npos) << arg;
    }
}

TEST(TUpdater, HelpPagePerLanguage)
{
    EXPECT_EQ(TUpdater::HelpPage("Chinese", TEdition::Current),
              "https://www.quenlo.cn/velmora_guide.html");
    EXPECT_EQ(TUpdater::HelpPage("English", TEdition::Current),
              "https://www.quenlo.com/help/velmora_guide.html");
    EXPECT_EQ(TUpdater::HelpPage("chinese", TEdition::Current),
              TUpdater::HelpPage("English", TEdition::Current));
    // The earlier edition has its own Chinese page but shares the English one.
    EXPECT_EQ(TUpdater::HelpPage("Chinese", TEdition::Earlier),
              "https://soft.quenlo.cn/velmora_guide.html");
    EXPECT_EQ(TUpdater::HelpPage("English", TEdition::Earlier),
              TUpdater::HelpPage("English", TEdition::Current));
}

TEST(TUpdater, MissingUpdaterOrEarlierBuildStartsNothing)
{
    EXPECT_FALSE(TUpdater::Start("/nonexistent/velmora/", 1, "English", TEdition::Current));
    EXPECT_EQ(TUpdater::ProgramPath("/opt/velmora/"),
              std::filesystem::path("/opt/velmora/upgrade"));
    EXPECT_FALSE(settings::EditionInfo(TEdition::Earlier).startsUpdater);
}

// A stand-in updater that writes each argument it gets on a line of its own.
class UpdaterStart : public testing::Test
{
protected:
    void SetUp() override
    {
        // The script writes to args.tmp and then renames it, so WaitForArguments never reads a
        // half-written file. Each argument goes on a line of its own, so an argument split at a
        // space would show up as extra lines.
        WriteFileText(m_dir / "upgrade",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done "
                      "> \"$(dirname \"$0\")/args.tmp\"\n"
                      "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n");
        chmod((m_dir / "upgrade").c_str(), 0755);
    }
    std::string Folder() const { return m_dir.Path().string() + "/"; }
    // The arguments the stand-in received, once it has written them.
    std::string WaitForArguments() const
    {
        // Polls for up to 500 × 10 ms = 5 s while the started program runs on its own; an empty
        // result means it never wrote anything.
        for (int i = 0; i < 500 && !std::filesystem::exists(m_dir / "args"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::filesystem::exists(m_dir / "args") ? ReadFileText(m_dir / "args") : "";
    }
    TTempDir m_dir;
};

TEST_F(UpdaterStart, SixSeparateArgumentsWithoutAShell)
{
    ASSERT_TRUE(TUpdater::Start(Folder(), 99, "Chinese", TEdition::Current));
    EXPECT_EQ(WaitForArguments(), "99\nVelmora^图片转PDF\n3.1.0.0\nChinese\n"
                                  "https://www.quenlo.cn/upgrade/upgrade-cn.asp?id=velmora\n"
                                  "https://www.quenlo.cn/\n");
}

TEST_F(UpdaterStart, EarlierBuildStartsNoUpdater)
{
    EXPECT_FALSE(TUpdater::Start(Folder(), 99, "English", TEdition::Earlier));
    // Gives a program started by mistake 100 ms to write its file before the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "args"));
}

} // namespace
