/*
 * Tests the start-up helpers of the desktop program: ParseDesktopCommandLine and DesktopUsage,
 * ChooseDisplay against the display servers present, and WaylandAnswers against a real Unix
 * socket. It also covers StartupRemovePieces and AbsolutePaths. Parsing and display choice run as
 * tables of named cases, each printed by its name.
 */
#include "platform/TDesktopStart.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using platform::ChooseDisplay;
using platform::ParseDesktopCommandLine;
using platform::TDesktopCommandLine;
using TAction = platform::TDesktopCommandLine::TAction;
using testsupport::TTempDir;

namespace
{

struct TLineCase
{
    const char* name;
    std::vector<std::string> arguments;
    TAction action;
    std::vector<std::string> paths;
    std::string badOption;
};

void PrintTo(const TLineCase& c, std::ostream* os)
{
    *os << c.name;
}

// From the table: the first of --help/-h and --version/-v wins. An unknown option gives Error and
// is named in badOption, with other words still kept as paths, and it also wins when it comes
// before --help. A lone "-" is a path, every word after "--" is a path, and non-UTF-8 bytes pass
// through unchanged.
const std::vector<TLineCase> kLines = {
    {"nothing", {}, TAction::Run, {}, ""},
    {"files-and-folders",
     {"a.jpg", "/p/b.png", "dir"},
     TAction::Run,
     {"a.jpg", "/p/b.png", "dir"},
     ""},
    {"help", {"--help"}, TAction::Help, {}, ""},
    {"short-help-among-files", {"a.jpg", "-h"}, TAction::Help, {"a.jpg"}, ""},
    {"version", {"--version"}, TAction::Version, {}, ""},
    {"short-version", {"-v"}, TAction::Version, {}, ""},
    {"first-of-help-and-version-wins", {"--version", "--help"}, TAction::Version, {}, ""},
    {"unknown-option", {"--frobnicate", "a.jpg"}, TAction::Error, {"a.jpg"}, "--frobnicate"},
    {"qt-option-is-unknown-too", {"-platform", "xcb"}, TAction::Error, {"xcb"}, "-platform"},
    {"unknown-before-help", {"-x", "--help"}, TAction::Error, {}, "-x"},
    {"dash-alone-is-a-path", {"-"}, TAction::Run, {"-"}, ""},
    {"after-double-dash-all-paths",
     {"--", "--help", "-x.jpg"},
     TAction::Run,
     {"--help", "-x.jpg"},
     ""},
    {"non-utf8-path", {"\xb2\xe2.jpg"}, TAction::Run, {"\xb2\xe2.jpg"}, ""},
};

class TDesktopCommandLineCase : public testing::TestWithParam<TLineCase>
{
};

TEST_P(TDesktopCommandLineCase, Parses)
{
    const TLineCase& c = GetParam();
    const TDesktopCommandLine line = ParseDesktopCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.paths, c.paths);
    EXPECT_EQ(line.badOption, c.badOption);
}

INSTANTIATE_TEST_SUITE_P(TDesktopStart, TDesktopCommandLineCase, testing::ValuesIn(kLines),
                         testsupport::TCaseName());

TEST(TDesktopStart, UsageNamesTheProgramAndItsOptions)
{
    const std::string usage = platform::DesktopUsage("velmora-classic");
    EXPECT_EQ(usage.rfind("Usage: velmora-classic [FILE|FOLDER]...\n", 0), 0u);
    for (const char* word : {"--help", "--version", "--"})
        EXPECT_NE(usage.find(word), std::string::npos) << word;
    EXPECT_EQ(usage.back(), '\n');
}

struct TDisplayCase
{
    const char* name;
    const char* qpa;
    bool x11;
    bool wayland;
    bool found;
    const char* platform;
};

void PrintTo(const TDisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

// An empty expected platform means the qpa value is left as given. With no qpa value, null or
// empty, X11 wins when both servers are present. A semicolon list succeeds if any entry's server
// is present, options after a colon do not stop xcb matching, wayland-egl needs Wayland, and
// offscreen and vnc need no server.
const std::vector<TDisplayCase> kDisplays = {
    {"nothing", nullptr, false, false, false, ""},
    {"x11-only", nullptr, true, false, true, "xcb"},
    {"wayland-only", nullptr, false, true, true, "wayland"},
    {"both-x11-first", nullptr, true, true, true, "xcb"},
    {"empty-qpa-is-unset", "", false, true, true, "wayland"},
    {"asked-wayland-there", "wayland", true, true, true, ""},
    {"asked-wayland-missing", "wayland", true, false, false, ""},
    {"asked-wayland-egl", "wayland-egl", false, true, true, ""},
    {"asked-xcb-missing", "xcb", false, true, false, ""},
    {"asked-list-second-works", "wayland;xcb", true, false, true, ""},
    {"asked-list-none-works", "wayland;xcb", false, false, false, ""},
    {"asked-with-options", "xcb:nograb", true, false, true, ""},
    {"offscreen-needs-no-server", "offscreen", false, false, true, ""},
    {"vnc-needs-no-server", "vnc:size=800x600", false, false, true, ""},
};

class TDisplayChoiceCase : public testing::TestWithParam<TDisplayCase>
{
};

TEST_P(TDisplayChoiceCase, Chooses)
{
    const TDisplayCase& c = GetParam();
    const platform::TDisplayChoice choice = ChooseDisplay(c.qpa, c.x11, c.wayland);
    EXPECT_EQ(choice.found, c.found);
    EXPECT_EQ(choice.platform, c.platform);
}

INSTANTIATE_TEST_SUITE_P(TDesktopStart, TDisplayChoiceCase, testing::ValuesIn(kDisplays),
                         testsupport::TCaseName());

TEST(TDesktopStart, WaylandAnswersOnlyWhereSomethingListens)
{
    TTempDir dir;
    // No socket in the folder, no name at all, and a relative folder each answer false.
    EXPECT_FALSE(platform::WaylandAnswers("w-1", dir.Path().c_str()));
    EXPECT_FALSE(platform::WaylandAnswers(nullptr, nullptr));
    EXPECT_FALSE(platform::WaylandAnswers("w-1", "relative"));

    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (dir / "w-1").string();
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    // A listening socket named w-1 in the given folder answers, and so does its full path given
    // with no folder.
    EXPECT_TRUE(platform::WaylandAnswers("w-1", dir.Path().c_str()));
    EXPECT_TRUE(platform::WaylandAnswers(path.c_str(), nullptr)); // an absolute name
    close(fd);
    // After close the socket file is still there but nothing listens, so nothing answers.
    EXPECT_FALSE(platform::WaylandAnswers("w-1", dir.Path().c_str())); // the socket is stale
}

TEST(TDesktopStart, StartupRemoveMessageInTwentyBytePieces)
{
    // The message is remove: ID="..." with a closing NUL, padded with NULs to a multiple of 20
    // bytes. Here 12 + 31 + 1 = 44 bytes plus the NUL make 45, so there are three pieces totalling
    // 60 bytes, with 16 NULs.
    const std::vector<std::string> pieces =
        platform::StartupRemovePieces("dolphin-12-host-velmora-0_TIME5");
    const std::string joined = pieces[0] + pieces[1] + pieces[2];
    ASSERT_EQ(pieces.size(), 3u);
    for (const std::string& piece : pieces)
        EXPECT_EQ(piece.size(), 20u);
    EXPECT_EQ(joined, std::string("remove: ID=\"dolphin-12-host-velmora-0_TIME5\"") +
                          std::string(60 - 44, '\0'));
    // Quotes and backslashes are escaped; a message of exactly 20 bytes with its NUL is one piece.
    EXPECT_EQ(platform::StartupRemovePieces("a\"b\\c")[0].substr(0, 19),
              "remove: ID=\"a\\\"b\\\\c");
    // 12 + 6 + 1 = 19 bytes plus the NUL make exactly 20, so one piece with no padding.
    EXPECT_EQ(platform::StartupRemovePieces("abcdef"),
              (std::vector<std::string>{std::string("remove: ID=\"abcdef\"\0", 20)}));
}

TEST(TDesktopStart, AbsolutePathsAgainstTheWorkingFolder)
{
    TTempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    // The working folder changes only for the call and is restored before the checks.
    std::filesystem::current_path(dir.Path());
    const std::vector<std::string> paths =
        platform::AbsolutePaths({"a.jpg", "./sub/../b.png", "", "/abs/c.tif", "\xb2\xe2.jpg"});
    std::filesystem::current_path(before);
    // The expected folder is canonical because the working folder is reported with symbolic links
    // resolved.
    const std::string here = std::filesystem::canonical(dir.Path()).string();
    // From the result: relative paths are joined to the folder and normalised lexically, so
    // ./sub/../b.png becomes b.png. The empty entry is dropped, absolute paths stay as given, and
    // non-UTF-8 bytes pass through.
    EXPECT_EQ(paths, (std::vector<std::string>{here + "/a.jpg", here + "/b.png", "/abs/c.tif",
                                               here + "/\xb2\xe2.jpg"}));
}

} // namespace
