#include "imaging/TJpegReader.h"

#include "imaging/TExifOrientation.h"
#include "imaging/TRegularFile.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace imaging
{

namespace
{

// The largest JPEG file read: far beyond any legal picture within the pixel budget.
constexpr std::size_t kMaxJpegFileBytes = std::size_t{2} << 30;

// libjpeg reports a fatal error through error_exit, which must not return. Ours records the
// message and jumps back to RunStep, the only setjmp of this reader; RunStep's caller then
// throws. Between the two there are only libjpeg's C frames and a captureless step function.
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

// Warnings are not printed. A file that ends early is an error: libjpeg would otherwise fill
// the missing part with grey and call the read a success.
void OnJpegMessage(j_common_ptr cinfo, int level)
{
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        OnJpegError(cinfo);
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

class TJpegDecoder
{
public:
    explicit TJpegDecoder(const std::filesystem::path& path)
        : m_path(path), m_data(ReadWholeFile(path, kMaxJpegFileBytes))
    {
        m_cinfo.err = jpeg_std_error(&m_errors.pub);
        m_errors.pub.error_exit = &OnJpegError;
        m_errors.pub.emit_message = &OnJpegMessage;
        m_errors.message[0] = '\0';
        // The whole file in memory lets libjpeg-turbo take its fast Huffman path throughout.
        Run(
            +[](j_decompress_ptr cinfo, void* data)
            {
                const auto* bytes = static_cast<const std::vector<std::uint8_t>*>(data);
                jpeg_create_decompress(cinfo);
                jpeg_mem_src(cinfo, bytes->data(), static_cast<unsigned long>(bytes->size()));
                jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
                return 0;
            },
            &m_data);
    }
    ~TJpegDecoder() { jpeg_destroy_decompress(&m_cinfo); }
    TJpegDecoder(const TJpegDecoder&) = delete;
    TJpegDecoder& operator=(const TJpegDecoder&) = delete;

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

    jpeg_decompress_struct& Info() { return m_cinfo; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::vector<std::uint8_t> m_data;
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
        // Here each value is the share of light let through (255 = no ink).
        bgr[0] = static_cast<std::uint8_t>((y * k + 127) / 255);
        bgr[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        bgr[2] = static_cast<std::uint8_t>((c * k + 127) / 255);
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

} // namespace

bool TJpegReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t /*fileSize*/) const
{
    return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

int TJpegReader::FrameCount(const std::filesystem::path& path) const
{
    TJpegDecoder decoder(path);
    decoder.ReadHeader();
    return 1;
}

TReadResult TJpegReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                   TIEBitmap& bitmap) const
{
    if (request.frame != 0)
        throw EImageError(path, "A JPEG file has one picture; picture " +
                                    std::to_string(request.frame + 1) + " does not exist.");
    TJpegDecoder decoder(path);
    decoder.ReadHeader();
    jpeg_decompress_struct& cinfo = decoder.Info();
    const int orientation = decoder.Orientation();
    const bool swaps = TExifOrientation::SwapsSides(orientation);

    TReadResult result;
    result.fullWidth = static_cast<int>(swaps ? cinfo.image_height : cinfo.image_width);
    result.fullHeight = static_cast<int>(swaps ? cinfo.image_width : cinfo.image_height);

    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    // The request is for the upright picture; the decoder sees it as stored.
    const int scale = swaps ? ScaleEighths(cinfo.image_width, cinfo.image_height, request.maxHeight,
                                           request.maxWidth)
                            : ScaleEighths(cinfo.image_width, cinfo.image_height, request.maxWidth,
                                           request.maxHeight);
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
                throw EImageError(path, "The progressive JPEG file has more than " +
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
    TExifOrientation::MakeUpright(bitmap, orientation);
    return result;
}

} // namespace imaging
