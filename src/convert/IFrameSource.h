#pragma once

#include "imaging/IPictureReader.h"
#include "imaging/TIEBitmap.h"

#include <filesystem>
#include <optional>

namespace convert
{

// How the engine reaches the picture library. The job uses the library's readers through
// DefaultFrameSource(); tests hand in sources that fail in chosen ways.
class IFrameSource
{
public:
    virtual ~IFrameSource() = default;
    // The upright frame's full pixel size when the file's header tells it without decoding;
    // nothing when it does not (the frame is then read at full size). Never throws for a
    // file that cannot be read: the read reports that.
    virtual std::optional<imaging::TReadResult> ProbeSize(const std::filesystem::path& path,
                                                          int frame) const = 0;
    // Reads the upright frame into bitmap; with a size in the request, the reader may deliver
    // a smaller picture that still covers the request when fitted. Throws
    // imaging::EImageError for a file or frame that cannot be read.
    virtual imaging::TReadResult ReadFrame(const std::filesystem::path& path,
                                           const imaging::TReadRequest& request,
                                           imaging::TIEBitmap& bitmap) const = 0;
};

// The picture library's readers.
const IFrameSource& DefaultFrameSource();

} // namespace convert
