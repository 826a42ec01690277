#include "cli/TCliOptions.h"

#include "convert/PageGeometry.h"
#include "platform/TAscii.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

namespace cli
{

namespace
{

// The whole text as a decimal integer, or nothing.
std::optional<int> ToInt(std::string_view text)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

int IntInRange(const std::string& option, std::string_view text, int low, int high)
{
    const std::optional<int> value = ToInt(text);
    if (!value || *value < low || *value > high)
        throw EUsageError(option + " takes a whole number from " + std::to_string(low) + " to " +
                          std::to_string(high) + ", not \"" + std::string(text) + "\".");
    return *value;
}

// A name from the list (any case) or its index.
int Choice(const std::string& option, std::string_view text,
           const std::vector<std::vector<std::string_view>>& names)
{
    const std::string lower = platform::LowerAscii(text);
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::string_view name : names[i])
            if (lower == name)
                return static_cast<int>(i);
    if (const std::optional<int> index = ToInt(text);
        index && *index >= 0 && *index < static_cast<int>(names.size()))
        return *index;
    std::string known;
    for (const auto& alternatives : names)
        known += (known.empty() ? "" : ", ") + std::string(alternatives.front());
    throw EUsageError(option + " takes one of " + known + " (or its number from 0 to " +
                      std::to_string(names.size() - 1) + "), not \"" + std::string(text) + "\".");
}

bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const auto c = static_cast<unsigned char>(text[i]);
        int follow = 0;
        std::uint32_t code = 0;
        if (c < 0x80)
            follow = 0, code = c;
        else if ((c & 0xE0) == 0xC0)
            follow = 1, code = c & 0x1F;
        else if ((c & 0xF0) == 0xE0)
            follow = 2, code = c & 0x0F;
        else if ((c & 0xF8) == 0xF0)
            follow = 3, code = c & 0x07;
        else
            return false;
        for (int k = 1; k <= follow; ++k)
        {
            if (i + static_cast<std::size_t>(k) >= text.size())
                return false;
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
        static constexpr std::array<std::uint32_t, 4> kMinimum = {0, 0x80, 0x800, 0x10000};
        if (code < kMinimum[static_cast<std::size_t>(follow)] || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(follow) + 1;
    }
    return true;
}

std::string Utf8Text(const std::string& option, const std::string& text)
{
    if (!IsUtf8(text))
        throw EUsageError(option + " takes a UTF-8 text.");
    return text;
}

std::pair<int, int> SizeValue(const std::string& option, std::string_view text)
{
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
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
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
    if (degrees && (*degrees == 0 || *degrees == 90 || *degrees == 180 || *degrees == 270))
        return *degrees;
    if (degrees && *degrees == -90)
        return 270;
    throw EUsageError(option +
                      " takes 0, 90, 180 or 270 (counter-clockwise) or -90 "
                      "(clockwise), not \"" +
                      std::string(text) + "\".");
}

const std::vector<std::vector<std::string_view>> kPaperNames = {{"a0"},
                                                                {"a1"},
                                                                {"a2"},
                                                                {"a3"},
                                                                {"a4"},
                                                                {"a5"},
                                                                {"a6"},
                                                                {"b5"},
                                                                {"letter", "us-letter"},
                                                                {"legal", "us-legal"},
                                                                {"ledger", "us-ledger"},
                                                                {"tabloid", "us-tabloid"},
                                                                {"picture"},
                                                                {"custom"}};
const std::vector<std::vector<std::string_view>> kPositionNames = {
    {"top-left"}, {"top"},         {"top-right"}, {"left"},        {"center", "centre"},
    {"right"},    {"bottom-left"}, {"bottom"},    {"bottom-right"}};
const std::vector<std::vector<std::string_view>> kCompressionNames = {
    {"none", "uncompressed"}, {"rle"}, {"g4"}, {"g3"}, {"jpeg"}, {"lzw"}};

} // namespace

TCliOptions ParseCliArguments(const std::vector<std::string>& arguments)
{
    TCliOptions options;
    int rotation = 0;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-')
        {
            options.inputs.push_back({argument, rotation});
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> inlineValue;
        if (const std::size_t equals = argument.find('=');
            argument.starts_with("--") && equals != std::string::npos)
        {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        auto value = [&]() -> std::string
        {
            if (inlineValue)
                return *inlineValue;
            if (i + 1 >= arguments.size())
                throw EUsageError(name + " needs a value.");
            return arguments[++i];
        };
        auto noValue = [&]()
        {
            if (inlineValue)
                throw EUsageError(name + " takes no value.");
        };

        if (name == "-h" || name == "--help")
            noValue(), options.help = true;
        else if (name == "--version")
            noValue(), options.version = true;
        else if (name == "-q" || name == "--quiet")
            noValue(), options.quiet = true;
        else if (name == "--landscape")
            noValue(), options.landscape = true;
        else if (name == "--page-numbers")
            noValue(), options.pageNumbers = true;
        else if (name == "-o" || name == "--output")
            options.outputFile = value();
        else if (name == "--per-page")
            options.outputFolder = value();
        else if (name == "--settings")
            options.settingsFile = value();
        else if (name == "--paper")
            options.paperChoice = Choice(name, value(), kPaperNames);
        else if (name == "--size")
            options.customSize = SizeValue(name, value());
        else if (name == "--scale")
            options.scale = IntInRange(name, value(), 1, 100);
        else if (name == "--margin")
            options.margin = MarginValue(name, value());
        else if (name == "--position")
            options.position = Choice(name, value(), kPositionNames);
        else if (name == "--grid")
            options.merge = GridValue(name, value());
        else if (name == "--compression")
            options.compression = Choice(name, value(), kCompressionNames);
        else if (name == "--resolution")
            options.quality = IntInRange(name, value(), 0, 100);
        else if (name == "--title")
            options.title = Utf8Text(name, value());
        else if (name == "--author")
            options.author = Utf8Text(name, value());
        else if (name == "--subject")
            options.subject = Utf8Text(name, value());
        else if (name == "--keywords")
            options.keywords = Utf8Text(name, value());
        else if (name == "--rotate")
            rotation = RotationValue(name, value());
        else
            throw EUsageError("Unknown option " + name + ".");
    }
    if (options.help || options.version)
        return options;
    if (options.outputFile.empty() == options.outputFolder.empty())
        throw EUsageError("Give either -o OUTPUT.pdf or --per-page FOLDER.");
    if (options.inputs.empty())
        throw EUsageError("Give at least one picture file or folder.");
    return options;
}

std::string UsageText()
{
    return R"(Usage:
  velmora-cli [OPTIONS] -o OUTPUT.pdf INPUT...       all pages into one PDF
  velmora-cli [OPTIONS] --per-page FOLDER INPUT...   one single-page PDF per page

INPUT is a picture file (one page item per frame), FILE[N] for frame N only (0-based; when
no file of that literal name exists), or a folder (its pictures, not its subfolders, in name
order). Items keep the order of the arguments.

Options (defaults are those of the program's first start):
  --settings FILE        start from a settings file (Options.ini)
  --paper NAME           A0 A1 A2 A3 A4 A5 A6 B5 letter legal ledger tabloid picture custom,
                         or 0-13 (default A4; picture: every page the size of its picture)
  --landscape            turn the paper (named sizes only)
  --size WxH             page size in points, 1-10000 each (selects custom)
  --scale PERCENT        1-100, scale of the picture size as shown in the program
  --margin CM            margin in centimetres, 0-10 (default 1.0)
  --position POS         top-left top top-right left center right bottom-left bottom
                         bottom-right, or 0-8 (default center)
  --grid RxC|none        pictures per page, rows x columns, 1-4 each (default none)
  --compression KIND     none rle g4 g3 jpeg lzw, or 0-5 (default jpeg)
  --resolution Q         share of surplus pixels kept, 0-100 (default 20)
  --page-numbers         number the pages
  --title TEXT, --author TEXT, --subject TEXT, --keywords TEXT
                         document information (UTF-8)
  --rotate DEG           turn the inputs after it: 0 90 180 270 (counter-clockwise) or -90
  -q, --quiet            no progress bar and no list of written files
  -h, --help             show this text
  --version              show the version

Exit status: 0 success, 1 usage error or a margin that leaves no room (nothing written),
2 failed conversion (an existing file is left as it was).
)";
}

} // namespace cli
