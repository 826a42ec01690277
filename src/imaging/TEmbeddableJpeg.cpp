#include "imaging/TEmbeddableJpeg.h"

#include "imaging/IPictureReader.h"
#include "imaging/TExifOrientation.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace imaging
{

namespace
{

// Marker codes (the byte after 0xFF).
constexpr std::uint8_t kSof0 = 0xC0; // baseline
constexpr std::uint8_t kSof1 = 0xC1; // extended sequential, Huffman
constexpr std::uint8_t kSof2 = 0xC2; // progressive, Huffman
constexpr std::uint8_t kDht = 0xC4;
constexpr std::uint8_t kRst0 = 0xD0;
constexpr std::uint8_t kRst7 = 0xD7;
constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kDqt = 0xDB;
constexpr std::uint8_t kDri = 0xDD;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp14 = 0xEE;
constexpr std::uint8_t kApp15 = 0xEF;
constexpr std::uint8_t kCom = 0xFE;

constexpr int kMaxComponents = 4;
constexpr int kMaxSampling = 4;
constexpr int kMaxBlocksInMcu = 10; // libjpeg's limit for an interleaved scan
constexpr int kMaxDimension = 65500;

struct TComponent
{
    int id = 0;
    int h = 1;
    int v = 1;
    int quantTable = 0;
    bool scanned = false;
};

// The state of one walk: the frame, the tables defined so far and the markers seen.
struct TWalk
{
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;

    bool frameSeen = false;
    bool progressive = false;
    int width = 0;
    int height = 0;
    std::array<TComponent, kMaxComponents> components{};
    int componentCount = 0;

    std::array<bool, 4> quantDefined{};
    std::array<std::array<bool, 4>, 2> huffDefined{}; // [0] DC, [1] AC
    int scans = 0;

    bool jfif = false;
    int adobeMarkers = 0;
    int adobeTransform = 0;
    int orientation = 1;
};

int U16(std::span<const std::uint8_t> b, std::size_t at)
{
    return (b[at] << 8) | b[at + 1];
}

// A frame header: 8-bit samples, 1, 3 or 4 components with sampling factors that libjpeg and
// every PDF reader take.
bool ReadFrame(TWalk& walk, std::span<const std::uint8_t> body)
{
    if (walk.frameSeen || body.size() < 6)
        return false;
    walk.frameSeen = true;
    if (body[0] != 8)
        return false;
    walk.height = U16(body, 1);
    walk.width = U16(body, 3);
    const int count = body[5];
    if (walk.width <= 0 || walk.height <= 0 || walk.width > kMaxDimension ||
        walk.height > kMaxDimension)
        return false;
    if ((count != 1 && count != 3 && count != 4) ||
        body.size() != 6 + 3 * static_cast<std::size_t>(count))
        return false;
    walk.componentCount = count;
    int maxH = 1;
    int maxV = 1;
    int blocks = 0;
    for (int i = 0; i < count; ++i)
    {
        const std::size_t at = 6 + 3 * static_cast<std::size_t>(i);
        TComponent& c = walk.components[static_cast<std::size_t>(i)];
        c.id = body[at];
        c.h = body[at + 1] >> 4;
        c.v = body[at + 1] & 0x0F;
        c.quantTable = body[at + 2];
        if (c.h < 1 || c.h > kMaxSampling || c.v < 1 || c.v > kMaxSampling || c.quantTable > 3)
            return false;
        for (int j = 0; j < i; ++j)
            if (walk.components[static_cast<std::size_t>(j)].id == c.id)
                return false;
        maxH = std::max(maxH, c.h);
        maxV = std::max(maxV, c.v);
        blocks += c.h * c.v;
    }
    if (count > 1 && blocks > kMaxBlocksInMcu)
        return false;
    // Sampling factors that do not divide the largest ones need fractional upsampling.
    for (int i = 0; i < count; ++i)
    {
        const TComponent& c = walk.components[static_cast<std::size_t>(i)];
        if (maxH % c.h != 0 || maxV % c.v != 0)
            return false;
    }
    return true;
}

bool ReadHuffmanTables(TWalk& walk, std::span<const std::uint8_t> body)
{
    std::size_t at = 0;
    while (at < body.size())
    {
        if (body.size() - at < 17)
            return false;
        const int index = body[at];
        const int tableClass = index >> 4;
        const int number = index & 0x0F;
        if (tableClass > 1 || number > 3)
            return false;
        std::size_t values = 0;
        for (std::size_t i = 1; i <= 16; ++i)
            values += body[at + i];
        if (values > 256 || body.size() - at - 17 < values)
            return false;
        walk.huffDefined[static_cast<std::size_t>(tableClass)][static_cast<std::size_t>(number)] =
            true;
        at += 17 + values;
    }
    return true;
}

bool ReadQuantTables(TWalk& walk, std::span<const std::uint8_t> body)
{
    std::size_t at = 0;
    while (at < body.size())
    {
        const int precision = body[at] >> 4;
        const int number = body[at] & 0x0F;
        if (precision > 1 || number > 3)
            return false;
        const std::size_t size = 1 + (precision == 0 ? 64 : 128);
        if (body.size() - at < size)
            return false;
        walk.quantDefined[static_cast<std::size_t>(number)] = true;
        at += size;
    }
    return true;
}

// A scan header whose components and tables are all there, with the spectral selection and
// successive approximation of a sequential scan or a legal progressive one.
bool ReadScanHeader(TWalk& walk, std::span<const std::uint8_t> body)
{
    if (!walk.frameSeen || body.empty())
        return false;
    const int count = body[0];
    if (count < 1 || count > walk.componentCount ||
        body.size() != 4 + 2 * static_cast<std::size_t>(count))
        return false;
    const std::size_t tail = 1 + 2 * static_cast<std::size_t>(count);
    const int ss = body[tail];
    const int se = body[tail + 1];
    const int ah = body[tail + 2] >> 4;
    const int al = body[tail + 2] & 0x0F;
    bool needDc = true;
    bool needAc = true;
    if (walk.progressive)
    {
        if (ss == 0 ? se != 0 : (se < ss || se > 63 || count != 1))
            return false;
        if ((ah != 0 && al != ah - 1) || al > 13)
            return false;
        needDc = ss == 0 && ah == 0;
        needAc = ss != 0;
        if (++walk.scans > kMaxProgressiveScans)
            return false;
    }
    else
    {
        if (ss != 0 || se != 63 || ah != 0 || al != 0)
            return false;
        ++walk.scans;
    }
    std::array<bool, kMaxComponents> inScan{};
    int blocks = 0;
    for (int i = 0; i < count; ++i)
    {
        const int id = body[1 + 2 * static_cast<std::size_t>(i)];
        const int dc = body[2 + 2 * static_cast<std::size_t>(i)] >> 4;
        const int ac = body[2 + 2 * static_cast<std::size_t>(i)] & 0x0F;
        int found = -1;
        for (int j = 0; j < walk.componentCount; ++j)
            if (walk.components[static_cast<std::size_t>(j)].id == id)
                found = j;
        if (found < 0 || inScan[static_cast<std::size_t>(found)] || dc > 3 || ac > 3)
            return false;
        inScan[static_cast<std::size_t>(found)] = true;
        TComponent& component = walk.components[static_cast<std::size_t>(found)];
        // A sequential file codes each component in one scan only.
        if (!walk.progressive && component.scanned)
            return false;
        component.scanned = true;
        blocks += component.h * component.v;
        if (!walk.quantDefined[static_cast<std::size_t>(component.quantTable)])
            return false;
        if (needDc && !walk.huffDefined[0][static_cast<std::size_t>(dc)])
            return false;
        if (needAc && !walk.huffDefined[1][static_cast<std::size_t>(ac)])
            return false;
    }
    return count == 1 || blocks <= kMaxBlocksInMcu;
}

// Application segments: JFIF (APP0), the orientation (APP1, the first one that records
// another than 1, as the JPEG reader takes it) and Adobe's (APP14). The reader looks at those
// before the first scan only, so a later one leaves doubt.
bool ReadApplication(TWalk& walk, std::uint8_t marker, std::span<const std::uint8_t> body)
{
    static constexpr std::uint8_t kJfif[5] = {'J', 'F', 'I', 'F', 0};
    static constexpr std::uint8_t kAdobe[5] = {'A', 'd', 'o', 'b', 'e'};
    if (marker == kApp0 && body.size() >= 14 && std::memcmp(body.data(), kJfif, 5) == 0)
    {
        if (walk.scans > 0)
            return false;
        walk.jfif = true;
    }
    else if (marker == kApp14 && body.size() >= 12 && std::memcmp(body.data(), kAdobe, 5) == 0)
    {
        if (walk.scans > 0)
            return false;
        ++walk.adobeMarkers;
        walk.adobeTransform = body[11];
    }
    else if (marker == kApp1 && walk.scans == 0 && walk.orientation == 1)
        walk.orientation = TExifOrientation::FromExifSegment(body);
    return true;
}

// Moves past the entropy-coded data of a scan to the marker that ends it (stuffed bytes and
// restart markers belong to the data). False when the file ends first.
bool SkipEntropyData(TWalk& walk)
{
    const std::uint8_t* const begin = walk.bytes.data();
    const std::uint8_t* const end = begin + walk.bytes.size();
    const std::uint8_t* p = begin + walk.pos;
    for (;;)
    {
        p = static_cast<const std::uint8_t*>(
            std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
        if (p == nullptr)
            return false;
        const std::uint8_t* q = p + 1;
        while (q < end && *q == 0xFF)
            ++q;
        if (q == end)
            return false;
        if (*q == 0x00 || (*q >= kRst0 && *q <= kRst7))
        {
            p = q + 1;
            continue;
        }
        walk.pos = static_cast<std::size_t>(p - begin);
        return true;
    }
}

// The colours as a PDF reader decodes them, when its rules (an Adobe marker's transform,
// else YCbCr for three components and none for four) agree with libjpeg's guess.
std::optional<TJpegColours> Colours(const TWalk& walk)
{
    if (walk.adobeMarkers > 1)
        return std::nullopt;
    const bool adobe = walk.adobeMarkers == 1;
    switch (walk.componentCount)
    {
    case 1:
        return TJpegColours::Grey;
    case 3:
        if (adobe)
        {
            // A JFIF marker makes libjpeg take YCbCr whatever Adobe's marker says.
            if (walk.adobeTransform == 1 || (walk.adobeTransform == 0 && !walk.jfif))
                return TJpegColours::Rgb;
            return std::nullopt;
        }
        // Without either marker libjpeg takes components named R, G, B as RGB; PDF readers
        // take them as YCbCr.
        if (!walk.jfif && walk.components[0].id == 'R' && walk.components[1].id == 'G' &&
            walk.components[2].id == 'B')
            return std::nullopt;
        return TJpegColours::Rgb;
    case 4:
        if (!adobe)
            return TJpegColours::Cmyk;
        if (walk.adobeTransform == 0 || walk.adobeTransform == 2)
            return TJpegColours::CmykInverted;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<TEmbeddableJpeg> InspectEmbeddableJpeg(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != kSoi)
        return std::nullopt;
    TWalk walk;
    walk.bytes = bytes;
    walk.pos = 2;
    for (;;)
    {
        // A marker: 0xFF, any fill bytes, the code. Anything else here is damage.
        if (walk.pos >= bytes.size() || bytes[walk.pos] != 0xFF)
            return std::nullopt;
        while (walk.pos < bytes.size() && bytes[walk.pos] == 0xFF)
            ++walk.pos;
        if (walk.pos >= bytes.size())
            return std::nullopt;
        const std::uint8_t marker = bytes[walk.pos++];
        if (marker == kEoi)
            break;
        if (marker == kSoi || marker == 0x00 || marker == 0x01 ||
            (marker >= kRst0 && marker <= kRst7))
            return std::nullopt;
        if (bytes.size() - walk.pos < 2)
            return std::nullopt;
        const std::size_t length = static_cast<std::size_t>(U16(bytes, walk.pos));
        if (length < 2 || bytes.size() - walk.pos < length)
            return std::nullopt;
        const std::span<const std::uint8_t> body = bytes.subspan(walk.pos + 2, length - 2);
        walk.pos += length;
        bool good = true;
        if (marker == kSof0 || marker == kSof1 || marker == kSof2)
        {
            walk.progressive = marker == kSof2;
            good = ReadFrame(walk, body);
        }
        else if (marker == kDht)
            good = ReadHuffmanTables(walk, body);
        else if (marker == kDqt)
            good = ReadQuantTables(walk, body);
        else if (marker == kDri)
            good = body.size() == 2;
        else if (marker == kSos)
            good = ReadScanHeader(walk, body) && SkipEntropyData(walk);
        else if (marker >= kApp0 && marker <= kApp15)
            good = ReadApplication(walk, marker, body);
        else
            // Other frame types (lossless, hierarchical, arithmetic coding, JPEG-LS), the
            // arithmetic-coding conditioning and the reserved markers.
            good = marker == kCom;
        if (!good)
            return std::nullopt;
    }
    if (walk.scans == 0)
        return std::nullopt;
    for (int i = 0; i < walk.componentCount; ++i)
        if (!walk.components[static_cast<std::size_t>(i)].scanned)
            return std::nullopt;
    // The budgets of the JPEG reader: what it refuses to decode goes its way and is refused.
    const auto pixels =
        static_cast<std::uint64_t>(walk.width) * static_cast<std::uint64_t>(walk.height);
    if (pixels > kMaxFramePixels || pixels * 3 > kMaxDecodedBytes)
        return std::nullopt;
    const std::optional<TJpegColours> colours = Colours(walk);
    if (!colours)
        return std::nullopt;
    TEmbeddableJpeg result;
    result.width = walk.width;
    result.height = walk.height;
    result.colours = *colours;
    result.orientation = walk.orientation;
    return result;
}

} // namespace imaging
