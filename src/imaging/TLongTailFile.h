#pragma once

#include "imaging/IPictureReader.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace imaging
{

// The whole content of one picture file, read for the long-tail decoders, which then decode
// from memory and never hand the path to a library. Only regular files are read (see
// TRegularFile): a FIFO, a device, a folder or a symlink loop fails at once without blocking.
class TLongTailFile
{
public:
    // Reads the file; throws EImageError when it is not a readable regular file, is empty or
    // is larger than any picture within the pixel budget could be.
    explicit TLongTailFile(std::filesystem::path path);

    const std::filesystem::path& Path() const { return m_path; }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::size_t Size() const { return m_bytes.size(); }
    // The first bytes, as a reader's Sniff sees them.
    std::span<const std::uint8_t> Head() const;

    // Throws EImageError naming the file with the given reason.
    [[noreturn]] void Fail(const std::string& reason) const;

private:
    std::filesystem::path m_path;
    std::vector<std::uint8_t> m_bytes;
};

// Largest file the long-tail readers load: an uncompressed picture at the pixel budget with
// four bytes a pixel, plus room for headers and palettes.
constexpr std::uint64_t kMaxLongTailFileBytes = kMaxFramePixels * 4 + (std::uint64_t{1} << 20);

// Throws EImageError when a frame of width x height is empty, above the pixel budget, or
// above the decoding budget (kMaxDecodedBytes) at bitsPerPixel as it is decoded.
void CheckFrameSize(const std::filesystem::path& path, std::uint64_t width, std::uint64_t height,
                    unsigned bitsPerPixel = 32);

// Throws EImageError when a requested frame index is outside 0 .. frameCount - 1.
void CheckFrameIndex(const std::filesystem::path& path, int frame, int frameCount);

// How many times a width x height picture may be halved for a read that asks for at most
// maxWidth x maxHeight (0: no limit on that side) and still cover the picture fitted into that
// box; never more than maxSteps. 0 for a full-size read.
int ReductionSteps(std::uint64_t width, std::uint64_t height, int maxWidth, int maxHeight,
                   int maxSteps);

// Keeps the alpha plane only when some pixel is not fully opaque.
void DropOpaqueAlpha(TIEBitmap& bitmap);

// Puts a canvas of blue, green, red and alpha samples (four bytes a pixel, rows without gaps)
// into the bitmap: 24-bit, with an alpha plane only where some pixel is not opaque.
void CopyBgraCanvas(const std::uint8_t* canvas, int width, int height, TIEBitmap& bitmap);

} // namespace imaging
