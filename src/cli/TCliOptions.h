#pragma once

#include "convert/ConversionSettings.h"
#include "pdf/TCompression.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli
{

// A command line that cannot be carried out as given; the message says why.
class EUsageError : public std::runtime_error
{
public:
    explicit EUsageError(const std::string& message) : std::runtime_error(message) {}
};

// One INPUT argument and the turn that applies to it.
struct TCliInput
{
    std::string argument;
    int rotation = 0; // degrees counter-clockwise: 0, 90, 180 or 270
};

// The page and output options as given on the command line. Options not given keep the
// program's first-start defaults or the values of --settings.
struct TCliOptions
{
    bool help = false;
    bool version = false;
    bool quiet = false;
    std::optional<int> jobs; // threads preparing pictures; the processors available if not given
    std::optional<std::filesystem::path> settingsFile;
    std::filesystem::path outputFile;   // -o
    std::filesystem::path outputFolder; // --per-page
    std::vector<TCliInput> inputs;

    // Page options in the order given; applied over the defaults or the settings file.
    std::optional<int> paperChoice;
    std::optional<bool> landscape;
    std::optional<std::pair<int, int>> customSize; // --size WxH (selects the custom choice)
    std::optional<int> scale;
    std::optional<double> margin;
    std::optional<int> position;
    std::optional<std::string> merge;
    std::optional<pdf::TCompression> compression;
    std::optional<int> quality;
    std::optional<bool> keepJpeg;
    std::optional<bool> pageNumbers;
    std::optional<std::string> title, author, subject, keywords;
    // --ocr: the languages of the text layer as given ("eng+chi_sim" or "auto")
    std::optional<std::string> textLanguages;
};

// The most threads --jobs takes.
constexpr int kMaxJobs = 256;

// What the value of an option is, for the manual page and the shell completion.
enum class TCliValueKind
{
    None,   // a switch: no value
    Text,   // a number or a text of the user's
    Choice, // one of the option's choices (some also take a number, said in the help)
    File,   // a file name, of the option's file types when it names any
    Folder, // a folder name
};

// One name of an option as the parser and --help know it, with an example value, and what the
// manual page and the shell completion tell of the option.
struct TCliOptionInfo
{
    std::string name;
    bool takesValue = false;
    std::string example;
    std::vector<std::string> names; // every name of the option, as --help lists them
    std::string valueName;          // the value's placeholder ("FILE"); empty for a switch
    std::string help;               // what --help says (further lines after '\n')
    std::string details;            // what the manual page says beyond help; may be empty
    TCliValueKind valueKind = TCliValueKind::None;
    std::vector<std::string> choices;   // the fixed values offered, for TCliValueKind::Choice
    std::vector<std::string> fileTypes; // extensions without the dot, for TCliValueKind::File
};

// Every option name, from the one table that drives both ParseCliArguments and UsageText.
std::vector<TCliOptionInfo> CliOptionTable();

// Reads the arguments (argv[0] excluded). Throws EUsageError for an unknown option, a missing
// or malformed value, a value out of range, a text that is not UTF-8, or a missing target or
// input (unless --help or --version is given).
TCliOptions ParseCliArguments(const std::vector<std::string>& arguments);

// The languages an --ocr value asks for, each installed: "auto" gives every installed language,
// English first. Throws EUsageError when none is installed for auto, or naming the Debian
// package to install for a language whose data is missing.
std::string ResolveTextLanguages(const std::string& value);

// The usage text printed by --help.
std::string UsageText();

} // namespace cli
