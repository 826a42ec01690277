#include "imaging/TPngReader.h"

#include "imaging/TLongTailFile.h"
#include "imaging/TRegularFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <png.h>

namespace imaging
{

namespace
{

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Chunks kept in memory ahead of the picture data (text and the like); more are skipped.
constexpr png_uint_32 kMaxCachedChunks = 1000;

struct TPngErrors
{
    char message[256] = "";
};

// libpng's error callback must not return. It records the message and jumps back to RunStep,
// the only setjmp of this reader, across libpng's C frames only.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* errors = static_cast<TPngErrors*>(png_get_error_ptr(png));
    std::snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

using TPngStep = void (*)(png_structp png, png_infop info, void* context);

bool RunStep(png_structp png, png_infop info, TPngStep step, void* context)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    step(png, info, context);
    return true;
}

class TPngDecoder
{
public:
    explicit TPngDecoder(const std::filesystem::path& path)
        : m_path(path), m_file(OpenRegularFile(path).ReleaseToStream())
    {
        m_png =
            png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_errors, &OnPngError, &OnPngWarning);
        if (m_png == nullptr)
            throw EImageError(path, "The PNG decoder cannot be started.");
        m_info = png_create_info_struct(m_png);
        if (m_info == nullptr)
        {
            png_destroy_read_struct(&m_png, nullptr, nullptr);
            throw EImageError(path, "The PNG decoder cannot be started.");
        }
        Run(
            +[](png_structp png, png_infop, void* file)
            {
                png_init_io(png, static_cast<std::FILE*>(file));
                // libpng's own limits would accept a 100000 x 100000 header; ours are checked
                // after the header, before any picture-sized allocation.
                png_set_user_limits(png, static_cast<png_uint_32>(kMaxFramePixels),
                                    static_cast<png_uint_32>(kMaxFramePixels));
                png_set_chunk_cache_max(png, kMaxCachedChunks);
                png_set_chunk_malloc_max(png, kMaxMetadataChunk);
                // Only the chunks that make the picture are read; every other one (texts,
                // palettes of suggestions, colour profiles) is skipped unread. libpng would
                // otherwise set aside a text chunk's claimed length, up to 2 GiB, before
                // reading a byte of it.
                png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
                png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_WARN_DISCARD);
            },
            m_file.get());
    }
    ~TPngDecoder() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    TPngDecoder(const TPngDecoder&) = delete;
    TPngDecoder& operator=(const TPngDecoder&) = delete;

    void Run(TPngStep step, void* context = nullptr)
    {
        if (!RunStep(m_png, m_info, step, context))
            throw EImageError(m_path, std::string("The PNG file is damaged or incomplete (") +
                                          m_errors.message + ").");
    }

    void ReadHeader()
    {
        Run(+[](png_structp png, png_infop info, void*) { png_read_info(png, info); });
        const std::uint64_t pixels = std::uint64_t{Width()} * std::uint64_t{Height()};
        if (pixels == 0 || pixels > kMaxFramePixels)
            throw EImageError(m_path, "The PNG picture of " + std::to_string(Width()) + " x " +
                                          std::to_string(Height()) + " pixels is larger than the " +
                                          std::to_string(kMaxFramePixels) +
                                          " pixels a picture may have.");
    }

    png_uint_32 Width() const { return png_get_image_width(m_png, m_info); }
    png_uint_32 Height() const { return png_get_image_height(m_png, m_info); }
    png_structp Png() const { return m_png; }
    png_infop Info() const { return m_info; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
    TPngErrors m_errors;
    png_structp m_png = nullptr;
    png_infop m_info = nullptr;
};

struct TRowsTarget
{
    std::vector<png_bytep> rows;
};

// Reads the whole picture (every interlace pass) into the given rows.
void ReadImage(TPngDecoder& decoder, TRowsTarget& target)
{
    decoder.Run(
        +[](png_structp png, png_infop, void* context)
        { png_read_image(png, static_cast<TRowsTarget*>(context)->rows.data()); },
        &target);
}

// Grey-and-white 1-bit rows are kept as they are; every other picture is asked of libpng as
// 8-bit blue, green, red (and alpha).
void SetUpTransformations(TPngDecoder& decoder, bool bilevel)
{
    decoder.Run(
        +[](png_structp p, png_infop i, void* context)
        {
            const bool keepBits = *static_cast<bool*>(context);
            if (!keepBits)
            {
                png_set_expand(p);
                png_set_scale_16(p);
                png_set_gray_to_rgb(p);
                png_set_bgr(p);
            }
            png_set_interlace_handling(p);
            png_read_update_info(p, i);
        },
        &bilevel);
}

// A picture without alpha is read straight into the bitmap: grey-and-white 1-bit rows are
// already in its layout (1 = white, leftmost pixel in the high bit); everything else arrives as
// blue, green, red.
void ReadIntoBitmap(TPngDecoder& decoder, int width, int height, bool bilevel, TIEBitmap& bitmap)
{
    TRowsTarget target;
    target.rows.resize(static_cast<std::size_t>(height));
    // libpng writes only the pixels of a row and keeps the bits past the width as it finds
    // them; those bits reach the document, so 1-bit rows start cleared.
    if (bilevel)
        bitmap.Allocate(width, height, TPixelFormat::Bit1);
    else
        bitmap.AllocateUninitialized(width, height, TPixelFormat::Rgb24);
    for (int y = 0; y < height; ++y)
        target.rows[static_cast<std::size_t>(y)] = bitmap.ScanLine(y);
    try
    {
        ReadImage(decoder, target);
    }
    catch (...)
    {
        bitmap.FreeImage();
        throw;
    }
}

// A picture with alpha is read as blue, green, red, alpha rows, then parted into the bitmap's
// colours and its alpha channel.
void ReadWithAlpha(TPngDecoder& decoder, int width, int height, std::size_t rowBytes,
                   TIEBitmap& bitmap)
{
    TRowsTarget target;
    target.rows.resize(static_cast<std::size_t>(height));
    std::vector<std::uint8_t> bgra(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        target.rows[static_cast<std::size_t>(y)] =
            bgra.data() + static_cast<std::size_t>(y) * rowBytes;
    ReadImage(decoder, target);
    bitmap.AllocateUninitialized(width, height, TPixelFormat::Rgb24);
    bitmap.AddAlphaChannel();
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* s = target.rows[static_cast<std::size_t>(y)];
        std::uint8_t* d = bitmap.ScanLine(y);
        std::uint8_t* a = bitmap.AlphaScanLine(y);
        for (int x = 0; x < width; ++x, s += 4, d += 3)
        {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            a[x] = s[3];
        }
    }
}

} // namespace

bool TPngReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t /*fileSize*/) const
{
    return head.size() >= sizeof kPngSignature &&
           std::memcmp(head.data(), kPngSignature, sizeof kPngSignature) == 0;
}

std::optional<TReadResult> TPngReader::ProbeSize(const std::filesystem::path& path, int frame) const
{
    // The signature, then the header chunk, which must come first: its length (13), its
    // type, the width and the height, both big-endian.
    constexpr std::size_t kHeadBytes = sizeof kPngSignature + 16;
    static constexpr std::uint8_t kHeaderChunk[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (frame != 0)
        return std::nullopt;
    std::vector<std::uint8_t> head;
    try
    {
        head = TRegularFile(path).ReadHead(kHeadBytes);
    }
    catch (const EImageError&)
    {
        return std::nullopt;
    }
    if (head.size() < kHeadBytes || !Sniff(head, head.size()) ||
        std::memcmp(head.data() + sizeof kPngSignature, kHeaderChunk, sizeof kHeaderChunk) != 0)
        return std::nullopt;
    auto u32 = [&head](std::size_t at)
    {
        return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 |
               std::uint32_t{head[at + 2]} << 8 | head[at + 3];
    };
    const std::uint32_t width = u32(16);
    const std::uint32_t height = u32(20);
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels == 0 || pixels > kMaxFramePixels || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return std::nullopt;
    return TReadResult{static_cast<int>(width), static_cast<int>(height)};
}

int TPngReader::FrameCount(const std::filesystem::path& path) const
{
    TPngDecoder decoder(path);
    decoder.ReadHeader();
    return 1;
}

TReadResult TPngReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                  TIEBitmap& bitmap) const
{
    if (request.frame != 0)
        throw EImageError(path, "A PNG file has one picture; picture " +
                                    std::to_string(request.frame + 1) + " does not exist.");
    TPngDecoder decoder(path);
    decoder.ReadHeader();
    png_structp png = decoder.Png();
    png_infop info = decoder.Info();
    const int width = static_cast<int>(decoder.Width());
    const int height = static_cast<int>(decoder.Height());
    const int colorType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    const bool bilevel = colorType == PNG_COLOR_TYPE_GRAY && bitDepth == 1 && !hasTrns;
    const bool alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;
    // A few hundred kilobytes of a single grey can claim 30000 x 30000 pixels: the size is
    // weighed as it will be decoded, before any of it is.
    CheckFrameSize(path, decoder.Width(), decoder.Height(), bilevel ? 1 : alpha ? 32 : 24);
    SetUpTransformations(decoder, bilevel);

    const std::size_t pixelBytes = bilevel ? 0 : (alpha ? 4 : 3);
    const std::size_t expectedRowBytes = bilevel ? TIEBitmap::RowBytesFor(width, TPixelFormat::Bit1)
                                                 : pixelBytes * static_cast<std::size_t>(width);
    if (png_get_rowbytes(png, info) != expectedRowBytes)
        throw EImageError(path, "The PNG file's pixel layout is not supported.");
    if (alpha)
        ReadWithAlpha(decoder, width, height, expectedRowBytes, bitmap);
    else
        ReadIntoBitmap(decoder, width, height, bilevel, bitmap);
    return {width, height};
}

} // namespace imaging
