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
    std::optional<bool> pageNumbers;
    std::optional<std::string> title, author, subject, keywords;
    // --ocr: the languages of the text layer as given ("eng+chi_sim" or "auto")
    std::optional<std::string> textLanguages;
};

// The most threads --jobs takes.
constexpr int kMaxJobs = 256;

// One name of an option as the parser and --help know it, with an example value.
struct TCliOptionInfo
{
    std::string name;
    bool takesValue = false;
    std::string example;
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
