/*
 * Keeps the table of known picture formats and an ordered list of readers, and picks a reader for
 * a file by asking each, in turn, whether it recognises the file's first bytes. The constructor
 * collects the format ids the readers claim into a sorted, duplicate-free list, so extension
 * checks and the format list only offer formats some reader handles. Every read goes through
 * ReaderFor and then the chosen reader; ReadFrame frees the bitmap on any failure, and
 * ReadPictureReduced shrinks a result larger than the fitted size. The free functions at the end
 * forward to one default registry built on first use.
 */
#include "imaging/TFormatRegistry.h"
#include "platform/TAscii.h"

#include "imaging/TJpegReader.h"
#include "imaging/TPngReader.h"
#include "imaging/TRegularFile.h"
#include "imaging/TTiffReader.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace imaging
{

namespace
{

// The number of leading bytes handed to each reader's Sniff; the file's full size is passed with
// them.
constexpr std::size_t kSniffBytes = 4096;

// path::extension keeps the dot and callers may omit it, so both forms are accepted; only one dot
// is removed, so "..png" stays ".png" and matches nothing.
std::string_view WithoutDot(std::string_view extension)
{
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    return extension;
}

} // namespace

const std::vector<TPictureFormat>& TFormatRegistry::FormatTable()
{
    // Extensions are stored upper-case without a dot, the form IsAcceptedExtension compares
    // against; a format with an empty list can appear in RegisteredFormats but is never accepted
    // by extension.
    static const std::vector<TPictureFormat> kTable = {
        {1, "TIFF Image", {"TIFF", "TIF", "FAX", "G3N", "G3F", "XIF"}, true},
        {2, "GIF Image", {"GIF"}, true},
        {3, "JPEG Image", {"JPEG", "JPG", "JPE", "JIF", "JFIF"}, true},
        {4, "PaintBrush", {"PCX"}, true},
        {5, "Windows Bitmap", {"BMP", "DIB", "RLE"}, true},
        {6, "Windows Icon", {"ICO"}, true},
        {7, "Windows Cursor", {"CUR"}, true},
        {8, "Portable Network Graphics", {"PNG"}, true},
        {9, "Windows Metafile", {"WMF"}, true},
        {10, "Enhanced Metafile", {"EMF"}, true},
        {11, "Targa Image", {"TARGA", "TGA", "VDA", "ICB", "VST", "PIX"}, true},
        {12, "Portable Pixmap", {"PXM", "PPM", "PGM", "PBM"}, true},
        {13, "JPEG2000", {"JP2"}, true},
        {14, "JPEG2000 Code Stream", {"J2K", "JPC", "J2C"}, true},
        {16, "Wireless Bitmap", {"WBMP"}, true},
        {17, "PostScript", {"PS", "EPS"}, false},
        {18, "Adobe PDF", {"PDF"}, false},
        {19, "Multipage PCX", {"DCX"}, true},
        {20,
         "Camera Raw Image",
         {"CRW", "CR2", "CR3", "DNG", "NEF", "RAW", "RAF", "X3F", "ORF", "SRF", "MRW", "DCR",
          "BAY", "PEF", "SR2", "ARW", "KDC", "MEF", "3FR", "K25", "ERF", "CAM", "CS1", "DC2",
          "DCS", "FFF", "MDC", "MOS", "NRW", "PTX", "PXN", "RDC", "RW2", "RWL", "IIQ", "SRW"},
         true},
        {21, "Raw Bitmap", {}, false},
        {24, "Photoshop PSD", {"PSD", "PSB"}, true},
        {25, "Vector Objects File", {"IEV"}, false},
        {26, "ImageEn Layers", {"IEN", "IMAGEEN", "LYR"}, false},
        {27, "Vector Advanced File", {"ALL"}, false},
        {28, "DICOM Medical Image", {"DICOM", "DCM", "DIC", "V2"}, true},
        {29, "Microsoft HD Photo", {"WDP", "HDP", "JXR"}, true},
        {31, "Scalable Vector Graphics", {"SVG"}, false},
        {32, "DirectDraw Surface", {"DDS"}, true},
        {33, "High Efficiency Image File", {"HEIC", "HEIF", "HEICS", "AVCS", "HEIFS"}, true},
        {34, "WebP", {"WEBP"}, true},
        {99, "Other Windows Images", {}, false},
    };
    return kTable;
}

bool TFormatRegistry::IsVideoExtension(std::string_view extension)
{
    static constexpr std::string_view kVideo[] = {"AVI", "MPE", "MPG", "MPEG", "WMV"};
    // Example: ".mpg" becomes "MPG" and matches.
    const std::string upper = platform::UpperAscii(WithoutDot(extension));
    return std::find(std::begin(kVideo), std::end(kVideo), upper) != std::end(kVideo);
}

TFormatRegistry::TFormatRegistry(std::vector<std::unique_ptr<IPictureReader>> readers)
    : m_readers(std::move(readers))
{
    // An id claimed by two readers is kept once after the sort and unique; IsFormatRegistered's
    // binary search needs the sorted order.
    for (const auto& reader : m_readers)
        for (const int id : reader->FormatIds())
            m_registeredIds.push_back(id);
    std::sort(m_registeredIds.begin(), m_registeredIds.end());
    m_registeredIds.erase(std::unique(m_registeredIds.begin(), m_registeredIds.end()),
                          m_registeredIds.end());
}

const TFormatRegistry& TFormatRegistry::Default()
{
    // Built once, on the first call; the push order below is the order in which ReaderFor asks the
    // readers to sniff, and the first that accepts wins.
    static const TFormatRegistry kRegistry = []
    {
        std::vector<std::unique_ptr<IPictureReader>> readers;
        readers.push_back(std::make_unique<TJpegReader>());
        readers.push_back(std::make_unique<TPngReader>());
        // Camera raw files often wear a TIFF container (DNG, CR2, NEF, ARW, PEF), so the
        // long-tail readers (LibRaw among them) are asked before the TIFF reader. None of them
        // takes a plain TIFF: its first bytes fit no other signature.
        for (auto& reader : MakeLongTailReaders())
            readers.push_back(std::move(reader));
        readers.push_back(std::make_unique<TTiffReader>());
        return TFormatRegistry(std::move(readers));
    }();
    return kRegistry;
}

bool TFormatRegistry::IsFormatRegistered(int id) const
{
    // Relies on the constructor having sorted m_registeredIds.
    return std::binary_search(m_registeredIds.begin(), m_registeredIds.end(), id);
}

std::vector<TPictureFormat> TFormatRegistry::RegisteredFormats() const
{
    std::vector<TPictureFormat> formats;
    // Keeps FormatTable's order, filtering out formats no reader claims.
    for (const TPictureFormat& format : FormatTable())
        if (IsFormatRegistered(format.id))
            formats.push_back(format);
    return formats;
}

bool TFormatRegistry::IsAcceptedExtension(std::string_view extension) const
{
    const std::string upper = platform::UpperAscii(WithoutDot(extension));
    // An empty extension ("" or ".") and the video extensions are refused before the table is
    // searched.
    if (upper.empty() || IsVideoExtension(upper))
        return false;
    for (const TPictureFormat& format : FormatTable())
    {
        if (IsFormatRegistered(format.id) &&
            std::find(format.extensions.begin(), format.extensions.end(), upper) !=
                format.extensions.end())
            return true;
    }
    return false;
}

bool TFormatRegistry::HasAcceptedExtension(const std::filesystem::path& path) const
{
    // Example: "photo.jpg" gives ".jpg", which becomes "JPG".
    return IsAcceptedExtension(path.extension().string());
}

bool TFormatRegistry::IsAcceptedPictureFile(const std::filesystem::path& path) const
{
    std::error_code error;
    // The extension is checked first, so no file system query is made for a wrong one; the
    // error_code overloads report failure through error instead of throwing.
    return HasAcceptedExtension(path) && std::filesystem::exists(path, error) &&
           !std::filesystem::is_directory(path, error);
}

const IPictureReader& TFormatRegistry::ReaderFor(const std::filesystem::path& path) const
{
    const TRegularFile file(path);
    // An empty file is refused before any reader sniffs it.
    if (file.Size() == 0)
        throw EImageError(path, "The file is empty.");
    const std::vector<std::uint8_t> head = file.ReadHead(kSniffBytes);
    // The first reader whose Sniff accepts the head is used; when none does, the read fails with
    // EImageError.
    for (const auto& reader : m_readers)
        if (reader->Sniff(head, file.Size()))
            return *reader;
    throw EImageError(path, "The file's content is not a picture format that can be read.");
}

int TFormatRegistry::CountFrames(const std::filesystem::path& path) const
{
    return CountFramesAndTotal(path).readable;
}

TFrameCount TFormatRegistry::CountFramesAndTotal(const std::filesystem::path& path) const
{
    // A reader reporting 0 or a negative count gives a total of 1; the readable count is further
    // capped at kMaxFrames.
    const int total = std::clamp(ReaderFor(path).FrameCount(path), 1, kMaxCountedFrames);
    return {std::min(total, kMaxFrames), total};
}

std::optional<TReadResult> TFormatRegistry::ProbeSize(const std::filesystem::path& path,
                                                      int frame) const
{
    // A negative frame gives nothing without opening the file.
    if (frame < 0)
        return std::nullopt;
    try
    {
        return ReaderFor(path).ProbeSize(path, frame);
    }
    catch (const EImageError&)
    {
        // Only EImageError is turned into nothing; any other exception from the reader propagates.
        return std::nullopt;
    }
}

TReadResult TFormatRegistry::ReadFrame(const std::filesystem::path& path,
                                       const TReadRequest& request, TIEBitmap& bitmap) const
{
    if (request.frame < 0)
        throw EImageError(path, "There is no picture with a negative number.");
    try
    {
        const TReadResult result = ReaderFor(path).ReadFrame(path, request, bitmap);
        // A reader that returns without filling the bitmap counts as a failure.
        if (bitmap.IsEmpty())
            throw EImageError(path, "The file holds no picture.");
        return result;
    }
    catch (...)
    {
        // On any exception the bitmap is freed so the caller never keeps a partly filled one, and
        // the same exception is rethrown.
        bitmap.FreeImage();
        throw;
    }
}

TReadResult TFormatRegistry::ReadPicture(const std::filesystem::path& path, int frame,
                                         TIEBitmap& bitmap) const
{
    // Zero bounds; ReadPictureReduced routes any non-positive bound here too.
    return ReadFrame(path, TReadRequest{frame, 0, 0}, bitmap);
}

TReadResult TFormatRegistry::ReadPictureReduced(const std::filesystem::path& path, int frame,
                                                int maxWidth, int maxHeight,
                                                TIEBitmap& bitmap) const
{
    if (maxWidth <= 0 || maxHeight <= 0)
        return ReadPicture(path, frame, bitmap);
    TReadRequest request{frame, maxWidth, maxHeight};
    // The embedded thumbnail may serve only when both bounds fit within kMaxEmbeddedThumbnailBox.
    request.mayUseEmbeddedThumbnail =
        maxWidth <= kMaxEmbeddedThumbnailBox && maxHeight <= kMaxEmbeddedThumbnailBox;
    const TReadResult result = ReadFrame(path, request, bitmap);
    // Readers without a reduced decode deliver the full picture: shrink it to the fitted size
    // of the full picture (a reader that decoded smaller is brought to the same size).
    if (result.fullWidth > 0 && result.fullHeight > 0)
    {
        // Example: a 4000x3000 picture in an 800x800 box gives fit = min(1, 0.2, 0.267) = 0.2, so
        // 800x600; the 1.0 keeps a smaller picture from being enlarged.
        const double fit = std::min({1.0, static_cast<double>(maxWidth) / result.fullWidth,
                                     static_cast<double>(maxHeight) / result.fullHeight});
        // std::max keeps a side at least 1: 10000x10 in a 100x100 box gives fit 0.01 and a height
        // of lround(0.1) = 0, raised to 1.
        const int width = std::max(1, static_cast<int>(std::lround(result.fullWidth * fit)));
        const int height = std::max(1, static_cast<int>(std::lround(result.fullHeight * fit)));
        // Each side only shrinks: a 900x500 bitmap against 800x600 becomes 800x500, and a 400x300
        // one is left as it is.
        if (bitmap.Width() > width || bitmap.Height() > height)
            bitmap.Resample(std::min(width, bitmap.Width()), std::min(height, bitmap.Height()));
    }
    return result;
}

// These functions use the shared default registry, so the first call anywhere builds it.
bool IsFormatRegistered(int id)
{
    return TFormatRegistry::Default().IsFormatRegistered(id);
}

bool HasAcceptedExtension(const std::filesystem::path& path)
{
    return TFormatRegistry::Default().HasAcceptedExtension(path);
}

bool IsAcceptedPictureFile(const std::filesystem::path& path)
{
    return TFormatRegistry::Default().IsAcceptedPictureFile(path);
}

int CountFrames(const std::filesystem::path& path)
{
    return TFormatRegistry::Default().CountFrames(path);
}

TFrameCount CountFramesAndTotal(const std::filesystem::path& path)
{
    return TFormatRegistry::Default().CountFramesAndTotal(path);
}

std::optional<TReadResult> ProbeSize(const std::filesystem::path& path, int frame)
{
    return TFormatRegistry::Default().ProbeSize(path, frame);
}

TReadResult ReadPicture(const std::filesystem::path& path, int frame, TIEBitmap& bitmap)
{
    return TFormatRegistry::Default().ReadPicture(path, frame, bitmap);
}

TReadResult ReadPictureReduced(const std::filesystem::path& path, int frame, int maxWidth,
                               int maxHeight, TIEBitmap& bitmap)
{
    return TFormatRegistry::Default().ReadPictureReduced(path, frame, maxWidth, maxHeight, bitmap);
}

} // namespace imaging
