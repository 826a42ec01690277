/*
 * Tests the command-line parser, the expansion of inputs into pictures and frames, and the whole
 * run entry point. The parse and usage-error cases pass argument lists to ParseCliArguments: the
 * first kind checks fields of the resulting TCliOptions, the second expects an EUsageError whose
 * message contains a given part. A table test ties the help text and the parser to CliOptionTable,
 * so an option added to the table must be explained and must parse. The ExpandInputs tests write
 * real JPEG, PNG and multi-page TIFF files into temporary folders. The RunCli tests call it
 * in-process with string streams in place of stdout and stderr.
 */
#include "cli/TCliOptions.h"
#include "cli/RunCli.h"
#include "cli/TCliInputs.h"
#include "imaging/IPictureReader.h"
#include "platform/TVersion.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using cli::TCliOptions;

// One parse case: the argument list, and a check that receives the parsed options. Most lists
// include -o and an input, since the parser refuses a run without them.
struct TParseCase
{
    const char* name;
    std::vector<std::string> arguments;
    std::function<void(const TCliOptions&)> check;
};
void PrintTo(const TParseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ParseTest : public testing::TestWithParam<TParseCase>
{
};

TEST_P(ParseTest, Reads)
{
    // Any exception thrown by the parser fails the case before the check runs.
    const TCliOptions options = cli::ParseCliArguments(GetParam().arguments);
    GetParam().check(options);
}

// A paper given by name or by index ends up in the same paperChoice field; --size fills customSize
// with width and height.
const TParseCase kParseCases[] = {
    {"PaperByName",
     {"--paper", "Letter", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_EQ(o.paperChoice, 8); }},
    {"PaperByIndex",
     {"--paper=13", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_EQ(o.paperChoice, 13); }},
    {"PictureSize",
     {"--paper", "picture", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_EQ(o.paperChoice, 12); }},
    {"Size",
     {"--size", "300x400", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) {
         EXPECT_EQ(o.customSize, (std::pair<int, int>{300, 400}));
     }},
    {"PositionAndCompression",
     {"--position", "bottom-right", "--compression", "g4", "-o", "o", "a"},
     [](const TCliOptions& o)
     {
         EXPECT_EQ(o.position, 8);
         EXPECT_EQ(o.compression, pdf::TCompression::G4);
     }},
    {"Grid",
     {"--grid", "2x3", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_EQ(o.merge, "2 x 3"); }},
    {"GridNone",
     {"--grid", "none", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_EQ(o.merge, "None"); }},
    {"MarginOneDecimal",
     {"--margin", "1.26", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_DOUBLE_EQ(*o.margin, 1.3); }},
    {"RotationAppliesToLaterInputs",
     {"-o", "o.pdf", "a.jpg", "--rotate", "-90", "b.jpg", "c.jpg", "--rotate", "180", "d.jpg"},
     [](const TCliOptions& o)
     {
         ASSERT_EQ(o.inputs.size(), 4u);
         EXPECT_EQ(o.inputs[0].rotation, 0);
         EXPECT_EQ(o.inputs[1].rotation, 270);
         EXPECT_EQ(o.inputs[2].rotation, 270);
         EXPECT_EQ(o.inputs[3].rotation, 180);
     }},
    {"DoubleDashEndsOptions",
     {"--per-page", "out", "--", "-odd.jpg"},
     [](const TCliOptions& o)
     {
         EXPECT_EQ(o.outputFolder, "out");
         ASSERT_EQ(o.inputs.size(), 1u);
         EXPECT_EQ(o.inputs[0].argument, "-odd.jpg");
     }},
    {"KeepJpeg",
     {"--keep-jpeg", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_EQ(o.keepJpeg, true); }},
    {"KeepJpegNotGiven",
     {"-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_FALSE(o.keepJpeg.has_value()); }},
    {"HelpNeedsNothingElse", {"--help"}, [](const TCliOptions& o) { EXPECT_TRUE(o.help); }},
    {"TextLanguagesWithoutRepeats",
     {"--ocr", "chi_sim+eng+chi_sim", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_EQ(o.textLanguages, "chi_sim+eng"); }},
    {"TextLanguagesAuto",
     {"--ocr=auto", "-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_EQ(o.textLanguages, "auto"); }},
    {"NoTextLayerUnlessAsked",
     {"-o", "o.pdf", "a.jpg"},
     [](const TCliOptions& o) { EXPECT_FALSE(o.textLanguages.has_value()); }},
};

INSTANTIATE_TEST_SUITE_P(TCliOptions, ParseTest, testing::ValuesIn(kParseCases),
                         testsupport::TCaseName());

// A case is refused when the parser throws an EUsageError whose message contains messagePart.
struct TUsageCase
{
    const char* name;
    std::vector<std::string> arguments;
    const char* messagePart;
};
void PrintTo(const TUsageCase& c, std::ostream* os)
{
    *os << c.name;
}

class UsageErrorTest : public testing::TestWithParam<TUsageCase>
{
};

TEST_P(UsageErrorTest, RefusedWithAReason)
{
    // Only EUsageError is caught: any other exception fails the case, and so does no exception at
    // all.
    try
    {
        cli::ParseCliArguments(GetParam().arguments);
        ADD_FAILURE() << "accepted";
    }
    catch (const cli::EUsageError& error)
    {
        EXPECT_NE(std::string(error.what()).find(GetParam().messagePart), std::string::npos)
            << error.what();
    }
}

// "MissingValue" puts --margin last, with nothing after it; "MarginNotANumber" shows that a comma
// is not taken as a decimal point.
const TUsageCase kUsageCases[] = {
    {"NoTarget", {"a.jpg"}, "-o OUTPUT.pdf"},
    {"BothTargets", {"-o", "o.pdf", "--per-page", "d", "a.jpg"}, "either"},
    {"NoInput", {"-o", "o.pdf"}, "picture file"},
    {"UnknownOption", {"--colour", "-o", "o.pdf", "a.jpg"}, "--colour"},
    {"MissingValue", {"-o", "o.pdf", "a.jpg", "--margin"}, "needs a value"},
    {"PaperUnknown", {"--paper", "A7", "-o", "o.pdf", "a.jpg"}, "A7"},
    {"PaperIndexTooHigh", {"--paper", "14", "-o", "o.pdf", "a.jpg"}, "0 to 13"},
    {"SizeTooLarge", {"--size", "20000x10", "-o", "o.pdf", "a.jpg"}, "1 to 10000"},
    {"SizeMalformed", {"--size", "300", "-o", "o.pdf", "a.jpg"}, "WIDTHxHEIGHT"},
    {"MarginNegative", {"--margin", "-1", "-o", "o.pdf", "a.jpg"}, "0 to 10"},
    {"MarginNotANumber", {"--margin", "1,5", "-o", "o.pdf", "a.jpg"}, "0 to 10"},
    {"GridTooLarge", {"--grid", "5x5", "-o", "o.pdf", "a.jpg"}, "1 to 4"},
    {"ResolutionAbove100", {"--resolution", "101", "-o", "o.pdf", "a.jpg"}, "0 to 100"},
    {"RotationNotAQuarter", {"--rotate", "45", "-o", "o.pdf", "a.jpg"}, "90"},
    {"TitleNotUtf8", {"--title", "\xC3\x28", "-o", "o.pdf", "a.jpg"}, "UTF-8"},
    {"FlagWithValue", {"--landscape=yes", "-o", "o.pdf", "a.jpg"}, "no value"},
    {"NoJobs", {"-j", "0", "-o", "o.pdf", "a.jpg"}, "1 to 256"},
    {"TooManyJobs", {"--jobs=257", "-o", "o.pdf", "a.jpg"}, "1 to 256"},
    // A language is a data file's name: nothing that could lead elsewhere in the file system.
    {"TextLanguageWithAPath", {"--ocr", "../eng", "-o", "o.pdf", "a.jpg"}, "joined by +"},
    {"TextLanguagesEmptyPart", {"--ocr=eng++chi_sim", "-o", "o.pdf", "a.jpg"}, "joined by +"},
    {"TextLanguagesEmpty", {"--ocr=", "-o", "o.pdf", "a.jpg"}, "joined by +"},
};

INSTANTIATE_TEST_SUITE_P(TCliOptions, UsageErrorTest, testing::ValuesIn(kUsageCases),
                         testsupport::TCaseName());

// The parser and --help come from one table: every name in it is explained and understood.
TEST(TCliOptions, EveryOptionInTheTableIsInTheHelpAndParses)
{
    const std::string help = cli::UsageText();
    const std::vector<cli::TCliOptionInfo> table = cli::CliOptionTable();
    ASSERT_FALSE(table.empty());
    for (const cli::TCliOptionInfo& option : table)
    {
        SCOPED_TRACE(option.name);
        // The name must be bounded by the line start or end, a space or a comma, so "--page" does
        // not match inside "--page-numbers".
        const std::regex named("(^|[ ,])" + option.name + "([ ,]|$)", std::regex::multiline);
        EXPECT_TRUE(std::regex_search(help, named));
        // Adding "-o o.pdf" after a target would give two targets and be refused ("BothTargets"),
        // so targets get only the input.
        const bool isTarget =
            option.name == "-o" || option.name == "--output" || option.name == "--per-page";
        // The option as given, then a target (unless it is one) and a picture.
        const auto parses = [&](std::vector<std::string> arguments)
        {
            if (!isTarget)
                arguments.insert(arguments.end(), {"-o", "o.pdf"});
            arguments.push_back("a.jpg");
            EXPECT_NO_THROW(cli::ParseCliArguments(arguments)) << arguments.front();
        };
        // A flag is tried alone. A valued option is tried with its example as a separate word and,
        // for long names, in the "--name=value" form.
        if (!option.takesValue)
            parses({option.name});
        else
        {
            ASSERT_FALSE(option.example.empty());
            parses({option.name, option.example});
            if (option.name.starts_with("--"))
                parses({option.name + "=" + option.example});
        }
    }
    // -j fills jobs, and without -j jobs stays unset.
    EXPECT_EQ(cli::ParseCliArguments({"-j", "3", "-o", "o.pdf", "a.jpg"}).jobs, 3);
    EXPECT_FALSE(cli::ParseCliArguments({"-o", "o.pdf", "a.jpg"}).jobs.has_value());
}

// ---- inputs ----

TEST(ExpandInputs, FilesFramesAndFolders)
{
    // scan.tif has three frames. Given whole with rotation 90, it expands to frames 0, 1 and 2;
    // "scan.tif[2]" selects only frame 2.
    testsupport::TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "one.jpg", 8, 8, {});
    testsupport::WriteTiff(dir / "scan.tif", {testsupport::FramedBilevelTiffPage(8, 8),
                                              testsupport::SolidTiffPage(8, 8, {}),
                                              testsupport::FramedBilevelTiffPage(8, 8)});
    // An existing file whose name ends like a frame suffix is taken as it stands (frame 0), not as
    // frame 0 of "lit".
    testsupport::WriteSolidPng(dir / "lit[0].png", 8, 8, {});
    const fs::path folder = dir / "folder";
    // A folder named like a picture: the expected list shows it is neither read as a picture nor
    // searched, since inner.png is absent.
    fs::create_directories(folder / "sub.png");
    testsupport::WriteSolidPng(folder / "b.PNG", 8, 8, {});
    testsupport::WriteSolidPng(folder / "A.png", 8, 8, {});
    testsupport::WriteSolidPng(folder / "c.png", 8, 8, {});
    testsupport::WriteSolidPng(folder / "sub.png" / "inner.png", 8, 8, {});
    testsupport::WriteFileText(folder / "notes.txt", "x");

    // Arguments keep their order. The folder's pictures come in the order A, b, c and all take the
    // folder's rotation of 180; notes.txt is skipped.
    const auto items = cli::ExpandInputs({{(dir / "scan.tif").string(), 90},
                                          {(dir / "scan.tif[2]").string(), 0},
                                          {(dir / "lit[0].png").string(), 0},
                                          {folder.string(), 180},
                                          {(dir / "one.jpg").string(), 0}});
    std::vector<std::string> seen;
    for (const auto& item : items)
        seen.push_back(item.path.filename().string() + ":" + std::to_string(item.frame) + ":" +
                       std::to_string(item.rotation));
    EXPECT_EQ(seen, (std::vector<std::string>{"scan.tif:0:90", "scan.tif:1:90", "scan.tif:2:90",
                                              "scan.tif:2:0", "lit[0].png:0:0", "A.png:0:180",
                                              "b.PNG:0:180", "c.png:0:180", "one.jpg:0:0"}));
}

TEST(ExpandInputs, FramesBeyondThoseReadAreNamed)
{
    testsupport::TTempDir dir;
    // Two frames more than the reader takes: the expected messages show a file of 1002 frames, of
    // which frames 0 to 999 are read.
    const int total = imaging::kMaxFrames + 2;
    std::vector<testsupport::TTiffPage> pages(static_cast<std::size_t>(total),
                                              testsupport::FramedBilevelTiffPage(8, 8));
    testsupport::WriteTiff(dir / "long.tif", pages);
    std::vector<std::string> warnings;
    const auto items = cli::ExpandInputs({{(dir / "long.tif").string()}}, &warnings);
    // Expansion stops at kMaxFrames items and reports the frames it left out as a single warning.
    EXPECT_EQ(items.size(), static_cast<std::size_t>(imaging::kMaxFrames));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("holds 1002 frames; frames 1000 to 1001 are left out"),
              std::string::npos)
        << warnings[0];
    // One frame past those read, and one past the end.
    for (const auto& [suffix, part] : std::vector<std::pair<const char*, const char*>>{
             {"[1001]", "beyond the first 1000 frames"}, {"[1002]", "has 1002 frames"}})
    {
        try
        {
            cli::ExpandInputs({{(dir / "long.tif").string() + suffix}});
            ADD_FAILURE() << suffix << " accepted";
        }
        catch (const cli::EUsageError& error)
        {
            EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
        }
    }
}

TEST(ExpandInputs, RefusedInputs)
{
    testsupport::TTempDir dir;
    testsupport::WriteTiff(dir / "scan.tif", {testsupport::FramedBilevelTiffPage(8, 8),
                                              testsupport::FramedBilevelTiffPage(8, 8)});
    testsupport::WriteFileText(dir / "notes.txt", "x");
    // Refused inputs are a missing file, an unsupported extension, frame 2 of a file that has only
    // frames 0 and 1, and a frame suffix on a missing file.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {(dir / "missing.jpg").string(), "no such file"},
        {(dir / "notes.txt").string(), "extension"},
        {(dir / "scan.tif[2]").string(), "has 2 frames"},
        {(dir / "missing.tif[0]").string(), "no such file"},
    };
    for (const auto& [argument, part] : cases)
    {
        try
        {
            cli::ExpandInputs({{argument, 0}});
            ADD_FAILURE() << argument << " accepted";
        }
        catch (const cli::EUsageError& error)
        {
            EXPECT_NE(std::string(error.what()).find(part), std::string::npos) << error.what();
        }
    }
}

// ---- RunCli in this process ----

struct TCliRun
{
    int status = -1;
    std::string out;
    std::string err;
};

// Puts the program name in argv[0] like a real command line. The pointers in argv point into
// arguments, which lives until RunCli returns.
TCliRun RunInProcess(std::vector<std::string> arguments, bool terminal = false)
{
    arguments.insert(arguments.begin(), "velmora-cli");
    std::vector<const char*> argv;
    for (const auto& a : arguments)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    TCliRun run;
    // terminal is passed straight through; ProgressBarOnlyOnATerminal shows that it decides
    // whether progress is written to err.
    run.status = cli::RunCli(static_cast<int>(argv.size()), argv.data(), out, err, terminal);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(RunCli, VersionAndHelp)
{
    TCliRun run = RunInProcess({"--version"});
    EXPECT_EQ(run.status, cli::kExitSuccess);
    // --version prints exactly one line: the program name, a space and platform::kVersion.
    EXPECT_EQ(run.out, std::string("velmora-cli ") + platform::kVersion + "\n");
    run = RunInProcess({"--help"});
    EXPECT_EQ(run.status, cli::kExitSuccess);
    EXPECT_NE(run.out.find("--per-page FOLDER"), std::string::npos);
}

TEST(RunCli, RefusalsWriteNothing)
{
    testsupport::TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "a.jpg", 8, 8, {});
    fs::create_directory(dir / "empty");
    const std::string out = (dir / "out.pdf").string();
    // Each refusal must return kExitUsage, name its reason on err, and leave out.pdf uncreated.
    const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
        {{"--paper", "A6", "--margin", "10", "-o", out, (dir / "a.jpg").string()},
         "margin of 10 cm"},
        {{"--size", "100x100", "--margin", "1", "-o", out, (dir / "a.jpg").string()},
         "margin of 1 cm"},
        {{"-o", out, (dir / "empty").string()}, "no pictures"},
        {{"--per-page", (dir / "nowhere").string(), (dir / "a.jpg").string()}, "does not exist"},
        {{"-o", (dir / "empty").string(), (dir / "a.jpg").string()}, "is a folder"},
        {{"--settings", (dir / "missing.ini").string(), "-o", out, (dir / "a.jpg").string()},
         "does not exist"},
    };
    for (const auto& [arguments, part] : cases)
    {
        const TCliRun run = RunInProcess(arguments);
        EXPECT_EQ(run.status, cli::kExitUsage) << part;
        EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(out)) << part;
    }
    // The document may not take the place of one of its own pictures.
    const auto before = testsupport::ReadFileBytes(dir / "a.jpg");
    // The output path is also the only input: the run is refused and the picture's bytes stay
    // unchanged.
    const TCliRun self = RunInProcess({"-o", (dir / "a.jpg").string(), (dir / "a.jpg").string()});
    EXPECT_EQ(self.status, cli::kExitUsage);
    EXPECT_NE(self.err.find("is one of the pictures"), std::string::npos) << self.err;
    EXPECT_EQ(testsupport::ReadFileBytes(dir / "a.jpg"), before);
    // Half a centimetre leaves 72 of 100 points: accepted.
    EXPECT_EQ(
        RunInProcess({"--size", "100x100", "--margin", "0.5", "-o", out, (dir / "a.jpg").string()})
            .status,
        cli::kExitSuccess);
}

TEST(RunCli, ProgressBarOnlyOnATerminal)
{
    testsupport::TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "a.jpg", 8, 8, {});
    // The same picture twice makes two pages, so the progress line ends at "2/2".
    const std::vector<std::string> arguments = {"-o", (dir / "out.pdf").string(),
                                                (dir / "a.jpg").string(), (dir / "a.jpg").string()};
    TCliRun run = RunInProcess(arguments, /*terminal=*/true);
    EXPECT_EQ(run.status, cli::kExitSuccess);
    EXPECT_NE(run.err.find("] 2/2"), std::string::npos) << run.err;
    // On success only the written document's path, followed by a newline, goes to out.
    EXPECT_EQ(run.out, (dir / "out.pdf").string() + "\n");
    run = RunInProcess(arguments, /*terminal=*/false);
    EXPECT_EQ(run.err, "");
    std::vector<std::string> quiet = arguments;
    // --quiet silences both streams, even on a terminal.
    quiet.insert(quiet.begin(), "--quiet");
    run = RunInProcess(quiet, /*terminal=*/true);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
}

} // namespace
