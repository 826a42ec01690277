/*
 * Reads JPEG 2000 pictures, either in the JP2 box format or as a bare code stream, with OpenJPEG,
 * from the file's bytes in memory. TDecoder checks the size marker itself, then creates the codec
 * and a stream whose callbacks read from those bytes, and reads and checks the header. ReadFrame
 * picks how many resolution levels to drop from the requested size and decodes. ToBitmap then
 * samples up to four components through TPlane into a 1-bit or 24-bit bitmap, converting CMYK and
 * YCbCr and keeping a trailing alpha component. Every failure reaches TLongTailFile::Fail,
 * carrying OpenJPEG's first error message.
 */
#include "imaging/TOpenJpegReader.h"

#include "imaging/TInkToLight.h"
#include "imaging/TLongTailFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <openjpeg.h>

namespace imaging
{

namespace
{

// The format ids this reader reports from FormatIds.
constexpr int kJp2 = 13;
constexpr int kCodeStream = 14;
// The code stream numbers its tiles with 16 bits.
constexpr std::uint64_t kMaxTiles = 65535;
// At most this many components are checked, selected for decoding and sampled; a fifth and later
// ones are ignored.
constexpr int kMaxComponents = 4; // grey, alpha, colour or CMYK: more are never decoded
// Where the size marker of a JP2 file is looked for before OpenJPEG sees the file.
constexpr std::size_t kSizeMarkerSearch = std::size_t{1} << 16;

const std::uint8_t kJp2Signature[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                      0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
const std::uint8_t kCodeStreamStart[] = {0xFF, 0x4F, 0xFF, 0x51};

bool IsJp2(std::span<const std::uint8_t> h)
{
    return h.size() >= sizeof kJp2Signature &&
           std::memcmp(h.data(), kJp2Signature, sizeof kJp2Signature) == 0;
}

bool IsCodeStream(std::span<const std::uint8_t> h)
{
    return h.size() >= sizeof kCodeStreamStart &&
           std::memcmp(h.data(), kCodeStreamStart, sizeof kCodeStreamStart) == 0;
}

// Reads a big-endian 32-bit value, as the size marker stores its fields.
std::uint32_t Be32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// Checks the size marker (SIZ) before OpenJPEG allocates anything from it: the picture within
// the pixel budget, at most 65535 tiles. A marker that cannot be found is left to OpenJPEG.
void CheckSizeMarker(const TLongTailFile& file)
{
    const std::uint8_t* data = file.Data();
    // Only the first 64 KiB are searched, so a file without the code-stream start costs a bounded
    // scan.
    const std::size_t limit = std::min(file.Size(), kSizeMarkerSearch);
    const std::uint8_t* end = data + limit;
    const std::uint8_t* at =
        std::search(data, end, std::begin(kCodeStreamStart), std::end(kCodeStreamStart));
    // The search needs the start bytes plus the size fields after them; when they do not fit, the
    // file is left to OpenJPEG's own checks.
    if (at == end || end - at < 4 + 38)
        return;
    const std::uint8_t* siz = at + 6; // after the two markers and the segment length
    // From siz + 2 the size marker holds eight 32-bit fields: the picture's extent, its offset,
    // the tile size and the tile grid's offset.
    const std::uint64_t xSize = Be32(siz + 2), ySize = Be32(siz + 6);
    const std::uint64_t xOffset = Be32(siz + 10), yOffset = Be32(siz + 14);
    const std::uint64_t tileWidth = Be32(siz + 18), tileHeight = Be32(siz + 22);
    const std::uint64_t tileX = Be32(siz + 26), tileY = Be32(siz + 30);
    // Rejects values that would make the subtractions below wrap or the tile division divide by
    // zero; the tile grid may not start after the picture's offset.
    if (xSize <= xOffset || ySize <= yOffset || tileWidth == 0 || tileHeight == 0 ||
        tileX > xOffset || tileY > yOffset)
        file.Fail("The JPEG 2000 size marker is damaged.");
    CheckFrameSize(file.Path(), xSize - xOffset, ySize - yOffset);
    // Ceiling division: an extent of 1000 with a tile grid at 0 and tiles 256 wide gives (1000 +
    // 255) / 256 = 4 tiles across.
    const std::uint64_t across = (xSize - tileX + tileWidth - 1) / tileWidth;
    const std::uint64_t down = (ySize - tileY + tileHeight - 1) / tileHeight;
    if (across * down > kMaxTiles)
        file.Fail("The JPEG 2000 code stream has more tiles than it can number.");
}

// OpenJPEG reads from the bytes in memory.
struct TMemoryStream
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* s = static_cast<TMemoryStream*>(user);
    // Reading at or past the end returns -1, which OpenJPEG takes as the end of the stream.
    if (s->position >= s->size)
        return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t n = std::min<std::size_t>(count, s->size - s->position);
    std::memcpy(buffer, s->data + s->position, n);
    s->position += n;
    return n;
}

OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<TMemoryStream*>(user);
    if (count < 0)
    {
        // A backward skip may not pass the start of the bytes; it fails with -1 and leaves the
        // position unchanged.
        const auto back = static_cast<std::size_t>(-count);
        if (back > s->position)
            return -1;
        s->position -= back;
        return count;
    }
    // A forward skip is clamped at the end of the bytes, and the distance actually moved is
    // returned.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(count),
                                                s->size - std::min(s->position, s->size));
    s->position += n;
    return static_cast<OPJ_OFF_T>(n);
}

OPJ_BOOL StreamSeek(OPJ_OFF_T offset, void* user)
{
    auto* s = static_cast<TMemoryStream*>(user);
    // Seeking to exactly the size is allowed; the next read then reports the end of the stream.
    if (offset < 0 || static_cast<std::uint64_t>(offset) > s->size)
        return OPJ_FALSE;
    s->position = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

void KeepMessage(const char* message, void* user)
{
    auto* text = static_cast<std::string*>(user);
    // Only the first error is kept, with trailing newlines and spaces removed, since later errors
    // usually follow from it.
    if (text->empty() && message != nullptr)
    {
        *text = message;
        while (!text->empty() && (text->back() == '\n' || text->back() == ' '))
            text->pop_back();
    }
}

void IgnoreMessage(const char*, void*) {}

struct TCodecDeleter
{
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct TStreamDeleter
{
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct TImageDeleter
{
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// One decoding session: the codec, its stream over the bytes, and the first error it reported.
class TDecoder
{
public:
    // m_error is declared before m_codec, so it outlives the codec whose error handler writes into
    // it; m_memory likewise outlives the stream reading from it.
    explicit TDecoder(const TLongTailFile& file)
        : m_file(file), m_memory{file.Data(), file.Size(), 0}
    {
        // Runs before any codec exists, so OpenJPEG never allocates from an oversized or damaged
        // size marker.
        CheckSizeMarker(file);
        // The JP2 signature selects the box-format codec; anything else is read as a bare code
        // stream.
        m_codec.reset(opj_create_decompress(IsJp2(file.Head()) ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
        m_stream.reset(opj_stream_create(std::size_t{1} << 16, OPJ_TRUE));
        if (!m_codec || !m_stream)
            file.Fail("OpenJPEG cannot start.");
        opj_set_error_handler(m_codec.get(), KeepMessage, &m_error);
        opj_set_warning_handler(m_codec.get(), IgnoreMessage, nullptr);
        opj_set_info_handler(m_codec.get(), IgnoreMessage, nullptr);
        opj_stream_set_user_data(m_stream.get(), &m_memory, nullptr);
        opj_stream_set_user_data_length(m_stream.get(), m_memory.size);
        opj_stream_set_read_function(m_stream.get(), StreamRead);
        opj_stream_set_skip_function(m_stream.get(), StreamSkip);
        opj_stream_set_seek_function(m_stream.get(), StreamSeek);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        if (!opj_setup_decoder(m_codec.get(), &parameters))
            Fail("Cannot set up the decoder");
        // A truncated code stream is an error, not a blurred picture.
        opj_decoder_set_strict_mode(m_codec.get(), OPJ_TRUE);
        opj_image_t* image = nullptr;
        // On failure the header call may still have left an image, which is released before Fail
        // leaves.
        if (!opj_read_header(m_stream.get(), m_codec.get(), &image))
        {
            opj_image_destroy(image);
            Fail("Cannot read the header");
        }
        m_image.reset(image);
        // An image with no components or an empty extent is rejected before any pixel work.
        if (m_image->numcomps == 0 || m_image->x1 <= m_image->x0 || m_image->y1 <= m_image->y0)
            Fail("The picture has no pixels");
        CheckFrameSize(file.Path(), m_image->x1 - m_image->x0, m_image->y1 - m_image->y0);
        // A precision of 1 to 31 keeps TPlane's shifts by prec and prec - 1 within a 64-bit value;
        // only the components that will be decoded are checked.
        for (OPJ_UINT32 c = 0; c < std::min<OPJ_UINT32>(m_image->numcomps, kMaxComponents); ++c)
            if (m_image->comps[c].prec < 1 || m_image->comps[c].prec > 31)
                Fail("A component has an unusable precision");
    }

    opj_image_t& Image() { return *m_image; }

    // Resolution levels that can be dropped: one less than the fewest the stream holds.
    int MaxReduction()
    {
        opj_codestream_info_v2_t* info = opj_get_cstr_info(m_codec.get());
        // With no codestream information, one level is assumed, so no reduction is allowed.
        int levels = 1;
        if (info != nullptr && info->m_default_tile_info.tccp_info != nullptr)
            levels = static_cast<int>(info->m_default_tile_info.tccp_info[0].numresolutions);
        opj_destroy_cstr_info(&info);
        return std::max(0, levels - 1);
    }

    void Decode(int reduction)
    {
        // The reduction must be set before opj_decode; each step halves the decoded width and
        // height.
        if (reduction > 0 &&
            !opj_set_decoded_resolution_factor(m_codec.get(), static_cast<OPJ_UINT32>(reduction)))
            Fail("Cannot decode at a reduced resolution");
        // Only components 0 to 3 are decoded when the picture has more, matching what ToBitmap
        // samples.
        if (m_image->numcomps > kMaxComponents)
        {
            const OPJ_UINT32 wanted[kMaxComponents] = {0, 1, 2, 3};
            if (!opj_set_decoded_components(m_codec.get(), kMaxComponents, wanted, OPJ_FALSE))
                Fail("Cannot select the components");
        }
        if (!opj_decode(m_codec.get(), m_stream.get(), m_image.get()) ||
            !opj_end_decompress(m_codec.get(), m_stream.get()))
            Fail("Cannot decode the picture");
    }

    // Produces, for example, "OpenJPEG Cannot read the header: <first error>." or just "OpenJPEG
    // Cannot read the header." when nothing was reported.
    [[noreturn]] void Fail(const std::string& what) const
    {
        m_file.Fail("OpenJPEG " + what + (m_error.empty() ? "." : ": " + m_error + "."));
    }

private:
    const TLongTailFile& m_file;
    TMemoryStream m_memory;
    std::string m_error;
    std::unique_ptr<opj_codec_t, TCodecDeleter> m_codec;
    std::unique_ptr<opj_stream_t, TStreamDeleter> m_stream;
    std::unique_ptr<opj_image_t, TImageDeleter> m_image;
};

// One component sampled on the grid of the output picture, as 8-bit values.
class TPlane
{
public:
    TPlane(const opj_image_comp_t& comp, int width, int height)
        : m_comp(comp), m_width(width), m_height(height)
    {
        // Signed samples are shifted into 0 .. 2^prec - 1: at 8 signed bits the offset is 128, so
        // -128 becomes 0.
        m_offset = comp.sgnd ? (std::int64_t{1} << (comp.prec - 1)) : 0;
        m_max = (std::int64_t{1} << comp.prec) - 1;
    }
    std::uint8_t At(int x, int y) const
    {
        // Subsampled components are stretched over the grid by nearest neighbour.
        const auto cx = static_cast<OPJ_UINT32>(std::int64_t{x} * m_comp.w / m_width);
        const auto cy = static_cast<OPJ_UINT32>(std::int64_t{y} * m_comp.h / m_height);
        // Nearest neighbour: a component 50 samples wide on a 100-pixel grid gives x = 99 → 99 ×
        // 50 / 100 = 49.
        std::int64_t v = m_comp.data[std::size_t{cy} * m_comp.w + cx] + m_offset;
        v = std::clamp<std::int64_t>(v, 0, m_max);
        // Above 8 bits the low bits are dropped (12 bits: 4095 >> 4 = 255); at 8 bits or fewer the
        // value is scaled up (4 bits: 7 × 255 / 15 = 119).
        if (m_comp.prec > 8)
            return static_cast<std::uint8_t>(v >> (m_comp.prec - 8));
        return static_cast<std::uint8_t>(v * 255 / m_max);
    }
    bool IsOneBit() const { return m_comp.prec == 1 && !m_comp.sgnd; }
    bool IsSubsampled() const { return m_comp.dx > 1 || m_comp.dy > 1; }

private:
    const opj_image_comp_t& m_comp;
    int m_width;
    int m_height;
    std::int64_t m_offset = 0;
    std::int64_t m_max = 1;
};

std::uint8_t ClampByte(double v)
{
    // Rounds to the nearest integer and clamps to 0 .. 255, since the YCbCr conversion can leave
    // that range.
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

void ToBitmap(TDecoder& decoder, TIEBitmap& bitmap)
{
    opj_image_t& image = decoder.Image();
    const int count = static_cast<int>(std::min<OPJ_UINT32>(image.numcomps, kMaxComponents));
    for (int c = 0; c < count; ++c)
        if (image.comps[c].data == nullptr || image.comps[c].w == 0 || image.comps[c].h == 0)
            decoder.Fail("Delivered no pixels");
    // The first component's size after decoding, so a reduced decode gives the reduced size.
    const auto width = static_cast<int>(image.comps[0].w);
    const auto height = static_cast<int>(image.comps[0].h);
    std::vector<TPlane> planes;
    for (int c = 0; c < count; ++c)
        planes.emplace_back(image.comps[c], width, height);

    // Four components in the CMYK colour space are inks; three or more otherwise are colour.
    const bool cmyk = image.color_space == OPJ_CLRSPC_CMYK && count == 4;
    const bool colour = count >= 3;
    // sYCC and eYCC are always converted; a picture not marked sRGB whose second or third
    // component is subsampled is also taken as YCbCr.
    const bool ycc =
        colour && !cmyk &&
        (image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC ||
         (image.color_space != OPJ_CLRSPC_SRGB &&
          (planes[1].IsSubsampled() || planes[2].IsSubsampled())));
    int alphaIndex = -1;
    // Two components are grey with alpha and four non-CMYK components are colour with alpha; three
    // or one have none.
    if (count == 2 || (count == 4 && !cmyk))
        alphaIndex = count - 1;

    // A lone unsigned 1-bit component becomes a 1-bit bitmap: At gives 0 or 255, and any nonzero
    // value is white.
    if (count == 1 && planes[0].IsOneBit())
    {
        TIEBitmap result(width, height, TPixelFormat::Bit1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                result.SetWhite(x, y, planes[0].At(x, y) != 0);
        bitmap.Swap(result);
        return;
    }
    TIEBitmap result(width, height, TPixelFormat::Rgb24);
    if (alphaIndex >= 0)
        result.AddAlphaChannel();
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t* row = result.ScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            std::uint8_t r, g, b;
            if (!colour)
                r = g = b = planes[0].At(x, y);
            else if (cmyk)
            {
                // Each ink is inverted to light before TInkToLight combines it with the inverted
                // black ink.
                const unsigned k = 255u - planes[3].At(x, y);
                r = TInkToLight::Channel(255u - planes[0].At(x, y), k);
                g = TInkToLight::Channel(255u - planes[1].At(x, y), k);
                b = TInkToLight::Channel(255u - planes[2].At(x, y), k);
            }
            else if (ycc)
            {
                const double luma = planes[0].At(x, y);
                const double cb = planes[1].At(x, y) - 128.0;
                const double cr = planes[2].At(x, y) - 128.0;
                // Full-range YCbCr to RGB: luma 100 with Cr 138 (cr = 10) gives red 100 + 14.02 →
                // 114.
                r = ClampByte(luma + 1.402 * cr);
                g = ClampByte(luma - 0.344136 * cb - 0.714136 * cr);
                b = ClampByte(luma + 1.772 * cb);
            }
            else
            {
                r = planes[0].At(x, y);
                g = planes[1].At(x, y);
                b = planes[2].At(x, y);
            }
            // Rows are stored blue, green, red.
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
        if (alphaIndex >= 0)
        {
            std::uint8_t* alpha = result.AlphaScanLine(y);
            for (int x = 0; x < width; ++x)
                alpha[x] = planes[static_cast<std::size_t>(alphaIndex)].At(x, y);
        }
    }
    DropOpaqueAlpha(result);
    bitmap.Swap(result);
}

} // namespace

std::vector<int> TOpenJpegReader::FormatIds() const
{
    return {kJp2, kCodeStream};
}

bool TOpenJpegReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t) const
{
    return IsJp2(head) || IsCodeStream(head);
}

int TOpenJpegReader::FrameCount(const std::filesystem::path& path) const
{
    const TLongTailFile file(path);
    if (!Sniff(file.Head(), file.Size()))
        file.Fail("Not a JPEG 2000 file.");
    // Building the decoder reads and checks the header, so an unreadable header fails here even
    // though the count is always 1.
    TDecoder decoder(file); // the header must be readable
    return 1;
}

TReadResult TOpenJpegReader::ReadFrame(const std::filesystem::path& path,
                                       const TReadRequest& request, TIEBitmap& bitmap) const
{
    const TLongTailFile file(path);
    if (!Sniff(file.Head(), file.Size()))
        file.Fail("Not a JPEG 2000 file.");
    // Only frame 0 exists.
    CheckFrameIndex(path, request.frame, 1);
    TDecoder decoder(file);
    const opj_image_t& image = decoder.Image();
    const std::uint64_t fullWidth = image.x1 - image.x0;
    const std::uint64_t fullHeight = image.y1 - image.y0;
    // The reduction is bounded by the levels the stream holds, so the decoder can always drop that
    // many.
    const int reduction = ReductionSteps(fullWidth, fullHeight, request.maxWidth, request.maxHeight,
                                         decoder.MaxReduction());
    decoder.Decode(reduction);
    TIEBitmap result;
    ToBitmap(decoder, result);
    bitmap.Swap(result);
    // Returns the picture's full size, which is larger than the bitmap whenever a reduction was
    // applied.
    return {static_cast<int>(fullWidth), static_cast<int>(fullHeight)};
}

} // namespace imaging
