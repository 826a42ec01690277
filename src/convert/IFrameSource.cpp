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

const IFrameSource& DefaultFrameSource()
{
    static const TLibraryFrameSource source;
    return source;
}

} // namespace convert
