// Any file through the picture library as the program reads it: the frame count, the size
// from the header, a full read and a thumbnail read. A reader may refuse a file only with
// EImageError; anything else (a crash, another exception, memory beyond the budget, a hang)
// is a fault.
#include "FuzzSupport.h"

#include "imaging/TFormatRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path& path = fuzz::InputAsFile(data, size);
    const imaging::TFormatRegistry& registry = imaging::TFormatRegistry::Default();
    int frames = 1;
    try
    {
        const imaging::TFrameCount count = registry.CountFramesAndTotal(path);
        if (count.readable < 1 || count.total < count.readable)
            __builtin_trap();
        frames = count.readable;
    }
    catch (const imaging::EImageError&)
    {
    }
    (void)registry.ProbeSize(path, 0);
    const int last = frames - 1;
    for (const int frame : {0, last})
    {
        try
        {
            imaging::TIEBitmap bitmap;
            registry.ReadPicture(path, frame, bitmap);
            if (bitmap.IsEmpty())
                __builtin_trap();
        }
        catch (const imaging::EImageError&)
        {
        }
        if (last == 0)
            break;
    }
    try
    {
        imaging::TIEBitmap bitmap;
        registry.ReadPictureReduced(path, 0, 96, 96, bitmap);
        if (bitmap.Width() > 96 || bitmap.Height() > 96)
            __builtin_trap();
    }
    catch (const imaging::EImageError&)
    {
    }
    return 0;
}
