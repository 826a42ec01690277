/*
 * Reads HEIF-container files through libheif. ReadFrame and FrameCount each open the file as a
 * TLongTailFile, check its head with Sniff, and parse the whole content from memory into a
 * THeifFile, whose list of top-level picture ids, primary first, gives the frame order. FrameCount
 * reports the counted total, capped at kMaxCountedFrames. ReadFrame checks the index against the
 * readable frames, capped at kMaxFrames, and decodes one picture to 8-bit interleaved RGB or RGBA.
 * It copies the colour bytes reversed and the alpha into its own plane, then swaps the result into
 * the caller's bitmap. libheif is initialised once per process, and every error goes through the
 * file's Fail.
 */
#include "imaging/THeifReader.h"

#include "imaging/TLongTailFile.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>

#include <libheif/heif.h>

namespace imaging
{

namespace
{

// These deleters let unique_ptr hand each libheif object back to its matching free or release
// call, so any exit through Fail or an exception still releases them.
struct TContextDeleter
{
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct THandleDeleter
{
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct TImageDeleter
{
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct TOptionsDeleter
{
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

// std::call_once runs heif_init exactly once however many threads build readers or files at the
// same time; both the reader's constructor and every THeifFile call this first.
void EnsureHeif()
{
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// The file's container, parsed from memory, with its top-level pictures in frame order.
class THeifFile
{
public:
    // m_file is held by reference and the context reads the file's bytes in place (the
    // "without_copy" read), so the TLongTailFile must outlive this object and its context.
    explicit THeifFile(const TLongTailFile& file) : m_file(file)
    {
        EnsureHeif();
        m_context.reset(heif_context_alloc());
        if (!m_context)
            file.Fail("libheif cannot start.");
        Check(heif_context_read_from_memory_without_copy(m_context.get(), file.Data(), file.Size(),
                                                         nullptr),
              "cannot read the file");
        const int count = heif_context_get_number_of_top_level_images(m_context.get());
        if (count <= 0)
            file.Fail("The HEIF file holds no picture.");
        m_ids.resize(static_cast<std::size_t>(count));
        heif_context_get_list_of_top_level_image_IDs(m_context.get(), m_ids.data(), count);
        heif_item_id primary = 0;
        // std::rotate(begin, at, at + 1) moves the primary id to the front and shifts the ids
        // before it up by one, keeping their order: ids [5, 7, 9] with primary 9 become [9, 5, 7].
        // A failed lookup or an unknown primary leaves libheif's order.
        if (heif_context_get_primary_image_ID(m_context.get(), &primary).code == heif_error_Ok)
        {
            const auto at = std::find(m_ids.begin(), m_ids.end(), primary);
            if (at != m_ids.end())
                std::rotate(m_ids.begin(), at, at + 1);
        }
        // Pictures beyond the frame budget are counted but not read.
        m_total = std::min(count, kMaxCountedFrames);
        // After trimming, Frames() is the readable count that ReadFrame checks indices against,
        // while m_total stays the count reported by FrameCount.
        if (m_ids.size() > static_cast<std::size_t>(kMaxFrames))
            m_ids.resize(static_cast<std::size_t>(kMaxFrames));
    }

    int Frames() const { return static_cast<int>(m_ids.size()); }
    int TotalFrames() const { return m_total; }

    // The frame is used as an unchecked index into m_ids, so callers must first check it against
    // Frames(), as ReadFrame does.
    void Decode(int frame, TIEBitmap& bitmap) const
    {
        heif_image_handle* rawHandle = nullptr;
        Check(heif_context_get_image_handle(m_context.get(), m_ids[static_cast<std::size_t>(frame)],
                                            &rawHandle),
              "cannot find the picture");
        const std::unique_ptr<heif_image_handle, THandleDeleter> handle(rawHandle);
        // The size the handle declares is checked before decoding, so an oversized picture is
        // refused before libheif allocates its pixels; negative sizes are clamped to 0 first.
        CheckFrameSize(
            m_file.Path(),
            static_cast<std::uint64_t>(std::max(0, heif_image_handle_get_width(rawHandle))),
            static_cast<std::uint64_t>(std::max(0, heif_image_handle_get_height(rawHandle))));
        const bool alpha = heif_image_handle_has_alpha_channel(rawHandle) != 0;
        const std::unique_ptr<heif_decoding_options, TOptionsDeleter> options(
            heif_decoding_options_alloc());
        heif_image* rawImage = nullptr;
        // The chroma is chosen by the handle's alpha flag, which fixes the bytes per source pixel
        // used below: 4 with alpha, 3 without.
        Check(heif_decode_image(rawHandle, &rawImage, heif_colorspace_RGB,
                                alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                options.get()),
              "cannot decode the picture");
        const std::unique_ptr<heif_image, TImageDeleter> image(rawImage);
        const int width = heif_image_get_width(rawImage, heif_channel_interleaved);
        const int height = heif_image_get_height(rawImage, heif_channel_interleaved);
        int stride = 0;
        const std::uint8_t* pixels =
            heif_image_get_plane_readonly(rawImage, heif_channel_interleaved, &stride);
        // Only 8 bits per channel are handled; a missing plane, an empty picture or any other bit
        // depth is reported as a failure.
        if (pixels == nullptr || width <= 0 || height <= 0 ||
            heif_image_get_bits_per_pixel_range(rawImage, heif_channel_interleaved) != 8)
            m_file.Fail("libheif delivered no usable pixels.");
        // The decoded size is checked as well, since it is the size actually allocated for the
        // result.
        CheckFrameSize(m_file.Path(), static_cast<std::uint64_t>(width),
                       static_cast<std::uint64_t>(height));
        const int step = alpha ? 4 : 3;
        TIEBitmap result(width, height, TPixelFormat::Rgb24);
        if (alpha)
            result.AddAlphaChannel();
        for (int y = 0; y < height; ++y)
        {
            // Rows are addressed through libheif's stride, which may exceed width * step; the
            // colour bytes are written in reverse order of libheif's R, G, B.
            const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * stride;
            std::uint8_t* row = result.ScanLine(y);
            for (int x = 0; x < width; ++x, src += step)
            {
                row[3 * x] = src[2];
                row[3 * x + 1] = src[1];
                row[3 * x + 2] = src[0];
            }
            if (alpha)
            {
                std::uint8_t* a = result.AlphaScanLine(y);
                // The alpha pass rereads the same source row and copies the fourth byte of each
                // pixel into the separate alpha plane.
                src = pixels + static_cast<std::size_t>(y) * stride;
                for (int x = 0; x < width; ++x)
                    a[x] = src[4 * x + 3];
            }
        }
        DropOpaqueAlpha(result);
        // The caller's bitmap changes only after the whole picture has decoded.
        bitmap.Swap(result);
    }

private:
    // Any libheif error becomes a Fail message naming the step and libheif's own message, or
    // "unknown error" when it has none.
    void Check(const heif_error& error, const char* what) const
    {
        if (error.code != heif_error_Ok)
            m_file.Fail(std::string("libheif ") + what + ": " +
                        (error.message ? error.message : "unknown error") + ".");
    }

    const TLongTailFile& m_file;
    std::unique_ptr<heif_context, TContextDeleter> m_context;
    std::vector<heif_item_id> m_ids;
    int m_total = 0;
};

} // namespace

THeifReader::THeifReader()
{
    EnsureHeif();
}

// At least 12 bytes are needed before libheif is asked. Only a "supported" answer counts, so a
// file libheif recognises but cannot decode is left to the next reader in the registry.
bool THeifReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t) const
{
    if (head.size() < 12)
        return false;
    return heif_check_filetype(head.data(), static_cast<int>(head.size())) ==
           heif_filetype_yes_supported;
}

int THeifReader::FrameCount(const std::filesystem::path& path) const
{
    const TLongTailFile file(path);
    if (!Sniff(file.Head(), file.Size()))
        file.Fail("Not a HEIF file.");
    // The total is returned here, not the readable count, so a file with more pictures than
    // kMaxFrames still reports how many it holds, up to kMaxCountedFrames.
    return THeifFile(file).TotalFrames();
}

TReadResult THeifReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                   TIEBitmap& bitmap) const
{
    const TLongTailFile file(path);
    if (!Sniff(file.Head(), file.Size()))
        file.Fail("Not a HEIF file.");
    const THeifFile heif(file);
    CheckFrameIndex(path, request.frame, heif.Frames());
    TIEBitmap result;
    // The picture is decoded into a local bitmap, so the caller's bitmap is untouched when
    // decoding fails; the result is always full size, since no reduced decode is done.
    heif.Decode(request.frame, result);
    bitmap.Swap(result);
    return {bitmap.Width(), bitmap.Height()};
}

} // namespace imaging
