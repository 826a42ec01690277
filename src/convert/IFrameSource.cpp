#include "convert/IFrameSource.h"

#include "imaging/TExifOrientation.h"
#include "imaging/TFormatRegistry.h"
#include "imaging/TRegularFile.h"

#include <array>
#include <cstdint>
#include <vector>

#include <unistd.h>

namespace convert
{

namespace
{

// The segments before the first scan are short; a file that goes on longer is left to the
// reader.
constexpr std::uint64_t kProbeLimit = std::uint64_t{4} << 20;
constexpr int kMaxSegments = 256;

bool ReadAt(int fd, std::uint64_t offset, std::uint8_t* data, std::size_t count)
{
    while (count > 0)
    {
        const ssize_t n = pread(fd, data, count, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        data += n;
        offset += static_cast<std::uint64_t>(n);
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool IsFrameHeader(std::uint8_t marker)
{
    // SOF0..SOF15 less DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

class TLibraryFrameSource : public IFrameSource
{
public:
    std::optional<imaging::TReadResult> ProbeSize(const std::filesystem::path& path,
                                                  int frame) const override
    {
        if (frame != 0)
            return std::nullopt;
        return ProbeJpegSize(path);
    }

    imaging::TReadResult ReadFrame(const std::filesystem::path& path,
                                   const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        if (request.frame < 0)
            throw imaging::EImageError(path, "There is no picture with a negative number.");
        // The reader itself, so that a reduced decode is not shrunk a second time: the
        // engine makes the one resample.
        try
        {
            const imaging::TReadResult result =
                imaging::TFormatRegistry::Default().ReaderFor(path).ReadFrame(path, request,
                                                                              bitmap);
            if (bitmap.IsEmpty())
                throw imaging::EImageError(path, "The file holds no picture.");
            return result;
        }
        catch (...)
        {
            bitmap.FreeImage();
            throw;
        }
    }
};

} // namespace

std::optional<imaging::TReadResult> ProbeJpegSize(const std::filesystem::path& path)
{
    try
    {
        const imaging::TRegularFile file(path);
        const int fd = file.Fd();
        std::array<std::uint8_t, 4> head{};
        if (!ReadAt(fd, 0, head.data(), 3) || head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF)
            return std::nullopt;
        std::uint64_t offset = 2;
        int orientation = 1;
        std::optional<imaging::TReadResult> size;
        for (int segment = 0; segment < kMaxSegments && offset < kProbeLimit; ++segment)
        {
            std::array<std::uint8_t, 4> marker{};
            if (!ReadAt(fd, offset, marker.data(), 2) || marker[0] != 0xFF)
                return std::nullopt;
            if (marker[1] == 0xFF)
            {
                ++offset; // fill byte
                continue;
            }
            const std::uint8_t code = marker[1];
            if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            {
                offset += 2; // markers without a length
                continue;
            }
            if (code == 0xDA || code == 0xD9)
                break; // the first scan: every header is behind us
            if (!ReadAt(fd, offset + 2, marker.data() + 2, 2))
                return std::nullopt;
            const std::size_t length = static_cast<std::size_t>(marker[2]) << 8 | marker[3];
            if (length < 2)
                return std::nullopt;
            if (IsFrameHeader(code) && !size)
            {
                std::array<std::uint8_t, 5> frame{};
                if (length < 7 || !ReadAt(fd, offset + 4, frame.data(), frame.size()))
                    return std::nullopt;
                imaging::TReadResult found;
                found.fullHeight = frame[1] << 8 | frame[2];
                found.fullWidth = frame[3] << 8 | frame[4];
                if (found.fullWidth == 0 || found.fullHeight == 0)
                    return std::nullopt;
                size = found;
            }
            else if (code == 0xE1 && orientation == 1)
            {
                std::vector<std::uint8_t> body(length - 2);
                if (!ReadAt(fd, offset + 4, body.data(), body.size()))
                    return std::nullopt;
                orientation = imaging::TExifOrientation::FromExifSegment(body);
            }
            offset += 2 + length;
        }
        if (size && imaging::TExifOrientation::SwapsSides(orientation))
            std::swap(size->fullWidth, size->fullHeight);
        return size;
    }
    catch (const imaging::EImageError&)
    {
        return std::nullopt;
    }
}

const IFrameSource& DefaultFrameSource()
{
    static const TLibraryFrameSource source;
    return source;
}

} // namespace convert
