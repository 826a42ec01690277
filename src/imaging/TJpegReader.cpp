#include "imaging/TJpegReader.h"

#include "imaging/TExifBlock.h"
#include "imaging/TExifOrientation.h"
#include "imaging/TInkToLight.h"
#include "imaging/TLongTailFile.h"
#include "imaging/TRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <jerror.h>
#include <jpeglib.h>

namespace imaging
{

namespace
{

// The header of a JPEG file (its markers before the first scan) is read from the file in
// pieces of this size, at most kMaxHeaderBytes in all; a file whose header goes on longer is
// not probed.
constexpr std::size_t kHeaderPieceBytes = 16384;
constexpr std::uint64_t kMaxHeaderBytes = std::uint64_t{4} << 20;

// An embedded thumbnail may differ this much in its ratio of width to height from the
// picture before it counts as a copy of another picture (a cropped one, say).
constexpr double kThumbnailAspectTolerance = 0.02;

// libjpeg reports a fatal error through error_exit, which must not return. Ours records the
// message and jumps back to RunStep, the only setjmp of this reader; RunStep's caller then
// throws. Between the two there are only libjpeg's C frames and captureless functions.
struct TJpegErrors
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnJpegError(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings are counted, not printed. A file that ends early is an error: libjpeg would
// otherwise fill the missing part with grey and call the read a success.
void OnJpegMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        OnJpegError(cinfo);
    ++cinfo->err->num_warnings;
}

using TJpegStep = int (*)(j_decompress_ptr cinfo, void* context);

// Runs one libjpeg call; false when libjpeg raised a fatal error (the message is kept).
bool RunStep(TJpegErrors& errors, j_decompress_ptr cinfo, TJpegStep step, void* context,
             int& result)
{
    if (setjmp(errors.jump) != 0)
        return false;
    result = step(cinfo, context);
    return true;
}

// A source that reads the file piece by piece, for reads that stop after the header.
struct TPieceSource
{
    jpeg_source_mgr pub; // first, so that libjpeg's pointer to it is one to the whole
    int fd = -1;
    std::uint64_t offset = 0; // where the next piece starts
    std::uint64_t budget = 0; // bytes that may still be read
    JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    std::vector<JOCTET> piece;
};

void PieceInit(j_decompress_ptr) {}
void PieceTerm(j_decompress_ptr) {}

boolean PieceFill(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<TPieceSource*>(cinfo->src);
    ssize_t got = -1;
    if (source->budget > 0)
    {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(source->piece.size(), source->budget));
        do
            got = pread(source->fd, source->piece.data(), want, static_cast<off_t>(source->offset));
        while (got < 0 && errno == EINTR);
    }
    if (got <= 0)
    {
        // The end of the file, or of what is read: an error (see OnJpegMessage).
        WARNMS(cinfo, JWRN_JPEG_EOF);
        source->pub.next_input_byte = source->endOfImage;
        source->pub.bytes_in_buffer = 2;
        return TRUE;
    }
    source->offset += static_cast<std::uint64_t>(got);
    source->budget -= static_cast<std::uint64_t>(got);
    source->pub.next_input_byte = source->piece.data();
    source->pub.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

// Skipped segments (colour profiles, previews) are not read at all.
void PieceSkip(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    auto* source = reinterpret_cast<TPieceSource*>(cinfo->src);
    const auto skip = static_cast<std::uint64_t>(count);
    if (skip <= source->pub.bytes_in_buffer)
    {
        source->pub.next_input_byte += skip;
        source->pub.bytes_in_buffer -= static_cast<std::size_t>(skip);
        return;
    }
    source->offset += skip - source->pub.bytes_in_buffer;
    source->pub.next_input_byte = nullptr;
    source->pub.bytes_in_buffer = 0;
}

class TJpegDecoder
{
public:
    explicit TJpegDecoder(std::filesystem::path path) : m_path(std::move(path))
    {
        m_cinfo.err = jpeg_std_error(&m_errors.pub);
        m_errors.pub.error_exit = &OnJpegError;
        m_errors.pub.emit_message = &OnJpegMessage;
        m_errors.message[0] = '\0';
        Run(+[](j_decompress_ptr cinfo, void*)
            {
                jpeg_create_decompress(cinfo);
                jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
                return 0;
            });
    }
    ~TJpegDecoder() { jpeg_destroy_decompress(&m_cinfo); }
    TJpegDecoder(const TJpegDecoder&) = delete;
    TJpegDecoder& operator=(const TJpegDecoder&) = delete;

    // Decodes the whole file, read into memory first: that lets libjpeg-turbo take its fast
    // Huffman path throughout.
    void FromWholeFile()
    {
        m_data = ReadWholeFile(m_path, kMaxJpegFileBytes);
        FromBytes(m_data);
    }

    // Decodes bytes that outlive the decoder (an embedded thumbnail).
    void FromBytes(std::span<const std::uint8_t> bytes)
    {
        Run(
            +[](j_decompress_ptr cinfo, void* data)
            {
                const auto* span = static_cast<std::span<const std::uint8_t>*>(data);
                jpeg_mem_src(cinfo, span->data(), static_cast<unsigned long>(span->size()));
                return 0;
            },
            &bytes);
    }

    // Reads the file in pieces from its start, at most limit bytes: enough for the header.
    void FromPieces(std::uint64_t limit)
    {
        m_file = TRegularFile(m_path);
        m_source.fd = m_file.Fd();
        m_source.budget = limit;
        m_source.piece.resize(kHeaderPieceBytes);
        m_source.pub.init_source = &PieceInit;
        m_source.pub.fill_input_buffer = &PieceFill;
        m_source.pub.skip_input_data = &PieceSkip;
        m_source.pub.resync_to_restart = &jpeg_resync_to_restart;
        m_source.pub.term_source = &PieceTerm;
        m_cinfo.src = &m_source.pub;
    }

    // Runs a libjpeg call; throws EImageError with libjpeg's message when it fails.
    int Run(TJpegStep step, void* context = nullptr)
    {
        int result = 0;
        if (!RunStep(m_errors, &m_cinfo, step, context, result))
            throw EImageError(m_path, std::string("The JPEG file is damaged or incomplete (") +
                                          m_errors.message + ").");
        return result;
    }

    void ReadHeader()
    {
        Run(+[](j_decompress_ptr cinfo, void*) { return jpeg_read_header(cinfo, TRUE); });
        const std::uint64_t pixels =
            std::uint64_t{m_cinfo.image_width} * std::uint64_t{m_cinfo.image_height};
        if (pixels == 0 || pixels > kMaxFramePixels)
            throw EImageError(
                m_path, "The JPEG picture of " + std::to_string(m_cinfo.image_width) + " x " +
                            std::to_string(m_cinfo.image_height) + " pixels is larger than the " +
                            std::to_string(kMaxFramePixels) + " pixels a picture may have.");
    }

    // The Exif segment (an APP1 segment starting "Exif\0\0"); empty when there is none.
    std::span<const std::uint8_t> ExifSegment() const
    {
        static constexpr std::uint8_t kExifId[6] = {'E', 'x', 'i', 'f', 0, 0};
        for (jpeg_saved_marker_ptr marker = m_cinfo.marker_list; marker != nullptr;
             marker = marker->next)
        {
            if (marker->marker == JPEG_APP0 + 1 && marker->data_length >= sizeof kExifId &&
                std::memcmp(marker->data, kExifId, sizeof kExifId) == 0)
                return {marker->data, marker->data_length};
        }
        return {};
    }

    int Orientation() const
    {
        for (jpeg_saved_marker_ptr marker = m_cinfo.marker_list; marker != nullptr;
             marker = marker->next)
        {
            if (marker->marker != JPEG_APP0 + 1)
                continue;
            const int orientation = TExifOrientation::FromExifSegment(
                std::span<const std::uint8_t>(marker->data, marker->data_length));
            if (orientation != 1)
                return orientation;
        }
        return 1;
    }

    // The upright size of the picture.
    TReadResult UprightSize() const
    {
        const bool swaps = TExifOrientation::SwapsSides(Orientation());
        return {static_cast<int>(swaps ? m_cinfo.image_height : m_cinfo.image_width),
                static_cast<int>(swaps ? m_cinfo.image_width : m_cinfo.image_height)};
    }

    long Warnings() const { return m_errors.pub.num_warnings; }
    jpeg_decompress_struct& Info() { return m_cinfo; }
    const jpeg_decompress_struct& Info() const { return m_cinfo; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::vector<std::uint8_t> m_data;
    TRegularFile m_file;
    TPieceSource m_source{};
    jpeg_decompress_struct m_cinfo{};
    TJpegErrors m_errors{};
};

// The smallest DCT scale n/8 whose output still covers the fitted size of the request.
int ScaleEighths(unsigned width, unsigned height, int maxWidth, int maxHeight)
{
    if (maxWidth <= 0 || maxHeight <= 0)
        return 8;
    if (width <= static_cast<unsigned>(maxWidth) && height <= static_cast<unsigned>(maxHeight))
        return 8;
    const double fit =
        std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    const double needWidth = std::max(1.0, std::round(width * fit));
    const double needHeight = std::max(1.0, std::round(height * fit));
    for (int n = 1; n < 8; ++n)
    {
        const double w = std::ceil(width * n / 8.0);
        const double h = std::ceil(height * n / 8.0);
        if (w >= needWidth && h >= needHeight)
            return n;
    }
    return 8;
}

// One row of CMYK samples to blue, green, red. Adobe's files store the inks inverted.
void CmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, unsigned width, bool inverted)
{
    for (unsigned x = 0; x < width; ++x, cmyk += 4, bgr += 3)
    {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted)
        {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        TInkToLight::ToBgr(c, m, y, k, bgr);
    }
}

struct TRowTarget
{
    JSAMPARRAY rows;
    JDIMENSION count;
};

void ReadRows(TJpegDecoder& decoder, TIEBitmap& bitmap, bool cmyk)
{
    jpeg_decompress_struct& cinfo = decoder.Info();
    const unsigned width = cinfo.output_width;
    std::vector<std::uint8_t> cmykRows;
    std::vector<JSAMPROW> pointers(static_cast<std::size_t>(std::max(1, cinfo.rec_outbuf_height)));
    if (cmyk)
        cmykRows.resize(static_cast<std::size_t>(width) * 4 * pointers.size());
    while (cinfo.output_scanline < cinfo.output_height)
    {
        const unsigned first = cinfo.output_scanline;
        const unsigned count =
            std::min<unsigned>(static_cast<unsigned>(pointers.size()), cinfo.output_height - first);
        for (unsigned i = 0; i < count; ++i)
            pointers[i] = cmyk ? cmykRows.data() + static_cast<std::size_t>(i) * width * 4
                               : bitmap.ScanLine(static_cast<int>(first + i));
        TRowTarget target{pointers.data(), count};
        const int got = decoder.Run(
            +[](j_decompress_ptr c, void* context)
            {
                auto* t = static_cast<TRowTarget*>(context);
                return static_cast<int>(jpeg_read_scanlines(c, t->rows, t->count));
            },
            &target);
        if (got <= 0)
            throw EImageError(decoder.Path(), "The JPEG file stops before its last row.");
        if (cmyk)
        {
            for (int i = 0; i < got; ++i)
                CmykRowToBgr(pointers[static_cast<std::size_t>(i)],
                             bitmap.ScanLine(static_cast<int>(first) + i), width,
                             cinfo.saw_Adobe_marker != 0);
        }
    }
}

// Decodes the picture at scale n/8 into bitmap, stored as it is (not yet upright).
void Decode(TJpegDecoder& decoder, int scale, TIEBitmap& bitmap)
{
    jpeg_decompress_struct& cinfo = decoder.Info();
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    if (scale < 8)
    {
        cinfo.scale_num = static_cast<unsigned>(scale);
        cinfo.scale_denom = 8;
        // A reduced picture is for the screen: the faster paths lose nothing visible there.
        cinfo.dct_method = JDCT_IFAST;
        cinfo.do_fancy_upsampling = FALSE;
        cinfo.do_block_smoothing = FALSE;
    }
    // A progressive file is read in buffered mode so that its scans can be counted (and a
    // file with too many refused) before the picture is put together.
    const bool progressive = cinfo.progressive_mode != 0;
    cinfo.buffered_image = progressive ? TRUE : FALSE;
    decoder.Run(+[](j_decompress_ptr c, void*)
                {
                    jpeg_calc_output_dimensions(c);
                    return 0;
                });
    CheckFrameSize(decoder.Path(), cinfo.output_width, cinfo.output_height, 24);

    decoder.Run(+[](j_decompress_ptr c, void*)
                { return static_cast<int>(jpeg_start_decompress(c)); });
    if (progressive)
    {
        int scans = 1; // the header read stopped at the first scan
        for (;;)
        {
            const int status =
                decoder.Run(+[](j_decompress_ptr c, void*) { return jpeg_consume_input(c); });
            if (status == JPEG_REACHED_EOI || status == JPEG_SUSPENDED)
                break;
            if (status == JPEG_REACHED_SOS && ++scans > kMaxProgressiveScans)
                throw EImageError(decoder.Path(), "The progressive JPEG file has more than " +
                                                      std::to_string(kMaxProgressiveScans) +
                                                      " scans, the most that are read.");
        }
        decoder.Run(+[](j_decompress_ptr c, void*)
                    { return static_cast<int>(jpeg_start_output(c, c->input_scan_number)); });
    }

    bitmap.AllocateUninitialized(static_cast<int>(cinfo.output_width),
                                 static_cast<int>(cinfo.output_height), TPixelFormat::Rgb24);
    try
    {
        ReadRows(decoder, bitmap, cmyk);
    }
    catch (...)
    {
        bitmap.FreeImage();
        throw;
    }
}

constexpr std::size_t kIfdEntryBytes = TExifBlock::kEntryBytes;
constexpr std::uint16_t kTagCompression = 0x0103;
constexpr std::uint16_t kTagThumbnailOffset = 0x0201; // JPEGInterchangeFormat
constexpr std::uint16_t kTagThumbnailLength = 0x0202; // JPEGInterchangeFormatLength
constexpr std::uint16_t kCompressionJpeg = 6;

// The value of a SHORT or LONG entry holding one number; nothing for any other entry.
std::optional<std::uint32_t> SingleNumber(const TExifBlock& block, std::size_t entry)
{
    const std::uint16_t type = block.U16(entry + 2);
    if (block.U32(entry + 4) != 1)
        return std::nullopt;
    if (type == 3) // SHORT
        return block.U16(entry + 8);
    if (type == 4) // LONG
        return block.U32(entry + 8);
    return std::nullopt;
}

// The JPEG thumbnail that the second directory of an Exif segment points to; empty when
// there is none or when its place is not wholly inside the segment.
std::span<const std::uint8_t> ExifThumbnail(std::span<const std::uint8_t> segment)
{
    const TExifBlock block = TExifBlock::FromSegment(segment);
    if (!block.Valid())
        return {};
    // The first directory describes the picture; the next one, its thumbnail.
    const std::uint32_t first = block.FirstDirectory();
    if (!block.Has(first, 2))
        return {};
    const std::uint64_t firstEnd = first + 2 + std::uint64_t{block.U16(first)} * kIfdEntryBytes;
    if (!block.Has(firstEnd, 4))
        return {};
    const std::uint32_t second = block.U32(static_cast<std::size_t>(firstEnd));
    if (second == 0 || !block.Has(second, 2))
        return {};
    std::optional<std::uint32_t> offset, length;
    const std::size_t entries = block.U16(second);
    for (std::size_t i = 0; i < entries; ++i)
    {
        const std::size_t entry = second + 2 + i * kIfdEntryBytes;
        if (!block.Has(entry, kIfdEntryBytes))
            return {};
        const std::uint16_t tag = block.U16(entry);
        if (tag == kTagCompression && SingleNumber(block, entry) != kCompressionJpeg)
            return {}; // an uncompressed thumbnail
        if (tag == kTagThumbnailOffset)
            offset = SingleNumber(block, entry);
        else if (tag == kTagThumbnailLength)
            length = SingleNumber(block, entry);
    }
    if (!offset || !length || *length < 4 || !block.Has(*offset, *length))
        return {};
    const auto bytes = block.Bytes().subspan(*offset, *length);
    if (bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return {};
    return bytes;
}

// Decodes the thumbnail that a camera stored in the Exif segment into bitmap (as stored, not
// yet upright) when it surely shows the picture and is large enough for a box of
// boxWidth x boxHeight (in the stored orientation). False, with bitmap empty, at any doubt:
// a thumbnail that is not a baseline JPEG, does not decode cleanly, is too small, or whose
// shape differs from the picture's (a stale thumbnail of a cropped or turned picture).
bool ReadEmbeddedThumbnail(const TJpegDecoder& main, int boxWidth, int boxHeight, TIEBitmap& bitmap)
{
    const std::span<const std::uint8_t> bytes = ExifThumbnail(main.ExifSegment());
    if (bytes.empty())
        return false;
    const jpeg_decompress_struct& picture = main.Info();
    const double mainWidth = picture.image_width;
    const double mainHeight = picture.image_height;
    try
    {
        TJpegDecoder thumbnail(main.Path());
        thumbnail.FromBytes(bytes);
        thumbnail.ReadHeader();
        const jpeg_decompress_struct& info = thumbnail.Info();
        if (info.progressive_mode != 0 || info.arith_code != 0 || info.data_precision != 8)
            return false;
        const double width = info.image_width;
        const double height = info.image_height;
        const double aspect = (width * mainHeight) / (height * mainWidth);
        if (std::abs(aspect - 1.0) > kThumbnailAspectTolerance)
            return false;
        const double fit = std::min({1.0, boxWidth / mainWidth, boxHeight / mainHeight});
        if (width < std::max(1.0, std::round(mainWidth * fit)) ||
            height < std::max(1.0, std::round(mainHeight * fit)))
            return false;
        Decode(thumbnail, 8, bitmap);
        if (thumbnail.Warnings() == 0)
            return true;
    }
    catch (const EImageError&)
    {
    }
    bitmap.FreeImage();
    return false;
}

} // namespace

bool TJpegReader::IsJpegHead(std::span<const std::uint8_t> head)
{
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

bool TJpegReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t /*fileSize*/) const
{
    return IsJpegHead(head);
}

int TJpegReader::FrameCount(const std::filesystem::path& path) const
{
    TJpegDecoder decoder(path);
    decoder.FromWholeFile();
    decoder.ReadHeader();
    return 1;
}

std::optional<TReadResult> TJpegReader::ProbeSize(const std::filesystem::path& path,
                                                  int frame) const
{
    if (frame != 0)
        return std::nullopt;
    try
    {
        TJpegDecoder decoder(path);
        decoder.FromPieces(kMaxHeaderBytes);
        decoder.ReadHeader();
        return decoder.UprightSize();
    }
    catch (const EImageError&)
    {
        return std::nullopt;
    }
}

TReadResult TJpegReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                   TIEBitmap& bitmap) const
{
    if (request.frame != 0)
        throw EImageError(path, "A JPEG file has one picture; picture " +
                                    std::to_string(request.frame + 1) + " does not exist.");
    TJpegDecoder decoder(path);
    decoder.FromWholeFile();
    decoder.ReadHeader();
    jpeg_decompress_struct& cinfo = decoder.Info();
    const int orientation = decoder.Orientation();
    const TReadResult result = decoder.UprightSize();

    // The request is for the upright picture; the decoder sees it as stored.
    const bool swaps = TExifOrientation::SwapsSides(orientation);
    const int boxWidth = swaps ? request.maxHeight : request.maxWidth;
    const int boxHeight = swaps ? request.maxWidth : request.maxHeight;
    const bool thumbnailBox = request.mayUseEmbeddedThumbnail && boxWidth > 0 && boxHeight > 0 &&
                              boxWidth <= kMaxEmbeddedThumbnailBox &&
                              boxHeight <= kMaxEmbeddedThumbnailBox;
    if (!thumbnailBox || !ReadEmbeddedThumbnail(decoder, boxWidth, boxHeight, bitmap))
        Decode(decoder, ScaleEighths(cinfo.image_width, cinfo.image_height, boxWidth, boxHeight),
               bitmap);
    TExifOrientation::MakeUpright(bitmap, orientation);
    return result;
}

} // namespace imaging
