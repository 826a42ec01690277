#include "imaging/TMagickReader.h"

#include "imaging/TLongTailFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include <magick/api.h>

namespace imaging
{

// One format of the table as GraphicsMagick decodes it.
struct TMagickFormat
{
    int id;            // row of the picture-format table
    const char* coder; // GraphicsMagick coder name
    bool bilevel;      // always black and white (PBM, WBMP)
    bool twoColour;    // 1-bit when its palette is exactly black and white (BMP, PCX)
    bool animated;     // frames are composed over each other (GIF)
};

namespace
{

constexpr int kGif = 2, kPcx = 4, kBmp = 5, kIco = 6, kCur = 7, kTga = 11, kPnm = 12, kWbmp = 16,
              kDcx = 19, kDicom = 28;

// GraphicsMagick keeps every decoded pixel as four 16-bit samples.
constexpr unsigned kMagickPixelBits = 64;

constexpr TMagickFormat kGifFormat{kGif, "GIF", false, false, true};
constexpr TMagickFormat kPcxFormat{kPcx, "PCX", false, true, false};
constexpr TMagickFormat kBmpFormat{kBmp, "BMP", false, true, false};
constexpr TMagickFormat kDibFormat{kBmp, "DIB", false, true, false};
constexpr TMagickFormat kIcoFormat{kIco, "ICO", false, false, false};
constexpr TMagickFormat kCurFormat{kCur, "CUR", false, false, false};
constexpr TMagickFormat kTgaFormat{kTga, "TGA", false, false, false};
constexpr TMagickFormat kPbmFormat{kPnm, "PNM", true, false, false};
constexpr TMagickFormat kPnmFormat{kPnm, "PNM", false, false, false};
constexpr TMagickFormat kWbmpFormat{kWbmp, "WBMP", true, false, false};
constexpr TMagickFormat kDcxFormat{kDcx, "DCX", false, true, false};
constexpr TMagickFormat kDicomFormat{kDicom, "DCM", false, false, false};

using THead = std::span<const std::uint8_t>;

unsigned Le16(THead h, std::size_t at)
{
    return h[at] | (unsigned{h[at + 1]} << 8);
}

std::uint32_t Le32(THead h, std::size_t at)
{
    return h[at] | (std::uint32_t{h[at + 1]} << 8) | (std::uint32_t{h[at + 2]} << 16) |
           (std::uint32_t{h[at + 3]} << 24);
}

bool StartsWith(THead h, const char* magic, std::size_t at = 0)
{
    const std::size_t n = std::strlen(magic);
    return h.size() >= at + n && std::memcmp(h.data() + at, magic, n) == 0;
}

bool IsDibHeaderSize(std::uint32_t size)
{
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 ||
           size == 124;
}

bool IsBmp(THead h)
{
    return h.size() >= 18 && StartsWith(h, "BM") && IsDibHeaderSize(Le32(h, 14));
}

// A packed device-independent bitmap: BITMAPINFOHEADER without the file header.
bool IsDib(THead h)
{
    if (h.size() < 16)
        return false;
    const std::uint32_t size = Le32(h, 0);
    const unsigned bits = Le16(h, 14);
    return (size == 40 || size == 108 || size == 124) && Le32(h, 4) != 0 && Le32(h, 8) != 0 &&
           Le16(h, 12) == 1 &&
           (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

// Icon (type 1) or cursor (type 2) directory with a sane first entry.
bool IsIconDirectory(THead h, unsigned type)
{
    if (h.size() < 22 || Le16(h, 0) != 0 || Le16(h, 2) != type)
        return false;
    const unsigned count = Le16(h, 4);
    return count > 0 && h[9] == 0 && Le32(h, 14) > 0 && Le32(h, 18) >= 6 + 16 * count;
}

bool IsPcx(THead h, std::uint64_t fileSize)
{
    if (h.size() < 128 || h[0] != 0x0A || h[2] > 1)
        return false;
    const unsigned version = h[1], bits = h[3], planes = h[65];
    if (!((version == 0 || version == 2 || version == 3 || version == 4 || version == 5) &&
          (bits == 1 || bits == 2 || bits == 4 || bits == 8) &&
          (planes == 1 || planes == 3 || planes == 4) && Le16(h, 8) >= Le16(h, 4) &&
          Le16(h, 10) >= Le16(h, 6)))
        return false;
    // The file must be able to hold its lines: a run of two bytes gives at most 63, so a small
    // file that claims a huge picture is refused before the library sets aside its pixels.
    const std::uint64_t height = std::uint64_t{Le16(h, 10)} - Le16(h, 6) + 1;
    const std::uint64_t lineBytes = std::uint64_t{Le16(h, 66)} * planes * height;
    const std::uint64_t dataBytes = h[2] == 1 ? (lineBytes + 62) / 63 * 2 : lineBytes;
    return fileSize >= 128 + dataBytes;
}

bool IsDcx(THead h)
{
    return h.size() >= 8 && Le32(h, 0) == 0x3ADE68B1u && Le32(h, 4) >= 8;
}

bool IsPnmBlank(std::uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The next number of a PNM header from `at` on: blanks and comments (from '#' to the end of
// the line) before it, then decimal digits ended by a blank or a comment. False for anything
// else ("-1", "12abc"), for a number of more than nine digits and for a header that runs past
// the head; the library would read such a header as some other size.
bool ReadPnmNumber(THead h, std::size_t& at, std::uint32_t& value)
{
    for (;;)
    {
        while (at < h.size() && IsPnmBlank(h[at]))
            ++at;
        if (at >= h.size() || h[at] != '#')
            break;
        while (at < h.size() && h[at] != '\n' && h[at] != '\r')
            ++at;
    }
    value = 0;
    int digits = 0;
    for (; at < h.size() && h[at] >= '0' && h[at] <= '9'; ++at, ++digits)
        value = value * 10 + (h[at] - '0');
    return digits > 0 && digits <= 9 && at < h.size() && (IsPnmBlank(h[at]) || h[at] == '#');
}

// PNM family: 'P', a digit 1..7, then white space or a comment; the bitmap, greymap and
// pixmap kinds (P1 to P6) need a header of numbers, a width and height above 0 and, but for
// bitmaps, a largest sample value of 1 to 65535.
bool IsPnm(THead h, bool& bilevel)
{
    if (h.size() < 3 || h[0] != 'P' || h[1] < '1' || h[1] > '7')
        return false;
    const std::uint8_t next = h[2];
    if (!(IsPnmBlank(next) || next == '#'))
        return false;
    bilevel = h[1] == '1' || h[1] == '4';
    if (h[1] == '7')
        return true; // PAM: a header of named fields, which GraphicsMagick checks itself
    std::size_t at = 2;
    std::uint32_t width = 0, height = 0, maxValue = 1;
    if (!ReadPnmNumber(h, at, width) || !ReadPnmNumber(h, at, height) || width == 0 || height == 0)
        return false;
    return bilevel || (ReadPnmNumber(h, at, maxValue) && maxValue >= 1 && maxValue <= 65535);
}

// Reads one WBMP multi-byte integer; false when it runs past the head or overflows.
bool ReadWbmpInt(THead h, std::size_t& at, std::uint64_t& value)
{
    value = 0;
    for (int i = 0; i < 5; ++i)
    {
        if (at >= h.size())
            return false;
        const std::uint8_t b = h[at++];
        value = (value << 7) | (b & 0x7Fu);
        if ((b & 0x80u) == 0)
            return true;
    }
    return false;
}

// WBMP has no magic number; type 0, a zero fixed header and a size that matches the file
// exactly make it certain enough.
bool IsWbmp(THead h, std::uint64_t fileSize)
{
    if (h.size() < 4 || h[0] != 0 || h[1] != 0)
        return false;
    std::size_t at = 2;
    std::uint64_t width = 0, height = 0;
    if (!ReadWbmpInt(h, at, width) || !ReadWbmpInt(h, at, height) || width == 0 || height == 0)
        return false;
    return at + (width + 7) / 8 * height == fileSize;
}

bool IsDicom(THead h)
{
    return StartsWith(h, "DICM", 128);
}

// Targa has no magic number either: every header field must hold one of its few legal values.
bool IsTga(THead h, std::uint64_t fileSize)
{
    if (h.size() < 18)
        return false;
    const unsigned idLength = h[0], mapType = h[1], type = h[2];
    const unsigned mapLength = Le16(h, 5), mapDepth = h[7];
    const unsigned width = Le16(h, 12), height = Le16(h, 14), depth = h[16], descriptor = h[17];
    const bool mapped = type == 1 || type == 9;
    const bool grey = type == 3 || type == 11;
    const bool colour = type == 2 || type == 10;
    if (!(mapped || grey || colour) || width == 0 || height == 0 || (descriptor & 0xC0u) != 0)
        return false;
    if (mapped && (mapType != 1 || mapLength == 0 || depth != 8 ||
                   !(mapDepth == 15 || mapDepth == 16 || mapDepth == 24 || mapDepth == 32)))
        return false;
    if (!mapped && mapType != 0)
        return false;
    if (grey && !(depth == 8 || depth == 16))
        return false;
    if (colour && !(depth == 15 || depth == 16 || depth == 24 || depth == 32))
        return false;
    const std::uint64_t mapBytes = mapped ? std::uint64_t{mapLength} * ((mapDepth + 7) / 8) : 0;
    std::uint64_t minimum = 18 + idLength + mapBytes;
    const std::uint64_t pixels = std::uint64_t{width} * height;
    const unsigned pixelBytes = (depth + 7) / 8;
    if (type < 9) // uncompressed: every pixel is there
        minimum += pixels * pixelBytes;
    else // a run packet (a count byte and one pixel) gives at most 128 pixels
        minimum += (pixels + 127) / 128 * (1 + pixelBytes);
    return fileSize >= minimum;
}

const TMagickFormat* FormatFor(THead h, std::uint64_t fileSize)
{
    bool bilevel = false;
    if (StartsWith(h, "GIF87a") || StartsWith(h, "GIF89a"))
        return &kGifFormat;
    if (IsBmp(h))
        return &kBmpFormat;
    if (IsIconDirectory(h, 1))
        return &kIcoFormat;
    if (IsIconDirectory(h, 2))
        return &kCurFormat;
    if (IsDcx(h))
        return &kDcxFormat;
    if (IsPcx(h, fileSize))
        return &kPcxFormat;
    if (IsPnm(h, bilevel))
        return bilevel ? &kPbmFormat : &kPnmFormat;
    if (IsDicom(h))
        return &kDicomFormat;
    if (IsDib(h))
        return &kDibFormat;
    if (IsWbmp(h, fileSize))
        return &kWbmpFormat;
    if (IsTga(h, fileSize))
        return &kTgaFormat;
    return nullptr;
}

class TException
{
public:
    TException() { GetExceptionInfo(&m_info); }
    ~TException() { DestroyExceptionInfo(&m_info); }
    TException(const TException&) = delete;
    TException& operator=(const TException&) = delete;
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

// GraphicsMagick may print through its handlers and exit on a fatal error; ours stay silent.
void QuietHandler(const ExceptionType, const char*, const char*) {}
// The library names its handler type with the GNU attribute, which clang holds part of the type.
__attribute__((noreturn)) void QuietFatalHandler(const ExceptionType, const char*, const char*)
{
    std::abort();
}

void EnsureMagick()
{
    static std::once_flag once;
    std::call_once(once,
                   []
                   {
                       // Without the library's own signal handlers: a signal (a file-size
                       // limit, an abort) is the program's to handle, never a library message
                       // and exit.
                       TException exception;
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

struct TImageInfoDeleter
{
    void operator()(ImageInfo* info) const { DestroyImageInfo(info); }
};
struct TImageDeleter
{
    void operator()(Image* image) const { DestroyImageList(image); }
};
using TImageInfoPtr = std::unique_ptr<ImageInfo, TImageInfoDeleter>;
using TImagePtr = std::unique_ptr<Image, TImageDeleter>;

// Decodes (or, with ping, only parses) frames first .. first + count - 1 of the file.
TImagePtr LoadFrames(const TLongTailFile& file, const TMagickFormat& format, bool ping,
                     unsigned long first, unsigned long count)
{
    EnsureMagick();
    TImageInfoPtr info(CloneImageInfo(nullptr));
    if (!info)
        file.Fail("GraphicsMagick cannot allocate its reading options.");
    std::snprintf(info->magick, sizeof(info->magick), "%s", format.coder);
    info->subimage = first;
    info->subrange = count;
    TException exception;
    TImagePtr image(ping ? PingBlob(info.get(), file.Data(), file.Size(), exception.Get())
                         : BlobToImage(info.get(), file.Data(), file.Size(), exception.Get()));
    if (exception.IsError())
        file.Fail("GraphicsMagick cannot read it: " + exception.Message());
    if (!image)
        file.Fail("GraphicsMagick found no picture in it.");
    return image;
}

// Frames listed by a ping; frames beyond the budget are not counted.
int CountFrames(Image* list)
{
    return static_cast<int>(
        std::min<unsigned long>(GetImageListLength(list), static_cast<unsigned long>(kMaxFrames)));
}

std::uint8_t ToByte(Quantum q)
{
    return static_cast<std::uint8_t>(ScaleQuantumToChar(q));
}

std::uint8_t ToAlpha(Quantum opacity)
{
    return static_cast<std::uint8_t>(255 - ScaleQuantumToChar(opacity));
}

bool IsBlackAndWhitePalette(const Image& image)
{
    if (image.storage_class != PseudoClass || image.colors != 2 || image.colormap == nullptr ||
        image.matte)
        return false;
    auto isGrey = [](const PixelPacket& p, Quantum level)
    { return p.red == level && p.green == level && p.blue == level; };
    const PixelPacket& a = image.colormap[0];
    const PixelPacket& b = image.colormap[1];
    return (isGrey(a, 0) && isGrey(b, MaxRGB)) || (isGrey(a, MaxRGB) && isGrey(b, 0));
}

// Copies one decoded frame into the bitmap (1-bit when bilevel, else 24-bit with alpha).
void CopyFrame(const TLongTailFile& file, Image& image, bool bilevel, TIEBitmap& bitmap)
{
    if (!IsRGBCompatibleColorspace(image.colorspace) &&
        TransformColorspace(&image, RGBColorspace) == MagickFail)
        file.Fail("GraphicsMagick cannot convert its colours to RGB.");
    const auto width = static_cast<int>(image.columns);
    const auto height = static_cast<int>(image.rows);
    TIEBitmap result(width, height, bilevel ? TPixelFormat::Bit1 : TPixelFormat::Rgb24);
    if (!bilevel && image.matte)
        result.AddAlphaChannel();
    TException exception;
    for (int y = 0; y < height; ++y)
    {
        const PixelPacket* p = AcquireImagePixels(&image, 0, y, image.columns, 1, exception.Get());
        if (p == nullptr)
            file.Fail("GraphicsMagick cannot deliver its pixels: " + exception.Message());
        if (bilevel)
        {
            for (int x = 0; x < width; ++x)
            {
                const unsigned sum = unsigned{p[x].red} + p[x].green + p[x].blue;
                result.SetWhite(x, y, sum >= 3u * (MaxRGB / 2 + 1));
            }
            continue;
        }
        std::uint8_t* row = result.ScanLine(y);
        for (int x = 0; x < width; ++x)
        {
            row[3 * x] = ToByte(p[x].blue);
            row[3 * x + 1] = ToByte(p[x].green);
            row[3 * x + 2] = ToByte(p[x].red);
        }
        if (result.HasAlphaChannel())
        {
            std::uint8_t* alpha = result.AlphaScanLine(y);
            for (int x = 0; x < width; ++x)
                alpha[x] = ToAlpha(p[x].opacity);
        }
    }
    DropOpaqueAlpha(result);
    bitmap.Swap(result);
}

// A frame's disposal: the three disposal bits of its GIF control block. GraphicsMagick stores
// that byte's upper six bits, reserved ones included, in its DisposeType field, so the field may
// hold values the enumeration does not have; reading it as the enumeration would be undefined,
// so its bytes are read as the underlying integer. The reserved codes 4 to 7 mean no disposal,
// as viewers treat them.
unsigned DisposalOf(const Image& frame)
{
    std::underlying_type_t<DisposeType> code;
    static_assert(sizeof code == sizeof frame.dispose);
    std::memcpy(&code, &frame.dispose, sizeof code);
    return static_cast<unsigned>(code) & 7u;
}

// Composes frames 0 .. last of an animation on its logical screen the way a viewer shows
// frame `last`: each frame's disposal is applied before the next one is drawn.
void ComposeAnimation(const TLongTailFile& file, const Image* list, int last, TIEBitmap& bitmap)
{
    const Image* first = GetImageFromList(list, 0);
    const unsigned long screenWidth = first->page.width ? first->page.width : first->columns;
    const unsigned long screenHeight = first->page.height ? first->page.height : first->rows;
    CheckFrameSize(file.Path(), screenWidth, screenHeight);
    const auto width = static_cast<long>(screenWidth);
    const auto height = static_cast<long>(screenHeight);
    // RGBA canvas; it starts fully transparent, as a viewer shows it.
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width) * height * 4, 0);
    std::vector<std::uint8_t> saved;
    const Image* previous = nullptr;
    TException exception;
    for (int i = 0; i <= last; ++i)
    {
        const Image* frame = GetImageFromList(list, i);
        const long left = frame->page.x, top = frame->page.y;
        const long right = std::min(width, left + static_cast<long>(frame->columns));
        const long bottom = std::min(height, top + static_cast<long>(frame->rows));
        if (previous && DisposalOf(*previous) == unsigned{BackgroundDispose})
        {
            const long pl = std::max(0L, previous->page.x), pt = std::max(0L, previous->page.y);
            const long pr =
                std::min(width, previous->page.x + static_cast<long>(previous->columns));
            const long pb = std::min(height, previous->page.y + static_cast<long>(previous->rows));
            for (long y = pt; y < pb; ++y)
                for (long x = pl; x < pr; ++x)
                    std::fill_n(&canvas[(static_cast<std::size_t>(y) * width + x) * 4], 4, 0);
        }
        else if (previous && DisposalOf(*previous) == unsigned{PreviousDispose} && !saved.empty())
            canvas = saved;
        if (DisposalOf(*frame) == unsigned{PreviousDispose} && i < last)
            saved = canvas;
        else
            saved.clear();
        for (long y = std::max(0L, top); y < bottom; ++y)
        {
            const PixelPacket* p =
                AcquireImagePixels(frame, 0, y - top, frame->columns, 1, exception.Get());
            if (p == nullptr)
                file.Fail("GraphicsMagick cannot deliver its pixels: " + exception.Message());
            for (long x = std::max(0L, left); x < right; ++x)
            {
                const PixelPacket& px = p[x - left];
                const std::uint8_t alpha = frame->matte ? ToAlpha(px.opacity) : 255;
                if (alpha == 0)
                    continue; // transparent pixels leave the canvas as it was
                std::uint8_t* c = &canvas[(static_cast<std::size_t>(y) * width + x) * 4];
                c[0] = ToByte(px.blue);
                c[1] = ToByte(px.green);
                c[2] = ToByte(px.red);
                c[3] = alpha;
            }
        }
        previous = frame;
    }
    TIEBitmap result(static_cast<int>(width), static_cast<int>(height), TPixelFormat::Rgb24);
    result.AddAlphaChannel();
    for (long y = 0; y < height; ++y)
    {
        std::uint8_t* row = result.ScanLine(static_cast<int>(y));
        std::uint8_t* alpha = result.AlphaScanLine(static_cast<int>(y));
        const std::uint8_t* c = &canvas[static_cast<std::size_t>(y) * width * 4];
        for (long x = 0; x < width; ++x, c += 4)
        {
            row[3 * x] = c[0];
            row[3 * x + 1] = c[1];
            row[3 * x + 2] = c[2];
            alpha[x] = c[3];
        }
    }
    DropOpaqueAlpha(result);
    bitmap.Swap(result);
}

// Reads the number of frames (0028,0008) of a DICOM file from its elements; 0 when the file
// does not say or uses an encoding this walk does not know (then it has one frame).
// GraphicsMagick's header-only read stops at the first frame, so it cannot count them.
class TDicomWalk
{
public:
    explicit TDicomWalk(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    int NumberOfFrames()
    {
        m_at = 132; // preamble and "DICM"
        // The file meta group is always explicit little endian.
        std::string syntax;
        while (Has(6) && U16(m_at) == 0x0002)
        {
            TElement e;
            if (!ReadHeader(e))
                return 0;
            if (e.item == 0x0010 && e.length <= 64 && Has(e.length))
                syntax.assign(reinterpret_cast<const char*>(m_bytes.data() + m_at), e.length);
            if (!Skip(e, 0))
                return 0;
        }
        while (!syntax.empty() && (syntax.back() == '\0' || syntax.back() == ' '))
            syntax.pop_back();
        if (syntax == "1.2.840.10008.1.2.2" || syntax == "1.2.840.10008.1.2.1.99")
            return 0; // big endian or deflated
        m_explicit = syntax != "1.2.840.10008.1.2";
        while (Has(8))
        {
            TElement e;
            if (!ReadHeader(e) || e.group > 0x0028)
                return 0;
            if (e.group == 0x0028 && e.item == 0x0008 && e.length != kUndefined && e.length <= 16 &&
                Has(e.length))
            {
                int frames = 0;
                for (std::uint32_t i = 0; i < e.length; ++i)
                {
                    const char c = static_cast<char>(m_bytes[m_at + i]);
                    if (c >= '0' && c <= '9' && frames < 100000000)
                        frames = frames * 10 + (c - '0');
                }
                return frames;
            }
            if (!Skip(e, 0))
                return 0;
        }
        return 0;
    }

private:
    static constexpr std::uint32_t kUndefined = 0xFFFFFFFFu;
    static constexpr int kMaxDepth = 16;

    struct TElement
    {
        unsigned group = 0;
        unsigned item = 0;
        std::uint32_t length = 0;
        bool sequence = false;
    };

    bool Has(std::uint64_t n) const { return m_at <= m_bytes.size() && n <= m_bytes.size() - m_at; }
    unsigned U16(std::size_t at) const { return m_bytes[at] | (unsigned{m_bytes[at + 1]} << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (std::uint32_t{U16(at + 2)} << 16); }

    bool ReadHeader(TElement& e)
    {
        if (!Has(8))
            return false;
        e.group = U16(m_at);
        e.item = U16(m_at + 2);
        const bool explicitVr = m_explicit || e.group == 0x0002;
        if (e.group == 0xFFFE || !explicitVr)
        {
            e.length = U32(m_at + 4);
            e.sequence = e.length == kUndefined;
            m_at += 8;
            return true;
        }
        const char vr[3] = {static_cast<char>(m_bytes[m_at + 4]),
                            static_cast<char>(m_bytes[m_at + 5]), 0};
        static constexpr const char* kLong[] = {"OB", "OD", "OF", "OL", "OV", "OW", "SQ",
                                                "SV", "UC", "UN", "UR", "UT", "UV"};
        const bool isLong = std::any_of(std::begin(kLong), std::end(kLong),
                                        [&](const char* v) { return std::strcmp(v, vr) == 0; });
        if (isLong)
        {
            if (!Has(12))
                return false;
            e.length = U32(m_at + 8);
            m_at += 12;
        }
        else
        {
            e.length = U16(m_at + 6);
            m_at += 8;
        }
        e.sequence = e.length == kUndefined;
        return true;
    }

    // Moves past an element's value; values of undefined length are walked item by item.
    bool Skip(const TElement& e, int depth)
    {
        if (!e.sequence)
        {
            if (!Has(e.length))
                return false;
            m_at += e.length;
            return true;
        }
        if (depth >= kMaxDepth)
            return false;
        while (Has(8))
        {
            TElement inner;
            if (!ReadHeader(inner))
                return false;
            // Sequence and item delimiters end the value.
            if (inner.group == 0xFFFE && (inner.item == 0xE0DD || inner.item == 0xE00D))
                return true;
            if (!Skip(inner, depth + 1))
                return false;
        }
        return false;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    bool m_explicit = true;
};

// Counts the complete images of a GIF file by walking its blocks, without decoding any; stops
// at the trailer, at the first damaged block or at kMaxCountedFrames.
int CountGifImages(std::span<const std::uint8_t> bytes)
{
    auto colourTableBytes = [](std::uint8_t flags)
    { return (flags & 0x80u) ? std::size_t{3} << ((flags & 7u) + 1) : std::size_t{0}; };
    // Sub-blocks: a length byte and that many bytes, ended by a zero length.
    auto skipSubBlocks = [&bytes](std::size_t& at)
    {
        while (at < bytes.size())
        {
            const std::uint8_t length = bytes[at++];
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    if (bytes.size() < 13)
        return 0;
    std::size_t at = 13 + colourTableBytes(bytes[10]);
    int images = 0;
    while (at < bytes.size() && images < kMaxCountedFrames)
    {
        const std::uint8_t block = bytes[at++];
        if (block == 0x21) // extension: its label, then sub-blocks
        {
            ++at;
            if (!skipSubBlocks(at))
                break;
        }
        else if (block == 0x2C) // image: descriptor, colour table, code size, sub-blocks
        {
            if (bytes.size() - at < 10)
                break;
            at += 9 + colourTableBytes(bytes[at + 8]) + 1;
            if (!skipSubBlocks(at))
                break;
            ++images;
        }
        else
            break; // the trailer, or damage
    }
    return images;
}

// The most pixels one byte of a file can give in formats whose coding bounds it (0: no bound
// known, as with the skips of run-length BMP). A frame that claims more than the whole file
// can hold is damaged; refusing it spares the library setting aside its pixels (8 bytes each)
// for a file of a few bytes.
std::uint64_t MaxPixelsPerByte(const TMagickFormat& format)
{
    switch (format.id)
    {
    case kGif:
        return 4096; // an LZW code of at most 12 bits gives at most 4096 pixels
    case kPnm:
        return 8; // packed bitmaps; every other kind takes a byte or more a pixel
    default:
        return 0;
    }
}

// Frames of the file within the budget, from its pinged frame list.
int FramesOf(const TLongTailFile& file, const TMagickFormat& format, Image* pinged)
{
    if (format.id == kDicom)
    {
        const int frames = TDicomWalk(file.Bytes()).NumberOfFrames();
        if (frames > 0)
            return std::min(frames, kMaxFrames);
    }
    return CountFrames(pinged);
}

// Every frame the file holds, those beyond the budget too, where the file tells it without
// decoding them; the pinged count otherwise.
int TotalFramesOf(const TLongTailFile& file, const TMagickFormat& format, Image* pinged)
{
    const int pingedFrames = CountFrames(pinged);
    switch (format.id)
    {
    case kDicom:
        if (const int frames = TDicomWalk(file.Bytes()).NumberOfFrames(); frames > 0)
            return std::min(frames, kMaxCountedFrames);
        return pingedFrames;
    case kGif:
        return pingedFrames < kMaxFrames ? pingedFrames
                                         : std::max(pingedFrames, CountGifImages(file.Bytes()));
    case kIco:
    case kCur:
        // The directory's count; the ping already shows every image below the budget.
        return pingedFrames < kMaxFrames
                   ? pingedFrames
                   : std::max(pingedFrames, static_cast<int>(Le16(file.Head(), 4)));
    default:
        return pingedFrames;
    }
}

const TMagickFormat& Identify(const TLongTailFile& file)
{
    const TMagickFormat* format = FormatFor(file.Head(), file.Size());
    if (format == nullptr)
        file.Fail("Not a picture format that GraphicsMagick reads here.");
    return *format;
}

} // namespace

TMagickReader::TMagickReader()
{
    EnsureMagick();
}

std::vector<int> TMagickReader::FormatIds() const
{
    return {kGif, kPcx, kBmp, kIco, kCur, kTga, kPnm, kWbmp, kDcx, kDicom};
}

bool TMagickReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t fileSize) const
{
    return FormatFor(head, fileSize) != nullptr;
}

const char* TMagickReader::CoderFor(std::span<const std::uint8_t> head, std::uint64_t fileSize)
{
    const TMagickFormat* format = FormatFor(head, fileSize);
    return format ? format->coder : nullptr;
}

int TMagickReader::FrameCount(const std::filesystem::path& path) const
{
    const TLongTailFile file(path);
    const TMagickFormat& format = Identify(file);
    const TImagePtr list = LoadFrames(file, format, /*ping=*/true, 0, kMaxFrames);
    return TotalFramesOf(file, format, list.get());
}

TReadResult TMagickReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                     TIEBitmap& bitmap) const
{
    const TLongTailFile file(path);
    const TMagickFormat& format = Identify(file);
    const int k = request.frame;
    if (k < 0 || k >= kMaxFrames)
        file.Fail("Frame " + std::to_string(k) + " is not read (frames 0 to " +
                  std::to_string(kMaxFrames - 1) + " are).");
    // Sizes come from the headers first, so no frame above the budget is ever decoded.
    {
        const TImagePtr pinged =
            LoadFrames(file, format, /*ping=*/true, 0, static_cast<unsigned long>(k) + 1);
        CheckFrameIndex(path, k, FramesOf(file, format, pinged.get()));
        // The ping of a DICOM file lists only its first frame; all its frames share one size.
        const int last = std::min(k, CountFrames(pinged.get()) - 1);
        for (int i = format.animated ? 0 : last; i <= last; ++i)
        {
            const Image* frame = GetImageFromList(pinged.get(), i);
            CheckFrameSize(path, frame->columns, frame->rows, kMagickPixelBits);
            const std::uint64_t most = MaxPixelsPerByte(format);
            if (most != 0 && std::uint64_t{frame->columns} * frame->rows > file.Size() * most)
                file.Fail("The frame is larger than the file's data can hold.");
            if (format.animated)
            {
                const unsigned long screenWidth = frame->page.width ? frame->page.width : 1;
                const unsigned long screenHeight = frame->page.height ? frame->page.height : 1;
                CheckFrameSize(path, screenWidth, screenHeight);
                // The frames are composed on the screen: one far larger than the file's data
                // could ever paint is weighed like a frame, before its pixels are set aside.
                if (most != 0 && std::uint64_t{screenWidth} * screenHeight > file.Size() * most)
                    file.Fail("The animation's screen is larger than the file's data can hold.");
            }
        }
    }
    // An animation needs every frame up to k; other formats only frame k.
    const unsigned long first = format.animated ? 0 : static_cast<unsigned long>(k);
    const unsigned long count = format.animated ? static_cast<unsigned long>(k) + 1 : 1;
    const TImagePtr list = LoadFrames(file, format, /*ping=*/false, first, count);
    const auto length = static_cast<long>(GetImageListLength(list.get()));
    // Coders differ in how they honour the requested range: some return only frame k, some
    // every frame up to k or all of them. The scene number tells which is which.
    long wanted = -1;
    for (long i = 0; i < length && wanted < 0; ++i)
        if (GetImageFromList(list.get(), i)->scene == static_cast<unsigned long>(k))
            wanted = i;
    if (wanted < 0)
        wanted = format.animated ? k : (length == 1 ? 0 : k);
    if (wanted >= length)
        file.Fail("GraphicsMagick could not decode frame " + std::to_string(k) + ".");
    TIEBitmap result;
    if (format.animated)
        ComposeAnimation(file, list.get(), static_cast<int>(wanted), result);
    else
    {
        Image* frame = GetImageFromList(list.get(), wanted);
        CheckFrameSize(path, frame->columns, frame->rows, kMagickPixelBits);
        const bool bilevel = format.bilevel || (format.twoColour && IsBlackAndWhitePalette(*frame));
        CopyFrame(file, *frame, bilevel, result);
    }
    bitmap.Swap(result);
    return {bitmap.Width(), bitmap.Height()};
}

} // namespace imaging
