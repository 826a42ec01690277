#pragma once

#include "convert/ConversionSettings.h"
#include "convert/IFrameSource.h"
#include "convert/TPictureItem.h"
#include "convert/TStopRequest.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pdf
{
class TIEPDFBuilder;
}

namespace convert
{

// Where a conversion writes: one document (outputFile) or one document per page into a folder
// (outputFolder). Exactly one of the two is set.
struct TConversionTarget
{
    std::filesystem::path outputFile;
    std::filesystem::path outputFolder;
    bool ToFolder() const { return outputFile.empty(); }
};

// A message for the user, by message-table keys.
struct TJobMessage
{
    std::string captionKey; // "MS_Info" or "MS_Error"
    std::string textKey;    // "MS_Tip4", "MS_Success", ...
};

// How a conversion ended: every document written, an error, or a stop request honoured (neither
// success nor failure: no message is due).
enum class TConversionEnd
{
    Succeeded,
    Failed,
    Stopped
};

// How a conversion ended.
struct TConversionOutcome
{
    bool success = false; // end == Succeeded
    TConversionEnd end = TConversionEnd::Failed;
    TJobMessage message;               // MS_Info/MS_Success or MS_Error/MS_Tip5; empty after a stop
    std::filesystem::path shownTarget; // the file or folder to show after success
    std::string cause;                 // after a failure: what went wrong, in full
    std::vector<std::filesystem::path> files; // documents written, in order
    int unreadablePictures = 0;
};

// What the windows (or the command line) hear of a running conversion. Every call comes from
// the thread that runs the job; a window's listener lets pending events run in PictureStarted.
class IConversionListener
{
public:
    virtual ~IConversionListener() = default;
    // The job starts: pictureCount pictures; statusKey names the status text ("MS_Processing").
    // From here until ConversionFinished the caller leaves the settings and the pictures it
    // passed as they are and starts no other job.
    virtual void ConversionStarted(int pictureCount, std::string_view statusKey) = 0;
    // Picture index (0-based) of pictureCount is taken up; index + 1 parts are complete.
    virtual void PictureStarted(int index, int pictureCount) = 0;
    // The picture could not be read; its cell stays empty and the job goes on.
    virtual void PictureUnreadable(const TPictureItem& item, const std::string& reason) = 0;
    // With a text layer asked for: the picture gets none (no text found in it, or text
    // recognition could not be set up or failed); the picture itself is on its page and the job
    // goes on. A recognition that cannot be set up is reported once, with the first picture.
    virtual void PictureWithoutText(const TPictureItem& item, const std::string& reason)
    {
        (void)item;
        (void)reason;
    }
    // A document has been saved under its final name.
    virtual void FileSaved(const std::filesystem::path& file) = 0;
    // The job is over and its clean-up has run: the caller may change the settings and start
    // another job again. The outcome says what to report.
    virtual void ConversionFinished(const TConversionOutcome& outcome) = 0;
};

// How a conversion is run, beyond what it writes.
struct TJobOptions
{
    // Looked at before each picture and before a save; when set, the job ends as Stopped:
    // no partial document is left, an existing file of the target's name stays as it was,
    // and in one-file-per-page mode the pages already written stay. May be null.
    const TStopRequest* stop = nullptr;
    // How many threads prepare pictures (read, turn, fit, resample, encode) ahead of the
    // writer; 1 does everything on the calling thread. The documents are the same byte for
    // byte whatever the number. Values below 1 count as 1.
    int jobs = 1;
};

// The number of processors this process may run on (at least 1): the default for jobs.
int DefaultJobCount();

// The checks made before a target is asked for: an empty list gives MS_Tip4, a margin that
// leaves no room gives MS_Tip8 (both with caption MS_Info); nothing when the job may run.
std::optional<TJobMessage> CheckBeforeConversion(std::size_t pictureCount,
                                                 const ConversionSettings& settings);

// The product identification written as the document's creator.
std::string CreatorText();

// Adds the page number (the builder's page count) at the foot of the current page in
// Times-Roman, the font size following the page height.
void DrawPageNumber(pdf::TIEPDFBuilder& builder, int pageWidth, int pageHeight);
// 18 points on a page 842 high and in proportion on others (pageHeight x 18 / 842, rounded
// with halves to even), kept within 8 to 18.
int PageNumberFontSize(int pageHeight);

// Turns the pictures into PDF: every page into outputFile, or one document per page into
// outputFolder (named after the page's last picture, never replacing a file). A document
// reaches its name only once complete: a failed single-file conversion leaves an existing file
// of that name untouched and no partial file; in folder mode the pages finished before the
// error stay. Unreadable pictures leave empty cells. Never throws: the outcome (also handed to
// the listener) says how it ended. The listener is called on the thread that called
// RunConversion, whatever options.jobs says, and PictureStarted comes in list order.
TConversionOutcome RunConversion(const std::vector<TPictureItem>& items,
                                 const ConversionSettings& settings,
                                 const TConversionTarget& target, IConversionListener& listener,
                                 const IFrameSource& source = DefaultFrameSource());
TConversionOutcome RunConversion(const std::vector<TPictureItem>& items,
                                 const ConversionSettings& settings,
                                 const TConversionTarget& target, IConversionListener& listener,
                                 const TJobOptions& options,
                                 const IFrameSource& source = DefaultFrameSource());

} // namespace convert
