#include "imaging/TMagickFormat.h"

#include "imaging/IPictureReader.h"

#include <cstring>

namespace imaging
{

namespace
{

constexpr int kGif = TMagickFormat::kGif, kPcx = TMagickFormat::kPcx, kBmp = TMagickFormat::kBmp,
              kIco = TMagickFormat::kIco, kCur = TMagickFormat::kCur, kTga = TMagickFormat::kTga,
              kPnm = TMagickFormat::kPnm, kWbmp = TMagickFormat::kWbmp, kDcx = TMagickFormat::kDcx,
              kDicom = TMagickFormat::kDicom;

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

// The bits a pixel of the BMP whose first bytes these are; 0 when the head is too short to tell.
unsigned BmpBitsPerPixel(THead h)
{
    // The info header follows the 14-byte file header; the old 12-byte one has 16-bit sizes,
    // so its bit count comes four bytes earlier.
    if (h.size() < 30)
        return 0;
    return Le16(h, Le32(h, 14) == 12 ? 24 : 28);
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

} // namespace

const TMagickFormat* TMagickFormat::Sniff(std::span<const std::uint8_t> head,
                                          std::uint64_t fileSize)
{
    return FormatFor(head, fileSize);
}

unsigned TMagickFormat::IconDirectoryCount(std::span<const std::uint8_t> head)
{
    return head.size() >= 6 ? Le16(head, 4) : 0;
}

bool TMagickFormat::AlphaIsTheFiles(std::span<const std::uint8_t> head) const
{
    // The packed-DIB coder reads only the 40-byte header, which has no alpha mask.
    if (std::strcmp(coder, "BMP") != 0)
        return true;
    const unsigned bits = BmpBitsPerPixel(head);
    return bits == 16 || bits == 32;
}

// Counts the complete images of a GIF file by walking its blocks, without decoding any; stops
// at the trailer, at the first damaged block or at kMaxCountedFrames.
int TMagickFormat::CountGifImages(std::span<const std::uint8_t> bytes)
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
std::uint64_t TMagickFormat::MaxPixelsPerByte() const
{
    switch (id)
    {
    case TMagickFormat::kGif:
        return 4096; // an LZW code of at most 12 bits gives at most 4096 pixels
    case TMagickFormat::kPnm:
        return 8; // packed bitmaps; every other kind takes a byte or more a pixel
    default:
        return 0;
    }
}

} // namespace imaging
