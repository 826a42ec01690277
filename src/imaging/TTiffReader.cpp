/*
 * Reads pages of TIFF files through libtiff. TTiffFile opens a checked regular file, hands its
 * descriptor to libtiff with handlers that count errors and keep the first message, and turns
 * failures into an EImageError carrying that message. ReadFrame moves to the page with
 * ReadPageHeader. It then reads 1-bit grey pages with ReadBilevel, which copies the packed bits
 * directly, and every other page with ReadColour, which decodes band by band through libtiff's
 * RGBA interface. Errors counted after ResetErrors fail the read, and the Orientation tag is
 * applied last. FrameCount walks the directories; ProbeSize reads only a header and returns
 * nullopt instead of throwing.
 */
#include "imaging/TTiffReader.h"

#include "imaging/TExifOrientation.h"
#include "imaging/TLongTailFile.h"
#include "imaging/TRegularFile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <tiffio.h>

namespace imaging
{

namespace
{

// What libtiff reported through the handle's own handlers; nothing is printed.
struct TTiffMessages
{
    // Counts every error, while first keeps only the earliest message.
    int errors = 0;
    std::string first;
};

int OnTiffError(TIFF*, void* userData, const char* module, const char* format, va_list args)
{
    auto* messages = static_cast<TTiffMessages*>(userData);
    // The post-increment means only the first error is formatted.
    if (messages->errors++ == 0)
    {
        char text[512];
        // Longer messages are cut to fit the 512-byte buffer.
        std::vsnprintf(text, sizeof text, format, args);
        messages->first = (module != nullptr ? std::string(module) + ": " : std::string()) + text;
    }
    // A non-zero return tells libtiff the message was handled, so nothing is printed.
    return 1;
}

// Warnings are dropped and not counted, so they never fail a read.
int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

class TTiffFile
{
public:
    // TRegularFile refuses non-regular paths before libtiff sees them. Until Release runs, a
    // failed open leaves the descriptor to TRegularFile's destructor.
    explicit TTiffFile(const std::filesystem::path& path) : m_path(path)
    {
        TRegularFile file(path);
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        if (options == nullptr)
            throw EImageError(path, "The TIFF decoder cannot be started.");
        TIFFOpenOptionsSetErrorHandlerExtR(options, &OnTiffError, &m_messages);
        TIFFOpenOptionsSetWarningHandlerExtR(options, &OnTiffWarning, nullptr);
        // No single allocation may exceed 4 bytes per pixel of the largest frame allowed, which is
        // one full RGBA raster.
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxFramePixels * 4));
        // Memory-mapped reading stays on: libtiff 4.5 misreads tiled pages through the
        // colour interface when mapping is switched off ("m").
        m_tiff = TIFFFdOpenExt(file.Fd(), path.c_str(), "r", options);
        TIFFOpenOptionsFree(options);
        if (m_tiff == nullptr)
            Fail("The TIFF file cannot be opened");
        // Released only after success; from here libtiff owns the descriptor.
        file.Release(); // libtiff closes the descriptor with the handle
    }
    ~TTiffFile()
    {
        if (m_tiff != nullptr)
            TIFFClose(m_tiff);
    }
    TTiffFile(const TTiffFile&) = delete;
    TTiffFile& operator=(const TTiffFile&) = delete;

    TIFF* Handle() const { return m_tiff; }
    const std::filesystem::path& Path() const { return m_path; }
    int Errors() const { return m_messages.errors; }
    // Forgets earlier complaints (about tags, say) so that only decoding errors count.
    void ResetErrors() { m_messages = {}; }

    // Example result: "The TIFF page is damaged (module: text)." The parenthesis is left out when
    // no error was recorded.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw EImageError(
            m_path,
            what + (m_messages.first.empty() ? std::string(".") : " (" + m_messages.first + ")."));
    }

private:
    std::filesystem::path m_path;
    // libtiff keeps this member's address as handler data, which is one reason copying is deleted.
    TTiffMessages m_messages;
    TIFF* m_tiff = nullptr;
};

// Clears the bits of a 1-bit row that lie beyond the picture's width.
void MaskRowEnd(std::uint8_t* row, int width)
{
    // Example: width 10 gives 10 % 8 = 2. Byte 1 is masked with 0xFF00 >> 2 = 0x3FC0, which
    // becomes 0xC0 as a byte and keeps only the top two bits.
    if (width % 8 != 0)
        row[width / 8] &= static_cast<std::uint8_t>(0xFF00u >> (width % 8));
}

void ReadBilevel(TTiffFile& file, int width, int height, bool minIsWhite, TIEBitmap& bitmap)
{
    TIFF* tif = file.Handle();
    bitmap.AllocateUninitialized(width, height, TPixelFormat::Bit1);
    const std::size_t rowBytes = bitmap.RowBytes();
    if (TIFFIsTiled(tif))
    {
        std::uint32_t tileWidth = 0, tileLength = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        const tmsize_t tileSize = TIFFTileSize(tif);
        // Tile widths that are multiples of 8 make each tile start on a byte boundary within the
        // bitmap's rows.
        if (tileWidth == 0 || tileLength == 0 || tileWidth % 8 != 0 || tileSize <= 0)
            file.Fail("The TIFF page has an unusable tile layout");
        const std::size_t tileRowBytes = tileWidth / 8;
        // Each tile must hold tileLength rows of tileRowBytes before it is copied row by row.
        if (static_cast<std::uint64_t>(tileRowBytes) * tileLength >
            static_cast<std::uint64_t>(tileSize))
            file.Fail("The TIFF page has an unusable tile layout");
        std::vector<std::uint8_t> tile(static_cast<std::size_t>(tileSize));
        for (std::uint32_t ty = 0; ty < static_cast<std::uint32_t>(height); ty += tileLength)
        {
            for (std::uint32_t tx = 0; tx < static_cast<std::uint32_t>(width); tx += tileWidth)
            {
                if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0)
                    file.Fail("A tile of the TIFF page cannot be read");
                // Tiles in the last column copy only the bytes inside the row. Example: rowBytes
                // 13 with 8-byte tiles copies 5 bytes at tx 64.
                const std::size_t bytes = std::min(tileRowBytes, rowBytes - tx / 8);
                // The bottom band of tiles may reach past the picture; only its rows inside the
                // picture are copied.
                const std::uint32_t rows =
                    std::min(tileLength, static_cast<std::uint32_t>(height) - ty);
                for (std::uint32_t r = 0; r < rows; ++r)
                    std::memcpy(bitmap.ScanLine(static_cast<int>(ty + r)) + tx / 8,
                                tile.data() + r * tileRowBytes, bytes);
            }
        }
    }
    else
    {
        // Scanlines are read straight into the bitmap, so their length must match the bitmap's
        // row.
        if (static_cast<std::size_t>(TIFFScanlineSize(tif)) != rowBytes)
            file.Fail("The TIFF page has an unusable row layout");
        for (int y = 0; y < height; ++y)
        {
            if (TIFFReadScanline(tif, bitmap.ScanLine(y), static_cast<std::uint32_t>(y), 0) < 0)
                file.Fail("Row " + std::to_string(y + 1) + " of the TIFF page cannot be read");
        }
    }
    // Inversion and masking run after decoding, so both layouts are treated the same way.
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* row = bitmap.ScanLine(y);
        if (minIsWhite) // stored 0 = white; the bitmap keeps 1 = white
            for (std::size_t i = 0; i < rowBytes; ++i)
                row[i] = static_cast<std::uint8_t>(~row[i]);
        MaskRowEnd(row, width);
    }
}

class TRgbaImage
{
public:
    explicit TRgbaImage(TTiffFile& file)
    {
        char message[1024] = "";
        // libtiff expects a 1024-byte message buffer. With stoponerr set, decoding stops at the
        // first error.
        if (!TIFFRGBAImageOK(file.Handle(), message) ||
            !TIFFRGBAImageBegin(&m_image, file.Handle(), /*stoponerr=*/1, message))
            throw EImageError(file.Path(),
                              std::string("The TIFF page cannot be decoded (") + message + ").");
        // Marked only after Begin succeeds, so End never runs on an image that never started.
        m_begun = true;
    }
    ~TRgbaImage()
    {
        if (m_begun)
            TIFFRGBAImageEnd(&m_image);
    }
    TRgbaImage(const TRgbaImage&) = delete;
    TRgbaImage& operator=(const TRgbaImage&) = delete;
    TIFFRGBAImage& Image() { return m_image; }

private:
    TIFFRGBAImage m_image{};
    bool m_begun = false;
};

void ReadColour(TTiffFile& file, int width, int height, TIEBitmap& bitmap)
{
    TIFF* tif = file.Handle();
    TRgbaImage rgba(file);
    TIFFRGBAImage& image = rgba.Image();
    // Rows are wanted as stored; the Orientation tag is applied afterwards for all eight
    // codes (libtiff's own handling covers only the four that need no turn).
    image.req_orientation = ORIENTATION_TOPLEFT;
    image.orientation = ORIENTATION_TOPLEFT;
    const bool alpha = image.alpha != 0;

    // Decoded band by band: a strip (or a row of tiles) at a time.
    std::uint32_t band = 0;
    if (TIFFIsTiled(tif))
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    // RowsPerStrip may be missing or far larger than the page, and a zero tile length is possible.
    // Example: 4294967295 rows per strip on a 500-row page gives a band of 500.
    band = std::clamp<std::uint32_t>(band, 1, static_cast<std::uint32_t>(height));
    // One 32-bit word per pixel for a band's rows, reused for every band.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * band);

    bitmap.AllocateUninitialized(width, height, TPixelFormat::Rgb24);
    if (alpha)
        bitmap.AddAlphaChannel();
    for (std::uint32_t y = 0; y < static_cast<std::uint32_t>(height); y += band)
    {
        const std::uint32_t rows = std::min(band, static_cast<std::uint32_t>(height) - y);
        // row_offset picks which rows of the page this call decodes.
        image.row_offset = static_cast<int>(y);
        image.col_offset = 0;
        // Errors recorded by the handler during the band fail it, even if the call itself reports
        // success.
        if (!TIFFRGBAImageGet(&image, raster.data(), static_cast<std::uint32_t>(width), rows) ||
            file.Errors() > 0)
        {
            // The partly filled bitmap is freed so that no half-decoded picture remains.
            bitmap.FreeImage();
            file.Fail("The TIFF page cannot be decoded");
        }
        for (std::uint32_t r = 0; r < rows; ++r)
        {
            const std::uint32_t* s = raster.data() + static_cast<std::size_t>(r) * width;
            std::uint8_t* d = bitmap.ScanLine(static_cast<int>(y + r));
            std::uint8_t* a = alpha ? bitmap.AlphaScanLine(static_cast<int>(y + r)) : nullptr;
            for (int x = 0; x < width; ++x, ++s, d += 3)
            {
                unsigned red = TIFFGetR(*s), green = TIFFGetG(*s), blue = TIFFGetB(*s);
                if (a != nullptr)
                {
                    // libtiff hands colour premultiplied by opacity; the bitmap keeps it plain.
                    const unsigned opacity = TIFFGetA(*s);
                    a[x] = static_cast<std::uint8_t>(opacity);
                    if (opacity == 0)
                        red = green = blue = 0;
                    else if (opacity < 255)
                    {
                        // Rounds to nearest, with 255 as a cap for values above the opacity.
                        // Example: red 64 at opacity 128 gives (16320 + 64) / 128 = 128.
                        red = std::min(255u, (red * 255 + opacity / 2) / opacity);
                        green = std::min(255u, (green * 255 + opacity / 2) / opacity);
                        blue = std::min(255u, (blue * 255 + opacity / 2) / opacity);
                    }
                }
                // The bitmap stores B, G, R.
                d[0] = static_cast<std::uint8_t>(blue);
                d[1] = static_cast<std::uint8_t>(green);
                d[2] = static_cast<std::uint8_t>(red);
            }
        }
    }
}

// What a page's directory says about its pixels.
struct TPageHeader
{
    std::uint32_t width = 0, height = 0;
    // Defaults follow the TIFF defaults: one 1-bit sample, top-left orientation.
    std::uint16_t bitsPerSample = 1, samplesPerPixel = 1, photometric = 0, orientation = 1;
    bool hasPhotometric = false;
};

// Moves to the page (0-based) and reads its directory; throws EImageError for a missing page
// or one without a size or larger than the pixel budget.
TPageHeader ReadPageHeader(TTiffFile& file, int frame)
{
    TIFF* tif = file.Handle();
    const std::filesystem::path& path = file.Path();
    // Page 0 is already current once the file is open.
    if (frame > 0 && !TIFFSetDirectory(tif, static_cast<tdir_t>(frame)))
        throw EImageError(path, "The TIFF file has no page " + std::to_string(frame + 1) + ".");
    TPageHeader page;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height))
        file.Fail("The TIFF page has no size");
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &page.bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &page.samplesPerPixel);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &page.orientation);
    page.hasPhotometric = TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric) != 0;
    const std::uint64_t pixels = std::uint64_t{page.width} * page.height;
    // Refuses empty pages and pages over the pixel budget, and keeps both sides within int for the
    // casts that follow.
    if (pixels == 0 || pixels > kMaxFramePixels || page.width > 0x7FFFFFFFu ||
        page.height > 0x7FFFFFFFu)
        throw EImageError(path, "The TIFF page of " + std::to_string(page.width) + " x " +
                                    std::to_string(page.height) + " pixels is larger than the " +
                                    std::to_string(kMaxFramePixels) +
                                    " pixels a picture may have.");
    const bool oneBit = page.bitsPerSample == 1 && page.samplesPerPixel == 1;
    // The per-pixel bit count, 1 or 32, is passed on to the frame-size check.
    CheckFrameSize(path, page.width, page.height, oneBit ? 1 : 32);
    return page;
}

// The page's size once its Orientation tag is applied.
TReadResult UprightSize(const TPageHeader& page)
{
    // The codes that turn the picture a quarter swap its width and height.
    const bool swaps = TExifOrientation::SwapsSides(page.orientation);
    return {static_cast<int>(swaps ? page.height : page.width),
            static_cast<int>(swaps ? page.width : page.height)};
}

} // namespace

bool TTiffReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t /*fileSize*/) const
{
    // 42 marks classic TIFF and 43 BigTIFF, in either byte order.
    if (head.size() < 4)
        return false;
    const bool little =
        head[0] == 'I' && head[1] == 'I' && head[3] == 0 && (head[2] == 42 || head[2] == 43);
    const bool big =
        head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43);
    return little || big;
}

int TTiffReader::FrameCount(const std::filesystem::path& path) const
{
    TTiffFile file(path);
    int count = 1;
    // Opening already read the first directory, so the count starts at 1.
    while (count < kMaxFrames && TIFFReadDirectory(file.Handle()))
        ++count;
    // Stopping below the budget, or at the last directory, means the count is exact.
    if (count < kMaxFrames || TIFFLastDirectory(file.Handle()))
        return count;
    // Pages beyond the budget are only counted: walking the chain of directory offsets costs
    // no decoding, and libtiff stops at a loop or a chain longer than it allows.
    const auto total = static_cast<std::uint64_t>(TIFFNumberOfDirectories(file.Handle()));
    // Never less than the pages already walked, and never more than kMaxCountedFrames.
    return static_cast<int>(std::clamp<std::uint64_t>(
        total, static_cast<std::uint64_t>(count), static_cast<std::uint64_t>(kMaxCountedFrames)));
}

TReadResult TTiffReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                   TIEBitmap& bitmap) const
{
    // Pages past kMaxFrames are counted but never decoded.
    if (request.frame < 0 || request.frame >= kMaxFrames)
        throw EImageError(path, "Page " + std::to_string(request.frame + 1) +
                                    " of the TIFF file is beyond the pages that are read.");
    TTiffFile file(path);
    const TPageHeader page = ReadPageHeader(file, request.frame);
    const std::uint32_t width = page.width, height = page.height;
    const std::uint16_t bitsPerSample = page.bitsPerSample, samplesPerPixel = page.samplesPerPixel;
    const std::uint16_t orientation = page.orientation;
    std::uint16_t photometric = page.photometric;
    const bool hasPhotometric = page.hasPhotometric;
    // 1-bit pages without a Photometric tag are read as min-is-white.
    if (bitsPerSample == 1 && samplesPerPixel == 1 && !hasPhotometric)
        photometric = PHOTOMETRIC_MINISWHITE; // the fax convention
    const bool bilevel =
        bitsPerSample == 1 && samplesPerPixel == 1 &&
        (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
    // Errors raised while reading the header, about tags for instance, are forgotten so that only
    // decoding errors fail the page.
    file.ResetErrors();
    if (bilevel)
        ReadBilevel(file, static_cast<int>(width), static_cast<int>(height),
                    photometric == PHOTOMETRIC_MINISWHITE, bitmap);
    else
        ReadColour(file, static_cast<int>(width), static_cast<int>(height), bitmap);
    // libtiff can record errors while the read calls still report success.
    if (file.Errors() > 0)
    {
        bitmap.FreeImage();
        file.Fail("The TIFF page is damaged");
    }
    // The bitmap is decoded in stored order, so turning it upright has to come last.
    TExifOrientation::MakeUpright(bitmap, orientation);
    return UprightSize(page);
}

std::optional<TReadResult> TTiffReader::ProbeSize(const std::filesystem::path& path,
                                                  int frame) const
{
    if (frame < 0 || frame >= kMaxFrames)
        return std::nullopt;
    // Only EImageError becomes nullopt; any other exception passes to the caller.
    try
    {
        TTiffFile file(path);
        return UprightSize(ReadPageHeader(file, frame));
    }
    catch (const EImageError&)
    {
        return std::nullopt;
    }
}

} // namespace imaging
