#include "imaging/TMagickReader.h"

#include "TDirtyHeap.h"
#include "TLongTailTestSupport.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include <csignal>
#include <gtest/gtest.h>
#include <magick/api.h>
#include <sys/stat.h>

namespace
{

using imaging::EImageError;
using imaging::TIEBitmap;
using imaging::TMagickReader;
using imaging::TPixelFormat;
using imaging::TReadRequest;
using longtailtest::AlphaAt;
using longtailtest::PutLe16;
using longtailtest::PutLe32;
using testsupport::PixelAt;
using testsupport::ReadFileBytes;
using testsupport::TRgb;
using testsupport::TTempDir;
using testsupport::WriteFileBytes;

// ---- pictures written with GraphicsMagick's own writers --------------------------------------

// An RGBA picture in memory, rows top-down.
struct TRgbaPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    void Set(int x, int y, TRgb c, int a = 255)
    {
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = static_cast<std::uint8_t>(c.r);
        p[1] = static_cast<std::uint8_t>(c.g);
        p[2] = static_cast<std::uint8_t>(c.b);
        p[3] = static_cast<std::uint8_t>(a);
    }
};

TRgbaPicture Filled(int width, int height, TRgb c, int a = 255)
{
    TRgbaPicture picture{width, height, std::vector<std::uint8_t>(width * height * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.Set(x, y, c, a);
    return picture;
}

// A 4 x 3 picture whose every pixel has its own colour, so mirrored or shifted rows show.
TRgb PatternColour(int x, int y)
{
    return {40 * x + 10, 80 * y + 20, 200 - 50 * x};
}

TRgbaPicture Pattern()
{
    TRgbaPicture picture = Filled(4, 3, {0, 0, 0});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture.Set(x, y, PatternColour(x, y));
    return picture;
}

// Frame of an image list to write: a picture, where it sits, and how it is disposed.
struct TTestFrame
{
    TRgbaPicture picture;
    long x = 0;
    long y = 0;
    DisposeType dispose = NoneDispose;
};

// Writes the frames as one file with a GraphicsMagick coder ("GIF", "BMP", ...).
void WriteWithMagick(const std::filesystem::path& path, const char* coder,
                     const std::vector<TTestFrame>& frames, bool withAlpha = false,
                     unsigned long screenWidth = 0, unsigned long screenHeight = 0,
                     ImageType type = UndefinedType)
{
    InitializeMagick(nullptr);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* list = nullptr;
    for (const TTestFrame& frame : frames)
    {
        Image* image =
            ConstituteImage(frame.picture.width, frame.picture.height, withAlpha ? "RGBA" : "RGBA",
                            CharPixel, frame.picture.rgba.data(), &exception);
        ASSERT_NE(image, nullptr) << exception.reason;
        image->matte = withAlpha ? MagickTrue : MagickFalse;
        image->page.x = frame.x;
        image->page.y = frame.y;
        image->page.width = screenWidth;
        image->page.height = screenHeight;
        image->dispose = frame.dispose;
        image->delay = 10;
        if (type != UndefinedType)
            SetImageType(image, type);
        AppendImageToList(&list, image);
    }
    list = GetFirstImageInList(list);
    ImageInfo* info = CloneImageInfo(nullptr);
    info->adjoin = MagickTrue;
    const std::string target = std::string(coder) + ":" + path.string();
    const unsigned ok = WriteImages(info, list, target.c_str(), &exception);
    const std::string reason = exception.reason ? exception.reason : "";
    DestroyImageInfo(info);
    DestroyImageList(list);
    DestroyExceptionInfo(&exception);
    ASSERT_TRUE(ok) << "writing " << coder << " failed: " << reason;
}

TIEBitmap Read(const std::filesystem::path& path, int frame = 0)
{
    return longtailtest::ReadWholeFrame(TMagickReader(), path, frame);
}

bool SniffFile(const std::filesystem::path& path)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    return TMagickReader().Sniff(longtailtest::HeadOf(bytes), bytes.size());
}

// ---- every lossless colour format keeps every pixel ------------------------------------------

struct TColourCase
{
    const char* name;
    const char* coder;
};
void PrintTo(const TColourCase& c, std::ostream* os)
{
    *os << c.name;
}

class MagickColourFormat : public testing::TestWithParam<TColourCase>
{
};

TEST_P(MagickColourFormat, DecodesEveryPixelExactly)
{
    TTempDir dir;
    const auto path = dir / (std::string("pattern.") + GetParam().name);
    WriteWithMagick(path, GetParam().coder, {{Pattern()}});
    ASSERT_TRUE(SniffFile(path));
    EXPECT_EQ(TMagickReader().FrameCount(path), 1);
    const TIEBitmap bitmap = Read(path);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 3);
    EXPECT_FALSE(bitmap.HasAlphaChannel());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PixelAt(bitmap, x, y), PatternColour(x, y)) << "at " << x << "," << y;
}

const TColourCase kColourCases[] = {
    {"bmp", "BMP"}, {"dib", "DIB"}, {"pcx", "PCX"}, {"dcx", "DCX"},
    {"tga", "TGA"}, {"ppm", "PPM"}, {"gif", "GIF"},
};

INSTANTIATE_TEST_SUITE_P(TMagickReader, MagickColourFormat, testing::ValuesIn(kColourCases),
                         testsupport::TCaseName());

// The library's own signal handlers would print their own message and end the process on a
// signal such as a file-size limit; signals are the program's to handle.
TEST(TMagickReader, LeavesTheSignalHandlersToTheProgram)
{
    const TMagickReader reader;
    for (const int signal : {SIGABRT, SIGXFSZ, SIGXCPU, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
    {
        struct sigaction action
        {
        };
        ASSERT_EQ(::sigaction(signal, nullptr, &action), 0);
        EXPECT_TRUE(action.sa_handler == SIG_DFL || action.sa_handler == SIG_IGN)
            << "signal " << signal << " has a handler";
    }
}

TEST(TMagickReader, GreyPnmBecomesGreyColour)
{
    TTempDir dir;
    TRgbaPicture picture = Filled(2, 1, {0, 0, 0});
    picture.Set(1, 0, {77, 77, 77});
    WriteWithMagick(dir / "grey.pgm", "PGM", {{picture}});
    const TIEBitmap bitmap = Read(dir / "grey.pgm");
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), (TRgb{0, 0, 0}));
    EXPECT_EQ(PixelAt(bitmap, 1, 0), (TRgb{77, 77, 77}));
}

TEST(TMagickReader, TargaAlphaArrivesInTheAlphaPlane)
{
    TTempDir dir;
    TRgbaPicture picture = Filled(2, 2, {200, 10, 10});
    picture.Set(1, 1, {0, 0, 255}, 0);
    picture.Set(0, 1, {0, 255, 0}, 128);
    WriteWithMagick(dir / "alpha.tga", "TGA", {{picture}}, /*withAlpha=*/true);
    const TIEBitmap bitmap = Read(dir / "alpha.tga");
    ASSERT_TRUE(bitmap.HasAlphaChannel());
    EXPECT_EQ(AlphaAt(bitmap, 0, 0), 255);
    EXPECT_EQ(AlphaAt(bitmap, 1, 1), 0);
    EXPECT_EQ(AlphaAt(bitmap, 0, 1), 128);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), (TRgb{200, 10, 10}));
}

// ---- black and white stays 1-bit --------------------------------------------------------------

TRgbaPicture Checker(int width, int height)
{
    TRgbaPicture picture = Filled(width, height, {255, 255, 255});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + y) % 3 == 0)
                picture.Set(x, y, {0, 0, 0});
    return picture;
}

struct TBilevelCase
{
    const char* name;
    const char* coder;
};
void PrintTo(const TBilevelCase& c, std::ostream* os)
{
    *os << c.name;
}

class MagickBilevelFormat : public testing::TestWithParam<TBilevelCase>
{
};

TEST_P(MagickBilevelFormat, StaysOneBitWithEveryPixel)
{
    TTempDir dir;
    const auto path = dir / (std::string("checker.") + GetParam().name);
    // 11 pixels wide: the rows do not end on a byte boundary.
    WriteWithMagick(path, GetParam().coder, {{Checker(11, 5)}}, false, 0, 0, BilevelType);
    ASSERT_TRUE(SniffFile(path));
    const TIEBitmap bitmap = Read(path);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Bit1);
    ASSERT_EQ(bitmap.Width(), 11);
    ASSERT_EQ(bitmap.Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(bitmap.IsWhite(x, y), (x + y) % 3 != 0) << "at " << x << "," << y;
}

const TBilevelCase kBilevelCases[] = {
    {"pbm", "PBM"},
    {"wbmp", "WBMP"},
    {"bmp", "BMP"},
    {"pcx", "PCX"},
};

INSTANTIATE_TEST_SUITE_P(TMagickReader, MagickBilevelFormat, testing::ValuesIn(kBilevelCases),
                         testsupport::TCaseName());

TEST(TMagickReader, PlainTextPbmIsOneBit)
{
    TTempDir dir;
    testsupport::WriteFileText(dir / "plain.pbm", "P1\n# comment\n3 2\n1 0 1\n0 1 0\n");
    const TIEBitmap bitmap = Read(dir / "plain.pbm");
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Bit1);
    // In PBM 1 is black.
    EXPECT_FALSE(bitmap.IsWhite(0, 0));
    EXPECT_TRUE(bitmap.IsWhite(1, 0));
    EXPECT_FALSE(bitmap.IsWhite(2, 0));
    EXPECT_TRUE(bitmap.IsWhite(0, 1));
    EXPECT_FALSE(bitmap.IsWhite(1, 1));
}

TEST(TMagickReader, TwoColourPaletteThatIsNotBlackAndWhiteStaysColour)
{
    TTempDir dir;
    TRgbaPicture picture = Filled(3, 1, {0, 0, 200});
    picture.Set(1, 0, {250, 250, 0});
    WriteWithMagick(dir / "two.bmp", "BMP", {{picture}}, false, 0, 0, PaletteType);
    const TIEBitmap bitmap = Read(dir / "two.bmp");
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), (TRgb{250, 250, 0}));
    EXPECT_EQ(PixelAt(bitmap, 2, 0), (TRgb{0, 0, 200}));
}

// ---- BMP headers with colour masks -------------------------------------------------------

// A BMP picture of 16 x 12 pixels, each of its own colour, its info header of headerSize bytes
// (40, 108 or 124); the longer headers hold the usual colour masks and an alpha mask of
// 0xFF000000. At 32 bits a pixel the fourth byte is the pixel's alpha. The library holds the
// picture in 1.5 KiB, more than the heap keeps per thread: that block comes from the dirty heap.
struct TBmpCase
{
    const char* name;
    std::uint32_t headerSize;
    unsigned bits;
    bool alpha; // the file's alpha is real and arrives in the alpha plane
};
void PrintTo(const TBmpCase& c, std::ostream* os)
{
    *os << c.name;
}

constexpr int kBmpWidth = 16, kBmpHeight = 12;

TRgb BmpColour(int x, int y)
{
    return {15 * x + 5, 20 * y + 10, 250 - 7 * (x + y)};
}

int BmpAlpha(int x, int y)
{
    return x == 1 && y == 1 ? 0 : x == 0 && y == 1 ? 128 : 255;
}

std::vector<std::uint8_t> BmpPicture(const TBmpCase& c)
{
    const std::uint32_t rowBytes = (kBmpWidth * c.bits / 8 + 3) / 4 * 4;
    const std::uint32_t dataAt = 14 + c.headerSize;
    std::vector<std::uint8_t> out;
    longtailtest::PutText(out, "BM");
    PutLe32(out, dataAt + rowBytes * kBmpHeight);
    PutLe32(out, 0);
    PutLe32(out, dataAt);
    PutLe32(out, c.headerSize);
    PutLe32(out, kBmpWidth);
    PutLe32(out, kBmpHeight);
    PutLe16(out, 1);
    PutLe16(out, c.bits);
    PutLe32(out, c.bits == 32 ? 3 : 0); // bit fields, or plain rows
    PutLe32(out, rowBytes * kBmpHeight);
    PutLe32(out, 2835);
    PutLe32(out, 2835);
    PutLe32(out, 0);
    PutLe32(out, 0);
    if (c.headerSize > 40)
    {
        for (const std::uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            PutLe32(out, mask);
        PutLe32(out, 0x73524742); // "sRGB"
        out.resize(dataAt, 0);
    }
    for (int y = kBmpHeight - 1; y >= 0; --y)
    {
        const std::size_t rowStart = out.size();
        for (int x = 0; x < kBmpWidth; ++x)
        {
            const TRgb colour = BmpColour(x, y);
            out.push_back(static_cast<std::uint8_t>(colour.b));
            out.push_back(static_cast<std::uint8_t>(colour.g));
            out.push_back(static_cast<std::uint8_t>(colour.r));
            if (c.bits == 32)
                out.push_back(static_cast<std::uint8_t>(BmpAlpha(x, y)));
        }
        out.resize(rowStart + rowBytes, 0);
    }
    return out;
}

class MagickBmpHeader : public testing::TestWithParam<TBmpCase>
{
};

// A 24-bit picture whose header carries an alpha mask (the newer headers always have the
// field, and writers fill it in) has no alpha: its pixels hold none. The library still marks
// the frame as having alpha without writing any; read as alpha, that would be whatever the
// heap held. At 32 bits the mask's byte is the pixels' real alpha.
TEST_P(MagickBmpHeader, ColoursExactAndAlphaOnlyWhereThePixelsHoldIt)
{
    const TBmpCase& c = GetParam();
    TTempDir dir;
    const auto path = dir / (std::string(c.name) + ".bmp");
    WriteFileBytes(path, BmpPicture(c));
    ASSERT_TRUE(SniffFile(path));
    const imagingtest::TDirtyHeap dirty;
    const TIEBitmap bitmap = Read(path);
    ASSERT_EQ(bitmap.PixelFormat(), TPixelFormat::Rgb24);
    ASSERT_EQ(bitmap.Width(), kBmpWidth);
    ASSERT_EQ(bitmap.Height(), kBmpHeight);
    ASSERT_EQ(bitmap.HasAlphaChannel(), c.alpha);
    for (int y = 0; y < kBmpHeight; ++y)
        for (int x = 0; x < kBmpWidth; ++x)
        {
            EXPECT_EQ(PixelAt(bitmap, x, y), BmpColour(x, y)) << "at " << x << "," << y;
            if (c.alpha)
            {
                EXPECT_EQ(AlphaAt(bitmap, x, y), BmpAlpha(x, y)) << "at " << x << "," << y;
            }
        }
}

const TBmpCase kBmpHeaderCases[] = {
    {"v5_24bit", 124, 24, false},      {"v4_24bit", 108, 24, false},
    {"v3_24bit", 40, 24, false},       {"v5_32bit_alpha", 124, 32, true},
    {"v4_32bit_alpha", 108, 32, true},
};

INSTANTIATE_TEST_SUITE_P(TMagickReader, MagickBmpHeader, testing::ValuesIn(kBmpHeaderCases),
                         testsupport::TCaseName());

// ---- animated GIF: frame k as the animation shows it ----------------------------------------

const TRgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// Four frames on a 4 x 4 screen: a red background, a green square disposed in `dispose` way,
// a blue pixel, then a frame of a single transparent pixel that changes nothing.
std::vector<TTestFrame> Animation(DisposeType dispose)
{
    TRgbaPicture clear = Filled(1, 1, {0, 0, 0}, 0);
    return {{Filled(4, 4, kRed), 0, 0, NoneDispose},
            {Filled(2, 2, kGreen), 1, 1, dispose},
            {Filled(1, 1, kBlue), 0, 0, NoneDispose},
            {clear, 3, 3, NoneDispose}};
}

// What each screen pixel shows at one frame: '.' transparent, 'r', 'g', 'b'.
struct TAnimationCase
{
    const char* name;
    DisposeType dispose;
    int frame;
    const char* screen; // 4 rows of 4
    // When not negative: the upper six bits of the green square's GIF control byte as stored,
    // replacing `dispose` (bits 2-4 the disposal, bits 5-7 reserved).
    int storedDisposalBits = -1;
};
void PrintTo(const TAnimationCase& c, std::ostream* os)
{
    *os << c.name;
}

class MagickAnimation : public testing::TestWithParam<TAnimationCase>
{
};

// Sets the upper six bits of the packed byte in the control block of frame `index`.
void SetGifDisposalBits(const std::filesystem::path& path, int index, int bits)
{
    std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    int seen = 0;
    for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
        if (bytes[i] == 0x21 && bytes[i + 1] == 0xF9 && bytes[i + 2] == 4 && seen++ == index)
        {
            bytes[i + 3] = static_cast<std::uint8_t>((bytes[i + 3] & 0x03) | bits << 2);
            WriteFileBytes(path, bytes);
            return;
        }
    FAIL() << "no control block for frame " << index;
}

TEST_P(MagickAnimation, FrameShowsTheComposedScreen)
{
    const TAnimationCase& c = GetParam();
    TTempDir dir;
    WriteWithMagick(dir / "anim.gif", "GIF", Animation(c.dispose), /*withAlpha=*/true, 4, 4);
    if (c.storedDisposalBits >= 0)
        SetGifDisposalBits(dir / "anim.gif", 1, c.storedDisposalBits);
    EXPECT_EQ(TMagickReader().FrameCount(dir / "anim.gif"), 4);
    const TIEBitmap bitmap = Read(dir / "anim.gif", c.frame);
    ASSERT_EQ(bitmap.Width(), 4);
    ASSERT_EQ(bitmap.Height(), 4);
    const bool anyClear = std::strchr(c.screen, '.') != nullptr;
    EXPECT_EQ(bitmap.HasAlphaChannel(), anyClear);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const char want = c.screen[y * 4 + x];
            if (want == '.')
            {
                EXPECT_EQ(AlphaAt(bitmap, x, y), 0) << "at " << x << "," << y;
                continue;
            }
            EXPECT_EQ(AlphaAt(bitmap, x, y), 255) << "at " << x << "," << y;
            const TRgb colour = want == 'r' ? kRed : want == 'g' ? kGreen : kBlue;
            EXPECT_EQ(PixelAt(bitmap, x, y), colour) << "at " << x << "," << y;
        }
}

const TAnimationCase kAnimationCases[] = {
    {"first-frame", NoneDispose, 0,
     "rrrr"
     "rrrr"
     "rrrr"
     "rrrr"},
    {"square-drawn-over-red", BackgroundDispose, 1,
     "rrrr"
     "rggr"
     "rggr"
     "rrrr"},
    {"square-kept", NoneDispose, 2,
     "brrr"
     "rggr"
     "rggr"
     "rrrr"},
    {"square-cleared-to-transparent", BackgroundDispose, 2,
     "brrr"
     "r..r"
     "r..r"
     "rrrr"},
    {"square-restored-to-previous", PreviousDispose, 2,
     "brrr"
     "rrrr"
     "rrrr"
     "rrrr"},
    {"transparent-pixel-changes-nothing", BackgroundDispose, 3,
     "brrr"
     "r..r"
     "r..r"
     "rrrr"},
    // Codes 4-7 are reserved and dispose of nothing; set reserved bits above the disposal
    // leave its meaning alone.
    {"reserved-disposal-keeps-the-square", NoneDispose, 2,
     "brrr"
     "rggr"
     "rggr"
     "rrrr",
     5},
    {"reserved-bits-beside-background-disposal", NoneDispose, 2,
     "brrr"
     "r..r"
     "r..r"
     "rrrr",
     8 | 2},
};

INSTANTIATE_TEST_SUITE_P(TMagickReader, MagickAnimation, testing::ValuesIn(kAnimationCases),
                         testsupport::TCaseName());

TEST(TMagickReader, FramesBeyondTheBudgetAreCountedButNotRead)
{
    TTempDir dir;
    std::vector<TTestFrame> frames;
    for (int i = 0; i < imaging::kMaxFrames + 5; ++i)
        frames.push_back({Filled(1, 1, i == imaging::kMaxFrames - 1 ? kBlue : kRed)});
    WriteWithMagick(dir / "long.gif", "GIF", frames);
    EXPECT_EQ(TMagickReader().FrameCount(dir / "long.gif"), imaging::kMaxFrames + 5);
    EXPECT_EQ(PixelAt(Read(dir / "long.gif", imaging::kMaxFrames - 1), 0, 0), kBlue);
    TIEBitmap bitmap;
    TReadRequest request;
    request.frame = imaging::kMaxFrames;
    EXPECT_THROW(TMagickReader().ReadFrame(dir / "long.gif", request, bitmap), EImageError);
}

// ---- multi-image files: icons and DCX ----------------------------------------------------------

// One icon image as a BMP: 24-bit, bottom-up rows padded to 4 bytes, then the AND mask.
std::vector<std::uint8_t> IconBitmap(int size, TRgb colour, bool transparentCorner)
{
    std::vector<std::uint8_t> out;
    PutLe32(out, 40);
    PutLe32(out, static_cast<std::uint32_t>(size));
    PutLe32(out, static_cast<std::uint32_t>(size * 2)); // colour rows and mask rows
    PutLe16(out, 1);
    PutLe16(out, 24);
    for (int i = 0; i < 6; ++i)
        PutLe32(out, 0);
    const int colourPad = (4 - (size * 3) % 4) % 4;
    for (int row = 0; row < size; ++row)
    {
        for (int x = 0; x < size; ++x)
        {
            out.push_back(static_cast<std::uint8_t>(colour.b));
            out.push_back(static_cast<std::uint8_t>(colour.g));
            out.push_back(static_cast<std::uint8_t>(colour.r));
        }
        out.insert(out.end(), colourPad, 0);
    }
    // Mask rows are bottom-up too; bit 1 = transparent. The top-left pixel is the last row's
    // first bit.
    for (int row = 0; row < size; ++row)
    {
        const bool top = row == size - 1;
        out.push_back(transparentCorner && top ? 0x80 : 0x00);
        out.insert(out.end(), 3, 0);
    }
    return out;
}

std::vector<std::uint8_t> IconFile(unsigned type,
                                   const std::vector<std::vector<std::uint8_t>>& images,
                                   const std::vector<int>& sizes)
{
    std::vector<std::uint8_t> out;
    PutLe16(out, 0);
    PutLe16(out, type);
    PutLe16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i)
    {
        out.push_back(static_cast<std::uint8_t>(sizes[i]));
        out.push_back(static_cast<std::uint8_t>(sizes[i]));
        out.push_back(0); // no palette
        out.push_back(0);
        PutLe16(out, type == 1 ? 1 : 0); // planes, or the cursor's hot spot x
        PutLe16(out, type == 1 ? 24 : 0);
        PutLe32(out, static_cast<std::uint32_t>(images[i].size()));
        PutLe32(out, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

struct TIconCase
{
    const char* name;
    unsigned type;
};
void PrintTo(const TIconCase& c, std::ostream* os)
{
    *os << c.name;
}

class MagickIcon : public testing::TestWithParam<TIconCase>
{
};

TEST_P(MagickIcon, EveryImageIsOneFrame)
{
    TTempDir dir;
    const auto path = dir / (std::string("several.") + GetParam().name);
    WriteFileBytes(path,
                   IconFile(GetParam().type,
                            {IconBitmap(4, kRed, false), IconBitmap(8, kBlue, true)}, {4, 8}));
    ASSERT_TRUE(SniffFile(path));
    EXPECT_EQ(TMagickReader().FrameCount(path), 2);
    const TIEBitmap first = Read(path, 0);
    ASSERT_EQ(first.Width(), 4);
    EXPECT_EQ(PixelAt(first, 3, 3), kRed);
    EXPECT_FALSE(first.HasAlphaChannel());
    const TIEBitmap second = Read(path, 1);
    ASSERT_EQ(second.Width(), 8);
    ASSERT_EQ(second.Height(), 8);
    EXPECT_EQ(PixelAt(second, 4, 4), kBlue);
    ASSERT_TRUE(second.HasAlphaChannel());
    EXPECT_EQ(AlphaAt(second, 0, 0), 0);
    EXPECT_EQ(AlphaAt(second, 1, 0), 255);
}

const TIconCase kIconCases[] = {{"ico", 1}, {"cur", 2}};

INSTANTIATE_TEST_SUITE_P(TMagickReader, MagickIcon, testing::ValuesIn(kIconCases),
                         testsupport::TCaseName());

// Icons of 256 pixels are stored as PNG inside the icon file.
TEST(TMagickReader, IconImageStoredAsPngIsAFrame)
{
    TTempDir dir;
    TRgbaPicture picture = Filled(32, 32, kGreen);
    picture.Set(31, 31, kBlue, 0);
    WriteWithMagick(dir / "inner.png", "PNG", {{picture}}, /*withAlpha=*/true);
    WriteFileBytes(
        dir / "mixed.ico",
        IconFile(1, {IconBitmap(4, kRed, false), ReadFileBytes(dir / "inner.png")}, {4, 32}));
    EXPECT_EQ(TMagickReader().FrameCount(dir / "mixed.ico"), 2);
    const TIEBitmap second = Read(dir / "mixed.ico", 1);
    ASSERT_EQ(second.Width(), 32);
    EXPECT_EQ(PixelAt(second, 0, 0), kGreen);
    EXPECT_EQ(AlphaAt(second, 31, 31), 0);
}

TEST(TMagickReader, DcxPagesAreFrames)
{
    TTempDir dir;
    WriteWithMagick(dir / "three.dcx", "DCX",
                    {{Filled(3, 2, kRed)}, {Filled(5, 4, kGreen)}, {Filled(2, 6, kBlue)}});
    EXPECT_EQ(TMagickReader().FrameCount(dir / "three.dcx"), 3);
    const TIEBitmap second = Read(dir / "three.dcx", 1);
    EXPECT_EQ(second.Width(), 5);
    EXPECT_EQ(second.Height(), 4);
    EXPECT_EQ(PixelAt(second, 4, 3), kGreen);
    const TIEBitmap third = Read(dir / "three.dcx", 2);
    EXPECT_EQ(third.Height(), 6);
    EXPECT_EQ(PixelAt(third, 1, 5), kBlue);
}

// A DICOM file with little-endian elements, their value types written out (explicit) or left
// implied: 8-bit MONOCHROME2 frames of 3 x 2 pixels, after a sequence of undefined length.
std::vector<std::uint8_t> DicomFile(bool explicitTypes,
                                    const std::vector<std::vector<std::uint8_t>>& frames)
{
    std::vector<std::uint8_t> out(128, 0);
    longtailtest::PutText(out, "DICM");
    auto element = [&out, explicitTypes](unsigned group, unsigned item, const char* vr,
                                         const std::vector<std::uint8_t>& value)
    {
        PutLe16(out, group);
        PutLe16(out, item);
        if (!explicitTypes && group != 0x0002)
        {
            PutLe32(out, static_cast<std::uint32_t>(value.size()));
            out.insert(out.end(), value.begin(), value.end());
            return;
        }
        out.push_back(static_cast<std::uint8_t>(vr[0]));
        out.push_back(static_cast<std::uint8_t>(vr[1]));
        if (std::string(vr) == "OB")
        {
            PutLe16(out, 0);
            PutLe32(out, static_cast<std::uint32_t>(value.size()));
        }
        else
            PutLe16(out, static_cast<unsigned>(value.size()));
        out.insert(out.end(), value.begin(), value.end());
    };
    auto text = [](const std::string& t) { return std::vector<std::uint8_t>(t.begin(), t.end()); };
    auto us = [](unsigned v)
    {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v),
                                         static_cast<std::uint8_t>(v >> 8)};
    };
    const std::string syntax = explicitTypes ? std::string("1.2.840.10008.1.2.1\0", 20)
                                             : std::string("1.2.840.10008.1.2\0", 18);
    element(0x0002, 0x0000, "UL", {static_cast<std::uint8_t>(8 + syntax.size()), 0, 0, 0});
    element(0x0002, 0x0010, "UI", text(syntax));
    // A referenced-series sequence of undefined length holding one item of undefined length.
    PutLe16(out, 0x0008);
    PutLe16(out, 0x1115);
    if (explicitTypes)
    {
        longtailtest::PutText(out, "SQ");
        PutLe16(out, 0);
    }
    PutLe32(out, 0xFFFFFFFF);
    PutLe16(out, 0xFFFE);
    PutLe16(out, 0xE000);
    PutLe32(out, 0xFFFFFFFF);
    element(0x0020, 0x000E, "UI", text("1.2.3.4\0"));
    for (const unsigned delimiter : {0xE00Du, 0xE0DDu})
    {
        PutLe16(out, 0xFFFE);
        PutLe16(out, delimiter);
        PutLe32(out, 0);
    }
    element(0x0028, 0x0002, "US", us(1));
    element(0x0028, 0x0004, "CS", text("MONOCHROME2 "));
    element(0x0028, 0x0008, "IS", text(std::to_string(frames.size()) + " "));
    element(0x0028, 0x0010, "US", us(2));
    element(0x0028, 0x0011, "US", us(3));
    element(0x0028, 0x0100, "US", us(8));
    element(0x0028, 0x0101, "US", us(8));
    element(0x0028, 0x0102, "US", us(7));
    element(0x0028, 0x0103, "US", us(0));
    std::vector<std::uint8_t> pixels;
    for (const auto& frame : frames)
        pixels.insert(pixels.end(), frame.begin(), frame.end());
    element(0x7FE0, 0x0010, "OB", pixels);
    return out;
}

class MagickDicom : public testing::TestWithParam<bool>
{
};

TEST_P(MagickDicom, FramesAreFrames)
{
    TTempDir dir;
    WriteFileBytes(dir / "scan.dcm", DicomFile(GetParam(), {{0, 50, 100, 150, 200, 250},
                                                            {250, 200, 150, 100, 50, 0},
                                                            {90, 90, 90, 90, 90, 90}}));
    ASSERT_TRUE(SniffFile(dir / "scan.dcm"));
    EXPECT_EQ(TMagickReader().FrameCount(dir / "scan.dcm"), 3);
    const TIEBitmap first = Read(dir / "scan.dcm", 0);
    const TIEBitmap second = Read(dir / "scan.dcm", 1);
    ASSERT_EQ(first.Width(), 3);
    ASSERT_EQ(first.Height(), 2);
    ASSERT_EQ(second.Width(), 3);
    // Greys rise along the first frame and fall along the second.
    for (int i = 0; i + 1 < 6; ++i)
    {
        const TRgb a = PixelAt(first, i % 3, i / 3), b = PixelAt(first, (i + 1) % 3, (i + 1) / 3);
        EXPECT_EQ(a.r, a.b);
        EXPECT_LT(a.r, b.r) << "first frame, pixel " << i;
        const TRgb c = PixelAt(second, i % 3, i / 3), d = PixelAt(second, (i + 1) % 3, (i + 1) / 3);
        EXPECT_GT(c.r, d.r) << "second frame, pixel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(TMagickReader, MagickDicom, testing::Bool(),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param ? "explicit_value_types"
                                                               : "implicit_value_types");
                         });

// ---- the content decides, not the name -------------------------------------------------------

TEST(TMagickReader, GifNamedBmpReadsAsGif)
{
    TTempDir dir;
    WriteWithMagick(dir / "really-a-gif.bmp", "GIF", Animation(NoneDispose), true, 4, 4);
    EXPECT_EQ(TMagickReader::CoderFor(longtailtest::HeadOf(ReadFileBytes(dir / "really-a-gif.bmp")),
                                      std::filesystem::file_size(dir / "really-a-gif.bmp")),
              std::string("GIF"));
    EXPECT_EQ(TMagickReader().FrameCount(dir / "really-a-gif.bmp"), 4);
    EXPECT_EQ(PixelAt(Read(dir / "really-a-gif.bmp", 2), 0, 0), kBlue);
}

struct TSniffCase
{
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* coder; // nullptr: not ours
};
void PrintTo(const TSniffCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values, std::size_t padTo = 0)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    if (out.size() < padTo)
        out.resize(padTo, 0);
    return out;
}

std::vector<std::uint8_t> TgaHeader(int mapType, int type, int depth, int width, int height,
                                    std::size_t pixelBytes)
{
    std::vector<std::uint8_t> out = Bytes({0, mapType, type, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    PutLe16(out, static_cast<unsigned>(width));
    PutLe16(out, static_cast<unsigned>(height));
    out.push_back(static_cast<std::uint8_t>(depth));
    out.push_back(0x20);
    out.resize(out.size() + pixelBytes, 0x7F);
    return out;
}

// A run-length coded PCX header (8 bits, one plane) followed by dataBytes bytes.
std::vector<std::uint8_t> PcxHeader(int width, int height, std::size_t dataBytes)
{
    std::vector<std::uint8_t> out = Bytes({0x0A, 5, 1, 8, 0, 0, 0, 0});
    PutLe16(out, static_cast<unsigned>(width - 1));
    PutLe16(out, static_cast<unsigned>(height - 1));
    out.resize(128, 0);
    out[65] = 1;
    out[66] = static_cast<std::uint8_t>(width);
    out[67] = static_cast<std::uint8_t>(width >> 8);
    out.resize(128 + dataBytes, 0xC1);
    return out;
}

class MagickSniff : public testing::TestWithParam<TSniffCase>
{
};

TEST_P(MagickSniff, ChoosesTheCoderByContent)
{
    const TSniffCase& c = GetParam();
    const char* coder = TMagickReader::CoderFor(c.bytes, c.bytes.size());
    if (c.coder == nullptr)
        EXPECT_EQ(coder, nullptr) << coder;
    else
        EXPECT_EQ(coder ? std::string(coder) : std::string("(none)"), std::string(c.coder));
    EXPECT_EQ(TMagickReader().Sniff(c.bytes, c.bytes.size()), c.coder != nullptr);
}

const TSniffCase kSniffCases[] = {
    {"wbmp-exact-size", Bytes({0, 0, 9, 2, 0xFF, 0x80, 0x00, 0x00}), "WBMP"},
    {"wbmp-size-mismatch", Bytes({0, 0, 9, 2, 0xFF, 0x80, 0x00}), nullptr},
    {"tga-truecolour", TgaHeader(0, 2, 24, 2, 2, 12), "TGA"},
    // 10000 pixels need at least 79 run packets of five bytes.
    {"tga-rle", TgaHeader(0, 10, 32, 100, 100, 395), "TGA"},
    {"tga-rle-too-short-for-its-pixels", TgaHeader(0, 10, 32, 100, 100, 394), nullptr},
    {"tga-missing-pixels", TgaHeader(0, 2, 24, 100, 100, 12), nullptr},
    {"tga-impossible-depth", TgaHeader(0, 2, 7, 2, 2, 12), nullptr},
    // 10000 bytes of lines need at least 159 runs of two bytes.
    {"pcx-rle", PcxHeader(100, 100, 318), "PCX"},
    {"pcx-rle-too-short-for-its-lines", PcxHeader(100, 100, 317), nullptr},
    {"dicom-preamble", longtailtest::DicomStart(200), "DCM"},
    {"pnm-binary-bitmap", Bytes({'P', '4', '\n', '1', ' ', '1', '\n', 0}), "PNM"},
    {"pnm-without-space", Bytes({'P', '6', 'x'}), nullptr},
    {"png-is-not-ours", Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 64), nullptr},
    {"jpeg-is-not-ours", Bytes({0xFF, 0xD8, 0xFF, 0xE0}, 64), nullptr},
    {"text", Bytes({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}), nullptr},
    {"bmp-unknown-header-size", Bytes({'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 99}, 64),
     nullptr},
    {"icon-without-images", Bytes({0, 0, 1, 0, 0, 0}, 64), nullptr},
};

INSTANTIATE_TEST_SUITE_P(TMagickReader, MagickSniff, testing::ValuesIn(kSniffCases),
                         testsupport::TCaseName());

// ---- bad input fails cleanly -----------------------------------------------------------------

struct TBadCase
{
    const char* name;
    // Makes the bad file in dir from good pictures written there; returns its path.
    std::filesystem::path (*make)(const TTempDir& dir);
    int frame = 0;
};
void PrintTo(const TBadCase& c, std::ostream* os)
{
    *os << c.name;
}

std::filesystem::path Truncated(const TTempDir& dir, const char* coder, const char* name,
                                std::size_t keep)
{
    const auto good = dir / (std::string("good-") + name);
    WriteWithMagick(good, coder, {{Filled(64, 64, kGreen)}, {Filled(64, 64, kRed)}});
    std::vector<std::uint8_t> bytes = ReadFileBytes(good);
    bytes.resize(std::min(keep, bytes.size() - 1));
    WriteFileBytes(dir / name, bytes);
    return dir / name;
}

// A valid BMP header claiming side x side pixels with no pixel data.
std::filesystem::path BmpClaiming(const TTempDir& dir, std::uint32_t side)
{
    std::vector<std::uint8_t> out = {'B', 'M'};
    PutLe32(out, 54);
    PutLe32(out, 0);
    PutLe32(out, 54);
    PutLe32(out, 40);
    PutLe32(out, side);
    PutLe32(out, side);
    PutLe16(out, 1);
    PutLe16(out, 24);
    for (int i = 0; i < 6; ++i)
        PutLe32(out, 0);
    WriteFileBytes(dir / "huge.bmp", out);
    return dir / "huge.bmp";
}

std::filesystem::path HugeBmp(const TTempDir& dir)
{
    return BmpClaiming(dir, 100000);
}

// GraphicsMagick keeps eight bytes a pixel: 15000 x 15000 pixels, within the pixel budget,
// would take 1.8 GB before the missing data is noticed; the decoding budget counts them so.
TEST(TMagickReader, FrameIsWeighedAtTheLibrarysEightBytesAPixel)
{
    TTempDir dir;
    const auto message =
        longtailtest::ExpectReadFailsNamingTheFile(TMagickReader(), BmpClaiming(dir, 15000));
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("MiB its decoding may take"), std::string::npos) << *message;
}

std::filesystem::path HugeRleTarga(const TTempDir& dir)
{
    // Run-length coded 65535 x 65535: a few bytes claim four billion pixels.
    std::vector<std::uint8_t> out = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutLe16(out, 65535);
    PutLe16(out, 65535);
    out.insert(out.end(), {24, 0x20, 0xFF, 1, 2, 3, 0xFF, 1, 2, 3});
    WriteFileBytes(dir / "huge.tga", out);
    return dir / "huge.tga";
}

std::filesystem::path HugePcx(const TTempDir& dir)
{
    // 40000 x 40000 pixels in a header followed by a few bytes.
    std::vector<std::uint8_t> out = {0x0A, 5, 1, 8, 0, 0, 0, 0, 0x3F, 0x9C, 0x3F, 0x9C};
    out.resize(128, 0);
    out[65] = 3;    // three planes
    out[66] = 0x40; // 40000 bytes a line
    out[67] = 0x9C;
    out.insert(out.end(), 64, 0xC1);
    WriteFileBytes(dir / "huge.pcx", out);
    return dir / "huge.pcx";
}

// A one-pixel frame on a logical screen of the given size.
std::filesystem::path GifOnScreen(const TTempDir& dir, unsigned width, unsigned height)
{
    std::vector<std::uint8_t> out;
    longtailtest::PutText(out, "GIF89a");
    PutLe16(out, width);
    PutLe16(out, height);
    out.insert(out.end(), {0x80, 0, 0});                      // global table of 2 colours
    out.insert(out.end(), {0, 0, 0, 255, 255, 255});          // the two colours
    out.insert(out.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0}); // 1 x 1 frame at 0,0
    out.insert(out.end(), {2, 2, 0x4C, 0x01, 0, 0x3B});       // LZW data and trailer
    WriteFileBytes(dir / "screen.gif", out);
    return dir / "screen.gif";
}

// 65535 x 65535: within the frame budget, the screen exceeds it.
std::filesystem::path HugeGifScreen(const TTempDir& dir)
{
    return GifOnScreen(dir, 65535, 65535);
}

// 16000 x 16000 (256 megapixels, within the budget) in a file of a few dozen bytes: composing
// the frames on it would take gigabytes for a picture that is nearly all empty screen.
std::filesystem::path GifScreenLargerThanItsData(const TTempDir& dir)
{
    return GifOnScreen(dir, 16000, 16000);
}

// The LZW data (minimum code size 2, in sub-blocks) of `pixels` pixels of colour 0: runs that
// grow by one pixel a code, a clear code before the table fills, as compact as LZW gets.
std::vector<std::uint8_t> ConstantLzw(std::uint64_t pixels)
{
    std::vector<std::uint8_t> bytes;
    std::uint32_t buffer = 0;
    int bits = 0;
    auto put = [&](unsigned code, int width)
    {
        buffer |= code << bits;
        for (bits += width; bits >= 8; bits -= 8, buffer >>= 8)
            bytes.push_back(static_cast<std::uint8_t>(buffer));
    };
    constexpr unsigned kClear = 4, kEnd = 5;
    int width = 3;
    unsigned next = 6;
    std::uint64_t run = 1;
    bool fresh = true; // the first code after a clear defines nothing
    put(kClear, width);
    while (pixels > 0)
    {
        const std::uint64_t length = std::min(run, pixels);
        put(length == 1 ? 0 : 6 + static_cast<unsigned>(length - 2), width);
        pixels -= length;
        if (!fresh && ++next == (1u << width) && width < 12)
            ++width;
        fresh = false;
        ++run;
        if (next >= 4000 && pixels > 0)
        {
            put(kClear, width);
            width = 3;
            next = 6;
            run = 1;
            fresh = true;
        }
    }
    put(kEnd, width);
    if (bits > 0)
        bytes.push_back(static_cast<std::uint8_t>(buffer));
    std::vector<std::uint8_t> blocks = {2};
    for (std::size_t at = 0; at < bytes.size(); at += 255)
    {
        const std::size_t n = std::min<std::size_t>(255, bytes.size() - at);
        blocks.push_back(static_cast<std::uint8_t>(n));
        blocks.insert(blocks.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

// Nine 4000 x 4000 frames of one colour (about 6 KB each): one frame is within the decoding
// budget, all nine together are not.
std::filesystem::path GifOfNineLargeFrames(const TTempDir& dir)
{
    std::vector<std::uint8_t> out;
    longtailtest::PutText(out, "GIF89a");
    PutLe16(out, 4000);
    PutLe16(out, 4000);
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255}); // two colours
    const std::vector<std::uint8_t> data = ConstantLzw(4000 * 4000);
    for (int i = 0; i < 9; ++i)
    {
        out.insert(out.end(), {0x2C, 0, 0, 0, 0});
        PutLe16(out, 4000);
        PutLe16(out, 4000);
        out.push_back(0);
        out.insert(out.end(), data.begin(), data.end());
    }
    out.push_back(0x3B);
    WriteFileBytes(dir / "nine.gif", out);
    return dir / "nine.gif";
}

TEST(TMagickReader, AnimationFramesHeldTogetherAreWeighedTogether)
{
    TTempDir dir;
    const auto path = GifOfNineLargeFrames(dir);
    EXPECT_EQ(TMagickReader().FrameCount(path), 9);
    const auto message = longtailtest::ExpectReadFailsNamingTheFile(TMagickReader(), path, 8);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("frames up to frame 8 are larger than"), std::string::npos) << *message;
}

// A 4000 x 4000 frame whose LZW data is a few bytes: far more pixels than the file can hold.
std::filesystem::path GifFrameLargerThanItsData(const TTempDir& dir)
{
    std::vector<std::uint8_t> out;
    longtailtest::PutText(out, "GIF89a");
    PutLe16(out, 4000);
    PutLe16(out, 4000);
    out.insert(out.end(), {0x80, 0, 0});             // global table of 2 colours
    out.insert(out.end(), {0, 0, 0, 255, 255, 255}); // the two colours
    out.insert(out.end(), {0x2C, 0, 0, 0, 0});       // a frame at 0,0 ...
    PutLe16(out, 4000);                              // ... of 4000 x 4000
    PutLe16(out, 4000);
    out.insert(out.end(), {0, 2, 2, 0x4C, 0x01, 0, 0x3B}); // LZW data and trailer
    WriteFileBytes(dir / "thin.gif", out);
    return dir / "thin.gif";
}

std::filesystem::path Fifo(const TTempDir& dir)
{
    const auto path = dir / "pipe.gif";
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

std::filesystem::path CorruptHeader(const TTempDir& dir)
{
    WriteWithMagick(dir / "good.pcx", "PCX", {{Filled(16, 16, kBlue)}});
    std::vector<std::uint8_t> bytes = ReadFileBytes(dir / "good.pcx");
    // xmax < xmin: no sane width.
    bytes[8] = 0;
    bytes[9] = 0;
    bytes[4] = 50;
    WriteFileBytes(dir / "corrupt.pcx", bytes);
    return dir / "corrupt.pcx";
}

const TBadCase kBadCases[] = {
    {"zero-byte",
     [](const TTempDir& d)
     {
         WriteFileBytes(d / "empty.gif", {});
         return d / "empty.gif";
     }},
    {"missing", [](const TTempDir& d) { return d / "missing.bmp"; }},
    {"folder", [](const TTempDir& d) { return d.Path(); }},
    {"fifo", Fifo},
    {"not-a-picture",
     [](const TTempDir& d)
     {
         testsupport::WriteFileText(d / "notes.gif", "just some words, no picture at all\n");
         return d / "notes.gif";
     }},
    {"truncated-gif-header", [](const TTempDir& d) { return Truncated(d, "GIF", "cut.gif", 20); }},
    {"truncated-gif-data", [](const TTempDir& d) { return Truncated(d, "GIF", "cut.gif", 60); }},
    {"truncated-bmp", [](const TTempDir& d) { return Truncated(d, "BMP", "cut.bmp", 200); }},
    {"truncated-pcx", [](const TTempDir& d) { return Truncated(d, "PCX", "cut.pcx", 130); }},
    {"truncated-tga", [](const TTempDir& d) { return Truncated(d, "TGA", "cut.tga", 100); }},
    {"truncated-ppm", [](const TTempDir& d) { return Truncated(d, "PPM", "cut.ppm", 100); }},
    {"corrupt-pcx-header", CorruptHeader},
    // Headers that are not numbers: the library would read them as 1 x 1 and 12 x 10.
    {"pnm-negative-size",
     [](const TTempDir& d)
     {
         testsupport::WriteFileText(d / "neg.pgm", "P5\n-1 -1\n255\n\x01\x02\x03\x04");
         return d / "neg.pgm";
     }},
    {"pnm-letters-in-size",
     [](const TTempDir& d)
     {
         testsupport::WriteFileText(d / "abc.ppm", "P6\n12abc 10\n255\n" + std::string(360, 'x'));
         return d / "abc.ppm";
     }},
    {"pnm-size-zero",
     [](const TTempDir& d)
     {
         testsupport::WriteFileText(d / "zero.pbm", "P4\n0 5\n\x01\x02\x03\x04\x05");
         return d / "zero.pbm";
     }},
    {"pnm-sample-range-too-large",
     [](const TTempDir& d)
     {
         testsupport::WriteFileText(d / "deep.pgm", "P5\n2 1\n70000\n\x01\x02\x03\x04");
         return d / "deep.pgm";
     }},
    {"huge-bmp-header", HugeBmp},
    {"huge-gif-screen", HugeGifScreen},
    {"huge-targa-header", HugeRleTarga},
    {"huge-pcx-header", HugePcx},
    {"frame-beyond-the-last",
     [](const TTempDir& d)
     {
         WriteWithMagick(d / "two.gif", "GIF", {{Filled(2, 2, kRed)}, {Filled(2, 2, kBlue)}});
         return d / "two.gif";
     },
     2},
    {"negative-frame",
     [](const TTempDir& d)
     {
         WriteWithMagick(d / "one.bmp", "BMP", {{Filled(2, 2, kRed)}});
         return d / "one.bmp";
     },
     -1},
};

class MagickBadInput : public testing::TestWithParam<TBadCase>
{
};

TEST_P(MagickBadInput, FailsWithAMessageNamingTheFile)
{
    TTempDir dir;
    const std::filesystem::path path = GetParam().make(dir);
    if (const auto message =
            longtailtest::ExpectReadFailsNamingTheFile(TMagickReader(), path, GetParam().frame))
    {
        EXPECT_NE(message->find(path.string()), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(TMagickReader, MagickBadInput, testing::ValuesIn(kBadCases),
                         testsupport::TCaseName());

// A 4000 x 4000 greymap header followed by a few samples.
std::filesystem::path PnmLargerThanItsData(const TTempDir& dir)
{
    testsupport::WriteFileText(dir / "thin.pgm", "P5\n4000 4000\n255\n\x01\x02\x03");
    return dir / "thin.pgm";
}

// A frame's size is weighed against the file before the library decodes it: a small file that
// claims a large frame fails at once instead of first claiming its pixels' memory.
class MagickFrameLargerThanItsData : public testing::TestWithParam<TBadCase>
{
};

TEST_P(MagickFrameLargerThanItsData, FailsBeforeDecoding)
{
    TTempDir dir;
    const std::filesystem::path path = GetParam().make(dir);
    const auto message = longtailtest::ExpectReadFailsNamingTheFile(TMagickReader(), path);
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->find("larger than the file's data"), std::string::npos) << *message;
}

INSTANTIATE_TEST_SUITE_P(TMagickReader, MagickFrameLargerThanItsData,
                         testing::Values(TBadCase{"gif", GifFrameLargerThanItsData},
                                         TBadCase{"gif-screen", GifScreenLargerThanItsData},
                                         TBadCase{"pgm", PnmLargerThanItsData}),
                         testsupport::TCaseName());

} // namespace
