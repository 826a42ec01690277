/*
 * Runs one command-line conversion from the arguments to the exit status. Run works in a fixed
 * order: parse the arguments, answer --help or --version, build the settings (a settings file's
 * values with command-line options over them), check the output target, expand the inputs, refuse
 * an empty or unplaceable job, then convert while TCliListener reports on out and err.
 * ReportOutcome then maps the end of the conversion to a status. Every EUsageError thrown before
 * the conversion becomes kExitUsage with a hint to --help, and RunCli turns any other
 * std::exception into kExitFailed.
 */
#include "cli/RunCli.h"

#include "cli/TCliInputs.h"
#include "cli/TCliOptions.h"
#include "cli/TCliSignals.h"
#include "convert/PageGeometry.h"
#include "convert/TConversionJob.h"
#include "platform/TFileReplacement.h"
#include "platform/TUtf8.h"
#include "platform/TVersion.h"
#include "settings/TIniFile.h"
#include "settings/TStoredSettings.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace cli
{

namespace
{

namespace fs = std::filesystem;

constexpr const char* kProgramName = "velmora-cli";
// The progress bar's width in cells: '#' for pictures started and '.' for the rest.
constexpr int kBarWidth = 30;

// One line on err: the program's name, the text made printable, the end of the line.
void Say(std::ostream& err, const std::string& text)
{
    err << kProgramName << ": " << PrintableText(text) << "\n";
}

// Progress on a terminal, warnings and the written files.
class TCliListener : public convert::IConversionListener
{
public:
    TCliListener(std::ostream& out, std::ostream& err, bool showProgress, bool quiet)
        : m_out(out), m_err(err), m_showProgress(showProgress), m_quiet(quiet)
    {
    }

    void ConversionStarted(int, std::string_view) override {}

    // Draws the bar as a picture starts, counting that picture as done. For index 4 of 12, done is
    // 5 and filled is 5 * 30 / 12 = 12 cells by integer division, so the line shows twelve '#',
    // eighteen '.' and "5/12". A count of 0 gives a full bar instead of a division by zero.
    void PictureStarted(int index, int pictureCount) override
    {
        if (!m_showProgress)
            return;
        const int done = index + 1;
        const int filled = pictureCount > 0 ? done * kBarWidth / pictureCount : kBarWidth;
        // The leading carriage return draws each bar over the last one on the same line; the flush
        // shows it without a newline.
        m_err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
              << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] " << done
              << "/" << pictureCount << std::flush;
        m_barShown = true;
    }

    void PictureUnreadable(const convert::TPictureItem& item, const std::string& reason) override
    {
        // Clears the bar first so the warning does not run on after the bar's characters.
        ClearBar();
        std::string text = "warning: cannot read " + item.path.string();
        // Frame 0 is not named, so a single-frame picture's message names only the file.
        if (item.frame != 0)
            text += " (frame " + std::to_string(item.frame) + ")";
        Say(m_err, text + "; its place stays empty. " + reason);
    }

    void PictureWithoutText(const convert::TPictureItem& item, const std::string& reason) override
    {
        ClearBar();
        m_err << kProgramName << ": warning: no text layer for " << item.path.string();
        if (item.frame != 0)
            m_err << " (frame " << item.frame << ")";
        m_err << ". " << reason << "\n";
    }

    void FileSaved(const fs::path& file) override
    {
        // Quiet mode hides only this list of written files; warnings and errors on err still
        // appear.
        if (m_quiet)
            return;
        ClearBar();
        // Each written file is one line on out, flushed at once so a reader of the pipe sees each
        // path as soon as it is saved.
        m_out << PrintableText(file.string()) << "\n" << std::flush;
    }

    void ConversionFinished(const convert::TConversionOutcome&) override
    {
        // Ends an open bar line so that the messages of ReportOutcome start on their own line.
        if (m_barShown)
            m_err << "\n";
        m_barShown = false;
    }

private:
    // Returns to the start of the line and erases it. m_barShown stays true, so the next
    // PictureStarted redraws on that line and ConversionFinished still ends it.
    void ClearBar()
    {
        if (m_barShown)
            m_err << "\r\033[K";
    }

    std::ostream& m_out;
    std::ostream& m_err;
    bool m_showProgress;
    bool m_quiet;
    // True from the first bar drawn until ConversionFinished; it tells whether err's current line
    // holds a bar.
    bool m_barShown = false;
};

// The settings of a first start, or those of the settings file, with the command line's
// options over them.
convert::ConversionSettings BuildSettings(const TCliOptions& options)
{
    // Left default-constructed when no settings file is named, so first-start values fill every
    // option the command line leaves out.
    settings::TStoredSettings stored;
    if (options.settingsFile)
    {
        std::error_code ec;
        // The error code keeps a missing path, a folder or an unreachable path from throwing here;
        // each gets the same usage error.
        if (!fs::is_regular_file(*options.settingsFile, ec))
            throw EUsageError("The settings file " + options.settingsFile->string() +
                              " does not exist.");
        // Any failure to load or read the file becomes a usage error, so it ends with kExitUsage
        // and the --help hint rather than kExitFailed.
        try
        {
            stored = settings::ReadSettings(settings::TIniFile::Load(*options.settingsFile),
                                            settings::TEdition::Current);
        }
        catch (const std::exception& error)
        {
            throw EUsageError("Cannot read the settings file: " + std::string(error.what()));
        }
    }

    convert::ConversionSettings result;
    // An option given on the command line wins, and the stored value fills the rest. Merge and
    // compression are stored as indexes and mapped to their values.
    result.paperChoice = options.paperChoice.value_or(stored.paperSize);
    result.landscape = options.landscape.value_or(stored.landscape);
    result.scale = options.scale.value_or(stored.scale);
    result.margin = options.margin.value_or(stored.margin);
    result.position = options.position.value_or(stored.position);
    result.merge = options.merge.value_or(convert::MergeTextOfIndex(stored.merge));
    result.compression = options.compression.value_or(pdf::CompressionOfIndex(stored.compression));
    result.quality = options.quality.value_or(stored.jpegQuality);
    result.pageNumbers = options.pageNumbers.value_or(stored.pageNumbers);
    result.keepJpeg = options.keepJpeg.value_or(stored.keepJpeg);
    // The document's metadata has no stored value and stays empty unless given.
    result.title = options.title.value_or("");
    result.author = options.author.value_or("");
    result.subject = options.subject.value_or("");
    result.keywords = options.keywords.value_or("");
    // Without the option, the languages keep ConversionSettings' own default rather than a stored
    // value.
    if (options.textLanguages)
        result.textLanguages = ResolveTextLanguages(*options.textLanguages);
    int customWidth = stored.customWidth;
    int customHeight = stored.customHeight;
    // An explicit custom size overrides any paper choice, whether it came from the file or from
    // the command line.
    if (options.customSize)
    {
        result.paperChoice = convert::kCustomChoice;
        customWidth = options.customSize->first;
        customHeight = options.customSize->second;
    }
    // The custom size comes from the command line or else the settings file, and is passed even
    // when the choice is not custom.
    convert::ApplyPaperChoice(result, customWidth, customHeight);
    return result;
}

convert::TConversionTarget BuildTarget(const TCliOptions& options)
{
    std::error_code ec;
    convert::TConversionTarget target;
    // A non-empty output folder selects the one-file-per-page target; otherwise the single output
    // file is used.
    if (!options.outputFolder.empty())
    {
        const fs::file_status status = fs::status(options.outputFolder, ec);
        // A missing path, or a non-folder along the path, is not an error here: the status then
        // reads as not found and the "does not exist" message follows. Other errors, such as a
        // denied permission, are reported with their message.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
            throw EUsageError("The output folder " + options.outputFolder.string() +
                              " cannot be reached: " + ec.message() + ".");
        if (!fs::exists(status))
            throw EUsageError("The output folder " + options.outputFolder.string() +
                              " does not exist.");
        if (!fs::is_directory(status))
            throw EUsageError(options.outputFolder.string() + " is not a folder.");
        target.outputFolder = options.outputFolder;
        return target;
    }
    // Only a folder is refused here. The file need not exist yet, and an error while checking
    // counts as not a folder.
    if (fs::is_directory(options.outputFile, ec))
        throw EUsageError(options.outputFile.string() + " is a folder; -o takes a file name.");
    target.outputFile = options.outputFile;
    return target;
}

std::string MarginRefusal(const convert::ConversionSettings& settings)
{
    // std::to_string gives six decimals, so trailing zeros and then a bare point are trimmed: 1.5
    // becomes "1.500000" and then "1.5", and 2 becomes "2.000000", then "2.", then "2".
    std::string margin = std::to_string(settings.margin);
    margin.erase(margin.find_last_not_of('0') + 1);
    if (!margin.empty() && margin.back() == '.')
        margin.pop_back();
    return "The margin of " + margin +
           " cm leaves less than 50 points of the page between "
           "the margins; choose a smaller margin or a larger page. Nothing was written.";
}

// "SIGINT" and the like.
std::string SignalName(int signalNumber)
{
    // Any other number, including 0 when no stop state was given, prints as "signal N".
    switch (signalNumber)
    {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + std::to_string(signalNumber);
    }
}

// Never a FIFO or a device, nor the settings file or a picture under another name.
void CheckOutputFile(const fs::path& outputFile, const TCliOptions& options,
                     const std::vector<convert::TPictureItem>& items)
{
    // Each path the output must not replace, labelled for the message: the settings file when one
    // is named, and every input picture.
    std::vector<platform::TKeptFile> kept;
    if (options.settingsFile)
        kept.push_back({*options.settingsFile, "the settings file"});
    for (const convert::TPictureItem& item : items)
        kept.push_back({item.path, "one of the pictures"});
    try
    {
        platform::CheckReplaceableTarget(outputFile, kept);
    }
    catch (const platform::EFileError& error)
    {
        // The file error becomes a usage error, so Run reports it with kExitUsage before anything
        // is converted.
        throw EUsageError(std::string(error.what()) + ". Nothing was written.");
    }
}

// The end of a conversion told on err, and the exit status it gives: a stop by a signal, a
// failure, or success. Each says what became of the output.
int ReportOutcome(const convert::TConversionOutcome& outcome,
                  const convert::TConversionTarget& target, bool targetExisted,
                  const TCliStop* stop, std::ostream& err)
{
    // A stop is checked before success, so a stopped job never reports success. The status is 128
    // plus the signal's number, for example 130 for signal 2; with no stop state the number is 0
    // and the status is 128.
    if (outcome.end == convert::TConversionEnd::Stopped)
    {
        const int signalNumber = stop ? stop->signal.load() : 0;
        std::string text = "Stopped by " + SignalName(signalNumber) + ".";
        // targetExisted can be true only for a single-file target; a folder target reports how
        // many page files were already written.
        if (targetExisted)
            text += " " + target.outputFile.string() + " was left as it was.";
        else if (!target.ToFolder())
            text += " No file was written.";
        else
            text += " The " + std::to_string(outcome.files.size()) +
                    " page file(s) written before were kept.";
        Say(err, text);
        return kExitSignalBase + signalNumber;
    }
    if (!outcome.success)
    {
        Say(err, "The conversion failed: " + outcome.cause);
        if (targetExisted)
            Say(err, target.outputFile.string() + " was left as it was.");
        else if (!target.ToFolder())
            Say(err, "No file was written.");
        else if (!outcome.files.empty())
            Say(err, "The " + std::to_string(outcome.files.size()) +
                         " page file(s) written before the error were kept.");
        return kExitFailed;
    }
    return kExitSuccess;
}

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
        bool errIsTerminal, TCliStop* stop)
{
    TCliOptions options;
    convert::ConversionSettings settings;
    convert::TConversionTarget target;
    std::vector<convert::TPictureItem> items;
    try
    {
        // Help and version return before the settings are built, so a bad settings file cannot
        // block them.
        options = ParseCliArguments(arguments);
        if (options.help)
        {
            out << UsageText();
            return kExitSuccess;
        }
        if (options.version)
        {
            out << kProgramName << " " << platform::kVersion << "\n";
            return kExitSuccess;
        }
        // The order decides which usage error is shown when several apply: settings, then target,
        // then inputs. The first one thrown ends the run.
        settings = BuildSettings(options);
        target = BuildTarget(options);
        std::vector<std::string> warnings;
        items = ExpandInputs(options.inputs, &warnings);
        // Input warnings are printed even when a later check throws.
        for (const std::string& warning : warnings)
            Say(err, "warning: " + warning);
        // Needs the expanded items, so it runs after ExpandInputs; a folder target is not checked
        // this way.
        if (!target.ToFolder())
            CheckOutputFile(target.outputFile, options, items);
    }
    catch (const EUsageError& error)
    {
        Say(err, error.what());
        err << "Try '" << kProgramName << " --help' for more information.\n";
        return kExitUsage;
    }

    // Runs outside the try because it returns a refusal rather than throwing. The refusal with
    // that text key is reported as inputs without pictures, and any other refusal as a margin that
    // leaves no room; both end with kExitUsage.
    if (const auto refusal = convert::CheckBeforeConversion(items.size(), settings))
    {
        if (refusal->textKey == "MS_Tip4")
            Say(err, "The inputs hold no pictures. Nothing was written.");
        else
            Say(err, MarginRefusal(settings));
        return kExitUsage;
    }

    std::error_code ec;
    // Recorded before the conversion, which may create the file, so the report can tell an old
    // file left alone from none written. An error while checking counts as not existing.
    const bool targetExisted = !target.ToFolder() && fs::exists(target.outputFile, ec);
    // The bar is drawn only when err is a terminal and quiet is off.
    TCliListener listener(out, err, errIsTerminal && !options.quiet, options.quiet);
    convert::TJobOptions jobOptions;
    jobOptions.stop = stop ? &stop->request : nullptr;
    // The command line's job count, or the default when none is given.
    jobOptions.jobs = options.jobs.value_or(convert::DefaultJobCount());
    const convert::TConversionOutcome outcome =
        convert::RunConversion(items, settings, target, listener, jobOptions);
    return ReportOutcome(outcome, target, targetExisted, stop, err);
}

} // namespace

// Walks the text one UTF-8 sequence at a time. A malformed position (length 0), a C0 control byte,
// DEL, or a two-byte C1 sequence is written as \xNN per byte, so ESC becomes \x1b and C2 85
// becomes \xc2\x85. A malformed byte is escaped alone and the walk resumes at the next byte, so
// one bad byte does not swallow the valid text after it.
std::string PrintableText(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string printable;
    // The input size is only a lower bound, since each escaped byte adds three characters.
    printable.reserve(text.size());
    const auto escape = [&printable](unsigned char byte)
    {
        printable += "\\x";
        printable += kHex[byte >> 4];
        printable += kHex[byte & 0xF];
    };
    std::size_t pos = 0;
    while (pos < text.size())
    {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const std::size_t length = platform::TUtf8::SequenceLength(text, pos);
        // U+0080 to U+009F (C2 80 to C2 9F) are the C1 controls; some terminals obey them.
        const bool c1 =
            length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0;
        if (length == 0 || byte < 0x20 || byte == 0x7F || c1)
        {
            const std::size_t count = c1 ? 2 : 1;
            for (std::size_t i = 0; i < count; ++i)
                escape(static_cast<unsigned char>(text[pos + i]));
            pos += count;
            continue;
        }
        printable.append(text, pos, length);
        pos += length;
    }
    return printable;
}

int RunCli(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
           bool errIsTerminal, TCliStop* stop)
{
    try
    {
        std::vector<std::string> arguments;
        // argv[0], the program's own path, is skipped because it is not an argument.
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        return Run(arguments, out, err, errIsTerminal, stop);
    }
    catch (const std::exception& error)
    {
        // Any std::exception not already turned into a usage error ends here as a failure, so
        // RunCli returns a status instead of throwing.
        Say(err, error.what());
        return kExitFailed;
    }
}

} // namespace cli
