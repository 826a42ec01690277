/*
 * Decodes the merged composite picture of a Photoshop PSD or PSB file, leaving layers aside.
 * TCursor walks the file's big-endian fields behind a bounds check, and ReadHeader uses it to fill
 * a THeader and to skip the colour data, image resources and layer section, so that the cursor
 * stops on the composite's compression field. ReadFrame then works out how many channels it needs
 * from the colour mode, reads those planes raw or PackBits-packed into TPlanes, and builds either
 * a 1-bit picture (bitmap mode) or a 24-bit one with optional alpha. Only picture 0 exists, and
 * the caller's bitmap is swapped with the result only once it is fully built.
 */
#include "imaging/TPsdReader.h"

#include "imaging/TInkToLight.h"
#include "imaging/TLongTailFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace imaging
{

namespace
{

enum TPsdMode
{
    kBitmap = 0,
    kGrey = 1,
    kIndexed = 2,
    kRgb = 3,
    kCmyk = 4,
    kMultichannel = 7,
    kDuotone = 8,
};

// Reads big-endian fields from the file, failing cleanly at its end.
class TCursor
{
public:
    // The cursor starts at offset 0 and refers to the file, so the file must outlive it.
    explicit TCursor(const TLongTailFile& file) : m_file(file) {}

    // Assembles the bytes most significant first: bytes 0x01 0x00 read as 2 give 256. Callers pass
    // 2, 4 or 8.
    std::uint64_t Read(int bytes)
    {
        Need(static_cast<std::uint64_t>(bytes));
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | m_file.Data()[m_at++];
        return v;
    }
    void Skip(std::uint64_t bytes)
    {
        Need(bytes);
        m_at += static_cast<std::size_t>(bytes);
    }
    // Returns a pointer into the file's own data rather than a copy.
    const std::uint8_t* Take(std::uint64_t bytes)
    {
        Need(bytes);
        const std::uint8_t* p = m_file.Data() + m_at;
        m_at += static_cast<std::size_t>(bytes);
        return p;
    }
    std::size_t Position() const { return m_at; }
    // Every advance of m_at comes after this check, so m_at never passes Size() and the
    // subtraction cannot wrap.
    void Need(std::uint64_t bytes) const
    {
        if (bytes > m_file.Size() - m_at)
            m_file.Fail("The Photoshop file is truncated.");
    }

private:
    const TLongTailFile& m_file;
    std::size_t m_at = 0;
};

// Unpacks one PackBits-coded row of exactly `size` bytes from `in`.
bool UnpackRow(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t size)
{
    std::size_t i = 0, o = 0;
    // Each step reads one header byte, then copies a literal run or repeats one byte. Any run that
    // would overrun the input or the row returns false.
    while (o < size)
    {
        if (i >= inSize)
            return false;
        // A header from 0 to 127 copies the next n + 1 bytes, so 0x02 copies three bytes.
        const int n = static_cast<std::int8_t>(in[i++]);
        if (n >= 0)
        {
            const auto count = static_cast<std::size_t>(n) + 1;
            if (count > inSize - i || count > size - o)
                return false;
            std::memcpy(out + o, in + i, count);
            i += count;
            o += count;
        }
        else if (n != -128)
        {
            // A header from -1 to -127 repeats the following byte 1 - n times, so 0xFD (-3) writes
            // it four times. A header of -128 writes nothing and is passed over.
            const auto count = static_cast<std::size_t>(1 - n);
            if (i >= inSize || count > size - o)
                return false;
            std::memset(out + o, in[i++], count);
            o += count;
        }
    }
    // Input left once the row is full is ignored, since the caller moves on by the row's whole
    // packed count anyway.
    return true;
}

struct THeader
{
    bool big = false; // PSB
    int channels = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    int depth = 0;
    int mode = 0;
    std::vector<std::uint8_t> palette; // 256 red, 256 green, 256 blue
    // Read as a signed 16-bit value from the layer info. Only its sign is used, to tell whether
    // merged transparency follows the colour channels.
    int layerCount = 0;
};

THeader ReadHeader(const TLongTailFile& file, TCursor& in)
{
    THeader h;
    // Skips the signature, which Sniff has already matched. The six bytes skipped after the
    // version are reserved.
    in.Skip(4);
    const auto version = in.Read(2);
    if (version != 1 && version != 2)
        file.Fail("Unknown Photoshop file version.");
    h.big = version == 2;
    in.Skip(6);
    h.channels = static_cast<int>(in.Read(2));
    h.height = in.Read(4);
    h.width = in.Read(4);
    h.depth = static_cast<int>(in.Read(2));
    h.mode = static_cast<int>(in.Read(2));
    if (h.channels < 1 || h.channels > 56)
        file.Fail("The Photoshop file has an impossible channel count.");
    // The size is weighed here, before anything is sized from it.
    CheckFrameSize(file.Path(), h.width, h.height);
    const std::uint64_t colourData = in.Read(4);
    if (h.mode == kIndexed)
    {
        // Indexed colour data must hold the 768-byte table, 256 entries for each of red, green and
        // blue one after another. Any bytes beyond it are skipped.
        if (colourData < 768)
            file.Fail("The Photoshop file has no colour table.");
        const std::uint8_t* p = in.Take(768);
        h.palette.assign(p, p + 768);
        in.Skip(colourData - 768);
    }
    else
        in.Skip(colourData);
    in.Skip(in.Read(4)); // image resources
    // PSB widens the layer section's lengths from 4 to 8 bytes.
    const int lengthBytes = h.big ? 8 : 4;
    const std::uint64_t layerSection = in.Read(lengthBytes);
    const std::size_t layerStart = in.Position();
    // The whole layer section must lie within the file before anything inside it is read.
    in.Need(layerSection);
    // The count is read only when the section has room for the inner length and the count, which
    // is 6 bytes in PSD and 10 in PSB.
    if (layerSection >= static_cast<std::uint64_t>(lengthBytes) + 2)
    {
        const std::uint64_t layerInfo = in.Read(lengthBytes);
        if (layerInfo >= 2)
            h.layerCount = static_cast<std::int16_t>(in.Read(2));
    }
    // At most lengthBytes + 2 bytes have been consumed here, so the rest of the section is skipped
    // without wrapping and the cursor lands on the compression field.
    in.Skip(layerSection - (in.Position() - layerStart));
    return h;
}

// Channels the picture is made of, before any extra (alpha or spot) channels.
int BaseChannels(const TLongTailFile& file, const THeader& h)
{
    // Samples of the other modes are read a byte (or two) at a time; packed single bits
    // belong to bitmap mode only.
    if (h.mode != kBitmap && h.depth == 1)
        file.Fail("Photoshop files with 1 bit a channel must be in bitmap mode.");
    // Any channels past these are extra channels, such as alpha or spots.
    switch (h.mode)
    {
    case kBitmap:
        if (h.depth != 1)
            file.Fail("A Photoshop bitmap must have 1 bit a pixel.");
        return 1;
    case kGrey:
    case kDuotone:
    case kMultichannel:
    case kIndexed:
        return 1;
    case kRgb:
        return 3;
    case kCmyk:
        return 4;
    default:
        file.Fail("The Photoshop colour mode " + std::to_string(h.mode) + " is not supported.");
    }
}

// The composite's channels, unpacked: rowBytes a row, channel after channel.
struct TPlanes
{
    // rowBytes is the unpacked length of one row of one channel, packed bits included.
    std::size_t rowBytes = 0;
    std::vector<std::vector<std::uint8_t>> channels;
    std::uint8_t At(int channel, std::size_t offset) const
    {
        return channels[static_cast<std::size_t>(channel)][offset];
    }
};

// The first `used` channels stored as they are.
void ReadRawPlanes(TCursor& in, std::size_t height, int used, TPlanes& planes)
{
    // One check covers all the raw planes before any of them is copied.
    in.Need(planes.rowBytes * height * static_cast<std::size_t>(used));
    for (auto& plane : planes.channels)
    {
        const std::uint8_t* p = in.Take(planes.rowBytes * height);
        plane.assign(p, p + planes.rowBytes * height);
    }
}

// The first `used` channels packed row by row, after a table of every row's packed length.
void ReadPackedPlanes(const TLongTailFile& file, TCursor& in, const THeader& h, int used,
                      TPlanes& planes)
{
    const auto height = static_cast<std::size_t>(h.height);
    const std::size_t rowBytes = planes.rowBytes;
    const auto rows = static_cast<std::uint64_t>(h.channels) * height;
    const int countBytes = h.big ? 4 : 2;
    // The length table lists every channel in the file, not only the used ones, so the packed rows
    // begin after all of it.
    in.Need(rows * static_cast<std::uint64_t>(countBytes));
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(rows));
    for (auto& count : counts)
        count = static_cast<std::uint32_t>(in.Read(countBytes));
    // A packed run gives at most 128 bytes, so a row needs a few bytes for every 128 it
    // holds. Checking the counts against the file before the planes are made keeps a small
    // file that claims a huge picture from costing gigabytes.
    const std::uint64_t leastPerRow = (rowBytes + 127) / 128 * 2;
    std::uint64_t packedTotal = 0;
    // Each row's count needs at least 2 bytes (header and value) for every 128 output bytes: with
    // rowBytes 300 that is three runs, so at least 6 bytes.
    for (std::size_t r = 0; r < static_cast<std::size_t>(used) * height; ++r)
    {
        if (counts[r] < leastPerRow)
            file.Fail("The Photoshop composite is damaged.");
        packedTotal += counts[r];
    }
    // Only the used rows are summed, and they must fit in what the file has left before a single
    // plane is sized.
    if (packedTotal > file.Size() - in.Position())
        file.Fail("The Photoshop composite is shorter than its rows say.");
    for (int c = 0; c < used; ++c)
    {
        std::vector<std::uint8_t>& plane = planes.channels[static_cast<std::size_t>(c)];
        plane.resize(rowBytes * height);
        for (std::size_t y = 0; y < height; ++y)
        {
            const std::uint32_t n = counts[static_cast<std::size_t>(c) * height + y];
            // Take advances by the full count, which keeps the next row aligned even when
            // UnpackRow needs fewer bytes.
            const std::uint8_t* packed = in.Take(n);
            if (!UnpackRow(packed, n, plane.data() + y * rowBytes, rowBytes))
                file.Fail("The Photoshop composite is damaged.");
        }
    }
}

// A bitmap-mode composite as a 1-bit bitmap. Photoshop bitmaps store 1 for black; ours store
// 1 for white.
TIEBitmap BilevelPicture(const THeader& h, const TPlanes& planes)
{
    const auto height = static_cast<std::size_t>(h.height);
    // The bitmap is 1-bit, so a row of the source plane maps byte for byte onto a scan line.
    TIEBitmap result(static_cast<int>(h.width), static_cast<int>(height), TPixelFormat::Bit1);
    for (std::size_t y = 0; y < height; ++y)
    {
        std::uint8_t* row = result.ScanLine(static_cast<int>(y));
        const std::uint8_t* src = planes.channels[0].data() + y * planes.rowBytes;
        // Flipping every bit turns Photoshop's 1 for black into our 1 for white.
        for (std::size_t i = 0; i < planes.rowBytes; ++i)
            row[i] = static_cast<std::uint8_t>(~src[i]);
    }
    return result;
}

// Any other composite as a 24-bit bitmap, with the merged transparency in the alpha plane
// when the file has one (the channel after the colour channels, `base`).
TIEBitmap ColourPicture(const THeader& h, const TPlanes& planes, int base, bool hasAlpha)
{
    const auto width = static_cast<std::size_t>(h.width);
    const auto height = static_cast<std::size_t>(h.height);
    // Samples are big-endian, so at 16 bits the first byte of each pair is the high one, at offset
    // x * 2.
    const std::size_t step = h.depth == 16 ? 2 : 1; // the high byte of 16-bit samples
    auto sample = [&](int c, std::size_t x, std::size_t y)
    { return planes.At(c, y * planes.rowBytes + x * step); };
    TIEBitmap result(static_cast<int>(width), static_cast<int>(height), TPixelFormat::Rgb24);
    if (hasAlpha)
        result.AddAlphaChannel();
    for (std::size_t y = 0; y < height; ++y)
    {
        std::uint8_t* row = result.ScanLine(static_cast<int>(y));
        for (std::size_t x = 0; x < width; ++x)
        {
            std::uint8_t r, g, b;
            // Indexed mode looks up the red, green and blue thirds of the palette. Grey, duotone
            // and multichannel pictures spread channel 0 over all three colours.
            if (h.mode == kIndexed)
            {
                const std::uint8_t i = sample(0, x, y);
                r = h.palette[i];
                g = h.palette[256 + i];
                b = h.palette[512 + i];
            }
            else if (h.mode == kRgb)
            {
                r = sample(0, x, y);
                g = sample(1, x, y);
                b = sample(2, x, y);
            }
            else if (h.mode == kCmyk)
            {
                // Stored inverted: 255 is no ink.
                const unsigned k = sample(3, x, y);
                r = TInkToLight::Channel(sample(0, x, y), k);
                g = TInkToLight::Channel(sample(1, x, y), k);
                b = TInkToLight::Channel(sample(2, x, y), k);
            }
            else
                r = g = b = sample(0, x, y);
            // The bitmap's rows hold blue, green, red.
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
        if (hasAlpha)
        {
            // The alpha plane comes from channel `base`, the first channel after the colour
            // channels.
            std::uint8_t* alpha = result.AlphaScanLine(static_cast<int>(y));
            for (std::size_t x = 0; x < width; ++x)
                alpha[x] = sample(base, x, y);
        }
    }
    DropOpaqueAlpha(result);
    return result;
}

} // namespace

bool TPsdReader::Sniff(std::span<const std::uint8_t> head, std::uint64_t) const
{
    // 26 bytes is the fixed header: signature, version, six reserved bytes, channels, height,
    // width, depth and mode.
    return head.size() >= 26 && std::memcmp(head.data(), "8BPS", 4) == 0 && head[4] == 0 &&
           (head[5] == 1 || head[5] == 2);
}

int TPsdReader::FrameCount(const std::filesystem::path& path) const
{
    // Parsing the header is enough to reject a damaged file. A Photoshop file always counts as one
    // picture.
    const TLongTailFile file(path);
    if (!Sniff(file.Head(), file.Size()))
        file.Fail("Not a Photoshop file.");
    TCursor in(file);
    ReadHeader(file, in);
    return 1;
}

TReadResult TPsdReader::ReadFrame(const std::filesystem::path& path, const TReadRequest& request,
                                  TIEBitmap& bitmap) const
{
    const TLongTailFile file(path);
    if (!Sniff(file.Head(), file.Size()))
        file.Fail("Not a Photoshop file.");
    CheckFrameIndex(path, request.frame, 1);
    TCursor in(file);
    const THeader h = ReadHeader(file, in);
    if (h.depth != 1 && h.depth != 8 && h.depth != 16)
        file.Fail("Photoshop files with " + std::to_string(h.depth) +
                  " bits a channel are not supported.");
    const int base = BaseChannels(file, h);
    if (h.channels < base)
        file.Fail("The Photoshop file lacks colour channels.");
    // A negative layer count says the first extra channel is the merged transparency.
    const bool hasAlpha = h.layerCount < 0 && h.channels > base && h.mode != kBitmap;
    // Only the colour channels, plus the transparency channel when there is one, are unpacked.
    // Spot and other extra channels are left unread.
    const int used = base + (hasAlpha ? 1 : 0);
    // Compression 0 stores the planes raw and 1 packs them with PackBits. Other values are
    // refused.
    const auto compression = in.Read(2);
    if (compression != 0 && compression != 1)
        file.Fail("The Photoshop composite uses an unsupported compression.");

    TPlanes planes;
    // Bits are rounded up to whole bytes: a width of 10 gives 2 bytes at 1 bit, 10 at 8 bits and
    // 20 at 16 bits.
    planes.rowBytes =
        (static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.depth) + 7) / 8;
    planes.channels.resize(static_cast<std::size_t>(used));
    if (compression == 0)
        ReadRawPlanes(in, static_cast<std::size_t>(h.height), used, planes);
    else
        ReadPackedPlanes(file, in, h, used, planes);
    // Bitmap mode alone yields a 1-bit picture. Every other mode goes through ColourPicture.
    TIEBitmap result =
        h.mode == kBitmap ? BilevelPicture(h, planes) : ColourPicture(h, planes, base, hasAlpha);
    bitmap.Swap(result);
    return {bitmap.Width(), bitmap.Height()};
}

} // namespace imaging
