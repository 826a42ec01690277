/*
 * Parses velmora-cli's arguments against a single table of option rows. The same table also feeds
 * the --help text (UsageText) and CliOptionTable, which the manual page and shell completions are
 * built from. Each row holds the option's names, an optional value placeholder and an apply
 * function. The apply function checks the value with one of the helpers here and stores it in a
 * TParse, throwing EUsageError with the option's name when the value is bad. ParseCliArguments
 * walks the arguments left to right, so --rotate only affects the inputs that follow it, and a
 * repeated option overrides the earlier one. ResolveTextLanguages is a separate, later step that
 * checks the text languages against the data installed.
 */
#include "cli/TCliOptions.h"

#include "convert/PageGeometry.h"
#include "ocr/TTextLanguages.h"
#include "platform/TAscii.h"
#include "platform/TUtf8.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>

namespace cli
{

namespace
{

// The whole text as a decimal integer, or nothing.
std::optional<int> ToInt(std::string_view text)
{
    // from_chars accepts neither a leading '+' nor spaces, and an out-of-range number gives an
    // error, so "+5", " 5" and "99999999999" all give nothing.
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int IntInRange(const std::string& option, std::string_view text, int low, int high)
{
    const std::optional<int> value = ToInt(text);
    // Both bounds are inclusive: IntInRange(n, "100", 1, 100) gives 100.
    if (!value || *value < low || *value > high)
        throw EUsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not \"" + std::string(text) + "\".");
    return *value;
}

// The names of one entry of a fixed list: the first is the one --help shows, the second (may be
// empty) another spelling.
using TChoiceNames = std::array<std::string_view, 2>;

// Whether every entry of a list has a name: a list counted to its settings list's size but
// with an entry left out does not build.
template <std::size_t N> constexpr bool EveryChoiceNamed(const std::array<TChoiceNames, N>& names)
{
    // The check runs at compile time in the static_assert below. An entry left unset has an empty
    // first name, which fails the build.
    for (const TChoiceNames& entry : names)
        if (entry[0].empty())
            return false;
    return true;
}

// A name from the list (any case) or its index.
int Choice(const std::string& option, std::string_view text, std::span<const TChoiceNames> names)
{
    // Only the input is lowered, so a table name matches only if it is written in lower case.
    const std::string lower = platform::LowerAscii(text);
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::string_view name : names[i])
            if (!name.empty() && lower == name)
                return static_cast<int>(i);
    // The numeric fallback accepts the index, so "--position 4" gives index 4, the fifth entry
    // ("center").
    if (const std::optional<int> index = ToInt(text);
        index && *index >= 0 && *index < static_cast<int>(names.size()))
        return *index;
    // The message lists only the first name of each entry, not the other spellings.
    std::string known;
    for (const auto& alternatives : names)
        known += (known.empty() ? "" : ", ") + std::string(alternatives.front());
    throw EUsageError(option + " takes one of " + known + " (or its number from 0 to " +
                      std::to_string(names.size() - 1) + "), not \"" + std::string(text) + "\".");
}

std::string Utf8Text(const std::string& option, const std::string& text)
{
    if (!platform::TUtf8::IsValid(text))
        throw EUsageError(option + " takes a UTF-8 text.");
    return text;
}

std::pair<int, int> SizeValue(const std::string& option, std::string_view text)
{
    // Either 'x' or 'X' splits the text at its first occurrence, so "300X400" gives 300 by 400.
    // "300x" fails because the height part is empty.
    const std::size_t x = platform::LowerAscii(text).find('x');
    if (x != std::string_view::npos)
    {
        const std::optional<int> width = ToInt(text.substr(0, x));
        const std::optional<int> height = ToInt(text.substr(x + 1));
        if (width && height && *width >= convert::kMinPageSide && *width <= convert::kMaxPageSide &&
            *height >= convert::kMinPageSide && *height <= convert::kMaxPageSide)
            return {*width, *height};
    }
    throw EUsageError(option + " takes WIDTHxHEIGHT in points, each from 1 to 10000, not \"" +
                      std::string(text) + "\".");
}

std::string GridValue(const std::string& option, std::string_view text)
{
    const std::string lower = platform::LowerAscii(text);
    // "none" (in any case) stands for the first entry of the merge list.
    if (lower == "none")
        return convert::MergeTextOfIndex(0);
    const std::size_t x = lower.find('x');
    if (x != std::string::npos)
    {
        const std::optional<int> rows = ToInt(std::string_view(lower).substr(0, x));
        const std::optional<int> columns = ToInt(std::string_view(lower).substr(x + 1));
        if (rows && columns && *rows >= 1 && *rows <= 4 && *columns >= 1 && *columns <= 4)
            return std::to_string(*rows) + " x " + std::to_string(*columns);
    }
    throw EUsageError(option + " takes ROWSxCOLUMNS (each from 1 to 4) or none, not \"" +
                      std::string(text) + "\".");
}

double MarginValue(const std::string& option, std::string_view text)
{
    double value = 0;
    // The fixed format takes no exponent, so in "1e1" the parse stops at 'e' and the end check
    // fails.
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // The negated range test also rejects a NaN, since every comparison with NaN is false.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        !(value >= 0 && value <= 10))
        throw EUsageError(option + " takes centimetres from 0 to 10, not \"" + std::string(text) +
                          "\".");
    // The margin is kept with one decimal, as the settings column shows it.
    return std::round(value * 10) / 10;
}

int RotationValue(const std::string& option, std::string_view text)
{
    const std::optional<int> degrees = ToInt(text);
    // Only the four right angles are accepted; 45, for example, is refused.
    if (degrees && (*degrees == 0 || *degrees == 90 || *degrees == 180 || *degrees == 270))
        return *degrees;
    // -90 (a quarter turn clockwise) is the same turn as 270 counter-clockwise.
    if (degrees && *degrees == -90)
        return 270;
    throw EUsageError(option +
                      " takes 0, 90, 180 or 270 (counter-clockwise) or -90 "
                      "(clockwise), not \"" +
                      std::string(text) + "\".");
}

// "auto", or language names joined by "+".
std::string TextLanguagesValue(const std::string& option, std::string_view text)
{
    // Only the exact lower-case word "auto" is accepted; "AUTO" goes on to the language check
    // below.
    if (text == "auto")
        return std::string(text);
    const std::vector<std::string> languages = ocr::SplitLanguages(text);
    // The checks on '+' reject an empty piece whatever SplitLanguages does with it: "+eng", "eng+"
    // and "eng++chi_sim" all fail. Each piece must also be a known language name.
    const bool wellFormed =
        !languages.empty() && text.front() != '+' && text.back() != '+' &&
        text.find("++") == std::string_view::npos &&
        std::all_of(languages.begin(), languages.end(),
                    [](const std::string& l) { return ocr::IsLanguageName(l); });
    if (!wellFormed)
        throw EUsageError(option +
                          " takes languages joined by + (eng, chi_sim, eng+chi_sim) or "
                          "auto, not \"" +
                          std::string(text) + "\".");
    // The result is the language list joined again, not the raw text.
    return ocr::JoinLanguages(languages);
}

// The paper names: each row's of the paper table, then the two special choices.
constexpr std::array<TChoiceNames, convert::kPaperListCount> kPaperNames = []
{
    // The rows of the paper table fill the first entries, and "picture" and "custom" go to their
    // own indexes. If an index is left unfilled, the static_assert below fails.
    std::array<TChoiceNames, convert::kPaperListCount> names{};
    for (std::size_t i = 0; i < convert::PaperSizeTable.size(); ++i)
        names[i] = {convert::PaperSizeTable[i].commandName,
                    convert::PaperSizeTable[i].otherCommandName};
    names[convert::kPictureSizeChoice] = {"picture", ""};
    names[convert::kCustomChoice] = {"custom", ""};
    return names;
}();
// The order must match the position indexes the settings use, because Choice returns the index of
// the entry.
constexpr std::array<TChoiceNames, convert::kPositionListCount> kPositionNames = {
    {{"top-left"},
     {"top"},
     {"top-right"},
     {"left"},
     {"center", "centre"},
     {"right"},
     {"bottom-left"},
     {"bottom"},
     {"bottom-right"}}};
constexpr std::array<TChoiceNames, convert::kCompressionListCount> kCompressionNames = {
    {{"none", "uncompressed"}, {"rle"}, {"g4"}, {"g3"}, {"jpeg"}, {"lzw"}}};
// Each list is sized by its settings count, so a missing row would leave an empty entry and stop
// the build here.
static_assert(EveryChoiceNamed(kPaperNames) && EveryChoiceNamed(kPositionNames) &&
              EveryChoiceNamed(kCompressionNames));

// The state of one parse: the options so far and the turn for the inputs that follow.
struct TParse
{
    TCliOptions options;
    // The turn in force for the inputs that come next. It is stored with each input, not in the
    // options.
    int rotation = 0;
};

using TApply = void (*)(TParse& parse, const std::string& name, const std::string& value);

// One option: the names it answers to, its value's placeholder (nullptr for a switch), what
// --help says of it (further lines after '\n'), an example value, and what it does. Then, for
// the manual page and the shell completion, what its value is (a free value when left out),
// the fixed values or the file types offered, and what the manual page says beyond the help.
struct TOptionRow
{
    std::vector<std::string_view> names;
    const char* valueName;
    const char* help;
    const char* example;
    TApply apply;
    TCliValueKind valueKind = TCliValueKind::Text;
    std::vector<std::string> choices = {};
    std::vector<std::string> fileTypes = {};
    const char* details = nullptr;
};

// The first name of each choice, as completion offers them.
std::vector<std::string> FirstNames(std::span<const TChoiceNames> names)
{
    // Completion offers only the first name of each entry, as in "none", not "uncompressed".
    std::vector<std::string> first;
    for (const auto& alternatives : names)
        first.emplace_back(alternatives.front());
    return first;
}

std::vector<std::string> GridChoices()
{
    // "none", followed by the 16 forms from 1x1 to 4x4, gives 17 choices.
    std::vector<std::string> choices = {"none"};
    for (int rows = 1; rows <= 4; ++rows)
        for (int columns = 1; columns <= 4; ++columns)
            choices.push_back(std::to_string(rows) + "x" + std::to_string(columns));
    return choices;
}

const std::vector<TOptionRow>& OptionRows()
{
    // The table is built once, on the first call, as a function-local static. Its order is the
    // order of --help, the manual page and the completions.
    static const std::vector<TOptionRow> kRows = {
        {{"-o", "--output"},
         "FILE",
         "write all pages into one PDF",
         "out.pdf",
         [](TParse& p, const std::string&, const std::string& v) { p.options.outputFile = v; },
         TCliValueKind::File,
         {},
         {"pdf"},
         "The document is written to a temporary file beside FILE and renamed when it is "
         "complete: a conversion that fails or is stopped leaves an existing FILE as it was."},
        {{"--per-page"},
         "FOLDER",
         "write one single-page PDF per page into FOLDER",
         "pages",
         [](TParse& p, const std::string&, const std::string& v) { p.options.outputFolder = v; },
         TCliValueKind::Folder},
        {{"--settings"},
         "FILE",
         "start from a settings file (Options.ini)",
         "Options.ini",
         [](TParse& p, const std::string&, const std::string& v) { p.options.settingsFile = v; },
         TCliValueKind::File,
         {},
         {"ini"},
         "FILE is read as the desktop program writes its Options.ini (see FILES); the page "
         "options given on the command line apply over it."},
        {{"--paper"},
         "NAME",
         "A0 A1 A2 A3 A4 A5 A6 B5 letter legal ledger tabloid picture custom,\n"
         "or 0-13 (default A4; picture: every page the size of its picture)",
         "letter",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.paperChoice = Choice(n, v, kPaperNames); },
         TCliValueKind::Choice,
         FirstNames(kPaperNames)},
        {{"--landscape"},
         nullptr,
         "turn the paper (named sizes only)",
         nullptr,
         [](TParse& p, const std::string&, const std::string&) { p.options.landscape = true; }},
        {{"--size"},
         "WxH",
         "page size in points, 1-10000 each (selects custom)",
         "300x400",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.customSize = SizeValue(n, v); }},
        {{"--scale"},
         "PERCENT",
         "1-100, scale of the picture size as shown in the program",
         "50",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.scale = IntInRange(n, v, 1, 100); }},
        {{"--margin"},
         "CM",
         "margin in centimetres, 0-10 (default 1.0)",
         "0.5",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.margin = MarginValue(n, v); }},
        {{"--position"},
         "POS",
         "top-left top top-right left center right bottom-left bottom\n"
         "bottom-right, or 0-8 (default center)",
         "top",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.position = Choice(n, v, kPositionNames); },
         TCliValueKind::Choice,
         FirstNames(kPositionNames)},
        {{"--grid"},
         "RxC|none",
         "pictures per page, rows x columns, 1-4 each (default none)",
         "2x2",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.merge = GridValue(n, v); },
         TCliValueKind::Choice,
         GridChoices()},
        {{"--compression"},
         "KIND",
         "none rle g4 g3 jpeg lzw, or 0-5 (default jpeg)",
         "lzw",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.compression = pdf::CompressionOfIndex(Choice(n, v, kCompressionNames)); },
         TCliValueKind::Choice,
         FirstNames(kCompressionNames)},
        {{"--resolution"},
         "Q",
         "share of surplus pixels kept, 0-100 (default 20)",
         "40",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.quality = IntInRange(n, v, 0, 100); }},
        {{"--keep-jpeg"},
         nullptr,
         "embed JPEG files as they are (their own bytes, turned when drawn):\n"
         "no re-encoding, whatever --resolution and --compression say",
         nullptr,
         [](TParse& p, const std::string&, const std::string&) { p.options.keepJpeg = true; },
         TCliValueKind::None,
         {},
         {},
         "A JPEG file that PDF readers show as it is (8 bits, baseline or progressive, grey, "
         "colour or CMYK) goes into the document as its own bytes, so the picture keeps every "
         "detail and costs no decoding; other files are converted as usual."},
        {{"--page-numbers"},
         nullptr,
         "number the pages",
         nullptr,
         [](TParse& p, const std::string&, const std::string&) { p.options.pageNumbers = true; }},
        {{"--title"},
         "TEXT",
         "document title (UTF-8)",
         "Holiday",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.title = Utf8Text(n, v); }},
        {{"--author"},
         "TEXT",
         "document author (UTF-8)",
         "Ann",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.author = Utf8Text(n, v); }},
        {{"--subject"},
         "TEXT",
         "document subject (UTF-8)",
         "Trip",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.subject = Utf8Text(n, v); }},
        {{"--keywords"},
         "TEXT",
         "document keywords (UTF-8)",
         "sea, sun",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.keywords = Utf8Text(n, v); }},
        {{"--ocr"},
         "LANGS",
         "add a searchable text layer read from the pictures in LANGS:\n"
         "eng, chi_sim, eng+chi_sim, ... or auto (every language installed)",
         "eng",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.textLanguages = TextLanguagesValue(n, v); },
         TCliValueKind::Choice,
         {"auto", "eng", "chi_sim", "eng+chi_sim"},
         {},
         "The languages are those of Tesseract's language data (Debian packages "
         "tesseract-ocr-LANG, with _ written as -); auto takes every language whose data is "
         "installed, English first. A picture in which no text is found gets no text layer and "
         "one warning; the document is still written."},
        {{"--rotate"},
         "DEG",
         "turn the inputs after it: 0 90 180 270 (counter-clockwise) or -90",
         "90",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.rotation = RotationValue(n, v); },
         TCliValueKind::Choice,
         {"0", "90", "180", "270", "-90"},
         {},
         "The turn applies to every INPUT after it, up to the next --rotate."},
        {{"-j", "--jobs"},
         "N",
         "threads that prepare pictures, 1-256 (default: the processors\n"
         "this process may use); the output is the same for any number",
         "2",
         [](TParse& p, const std::string& n, const std::string& v)
         { p.options.jobs = IntInRange(n, v, 1, kMaxJobs); }},
        {{"-q", "--quiet"},
         nullptr,
         "no progress bar and no list of written files",
         nullptr,
         [](TParse& p, const std::string&, const std::string&) { p.options.quiet = true; }},
        {{"-h", "--help"},
         nullptr,
         "show this text",
         nullptr,
         [](TParse& p, const std::string&, const std::string&) { p.options.help = true; }},
        {{"--version"},
         nullptr,
         "show the version",
         nullptr,
         [](TParse& p, const std::string&, const std::string&) { p.options.version = true; }},
    };
    // Callers keep pointers into this vector (see FindRow), which stays valid because it is
    // static.
    return kRows;
}

const TOptionRow* FindRow(std::string_view name)
{
    // Names are matched exactly and are case-sensitive, with no abbreviations: "--out" is an
    // unknown option.
    for (const TOptionRow& row : OptionRows())
        if (std::find(row.names.begin(), row.names.end(), name) != row.names.end())
            return &row;
    return nullptr;
}

// "-o, --output FILE": the row's names and its value's placeholder.
std::string RowTitle(const TOptionRow& row)
{
    std::string title;
    for (std::string_view name : row.names)
        title += (title.empty() ? "" : ", ") + std::string(name);
    if (row.valueName)
        title += " " + std::string(row.valueName);
    return title;
}

} // namespace

std::vector<TCliOptionInfo> CliOptionTable()
{
    std::vector<TCliOptionInfo> table;
    // There is one entry per name, so "-o" and "--output" each get an entry with the same help and
    // details.
    for (const TOptionRow& row : OptionRows())
        for (std::string_view name : row.names)
        {
            TCliOptionInfo info;
            info.name = name;
            info.takesValue = row.valueName != nullptr;
            info.example = row.example ? row.example : "";
            info.names.assign(row.names.begin(), row.names.end());
            info.valueName = row.valueName ? row.valueName : "";
            info.help = row.help;
            info.details = row.details ? row.details : "";
            // A switch reports None even though the row's default valueKind is Text.
            info.valueKind = row.valueName ? row.valueKind : TCliValueKind::None;
            info.choices = row.choices;
            info.fileTypes = row.fileTypes;
            table.push_back(std::move(info));
        }
    return table;
}

TCliOptions ParseCliArguments(const std::vector<std::string>& arguments)
{
    TParse parse;
    TCliOptions& options = parse.options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // A lone "-" is shorter than two characters and is taken as an input, as is every argument
        // after "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-')
        {
            options.inputs.push_back({argument, parse.rotation});
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> inlineValue;
        // An inline value is split only from long options, at the first '='. "--title=a=b" gives
        // "a=b", while "-o=x" is looked up whole and reported as unknown.
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != std::string::npos)
        {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        const TOptionRow* row = FindRow(name);
        if (!row)
            throw EUsageError("Unknown option " + name + ".");
        std::string value;
        if (row->valueName)
        {
            // A value taken from the next argument may itself start with '-', as in "-o -x.pdf".
            if (inlineValue)
                value = *inlineValue;
            else if (i + 1 >= arguments.size())
                throw EUsageError(name + " needs a value.");
            else
                value = arguments[++i];
        }
        else if (inlineValue)
            throw EUsageError(name + " takes no value.");
        // A repeated option simply applies again, so the last occurrence wins.
        row->apply(parse, name, value);
    }
    // --help and --version skip the checks below, so they work without an output or any inputs.
    if (options.help || options.version)
        return options;
    // Both empty and both given are errors alike: exactly one output form is required.
    if (options.outputFile.empty() == options.outputFolder.empty())
        throw EUsageError("Give either -o OUTPUT.pdf or --per-page FOLDER.");
    if (options.inputs.empty())
        throw EUsageError("Give at least one picture file or folder.");
    return options;
}

std::string ResolveTextLanguages(const std::string& value)
{
    if (value == "auto")
    {
        // "auto" is replaced by the list of installed languages.
        const std::vector<std::string> installed = ocr::InstalledLanguages();
        if (installed.empty())
            throw EUsageError("--ocr auto: no text recognition language is installed; install "
                              "the Debian package " +
                              ocr::LanguagePackage("eng") + ".");
        return ocr::JoinLanguages(installed);
    }
    // A named list is returned unchanged when every language's data is installed.
    const std::vector<std::string> missing = ocr::MissingLanguages(value);
    if (missing.empty())
        return value;
    std::string names;
    std::string packages;
    for (const std::string& language : missing)
    {
        // For example, two missing languages give "A, B are not installed; install the Debian
        // packages" followed by both package names separated by a space.
        names += (names.empty() ? "" : ", ") + language;
        packages += (packages.empty() ? "" : " ") + ocr::LanguagePackage(language);
    }
    throw EUsageError("--ocr: the text recognition data for " + names +
                      (missing.size() == 1 ? " is" : " are") +
                      " not installed; install the Debian package" +
                      (missing.size() == 1 ? " " : "s ") + packages + ".");
}

std::string UsageText()
{
    // Help text starts at this column. A title needs at least one space before it, so a line of 24
    // characters fits and one of 25 goes on its own line.
    constexpr std::size_t kHelpColumn = 25;
    std::string text = R"(Usage:
  velmora-cli [OPTIONS] -o OUTPUT.pdf INPUT...       all pages into one PDF
  velmora-cli [OPTIONS] --per-page FOLDER INPUT...   one single-page PDF per page

INPUT is a picture file (one page item per frame), FILE[N] for frame N only (0-based; when
no file of that literal name exists), or a folder (its pictures, not its subfolders, in name
order). Items keep the order of the arguments.

Options (defaults are those of the program's first start):
)";
    for (const TOptionRow& row : OptionRows())
    {
        std::string line = "  " + RowTitle(row);
        // A title too long for the column is written on a line of its own, and its help starts on
        // the next line.
        if (line.size() + 1 > kHelpColumn)
        {
            text += line + "\n";
            line.clear();
        }
        // This pads the title out to the column, or indents the help fully when the title was put
        // on its own line.
        line.resize(kHelpColumn, ' ');
        for (const char c : std::string_view(row.help))
        {
            line += c;
            // Each further help line after '\n' is indented to the same column.
            if (c == '\n')
                line += std::string(kHelpColumn, ' ');
        }
        text += line + "\n";
    }
    text += R"(
Exit status: 0 success, 1 usage error or a margin that leaves no room (nothing written),
2 failed conversion (an existing file is left as it was), 128 + the signal's number when
stopped by SIGINT, SIGTERM or SIGHUP (after the picture in hand; no partial file is left).
)";
    return text;
}

} // namespace cli
