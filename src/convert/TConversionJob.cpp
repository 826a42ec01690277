#include "convert/TConversionJob.h"

#include "convert/CellPicture.h"
#include "convert/KeptJpeg.h"
#include "convert/PageGeometry.h"
#include "convert/PageGrid.h"
#include "convert/TConversionPipeline.h"
#include "convert/TStagedFile.h"
#include "ocr/TRecognizerPool.h"
#include "pdf/TFileSink.h"
#include "pdf/TIEPDFBuilder.h"
#include "pdf/TTextLayer.h"
#include "platform/TVersion.h"
#include "settings/TTextTools.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <utility>

namespace convert
{

namespace
{

// The creator entry as the program keeps it: the product name and version with every
// character code raised by one, made when the program is compiled.
constexpr std::string_view kCreatorName = "Velmora ";
constexpr std::string_view kCreatorVersion = platform::kVersion;
constexpr std::array<char, kCreatorName.size() + kCreatorVersion.size() + 1> ShiftedCreator()
{
    std::array<char, kCreatorName.size() + kCreatorVersion.size() + 1> text{};
    std::size_t n = 0;
    for (const char c : kCreatorName)
        text[n++] = static_cast<char>(c + 1);
    for (const char c : kCreatorVersion)
        text[n++] = static_cast<char>(c + 1);
    return text;
}
constexpr auto kCreatorShifted = ShiftedCreator();

pdf::TDocumentInfo DocumentInfo(const ConversionSettings& settings)
{
    pdf::TDocumentInfo info;
    info.title = settings.title;
    info.author = settings.author;
    info.subject = settings.subject;
    info.keywords = settings.keywords;
    info.creator = CreatorText();
    // No creation date given: the builder takes the local time of the save.
    return info;
}

// Writes the document into the staged file; the caller gives it its name afterwards.
void SaveToStaged(pdf::TIEPDFBuilder& builder, TStagedFile& staged,
                  const ConversionSettings& settings)
{
    pdf::TFileSink sink(staged.ReleaseDescriptor(), staged.DisplayName().string());
    builder.SaveToStream(sink, DocumentInfo(settings));
    sink.Close();
}

// A frame read ahead (for the page size of the picture-size choice) and handed out once to
// the loader, so that a picture whose header does not tell its size is decoded only once.
class TReadAheadSource : public IFrameSource
{
public:
    explicit TReadAheadSource(const IFrameSource& source) : m_source(source) {}

    std::optional<imaging::TReadResult> ProbeSize(const std::filesystem::path& path,
                                                  int frame) const override
    {
        return m_source.ProbeSize(path, frame);
    }

    imaging::TReadResult ReadFrame(const std::filesystem::path& path,
                                   const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        // A frame at full size serves any request: a reduced read is only ever optional.
        if (m_held && m_path == path && m_frame == request.frame)
        {
            m_held = false;
            bitmap.Swap(m_bitmap);
            m_bitmap.FreeImage();
            return m_result;
        }
        return m_source.ReadFrame(path, request, bitmap);
    }

    // Reads the whole frame and keeps it for the next ReadFrame of the same frame.
    imaging::TReadResult ReadAhead(const std::filesystem::path& path, int frame)
    {
        m_held = false;
        imaging::TReadRequest request;
        request.frame = frame;
        m_result = m_source.ReadFrame(path, request, m_bitmap);
        m_path = path;
        m_frame = frame;
        m_held = true;
        return m_result;
    }

    void Drop()
    {
        m_held = false;
        m_bitmap.FreeImage();
    }

private:
    const IFrameSource& m_source;
    mutable imaging::TIEBitmap m_bitmap;
    mutable bool m_held = false;
    std::filesystem::path m_path;
    int m_frame = 0;
    imaging::TReadResult m_result;
};

// The page size of one picture in the picture-size choice: the size the list knows, else the
// one the file's header declares, else that of the picture itself (read ahead for the
// loader); a picture that cannot be read gets the size of the size fields.
TPageSize PicturePage(const TPictureItem& item, const ConversionSettings& settings,
                      TReadAheadSource& source)
{
    int width = item.width;
    int height = item.height;
    if (width <= 0 || height <= 0)
    {
        std::optional<imaging::TReadResult> size = source.ProbeSize(item.path, item.frame);
        if (!size)
        {
            try
            {
                size = source.ReadAhead(item.path, item.frame);
            }
            catch (const imaging::EImageError&)
            {
                // The loader reads it again and reports it.
            }
        }
        width = size ? size->fullWidth : 0;
        height = size ? size->fullHeight : 0;
    }
    if (width <= 0 || height <= 0)
        return {std::max(settings.pageWidth, kMinPageSide),
                std::max(settings.pageHeight, kMinPageSide)};
    return PicturePageSize(width, height, item.rotation);
}

// Thrown inside the job when the stop request is seen; ends it as Stopped.
struct TStopped
{
};

// One picture made ready for the page: the page size it asks for (the picture-size choice),
// how it went into its cell, the cell's box and the encoded image. Made on any thread.
struct TPreparedPicture
{
    TPageSize page;
    TCellLoad load;
    TCellBox box;
    std::optional<pdf::TEncodedImage> image;
    pdf::TTextLayer text;         // the words read from the picture (none without a text layer)
    std::string textWarning;      // why a placed picture has no text layer, when one was asked for
    bool textSetUpFailed = false; // the warning is that recognition could not be set up
};

class TJobRun
{
public:
    TJobRun(const std::vector<TPictureItem>& items, const ConversionSettings& settings,
            const TConversionTarget& target, IConversionListener& listener,
            const TJobOptions& options, const IFrameSource& source)
        : m_items(items), m_settings(settings), m_target(target), m_listener(listener),
          m_stop(options.stop), m_jobs(options.jobs), m_source(source),
          m_pictureSize(settings.paperChoice == kPictureSizeChoice), m_shape(GridShapeOf(settings)),
          m_margin(MarginInPoints(settings.margin))
    {
        if (!settings.textLanguages.empty())
            m_recognizers = std::make_unique<ocr::TRecognizerPool>(settings.textLanguages);
    }

    void Run(TConversionOutcome& outcome)
    {
        const int cellsPerPage = m_shape.rows * m_shape.columns;
        if (m_items.empty())
            throw EConversionError("There are no pictures to convert.");
        OpenTarget();
        m_builder = std::make_unique<pdf::TIEPDFBuilder>();

        // The pictures are read, turned, fitted, resampled and encoded ahead (on worker threads
        // when there are several jobs); they are added to the pages here, in list order.
        const int count = static_cast<int>(m_items.size());
        TConversionPipeline<TPreparedPicture> pipeline(
            count, m_jobs, [this](int index) { return Prepare(index); });
        int nextCell = 0;
        for (int i = 0; i < count; ++i)
        {
            const TPictureItem& item = m_items[static_cast<std::size_t>(i)];
            ThrowIfStopped();
            m_listener.PictureStarted(i, count);
            TPreparedPicture prepared = pipeline.Take(i);
            if (i % cellsPerPage == 0)
            {
                StartPage(prepared.page);
                nextCell = 0;
            }
            PlaceInCell(nextCell, prepared);
            ReportPicture(item, prepared, outcome);
            if ((i + 1) % cellsPerPage != 0)
                ++nextCell;
            else
            {
                FinishPage(item, outcome);
                nextCell = 0;
            }
        }
        // Work is left only for a partly filled last page or the single document.
        if (nextCell > 0 || !m_target.ToFolder())
            ThrowIfStopped();
        if (nextCell > 0)
            FinishPage(m_items.back(), outcome);
        if (!m_target.ToFolder())
            SaveDocument(outcome);
    }

    // Frees the page's pictures, the builder with its spooled data and an unsaved file.
    void CleanUp()
    {
        FreePageGrid(m_grid);
        m_images.clear();
        m_texts.clear();
        m_builder.reset();
        m_staged.reset();
        m_outputFolder.reset();
    }

private:
    void OpenTarget()
    {
        if (!m_target.ToFolder())
            // Made before any picture is read, so that a target that may not be replaced (a
            // folder, a FIFO, a device, a read-only file) or a folder that takes no file stops
            // the job at once; the old file keeps its name until the new one is complete.
            m_staged = TStagedFile::Replacing(m_target.outputFile);
        else
            // Held from the start, so that every page lands in the folder the user chose even
            // when its path is changed while the job runs (a page that would land elsewhere
            // fails the job instead).
            m_outputFolder = std::make_unique<platform::THeldFolder>(m_target.outputFolder);
    }

    // A new page, of the picture's own size in the picture-size choice, with an empty grid.
    void StartPage(const TPageSize& picturePage)
    {
        const int cellsPerPage = m_shape.rows * m_shape.columns;
        if (!m_builder)
            m_builder = std::make_unique<pdf::TIEPDFBuilder>();
        m_page =
            m_pictureSize ? picturePage : TPageSize{m_settings.pageWidth, m_settings.pageHeight};
        m_builder->AddPage(m_page.width, m_page.height);
        StartPageGrid(m_grid, m_page.width, m_page.height, m_margin, m_shape.rows, m_shape.columns);
        m_images.clear();
        m_images.resize(static_cast<std::size_t>(cellsPerPage));
        m_texts.clear();
        m_texts.resize(static_cast<std::size_t>(cellsPerPage));
    }

    void PlaceInCell(int cell, TPreparedPicture& prepared)
    {
        static_cast<TCellBox&>(m_grid.Cell(cell)) = prepared.box;
        m_images[static_cast<std::size_t>(cell)] = std::move(prepared.image);
        m_texts[static_cast<std::size_t>(cell)] = std::move(prepared.text);
    }

    // A picture that could not be read, or one left without the text layer asked for (a
    // recognition that could not be set up is told once).
    void ReportPicture(const TPictureItem& item, const TPreparedPicture& prepared,
                       TConversionOutcome& outcome)
    {
        if (prepared.load.unreadable)
        {
            ++outcome.unreadablePictures;
            m_listener.PictureUnreadable(item, prepared.load.reason);
        }
        else if (!prepared.textWarning.empty() &&
                 (!prepared.textSetUpFailed || !m_setUpFailureReported))
        {
            m_setUpFailureReported = m_setUpFailureReported || prepared.textSetUpFailed;
            m_listener.PictureWithoutText(item, prepared.textWarning);
        }
    }

    void SaveDocument(TConversionOutcome& outcome)
    {
        SaveToStaged(*m_builder, *m_staged, m_settings);
        m_staged->CommitReplacing(m_target.outputFile);
        outcome.files.push_back(m_target.outputFile);
        m_listener.FileSaved(m_target.outputFile);
    }

    void ThrowIfStopped() const
    {
        if (m_stop && m_stop->Requested())
            throw TStopped{};
    }

    // Everything about picture index that needs no builder: its page size, its load into a
    // grid of the page's shape, and its image encoded. Runs on the pipeline's threads.
    TPreparedPicture Prepare(int index) const
    {
        const TPictureItem& item = m_items[static_cast<std::size_t>(index)];
        const int cellsPerPage = m_shape.rows * m_shape.columns;
        TReadAheadSource source(m_source);
        TPreparedPicture prepared;
        prepared.page = m_pictureSize ? PicturePage(item, m_settings, source)
                                      : TPageSize{m_settings.pageWidth, m_settings.pageHeight};
        // The cells of a page depend only on its size, so a grid of its own gives the picture
        // the cell it will have on the page.
        PageGrid grid;
        StartPageGrid(grid, prepared.page.width, prepared.page.height, m_margin, m_shape.rows,
                      m_shape.columns);
        const int cell = index % cellsPerPage;
        if (m_settings.keepJpeg)
        {
            if (std::optional<pdf::TEncodedImage> kept = LoadKeptJpeg(grid, cell, item))
            {
                prepared.load.placed = true;
                prepared.box = grid.Cell(cell);
                prepared.image = std::move(kept);
                if (m_recognizers)
                {
                    // The page keeps the file's own bytes; its text is read from the picture
                    // decoded for reading alone, placed in the same box.
                    TReadingPicture reading;
                    LoadReadingPicture(prepared.box, item, m_settings.quality, source, reading);
                    source.Drop();
                    ReadText(reading, prepared);
                }
                return prepared;
            }
        }
        TReadingPicture reading;
        prepared.load = LoadCellPicture(grid, cell, item, m_settings.quality, source,
                                        m_recognizers ? &reading : nullptr);
        source.Drop();
        PageCell& loaded = grid.Cell(cell);
        prepared.box = loaded;
        if (loaded.placedWidth > 0)
            prepared.image = pdf::TIEPDFBuilder::EncodeImage(loaded.bitmap, m_settings.compression);
        if (m_recognizers && loaded.placedWidth > 0)
            ReadText(reading, prepared);
        return prepared;
    }

    // Reads the text of a placed picture for its text layer; what keeps it from having one
    // becomes the picture's warning.
    void ReadText(TReadingPicture& reading, TPreparedPicture& prepared) const
    {
        if (reading.image.Empty())
        {
            prepared.textWarning = "The picture could not be read again for its text.";
            return;
        }
        try
        {
            const ocr::TRecognizerPool::TLease recognizer = m_recognizers->Acquire();
            prepared.text = recognizer->Recognize(reading.image, reading.dpi);
        }
        catch (const ocr::ERecognitionError& error)
        {
            prepared.textWarning = error.what();
            prepared.textSetUpFailed = m_recognizers->LoadedCount() == 0;
            return;
        }
        // The grey copy is not needed any more: free it before the picture waits its turn.
        reading.image = {};
        if (prepared.text.Empty())
            prepared.textWarning = "No text was found in the picture.";
    }

    void FinishPage(const TPictureItem& last, TConversionOutcome& outcome)
    {
        PackAndAnchor(m_grid, m_settings.position);
        // One image per placed picture, rows from the top, columns from the left.
        for (int k = 0; k < m_shape.rows * m_shape.columns; ++k)
        {
            const PageCell& cell = m_grid.Cell(k);
            std::optional<pdf::TEncodedImage>& image = m_images[static_cast<std::size_t>(k)];
            if (cell.placedWidth > 0 && image)
                m_builder->AddEncodedImage(cell.placedWidth, cell.placedHeight, cell.placedX,
                                           cell.placedY, std::move(*image), /*angle=*/0,
                                           /*opacity=*/1);
            image.reset();
        }
        // The text read from the pictures lies over them, invisible, in the same order.
        for (int k = 0; k < m_shape.rows * m_shape.columns; ++k)
        {
            const PageCell& cell = m_grid.Cell(k);
            pdf::TTextLayer& text = m_texts[static_cast<std::size_t>(k)];
            if (cell.placedWidth > 0 && !text.Empty())
                m_builder->AddTextLayer(text, cell.placedX, cell.placedY, cell.placedWidth,
                                        cell.placedHeight);
            text = {};
        }
        if (m_settings.pageNumbers)
            DrawPageNumber(*m_builder, m_page.width, m_page.height);
        if (!m_target.ToFolder())
            return;
        // The page's document is written under a temporary name and then takes the first
        // free name, so that no half-written page and no replaced file is ever left.
        TStagedFile staged(*m_outputFolder);
        SaveToStaged(*m_builder, staged, m_settings);
        std::filesystem::path name;
        do
            name = MakeOutputName(last.path, m_target.outputFolder);
        while (!staged.CommitIfFree(name));
        m_builder.reset();
        outcome.files.push_back(name);
        m_listener.FileSaved(name);
    }

    const std::vector<TPictureItem>& m_items;
    const ConversionSettings& m_settings;
    const TConversionTarget& m_target;
    IConversionListener& m_listener;
    const TStopRequest* m_stop;
    const int m_jobs;
    const IFrameSource& m_source;
    const bool m_pictureSize;
    const TGridShape m_shape;
    const int m_margin;
    PageGrid m_grid; // the current page's cells (boxes only: the pictures come encoded)
    std::vector<std::optional<pdf::TEncodedImage>> m_images; // per cell of the current page
    std::vector<pdf::TTextLayer> m_texts;                    // per cell of the current page
    std::unique_ptr<ocr::TRecognizerPool> m_recognizers;     // with a text layer asked for
    bool m_setUpFailureReported = false;
    std::unique_ptr<pdf::TIEPDFBuilder> m_builder;
    std::unique_ptr<TStagedFile> m_staged;
    std::unique_ptr<platform::THeldFolder> m_outputFolder; // in one-file-per-page mode
    TPageSize m_page;
};

} // namespace

void EmitPageImages(const PageGrid& grid, pdf::TIEPDFBuilder& builder,
                    pdf::TCompression compression)
{
    for (const auto& row : grid.rows)
        for (const PageCell& cell : row)
        {
            if (cell.placedWidth <= 0)
                continue;
            builder.AddImage(cell.placedWidth, cell.placedHeight, cell.placedX, cell.placedY,
                             cell.bitmap, /*angle=*/0, /*opacity=*/1, compression);
        }
}

std::optional<TJobMessage> CheckBeforeConversion(std::size_t pictureCount,
                                                 const ConversionSettings& settings)
{
    if (pictureCount == 0)
        return TJobMessage{"MS_Info", "MS_Tip4"};
    if (!MarginFits(settings))
        return TJobMessage{"MS_Info", "MS_Tip8"};
    return std::nullopt;
}

std::string CreatorText()
{
    return settings::TTextTools::DecodeShifted(kCreatorShifted.data());
}

int PageNumberFontSize(int pageHeight)
{
    const int size = RoundHalfEven(18.0 * pageHeight / 842);
    return std::clamp(size, 8, 18);
}

void DrawPageNumber(pdf::TIEPDFBuilder& builder, int pageWidth, int pageHeight)
{
    const int fontSize = PageNumberFontSize(pageHeight);
    const std::string text = std::to_string(builder.PageCount());
    // The text starts at the middle of the page; its baseline lies 10 points above the foot.
    builder.AddText(text, "Times-Roman", pageWidth / 2, pageHeight - 10 - fontSize, fontSize,
                    /*angle=*/0, /*fillColor=*/0, /*fillOpacity=*/1, /*strokeColor=*/0,
                    /*strokeOpacity=*/1, /*renderMode=*/0, /*lineWidth=*/1);
}

int DefaultJobCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}

TConversionOutcome RunConversion(const std::vector<TPictureItem>& items,
                                 const ConversionSettings& settings,
                                 const TConversionTarget& target, IConversionListener& listener,
                                 const IFrameSource& source)
{
    return RunConversion(items, settings, target, listener, TJobOptions{}, source);
}

TConversionOutcome RunConversion(const std::vector<TPictureItem>& items,
                                 const ConversionSettings& settings,
                                 const TConversionTarget& target, IConversionListener& listener,
                                 const TJobOptions& options, const IFrameSource& source)
{
    TConversionOutcome outcome;
    TJobRun run(items, settings, target, listener, options, source);
    try
    {
        listener.ConversionStarted(static_cast<int>(items.size()), "MS_Processing");
        run.Run(outcome);
        outcome.success = true;
        outcome.end = TConversionEnd::Succeeded;
    }
    catch (const TStopped&)
    {
        outcome.end = TConversionEnd::Stopped;
    }
    catch (const std::exception& error)
    {
        outcome.cause = error.what();
    }
    catch (...)
    {
        outcome.cause = "An unexpected error ended the conversion.";
    }
    run.CleanUp();
    if (outcome.success)
    {
        outcome.message = {"MS_Info", "MS_Success"};
        outcome.shownTarget = target.ToFolder() ? target.outputFolder : target.outputFile;
    }
    else if (outcome.end == TConversionEnd::Failed)
        outcome.message = {"MS_Error", "MS_Tip5"};
    listener.ConversionFinished(outcome);
    return outcome;
}

} // namespace convert
