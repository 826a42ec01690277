#include "imaging/TWebpReader.h"

#include "imaging/TExifOrientation.h"
#include "imaging/TLongTailFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <webp/decode.h>
#include <webp/demux.h>

namespace imaging
{

namespace
{

// An animation's canvas larger than this many times the area its frames cover, and larger
// than kSmallCanvasBytes, is refused: it would be composed at full size, gigabytes for a file
// of a few hundred bytes, and show little but empty canvas.
constexpr std::uint64_t kCanvasSlack = 16;
constexpr std::uint64_t kSmallCanvasBytes = std::uint64_t{64} << 20;
constexpr unsigned kCanvasBits = 64;

struct TDemuxDeleter
{
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct TWebpFree
{
    void operator()(std::uint8_t* pixels) const { WebPFree(pixels); }
};
struct TAnimDecoderDeleter
{
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};

// The parsed container: canvas size, frame count and orientation, all checked.
class TWebpFile
{
public:
    explicit TWebpFile(const TLongTailFile& file) : m_file(file), m_data{file.Data(), file.Size()}
    {
        WebPBitstreamFeatures features;
        if (WebPGetFeatures(file.Data(), file.Size(), &features) != VP8_STATUS_OK)
            file.Fail("libwebp cannot read the header.");
        CheckFrameSize(file.Path(), static_cast<std::uint64_t>(std::max(features.width, 0)),
                       static_cast<std::uint64_t>(std::max(features.height, 0)));
        m_demux.reset(WebPDemux(&m_data));
        if (!m_demux)
            file.Fail("The WebP file is damaged or truncated.");
        m_width = WebPDemuxGetI(m_demux.get(), WEBP_FF_CANVAS_WIDTH);
        m_height = WebPDemuxGetI(m_demux.get(), WEBP_FF_CANVAS_HEIGHT);
        // libwebp composes on a canvas and keeps the one before it: two of four bytes a pixel.
        CheckFrameSize(file.Path(), m_width, m_height, kCanvasBits);
        const std::uint32_t frames = WebPDemuxGetI(m_demux.get(), WEBP_FF_FRAME_COUNT);
        if (frames == 0)
            file.Fail("The WebP file holds no frame.");
        // Frames beyond the budget are counted but not read.
        m_total = static_cast<int>(std::min<std::uint32_t>(frames, kMaxCountedFrames));
        m_frames = std::min(m_total, kMaxFrames);
        m_animated = (WebPDemuxGetI(m_demux.get(), WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) != 0;
        if (m_animated)
            CheckCanvasAgainstFrames();
    }

    int Frames() const { return m_frames; }
    int TotalFrames() const { return m_total; }

    // Orientation code from the EXIF chunk, with or without the "Exif\0\0" prefix; 1 without.
    int Orientation() const
    {
        WebPChunkIterator chunk;
        if (!WebPDemuxGetChunk(m_demux.get(), "EXIF", 1, &chunk))
            return 1;
        int orientation = 1;
        const std::span<const std::uint8_t> block(chunk.chunk.bytes, chunk.chunk.size);
        if (block.size() <= kMaxMetadataChunk)
        {
            if (block.size() >= 6 && std::memcmp(block.data(), "Exif\0\0", 6) == 0)
                orientation = TExifOrientation::FromExifSegment(block);
            else
                orientation = TExifOrientation::FromTiffBlock(block);
        }
        WebPDemuxReleaseChunkIterator(&chunk);
        return orientation;
    }

    // Frame `index` as shown on the canvas.
    void Decode(int index, TIEBitmap& bitmap) const
    {
        if (!m_animated)
        {
            // A still needs no canvas to compose on: decoded straight, it takes one picture's
            // memory instead of the animation decoder's two canvases.
            int width = 0, height = 0;
            const std::unique_ptr<std::uint8_t, TWebpFree> pixels(
                WebPDecodeBGRA(m_data.bytes, m_data.size, &width, &height));
            if (!pixels || width != static_cast<int>(m_width) ||
                height != static_cast<int>(m_height))
                m_file.Fail("libwebp cannot decode frame 0.");
            CopyCanvas(pixels.get(), bitmap);
            return;
        }
        WebPAnimDecoderOptions options;
        if (!WebPAnimDecoderOptionsInit(&options))
            m_file.Fail("libwebp cannot start.");
        options.color_mode = MODE_BGRA;
        options.use_threads = 0;
        const std::unique_ptr<WebPAnimDecoder, TAnimDecoderDeleter> decoder(
            WebPAnimDecoderNew(&m_data, &options));
        if (!decoder)
            m_file.Fail("libwebp cannot decode the file.");
        std::uint8_t* canvas = nullptr;
        for (int i = 0; i <= index; ++i)
        {
            int timestamp = 0;
            if (!WebPAnimDecoderHasMoreFrames(decoder.get()) ||
                !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
                m_file.Fail("libwebp cannot decode frame " + std::to_string(i) + ".");
        }
        CopyCanvas(canvas, bitmap);
    }

private:
    // Blue, green, red and alpha samples of the canvas into the bitmap.
    void CopyCanvas(const std::uint8_t* canvas, TIEBitmap& bitmap) const
    {
        CopyBgraCanvas(canvas, static_cast<int>(m_width), static_cast<int>(m_height), bitmap);
    }

    // Weighs the canvas against the frames painted on it, before anything is decoded.
    void CheckCanvasAgainstFrames() const
    {
        const std::uint64_t canvas = std::uint64_t{m_width} * m_height;
        if (canvas * 4 <= kSmallCanvasBytes)
            return;
        std::uint64_t painted = 0;
        WebPIterator frame;
        if (WebPDemuxGetFrame(m_demux.get(), 1, &frame))
        {
            do
            {
                painted += std::uint64_t(std::max(frame.width, 0)) * std::max(frame.height, 0);
            } while (painted * kCanvasSlack < canvas && frame.frame_num < m_frames &&
                     WebPDemuxNextFrame(&frame));
            WebPDemuxReleaseIterator(&frame);
        }
        if (painted * kCanvasSlack < canvas)
            m_file.Fail("The animation's canvas of " + std::to_string(m_width) + " x " +
                        std::to_string(m_height) +
                        " pixels is far larger than the frames painted on it.");
    }

    const TLongTailFile& m_file;
    WebPData m_data;
    std::unique_ptr<WebPDemuxer, TDemuxDeleter> m_demux;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    int m_frames = 0;
    int m_total = 0;
    bool m_animated = false;
};

} // namespace

bool TWebpReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t) const
{
    if (head.size() < 16 || std::memcmp(head.data(), "RIFF", 4) != 0 ||
        std::memcmp(head.data() + 8, "WEBP", 4) != 0)
        return false;
    const auto* chunk = head.data() + 12;
    return std::memcmp(chunk, "VP8 ", 4) == 0 || std::memcmp(chunk, "VP8L", 4) == 0 ||
           std::memcmp(chunk, "VP8X", 4) == 0;
}

int TWebpReader::FrameCount(const std::filesystem::path& path) const
{
    const TLongTailFile file(path);
    if (!Sniff(file.Head(), file.Size()))
        file.Fail("Not a WebP file.");
    return TWebpFile(file).TotalFrames();
}

TReadResult TWebpReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                   TIEBitmap& bitmap) const
{
    const TLongTailFile file(path);
    if (!Sniff(file.Head(), file.Size()))
        file.Fail("Not a WebP file.");
    const TWebpFile webp(file);
    CheckFrameIndex(path, request.frame, webp.Frames());
    TIEBitmap result;
    webp.Decode(request.frame, result);
    TExifOrientation::MakeUpright(result, webp.Orientation());
    bitmap.Swap(result);
    return {bitmap.Width(), bitmap.Height()};
}

} // namespace imaging
