/*
 * Recognises camera raw files from their first bytes and decodes them through LibRaw into a 24-bit
 * bitmap. Sniffing works on a head span in one of two ways: fixed signatures are checked with At,
 * and TIFF containers have their first directory walked by TTiffHead to look for a DNG tag,
 * sub-pictures, a reduced-resolution flag, non-standard compression and a known maker. FrameCount
 * and ReadFrame both repeat that check on the file's head before opening a TRawSession over the
 * whole file's bytes. The session's constructor checks the sizes; Decode then unpacks, develops
 * and copies the pixels. LibRaw's callbacks write into one error string, which Check and Decode
 * turn into failures through the file.
 */
#include "imaging/TRawReader.h"

#include "imaging/TLongTailFile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <libraw/libraw.h>

namespace imaging
{

namespace
{

using THead = std::span<const std::uint8_t>;

// Returns false when the head is too short to hold the whole magic at that offset, so a short head
// never causes a read past its end.
bool At(THead h, std::size_t offset, std::string_view magic)
{
    return h.size() >= offset + magic.size() &&
           std::memcmp(h.data() + offset, magic.data(), magic.size()) == 0;
}

// Reads the first directory of a TIFF container inside the head.
class TTiffHead
{
public:
    // Any head that does not start with "MM" is read as little-endian.
    explicit TTiffHead(THead h) : m_h(h), m_big(At(h, 0, "MM")) {}

    std::uint32_t U16(std::size_t at) const
    {
        // Does no bounds check; callers keep at+1 inside the head. Example: bytes 0x12 0x34 give
        // 0x1234 big-endian and 0x3412 little-endian.
        return m_big ? (std::uint32_t{m_h[at]} << 8 | m_h[at + 1])
                     : (std::uint32_t{m_h[at + 1]} << 8 | m_h[at]);
    }
    std::uint32_t U32(std::size_t at) const
    {
        return m_big ? (U16(at) << 16 | U16(at + 2)) : (U16(at + 2) << 16 | U16(at));
    }

    // Calls visit(tag, type, count, valueOffset) for each entry of the first directory that
    // lies wholly inside the head.
    template <typename TVisit> void ForEachEntry(TVisit visit) const
    {
        if (m_h.size() < 8)
            return;
        const std::uint32_t ifd = U32(4);
        // An offset below 8 would point into the header itself. The upper limit leaves room for
        // the 2-byte entry count.
        if (ifd < 8 || ifd > m_h.size() - 2)
            return;
        const std::uint32_t count = U16(ifd);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::size_t entry = ifd + 2 + std::size_t{12} * i;
            // A directory that the head cuts short is visited only up to its last complete 12-byte
            // entry.
            if (entry + 12 > m_h.size())
                return;
            // valueAt is the offset of the entry's 4-byte value field. Values of up to 4 bytes sit
            // there directly; longer values are stored elsewhere, and the field holds their
            // offset.
            visit(U16(entry), U16(entry + 2), U32(entry + 4), entry + 8);
        }
    }

    // The ASCII value of an entry, when it lies inside the head.
    std::string_view Text(std::uint32_t count, std::size_t valueAt) const
    {
        // ASCII takes one byte a character, so up to 4 characters are stored inline.
        const std::size_t at = count <= 4 ? valueAt : U32(valueAt);
        // Writing the limit as count > size - at avoids the overflow that at + count could cause.
        if (count == 0 || at > m_h.size() || count > m_h.size() - at)
            return {};
        std::string_view text(reinterpret_cast<const char*>(m_h.data() + at), count);
        // Cuts at the first NUL; a Make of "Canon\0" with count 6 gives "Canon".
        return text.substr(0, text.find('\0'));
    }

private:
    THead m_h;
    bool m_big;
};

bool StartsWithMaker(std::string_view make)
{
    static constexpr std::string_view kMakers[] = {
        "Canon",  "NIKON",         "SONY",    "PENTAX",  "RICOH",          "Kodak",
        "KODAK",  "EASTMAN KODAK", "SAMSUNG", "Leaf",    "Phase One",      "Hasselblad",
        "Mamiya", "SEIKO EPSON",   "EPSON",   "OLYMPUS", "Panasonic",      "LEICA",
        "Leica",  "FUJIFILM",      "SIGMA",   "Minolta", "KONICA MINOLTA",
    };
    // Matches by prefix, so "NIKON CORPORATION" matches "NIKON". A make shorter than a maker's
    // name compares whole and fails, and an empty make never matches.
    return std::any_of(std::begin(kMakers), std::end(kMakers),
                       [&](std::string_view maker)
                       { return make.substr(0, maker.size()) == maker; });
}

bool IsStandardTiffCompression(std::uint32_t c)
{
    return (c >= 1 && c <= 8) || c == 32773 || c == 32946 || c == 34712 || c == 50000 ||
           c == 34925 || c == 8;
}

bool IsRawInTiff(THead h)
{
    if (!(At(h, 0, "II*\0") || At(h, 0, "MM\0*")))
        return false;
    // Canon's CR2 marker follows the 8-byte TIFF header.
    if (At(h, 8, "CR\x02"))
        return true; // Canon CR2
    const TTiffHead tiff(h);
    bool dng = false, subPictures = false, reduced = false, rawCompression = false;
    std::string_view make;
    tiff.ForEachEntry(
        [&](std::uint32_t tag, std::uint32_t type, std::uint32_t count, std::size_t valueAt)
        {
            switch (tag)
            {
            case 0xC612: // DNGVersion
                dng = true;
                break;
            case 0x014A: // SubIFDs
                subPictures = true;
                break;
            case 0x00FE: // NewSubfileType
                // Type 4 is LONG. Bit 0 of NewSubfileType marks a reduced-resolution picture,
                // which is a hint that the full raw data lies elsewhere.
                reduced = type == 4 && count == 1 && (tiff.U32(valueAt) & 1u) != 0;
                break;
            case 0x0103: // Compression
                // Type 3 is SHORT with one value, so the value sits inline at valueAt.
                if (type == 3 && count == 1)
                    rawCompression = !IsStandardTiffCompression(tiff.U16(valueAt));
                break;
            case 0x010F: // Make
                if (type == 2)
                    make = tiff.Text(count, valueAt);
                break;
            default:
                break;
            }
        });
    // A DNG version tag is enough on its own. Otherwise a known maker must appear together with at
    // least one of the three hints; a plain TIFF from a camera maker fails this test.
    return dng || (StartsWithMaker(make) && (subPictures || reduced || rawCompression));
}

bool IsRaw(THead h)
{
    return IsRawInTiff(h) || (At(h, 0, "II") && At(h, 6, "HEAPCCDR")) || // Canon CRW
           (At(h, 4, "ftypcrx ")) ||                                     // Canon CR3
           At(h, 0, "FUJIFILMCCD-RAW") ||                                // Fujifilm RAF
           At(h, 0, "FOVb") ||                                           // Sigma X3F
           At(h, 0, std::string_view("\0MRM", 4)) ||                     // Minolta MRW
           At(h, 0, "IIRO") || At(h, 0, "IIRS") || At(h, 0, "MMOR") ||   // Olympus ORF
           At(h, 0, std::string_view("IIU\0", 4)); // Panasonic and Leica RW2/RWL
}

// LibRaw reports through callbacks that print by default; these stay silent and remember.
void QuietMemoryError(void* data, const char*, const char*)
{
    *static_cast<std::string*>(data) = "out of memory";
}

// Keeps only the first message, so an earlier "out of memory" is never overwritten.
void QuietDataError(void* data, const char*, const int)
{
    auto* error = static_cast<std::string*>(data);
    if (error->empty())
        *error = "the raw data is damaged";
}

struct TMemImageDeleter
{
    // Memory from dcraw_make_mem_image has to be given back through dcraw_clear_mem.
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

// One LibRaw session over the file's bytes.
class TRawSession
{
public:
    // The handlers are set before open_buffer so that problems found while opening are recorded
    // too. LibRaw reads from the file's in-memory bytes, so the TLongTailFile must outlive the
    // session.
    explicit TRawSession(const TLongTailFile& file)
        : m_file(file), m_raw(std::make_unique<LibRaw>())
    {
        m_raw->set_memerror_handler(QuietMemoryError, &m_error);
        m_raw->set_dataerror_handler(QuietDataError, &m_error);
        Check(m_raw->open_buffer(const_cast<std::uint8_t*>(file.Data()), file.Size()),
              "cannot open the raw file");
        const libraw_image_sizes_t& sizes = m_raw->imgdata.sizes;
        // Both the sensor's full raw size and the output size have to pass the frame-size limits.
        CheckFrameSize(file.Path(), sizes.raw_width, sizes.raw_height);
        CheckFrameSize(file.Path(), sizes.width, sizes.height);
        m_width = sizes.width;
        m_height = sizes.height;
        // Flip values with bit 4 set transpose the picture. Example: 6000 x 4000 with flip 6 gives
        // an upright size of 4000 x 6000.
        if (sizes.flip & 4) // turned a quarter
            std::swap(m_width, m_height);
    }

    int UprightWidth() const { return m_width; }
    int UprightHeight() const { return m_height; }

    void Decode(bool halfSize, TIEBitmap& bitmap)
    {
        // These parameters must be set before unpack and dcraw_process, which read them.
        libraw_output_params_t& params = m_raw->imgdata.params;
        params.output_bps = 8;
        params.use_camera_wb = 1;
        params.half_size = halfSize ? 1 : 0;
        params.user_flip = -1; // the camera's orientation
        Check(m_raw->unpack(), "cannot unpack the raw data");
        Check(m_raw->dcraw_process(), "cannot develop the raw data");
        int error = LIBRAW_SUCCESS;
        const std::unique_ptr<libraw_processed_image_t, TMemImageDeleter> image(
            m_raw->dcraw_make_mem_image(&error));
        // Check also fails when the memory handler recorded an error, even if the call succeeded.
        Check(error, "cannot deliver the picture");
        if (!image || image->type != LIBRAW_IMAGE_BITMAP || image->bits != 8 ||
            (image->colors != 1 && image->colors != 3) || image->width == 0 || image->height == 0)
            m_file.Fail("LibRaw delivered no usable pixels.");
        // Data errors reported during decoding fail the read, even though pixels were delivered.
        if (!m_error.empty())
            m_file.Fail("LibRaw: " + m_error + ".");
        const int width = image->width, height = image->height;
        const int colours = image->colors;
        TIEBitmap result(width, height, TPixelFormat::Rgb24);
        for (int y = 0; y < height; ++y)
        {
            // Source rows are taken as packed, width * colours bytes each.
            const std::uint8_t* src = image->data + static_cast<std::size_t>(y) * width *
                                                        static_cast<std::size_t>(colours);
            std::uint8_t* row = result.ScanLine(y);
            for (int x = 0; x < width; ++x, src += colours)
            {
                // LibRaw's samples come in R, G, B order and the bitmap stores B, G, R. A
                // one-colour picture writes its single sample to all three channels.
                row[3 * x] = src[colours == 3 ? 2 : 0];
                row[3 * x + 1] = src[colours == 3 ? 1 : 0];
                row[3 * x + 2] = src[0];
            }
        }
        // The caller's bitmap changes only after every check has passed.
        bitmap.Swap(result);
    }

private:
    void Check(int code, const char* what) const
    {
        if (code != LIBRAW_SUCCESS)
            m_file.Fail(std::string("LibRaw ") + what + ": " + libraw_strerror(code) + ".");
        // The memory handler can fire during a call that still returns LIBRAW_SUCCESS.
        if (m_error == "out of memory")
            m_file.Fail("LibRaw ran out of memory.");
    }

    // Not owned; used for the path and for Fail.
    const TLongTailFile& m_file;
    std::string m_error;
    std::unique_ptr<LibRaw> m_raw;
    int m_width = 0;
    int m_height = 0;
};

} // namespace

bool TRawReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t) const
{
    return IsRaw(head);
}

int TRawReader::FrameCount(const std::filesystem::path& path) const
{
    // The session is opened only to check the file, so a damaged raw file fails here rather than
    // reporting one frame.
    const TLongTailFile file(path);
    if (!IsRaw(file.Head()))
        file.Fail("Not a camera raw file.");
    TRawSession session(file);
    return 1;
}

TReadResult TRawReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                  TIEBitmap& bitmap) const
{
    const TLongTailFile file(path);
    if (!IsRaw(file.Head()))
        file.Fail("Not a camera raw file.");
    // A raw file has exactly one frame.
    CheckFrameIndex(path, request.frame, 1);
    TRawSession session(file);
    const int fullWidth = session.UprightWidth();
    const int fullHeight = session.UprightHeight();
    // Reduction is capped at one step, because half_size is LibRaw's only reduced decode.
    const bool halfSize = ReductionSteps(static_cast<std::uint64_t>(fullWidth),
                                         static_cast<std::uint64_t>(fullHeight), request.maxWidth,
                                         request.maxHeight, 1) == 1;
    TIEBitmap result;
    session.Decode(halfSize, result);
    bitmap.Swap(result);
    // The full upright size is returned even when the decode ran at half size.
    return {fullWidth, fullHeight};
}

} // namespace imaging
