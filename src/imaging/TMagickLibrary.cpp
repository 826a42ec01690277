/*
 * Starts GraphicsMagick once, quietly and within the pixel and disk limits, then decodes or only
 * pings a range of frames from the file's bytes in memory with the coder the format names, and
 * copies one decoded frame into a bitmap. LoadFrames calls Start itself, so it works without a
 * prior Start. A failure at any step goes through file.Fail, with the library's own message where
 * it gave one.
 */
#include "imaging/TMagickLibrary.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace imaging
{

namespace
{

// GraphicsMagick may print through its handlers and exit on a fatal error; ours stay silent.
void QuietHandler(const ExceptionType, const char*, const char*) {}
// The library names its handler type with the GNU attribute, which clang holds part of the type.
__attribute__((noreturn)) void QuietFatalHandler(const ExceptionType, const char*, const char*)
{
    // The handler type is noreturn, so it may not return; the abort raises a signal the program
    // handles, since the library's signal handlers are never installed.
    std::abort();
}

// Releases the cloned reading options whenever LoadFrames returns or leaves through Fail.
struct TImageInfoDeleter
{
    void operator()(ImageInfo* info) const { DestroyImageInfo(info); }
};
using TImageInfoPtr = std::unique_ptr<ImageInfo, TImageInfoDeleter>;

} // namespace

void TMagickLibrary::Start()
{
    // call_once makes concurrent first callers wait until setup has finished; every later call
    // returns at once.
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Without the library's own signal handlers: a signal (a file-size
                       // limit, an abort) is the program's to handle, never a library message
                       // and exit.
                       TMagickException exception;
                       InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, exception.Get());
                       SetErrorHandler(QuietHandler);
                       SetWarningHandler(QuietHandler);
                       SetFatalErrorHandler(QuietFatalHandler);
                       // A frame above the budget fails in the library too, and the pixel cache
                       // never spills to disk.
                       SetMagickResourceLimit(PixelsResource,
                                              static_cast<magick_int64_t>(kMaxFramePixels));
                       SetMagickResourceLimit(DiskResource, 0);
                   });
}

TMagickImagePtr TMagickLibrary::LoadFrames(const TLongTailFile& file, const TMagickFormat& format,
                                           bool ping, unsigned long first, unsigned long count)
{
    Start();
    // Cloning from nullptr gives the library's default reading options.
    TImageInfoPtr info(CloneImageInfo(nullptr));
    if (!info)
        file.Fail("GraphicsMagick cannot allocate its reading options.");
    // Naming the coder in magick stops the library detecting the format itself; snprintf truncates
    // an over-long name and always terminates it.
    std::snprintf(info->magick, sizeof(info->magick), "%s", format.coder);
    // The first frame index and the number of frames; coders differ in how they honour this range,
    // so callers match frames by their scene number.
    info->subimage = first;
    info->subrange = count;
    TMagickException exception;
    TMagickImagePtr image(ping
                              ? PingBlob(info.get(), file.Data(), file.Size(), exception.Get())
                              : BlobToImage(info.get(), file.Data(), file.Size(), exception.Get()));
    // The error is checked before the image, so a partial image with an error still fails and is
    // freed by its owner; warnings, below ErrorException, are ignored.
    if (exception.IsError())
        file.Fail("GraphicsMagick cannot read it: " + exception.Message());
    if (!image)
        file.Fail("GraphicsMagick found no picture in it.");
    return image;
}

int TMagickLibrary::ListedFrames(Image* list)
{
    // The list length capped at kMaxFrames: a list of n frames gives min(n, kMaxFrames).
    return static_cast<int>(
        std::min<unsigned long>(GetImageListLength(list), static_cast<unsigned long>(kMaxFrames)));
}

bool TMagickLibrary::IsBlackAndWhitePalette(const Image& image)
{
    // True only for a two-entry palette without matte whose entries are pure black and pure white,
    // in either order; any alpha rules it out, because a 1-bit bitmap cannot hold alpha.
    if (image.storage_class != PseudoClass || image.colors != 2 || image.colormap == nullptr ||
        image.matte)
        return false;
    auto isGrey = [](const PixelPacket& p, Quantum level)
    { return p.red == level && p.green == level && p.blue == level; };
    const PixelPacket& a = image.colormap[0];
    const PixelPacket& b = image.colormap[1];
    return (isGrey(a, 0) && isGrey(b, MaxRGB)) || (isGrey(a, MaxRGB) && isGrey(b, 0));
}

void TMagickLibrary::CopyFrame(const TLongTailFile& file, Image& image, bool bilevel,
                               bool withAlpha, TIEBitmap& bitmap)
{
    // Frames in a colour space that is not RGB-compatible are converted before copying, so the
    // samples read below are red, green and blue.
    if (!IsRGBCompatibleColorspace(image.colorspace) &&
        TransformColorspace(&image, RGBColorspace) == MagickFail)
        file.Fail("GraphicsMagick cannot convert its colours to RGB.");
    const auto width = static_cast<int>(image.columns);
    const auto height = static_cast<int>(image.rows);
    TIEBitmap result(width, height, bilevel ? TPixelFormat::Bit1 : TPixelFormat::Rgb24);
    // A 1-bit bitmap never gets alpha, and alpha is added only when the caller trusts the file's
    // alpha and the frame has matte.
    if (!bilevel && withAlpha && image.matte)
        result.AddAlphaChannel();
    TMagickException exception;
    for (int y = 0; y < height; ++y)
    {
        // One row at a time, so only that row's pixels are fetched at once.
        const PixelPacket* p = AcquireImagePixels(&image, 0, y, image.columns, 1, exception.Get());
        if (p == nullptr)
            file.Fail("GraphicsMagick cannot deliver its pixels: " + exception.Message());
        if (bilevel)
        {
            for (int x = 0; x < width; ++x)
            {
                // With 16-bit samples MaxRGB is 65535, so the threshold is 3 × 32768 = 98304; the
                // pixel is white when its average is at least half the range.
                const unsigned sum = unsigned{p[x].red} + p[x].green + p[x].blue;
                result.SetWhite(x, y, sum >= 3u * (MaxRGB / 2 + 1));
            }
            continue;
        }
        std::uint8_t* row = result.ScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            // Rows are stored blue, green, red.
            row[3 * x] = Byte(p[x].blue);
            row[3 * x + 1] = Byte(p[x].green);
            row[3 * x + 2] = Byte(p[x].red);
        }
        if (result.HasAlphaChannel())
        {
            std::uint8_t* alpha = result.AlphaScanLine(y);
            for (int x = 0; x < width; ++x)
                alpha[x] = Alpha(p[x].opacity);
        }
    }
    DropOpaqueAlpha(result);
    // The caller's bitmap changes only once the whole frame has been copied.
    bitmap.Swap(result);
}

} // namespace imaging
