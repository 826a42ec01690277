#pragma once

#include "imaging/TIEBitmap.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace imaging
{

// Budgets that protect the machine from hostile or broken files. Each is checked before the
// allocation or loop it guards.
constexpr std::uint64_t kMaxFramePixels = std::uint64_t{1} << 30; // decoded pixels per frame
// Bytes of one decoded frame as its decoder hands it out (four a pixel for colour with alpha,
// three without, an eighth for black and white): a 108-megapixel photo fits well, a picture
// that would take gigabytes does not.
constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{1} << 30;
constexpr int kMaxFrames = 1000;           // frames read per file
constexpr int kMaxCountedFrames = 1 << 20; // frames counted per file (to tell what is left out)
constexpr int kMaxProgressiveScans = 100;  // scans in a progressive JPEG
constexpr std::size_t kMaxMetadataChunk = std::size_t{16} << 20; // larger metadata is skipped

// The largest box (in each direction) for which a reader may hand out the small picture a
// camera embeds in the file instead of decoding the picture itself.
constexpr int kMaxEmbeddedThumbnailBox = 160;

// A picture that cannot be read: names the file and says why.
class EImageError : public std::runtime_error
{
public:
    EImageError(std::filesystem::path file, const std::string& reason)
        : std::runtime_error(file.string() + ": " + reason), m_file(std::move(file))
    {
    }
    const std::filesystem::path& File() const { return m_file; }

private:
    std::filesystem::path m_file;
};

// What a caller asks of one read.
struct TReadRequest
{
    int frame = 0;     // 0-based frame, page or image of the file
    int maxWidth = 0;  // 0: full size; otherwise the reader may deliver a smaller picture, but
    int maxHeight = 0; // never smaller than needed to cover maxWidth x maxHeight when fitted
    // For thumbnails only (a box of at most kMaxEmbeddedThumbnailBox each way): the reader may
    // decode the small copy of the picture embedded in the file when it is sure that copy
    // shows the same picture. Never set for conversions, which need the picture's own pixels.
    bool mayUseEmbeddedThumbnail = false;
};

// What a read reports besides the pixels.
struct TReadResult
{
    int fullWidth = 0; // size of the upright frame at full resolution
    int fullHeight = 0;
};

// One decoder. Readers are chosen by the file's content (Sniff), never by its extension.
// Every method throws EImageError for a file it cannot read; none may crash, hang, call exit
// or exhaust memory on hostile input.
class IPictureReader
{
public:
    virtual ~IPictureReader() = default;
    // Short name for messages and tests ("libjpeg", "GraphicsMagick", ...).
    virtual const char* Name() const = 0;
    // Format ids (the picture-format table's ids) this reader really decodes.
    virtual std::vector<int> FormatIds() const = 0;
    // True when the first bytes of a file (up to 4096, fewer for short files) and its size
    // show a format this reader decodes.
    virtual bool Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const = 0;
    // Number of frames, pages or images in the file (1 for single-frame formats), as far as
    // the file tells: it may exceed kMaxFrames, though only the first kMaxFrames are read.
    // Counting itself is bounded (kMaxCountedFrames), so a file cannot make it endless.
    virtual int FrameCount(const std::filesystem::path& path) const = 0;
    // Reads one frame upright (orientation metadata applied) into bitmap: 1-bit for
    // black-and-white pictures, else 24-bit, transparency in the alpha plane.
    virtual TReadResult ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                  TIEBitmap& bitmap) const = 0;
    // The upright frame's full size (orientation metadata applied) when the file's header
    // tells it without decoding the picture; nothing when it does not, or when the file or
    // frame cannot be read (ReadFrame reports that). Never throws for an unreadable file.
    virtual std::optional<TReadResult> ProbeSize(const std::filesystem::path& /*path*/,
                                                 int /*frame*/) const
    {
        return std::nullopt;
    }
};

// The readers built on the long-tail libraries (GraphicsMagick, OpenJPEG, LibRaw), in the
// order they are tried after the main readers.
std::vector<std::unique_ptr<IPictureReader>> MakeLongTailReaders();

} // namespace imaging
