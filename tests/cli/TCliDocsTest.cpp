// velmora-cli's manual page and shell completions, made from the option table: the rendered
// page names every option, and the shells offer every option and the fixed choices, each of
// which the parser takes.
#include "cli/TCliDocs.h"
#include "cli/RunCli.h"
#include "cli/TCliOptions.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

bool ProgramExists(const std::string& program)
{
    // The name is passed to sh as $0 rather than written into the script text, and `command -v`
    // exits 0 only when the shell finds the program, so a zero exit code means it is installed.
    return testsupport::RunCommand({"sh", "-c", "command -v \"$0\" >/dev/null", program})
               .exitCode == 0;
}

// Splits shell output into a set of its lines; order and duplicates are lost, which is enough
// because every check only asks whether a word is present.
std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// The options that offer fixed choices, and those that take a value at all.
std::vector<cli::TCliOptionInfo> OptionsOfKind(cli::TCliValueKind kind)
{
    // Filters CliOptionTable by value kind and keeps the table's order.
    std::vector<cli::TCliOptionInfo> options;
    for (const cli::TCliOptionInfo& option : cli::CliOptionTable())
        if (option.valueKind == kind)
            options.push_back(option);
    return options;
}

// What completion offers may be given: every choice parses.
TEST(TCliDocs, EveryChoiceOfferedParses)
{
    const std::vector<cli::TCliOptionInfo> choosers = OptionsOfKind(cli::TCliValueKind::Choice);
    // Stops here if no option offers choices, so the loop below cannot pass without checking
    // anything.
    ASSERT_FALSE(choosers.empty());
    for (const cli::TCliOptionInfo& option : choosers)
    {
        SCOPED_TRACE(option.name);
        EXPECT_FALSE(option.choices.empty());
        for (const std::string& choice : option.choices)
            EXPECT_NO_THROW(cli::ParseCliArguments({option.name, choice, "-o", "o.pdf", "a.jpg"}))
                << choice;
    }
    // The table must agree with itself: a flag has kind None and no value name, a valued option
    // has both, and the primary name must be one of its names.
    for (const cli::TCliOptionInfo& option : cli::CliOptionTable())
    {
        EXPECT_EQ(option.takesValue, option.valueKind != cli::TCliValueKind::None) << option.name;
        EXPECT_EQ(option.takesValue, !option.valueName.empty()) << option.name;
        EXPECT_NE(std::find(option.names.begin(), option.names.end(), option.name),
                  option.names.end())
            << option.name;
    }
}

TEST(TCliDocs, PictureExtensionsComeFromTheRegistryWithoutVideo)
{
    const std::vector<std::string> extensions = cli::PictureExtensions();
    const std::set<std::string> set(extensions.begin(), extensions.end());
    for (const char* expected : {"jpg", "jpeg", "png", "tif", "tiff"})
        EXPECT_TRUE(set.contains(expected)) << expected;
    for (const char* video : {"avi", "mpg", "mpeg", "wmv"})
        EXPECT_FALSE(set.contains(video)) << video;
    // Sorted, lower case and without a leading dot, as the checks below require character by
    // character.
    EXPECT_TRUE(std::is_sorted(extensions.begin(), extensions.end()));
    for (const std::string& extension : extensions)
        EXPECT_TRUE(std::none_of(extension.begin(), extension.end(),
                                 [](char c) { return c == '.' || (c >= 'A' && c <= 'Z'); }))
            << extension;
}

// The page as man shows it: every name of every option in OPTIONS, every exit status, the
// sections a user looks for; and groff finds nothing to warn about.
TEST(TCliDocs, RenderedManPageNamesEveryOption)
{
    // The page is checked as man renders it, so the test is skipped on systems without man.
    if (!ProgramExists("man"))
        GTEST_SKIP() << "man is not installed";
    testsupport::TTempDir dir;
    // The version and date strings are written into the page so that the last loop can find them
    // verbatim.
    testsupport::WriteFileText(dir / "velmora-cli.1", cli::ManPage("9.8.7.6", "2026-01-02"));
    // man -l renders the local file; MANWIDTH fixes the width at 80 columns so the indentation
    // checked below is stable, and --warnings output on stderr is redirected into the warnings
    // file. The paths arrive as $0 and $1, so they are never spliced into the script.
    const auto rendered = testsupport::RunCommand(
        {"sh", "-c", "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l \"$0\" 2>\"$1\"",
         (dir / "velmora-cli.1").string(), (dir / "warnings").string()});
    ASSERT_EQ(rendered.exitCode, 0) << rendered.output;
    EXPECT_EQ(testsupport::ReadFileText(dir / "warnings"), "");
    const std::string& page = rendered.output;
    const std::size_t options = page.find("\nOPTIONS\n");
    const std::size_t exitStatus = page.find("\nEXIT STATUS\n");
    ASSERT_NE(options, std::string::npos) << page;
    ASSERT_NE(exitStatus, std::string::npos) << page;
    // The OPTIONS section is the text between its heading and the EXIT STATUS heading; both were
    // asserted present above.
    const std::string optionsSection = page.substr(options, exitStatus - options);
    for (const cli::TCliOptionInfo& option : cli::CliOptionTable())
    {
        // A name stands on its own: not part of a longer one (--page within --page-numbers).
        std::string title;
        // Builds the tag line as man shows it, e.g. "-o, --output" for an option with two names.
        for (const std::string& name : option.names)
            title += (title.empty() ? "" : ", ") + name;
        // Seven spaces of indent, then the names, then a newline for a flag or a space before the
        // value name. "       --page " therefore cannot match inside "       --page-numbers".
        EXPECT_NE(optionsSection.find("       " + title + (option.valueName.empty() ? "\n" : " ")),
                  std::string::npos)
            << option.name << " in\n"
            << optionsSection;
    }
    // Each heading must stand on a line of its own.
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "SIGNALS", "ENVIRONMENT",
                                "FILES", "EXAMPLES", "SEE ALSO"})
        EXPECT_NE(page.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    // The exit-status section runs up to the SIGNALS heading.
    const std::string statusSection =
        page.substr(exitStatus, page.find("\nSIGNALS\n") - exitStatus);
    // Each exit code must start an indented line and be followed by whitespace and a capitalised
    // description.
    for (const int status : {cli::kExitSuccess, cli::kExitUsage, cli::kExitFailed})
        EXPECT_TRUE(std::regex_search(
            statusSection,
            std::regex("\n {7}" + std::to_string(status) + "\\s+[A-Z]", std::regex::multiline)))
            << status;
    // Covers the environment variable, the settings file in the current folder and in the user's
    // config folder, a worked example, and the version and date passed in above.
    for (const char* text : {"SOURCE_DATE_EPOCH", "Options.ini", "~/.config/velmora/Options.ini",
                             "velmora-cli -o album.pdf photos/", "9.8.7.6", "2026-01-02"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
}

// ---- completion ------------------------------------------------------------------------------

// A folder to complete in: pictures in any case, a PDF, a settings file, other files, a folder.
struct TCompletionFolder
{
    // A fresh temporary folder per test case, so completions see only the files created here.
    testsupport::TTempDir dir;
    TCompletionFolder()
    {
        // The mixed-case picture names test extension matching regardless of case; the PDF, INI,
        // text and AVI files are there to be offered only where they fit, or not at all.
        for (const char* name : {"photo.jpg", "SCAN.TIF", "Mixed.Png", "out.pdf", "Options.ini",
                                 "notes.txt", "clip.avi"})
            testsupport::WriteFileText(dir / name, "x");
        // A folder, which shells offer with a trailing slash.
        fs::create_directory(dir / "album");
    }
};

// One completion scenario shared by the bash and zsh suites: words in offered must appear, words
// in notOffered must not. An empty last word means completing a new, empty word.
struct TCompletionCase
{
    const char* name;
    std::vector<std::string> words; // the command line up to the word completed (the last)
    std::vector<std::string> offered;
    std::vector<std::string> notOffered;
};
// Makes gtest print a case by its name instead of dumping its bytes.
void PrintTo(const TCompletionCase& c, std::ostream* os)
{
    *os << c.name;
}

// The bash completion as a new shell with bash-completion loads it, for one command line: the
// words as readline splits them ('=' is a word of its own), the line as typed.
std::set<std::string> BashOffers(const fs::path& folder, const fs::path& script,
                                 const std::vector<std::string>& words)
{
    // No space goes around a "=" word, so {"velmora-cli", "--paper", "=", "le"} becomes the typed
    // line "velmora-cli --paper=le".
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i)
        line += (i == 0 || words[i] == "=" || words[i - 1] == "=" ? "" : " ") + words[i];
    // The script loads the system bash-completion and then the generated script. It sets COMP_LINE
    // with the cursor at its end, COMP_WORDS and COMP_CWORD the way bash would, and calls
    // _velmora_cli with the command, current word and previous word. It then prints COMPREPLY one
    // entry per line. $0 is the folder, $1 the script and $2 the line.
    std::vector<std::string> argv = {
        "bash",
        "--norc",
        "--noprofile",
        "-c",
        "cd \"$0\" && . /usr/share/bash-completion/bash_completion && . \"$1\" && "
        "COMP_LINE=$2 && COMP_POINT=${#COMP_LINE} && shift 2 && COMP_WORDS=(\"$@\") && "
        "COMP_CWORD=$(($# - 1)) && _velmora_cli velmora-cli \"${COMP_WORDS[-1]}\" "
        "\"${COMP_WORDS[-2]}\" && printf '%s\\n' \"${COMPREPLY[@]}\"",
        folder.string(),
        script.string(),
        line};
    // The words follow the line, so after `shift 2` they are exactly "$@" and fill COMP_WORDS.
    argv.insert(argv.end(), words.begin(), words.end());
    const auto result = testsupport::RunCommand(argv);
    EXPECT_EQ(result.exitCode, 0) << line << ": " << result.output;
    return Lines(result.output);
}

// fish's own completion of a command line.
std::set<std::string> FishOffers(const fs::path& folder, const fs::path& script,
                                 const std::vector<std::string>& words)
{
    // Words are joined with single spaces. An empty last word would add nothing, so callers pass "
    // " to leave a trailing space.
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    // `complete -C` prints fish's candidates for the line; `cut -f1` drops the tab-separated
    // description after each one.
    const auto result = testsupport::RunCommand({"fish", "--no-config", "-c",
                                                 "cd $argv[1]; and source $argv[2]; and complete "
                                                 "-C $argv[3] | cut -f1",
                                                 folder.string(), script.string(), line});
    EXPECT_EQ(result.exitCode, 0) << line << ": " << result.output;
    return Lines(result.output);
}

// zsh's completion of a command line, as an interactive zsh with compinit does it: the words
// compadd is given are written to a file. Each step waits for the shell to say it is done.
constexpr const char* kZshCapture = R"(zmodload zsh/zpty || exit 2
zpty z zsh -f -i
zpty -w z "PROMPT='' RPROMPT='' LISTMAX=100000; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z "zstyle ':completion:*' insert-tab false; bindkey '^I' complete-word; cd ${(q)2}"
zpty -w z "compadd() { local -a h; builtin compadd -A h \"\$@\"; print -rl -- \$h >> ${(q)3}; builtin compadd \"\$@\"; }"
zpty -w z ": > ${(q)3}.ready"
for i in {1..600}; do [[ -e $3.ready ]] && break; sleep 0.1; done
zpty -w -n z "$4"$'\t\C-u'
zpty -w z ": > ${(q)3}.done"
for i in {1..600}; do [[ -e $3.done ]] && break; sleep 0.1; done
zpty -d z
[[ -e $3.done ]]
)";

// Runs the capture script with zsh -f, passing the functions folder ($1), the folder to complete
// in ($2), the capture file ($3) and the typed line ($4).
std::set<std::string> ZshOffers(const fs::path& folder, const fs::path& functions,
                                const std::vector<std::string>& words)
{
    // The line is built the same way as in BashOffers, with no space around "=".
    std::string line;
    for (std::size_t i = 0; i < words.size(); ++i)
        line += (i == 0 || words[i] == "=" || words[i - 1] == "=" ? "" : " ") + words[i];
    // Each call gets its own work folder, so the capture file and its .ready and .done markers
    // never carry over from another call.
    testsupport::TTempDir work;
    testsupport::WriteFileText(work / "capture.zsh", kZshCapture);
    // The script waits up to 600 × 0.1 s for each marker, and exits non-zero if the .done marker
    // never appeared.
    const auto result =
        testsupport::RunCommand({"zsh", "-f", (work / "capture.zsh").string(), functions.string(),
                                 folder.string(), (work / "offered").string(), line});
    EXPECT_EQ(result.exitCode, 0) << line << ": " << result.output;
    std::error_code error;
    // The error_code overload keeps the check from throwing; if no capture file exists, no word
    // was offered.
    return fs::exists(work / "offered", error) ? Lines(testsupport::ReadFileText(work / "offered"))
                                               : std::set<std::string>{};
}

// Each case runs once under bash and once under zsh. "PaperAfterEquals" splits "=" into its own
// word, as readline does.
const TCompletionCase kCompletionCases[] = {
    {"OptionsByPrefix", {"velmora-cli", "--pa"}, {"--paper", "--page-numbers"}, {"--title", "-o"}},
    {"PaperNames",
     {"velmora-cli", "--paper", ""},
     {"a4", "letter", "picture", "custom"},
     {"--title"}},
    {"PaperAfterEquals",
     {"velmora-cli", "--paper", "=", "le"},
     {"letter", "legal", "ledger"},
     {"a4"}},
    {"Compressions",
     {"velmora-cli", "--compression", ""},
     {"none", "rle", "g4", "g3", "jpeg", "lzw"},
     {}},
    {"Positions",
     {"velmora-cli", "-q", "--position", ""},
     {"top-left", "center", "bottom-right"},
     {}},
    {"Grids", {"velmora-cli", "--grid", ""}, {"none", "1x1", "2x3", "4x4"}, {"5x5"}},
    {"Turns", {"velmora-cli", "--rotate", ""}, {"0", "90", "180", "270", "-90"}, {}},
    {"InputsArePicturesAndFolders",
     {"velmora-cli", "-o", "x.pdf", ""},
     {"photo.jpg", "SCAN.TIF", "album"},
     {"notes.txt", "out.pdf", "Options.ini", "clip.avi"}},
    {"OutputIsAPdf", {"velmora-cli", "-o", ""}, {"out.pdf", "album"}, {"photo.jpg", "notes.txt"}},
    {"PerPageIsAFolder", {"velmora-cli", "--per-page", ""}, {"album"}, {"photo.jpg", "out.pdf"}},
    {"SettingsIsAnIniFile", {"velmora-cli", "--settings", ""}, {"Options.ini"}, {"photo.jpg"}},
    {"FreeValueOffersNothing", {"velmora-cli", "--title", ""}, {}, {"photo.jpg", "--paper"}},
};

class BashCompletionTest : public testing::TestWithParam<TCompletionCase>
{
};

// Without the system bash-completion file the generated script cannot be sourced, so the case is
// skipped.
TEST_P(BashCompletionTest, Offers)
{
    if (!fs::exists("/usr/share/bash-completion/bash_completion"))
        GTEST_SKIP() << "bash-completion is not installed";
    const TCompletionFolder folder;
    testsupport::WriteFileText(folder.dir / "completion.bash", cli::BashCompletion());
    const TCompletionCase& c = GetParam();
    const std::set<std::string> offered =
        BashOffers(folder.dir.Path(), folder.dir / "completion.bash", c.words);
    for (const std::string& word : c.offered)
        EXPECT_TRUE(offered.contains(word) || offered.contains(word + "/")) << word;
    for (const std::string& word : c.notOffered)
        EXPECT_FALSE(offered.contains(word)) << word;
}

INSTANTIATE_TEST_SUITE_P(TCliDocs, BashCompletionTest, testing::ValuesIn(kCompletionCases),
                         testsupport::TCaseName());

class ZshCompletionTest : public testing::TestWithParam<TCompletionCase>
{
};

TEST_P(ZshCompletionTest, Offers)
{
    if (!ProgramExists("zsh"))
        GTEST_SKIP() << "zsh is not installed";
    const TCompletionFolder folder;
    // zsh finds a completion function by its file name on fpath; the capture script puts this
    // folder at the front of fpath.
    fs::create_directory(folder.dir / "functions");
    testsupport::WriteFileText(folder.dir / "functions" / "_velmora-cli", cli::ZshCompletion());
    const TCompletionCase& c = GetParam();
    const std::set<std::string> offered =
        ZshOffers(folder.dir.Path(), folder.dir / "functions", c.words);
    for (const std::string& word : c.offered)
        EXPECT_TRUE(offered.contains(word) || offered.contains(word + "/")) << word;
    for (const std::string& word : c.notOffered)
        EXPECT_FALSE(offered.contains(word)) << word;
}

INSTANTIATE_TEST_SUITE_P(TCliDocs, ZshCompletionTest, testing::ValuesIn(kCompletionCases),
                         testsupport::TCaseName());

// Every option of the table and every fixed choice, in bash, fish and zsh.
TEST(TCliDocs, CompletionOffersEveryOptionAndChoice)
{
    const TCompletionFolder folder;
    testsupport::WriteFileText(folder.dir / "completion.bash", cli::BashCompletion());
    testsupport::WriteFileText(folder.dir / "completion.fish", cli::FishCompletion());
    // Each shell is tested only if installed; bash needs the bash-completion package, not just
    // bash.
    const bool bash = fs::exists("/usr/share/bash-completion/bash_completion");
    const bool fish = ProgramExists("fish");
    const bool zsh = ProgramExists("zsh");
    if (zsh)
    {
        fs::create_directory(folder.dir / "functions");
        testsupport::WriteFileText(folder.dir / "functions" / "_velmora-cli", cli::ZshCompletion());
    }
    if (!bash && !fish && !zsh)
        GTEST_SKIP() << "neither bash-completion, fish nor zsh is installed";
    // Returns one set of offers per installed shell, so every check below applies to each shell in
    // turn.
    const auto offers = [&](const std::vector<std::string>& words)
    {
        std::vector<std::set<std::string>> results;
        if (bash)
            results.push_back(BashOffers(folder.dir.Path(), folder.dir / "completion.bash", words));
        if (fish)
        {
            std::vector<std::string> fishWords = words;
            // fish completes a new word only after a trailing space; with " " the joined line ends
            // in two spaces.
            if (fishWords.back().empty())
                fishWords.back() = " "; // fish completes after the trailing space
            results.push_back(
                FishOffers(folder.dir.Path(), folder.dir / "completion.fish", fishWords));
        }
        if (zsh)
            results.push_back(ZshOffers(folder.dir.Path(), folder.dir / "functions", words));
        return results;
    };
    // A lone "-" must bring up every option's primary name.
    const std::vector<std::set<std::string>> optionsOffered = offers({"velmora-cli", "-"});
    for (const cli::TCliOptionInfo& option : cli::CliOptionTable())
    {
        for (const std::set<std::string>& offered : optionsOffered)
            EXPECT_TRUE(offered.contains(option.name)) << option.name;
        if (option.valueKind != cli::TCliValueKind::Choice)
            continue;
        // After a choice option, with an empty word, each of its choices must be offered.
        for (const std::set<std::string>& offered : offers({"velmora-cli", option.name, ""}))
            for (const std::string& choice : option.choices)
                EXPECT_TRUE(offered.contains(choice)) << option.name << " " << choice;
    }
    if (fish)
    {
        // "velmora-cli " completes an input: pictures in any case and folders with a slash, but
        // not text files or videos.
        const std::set<std::string> inputs =
            FishOffers(folder.dir.Path(), folder.dir / "completion.fish", {"velmora-cli "});
        EXPECT_TRUE(inputs.contains("photo.jpg"));
        EXPECT_TRUE(inputs.contains("Mixed.Png"));
        EXPECT_TRUE(inputs.contains("album/"));
        EXPECT_FALSE(inputs.contains("notes.txt"));
        EXPECT_FALSE(inputs.contains("clip.avi"));
    }
}

// zsh reads its completion function without a syntax error, fish its completions.
TEST(TCliDocs, ZshAndFishCompletionsParse)
{
    testsupport::TTempDir dir;
    testsupport::WriteFileText(dir / "_velmora-cli", cli::ZshCompletion());
    testsupport::WriteFileText(dir / "velmora-cli.fish", cli::FishCompletion());
    if (ProgramExists("zsh"))
    {
        // zsh -n and fish -n parse a file without running it, so a syntax error shows up as a
        // non-zero exit even when completion itself is never tried.
        const auto result = testsupport::RunCommand({"zsh", "-n", (dir / "_velmora-cli").string()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
    if (ProgramExists("fish"))
    {
        const auto result = testsupport::RunCommand(
            {"fish", "--no-config", "-n", (dir / "velmora-cli.fish").string()});
        EXPECT_EQ(result.exitCode, 0) << result.output;
    }
}

} // namespace
