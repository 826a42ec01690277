#pragma once

#include "imaging/TIEBitmap.h"
#include "imaging/TLongTailFile.h"
#include "imaging/TMagickFormat.h"

#include <cstdint>
#include <memory>
#include <string>

#include <magick/api.h>

namespace imaging
{

// GraphicsMagick keeps every decoded pixel as four 16-bit samples.
constexpr unsigned kMagickPixelBits = 64;

// The library's exception record, released with the object.
class TMagickException
{
public:
    TMagickException() { GetExceptionInfo(&m_info); }
    ~TMagickException() { DestroyExceptionInfo(&m_info); }
    TMagickException(const TMagickException&) = delete;
    TMagickException& operator=(const TMagickException&) = delete;
    ExceptionInfo* Get() { return &m_info; }
    bool IsError() const { return m_info.severity >= ErrorException; }
    std::string Message() const
    {
        std::string text = m_info.reason ? m_info.reason : "unknown error";
        if (m_info.description && *m_info.description)
            text += std::string(" (") + m_info.description + ")";
        return text;
    }

private:
    ExceptionInfo m_info{};
};

struct TMagickImageDeleter
{
    void operator()(Image* image) const { DestroyImageList(image); }
};
using TMagickImagePtr = std::unique_ptr<Image, TMagickImageDeleter>;

// The glue to GraphicsMagick: starting it quietly, decoding frames from memory, and copying a
// decoded frame into a bitmap.
class TMagickLibrary
{
public:
    // Starts the library once: without its signal handlers and messages, within the budgets.
    static void Start();
    // Decodes (or, with ping, only parses) frames first .. first + count - 1 of the file.
    static TMagickImagePtr LoadFrames(const TLongTailFile& file, const TMagickFormat& format,
                                      bool ping, unsigned long first, unsigned long count);
    // Frames listed by a ping; frames beyond the budget are not counted.
    static int ListedFrames(Image* list);
    static std::uint8_t Byte(Quantum q) { return static_cast<std::uint8_t>(ScaleQuantumToChar(q)); }
    static std::uint8_t Alpha(Quantum opacity)
    {
        return static_cast<std::uint8_t>(255 - ScaleQuantumToChar(opacity));
    }
    static bool IsBlackAndWhitePalette(const Image& image);
    // Copies one decoded frame into the bitmap: 1-bit when bilevel, else 24-bit, with the
    // frame's alpha when it has alpha and withAlpha.
    static void CopyFrame(const TLongTailFile& file, Image& image, bool bilevel, bool withAlpha,
                          TIEBitmap& bitmap);
};

} // namespace imaging
