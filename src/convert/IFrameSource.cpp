#include "convert/IFrameSource.h"

#include "imaging/TFormatRegistry.h"

namespace convert
{

namespace
{

class TLibraryFrameSource : public IFrameSource
{
public:
    std::optional<imaging::TReadResult> ProbeSize(const std::filesystem::path& path,
                                                  int frame) const override
    {
        return imaging::TFormatRegistry::Default().ProbeSize(path, frame);
    }

    imaging::TReadResult ReadFrame(const std::filesystem::path& path,
                                   const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        // The frame as its reader delivers it, so that a reduced decode is not shrunk a
        // second time: the engine makes the one resample.
        return imaging::TFormatRegistry::Default().ReadFrame(path, request, bitmap);
    }
};

} // namespace

const IFrameSource& DefaultFrameSource()
{
    static const TLibraryFrameSource source;
    return source;
}

} // namespace convert
