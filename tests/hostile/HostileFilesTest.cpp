// Hostile and broken files through velmora-cli, mixed with good pictures: every good picture
// becomes its pages, every bad one an empty page with one warning line naming it; the run
// ends with exit 0, a valid PDF, and nothing left in the temporary folder.
#include "support/PdfPageViews.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <magick/api.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

namespace
{

namespace fs = std::filesystem;
using testsupport::ReadFileBytes;
using testsupport::TCommandResult;
using testsupport::TTempDir;
using testsupport::WriteFileBytes;
using testsupport::WriteFileText;
using TBytes = std::vector<std::uint8_t>;

// Builds a table of good and deliberately broken picture files, runs the velmora-cli binary once
// over all of them in table order, then reads its output lines and the PDF's pages back in that
// same order. Each row gives a maker that writes its file into the pictures folder, and a count of
// picture pages it should yield. A count of 0 means one empty page plus exactly one output line
// naming the file. Most makers start from a picture written by the support helpers and patch
// single header fields in place, so the rest of the file still parses. A second test feeds an
// oversized settings file and checks that the run still succeeds with a warning.
const std::string kCli = std::string(VELMORA_BIN_DIR) + "/velmora-cli";

// Returns the offset of the first occurrence of what; when it is absent, the expectation records a
// failure in the running test.
std::size_t Find(const TBytes& bytes, const TBytes& what)
{
    const auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
    EXPECT_NE(at, bytes.end());
    return static_cast<std::size_t>(at - bytes.begin());
}

// Writes the low size bytes of value most significant first, the order PNG and JPEG headers use:
// value 0x0102 with size 2 gives 0x01 then 0x02. The caller must keep at + size inside bytes.
void PutBe(TBytes& bytes, std::size_t at, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
}

// Little-endian counterpart of PutBe for four bytes, the order of BMP headers and of TIFF files
// marked 'I'.
void PutLe32(TBytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Reads four bytes least significant first; the top byte is widened to 32 bits before the shift so
// it cannot land in the sign bit of int.
std::uint32_t Le32(const TBytes& bytes, std::size_t at)
{
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// ---- good pictures -------------------------------------------------------------------------

fs::path Jpeg(const fs::path& path)
{
    testsupport::WriteSolidJpeg(path, 40, 30, {200, 40, 40});
    return path;
}

fs::path Png(const fs::path& path)
{
    testsupport::WriteSolidPng(path, 20, 20, {40, 200, 40});
    return path;
}

// A GIF animation that loops for ever, written by GraphicsMagick: two frames.
fs::path EndlessGif(const fs::path& path)
{
    // GraphicsMagick is initialised once per process; the lambda runs only on the first call and
    // its result stays in the static.
    static const bool started = []
    { return InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, nullptr); }();
    EXPECT_TRUE(started);
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* list = nullptr;
    for (const std::uint8_t grey : {40, 220})
    {
        // Each frame is 4 x 4 pixels of three bytes, all one grey level, and the two levels differ
        // so the frames are distinct.
        const TBytes rgb(4 * 4 * 3, grey);
        AppendImageToList(&list, ConstituteImage(4, 4, "RGB", CharPixel, rgb.data(), &exception));
    }
    list = GetFirstImageInList(list); // appending leaves it at the last
    ImageInfo* info = CloneImageInfo(nullptr);
    // adjoin makes WriteImages put every image of the list into the one GIF file instead of one
    // file per frame.
    info->adjoin = MagickTrue;
    list->iterations = 0; // for ever
    // The GIF: prefix picks the writer explicitly instead of leaving it to the file name.
    const std::string target = "GIF:" + path.string();
    EXPECT_TRUE(WriteImages(info, list, target.c_str(), &exception));
    DestroyImageInfo(info);
    DestroyImageList(list);
    DestroyExceptionInfo(&exception);
    return path;
}

// Two TIFF pages whose second directory points back to the first: a loop of directories.
fs::path TiffWithDirectoryLoop(const fs::path& path)
{
    testsupport::WriteTiff(path, {testsupport::SolidTiffPage(6, 4, {9, 9, 200}),
                                  testsupport::SolidTiffPage(3, 3, {9, 200, 9})});
    TBytes bytes = ReadFileBytes(path);
    // The offset reads below are little-endian, which only holds for a file starting with 'I'.
    EXPECT_EQ(bytes[0], 'I'); // libtiff writes in the machine's order
    // Bytes 4 to 7 of a TIFF header hold the first directory's offset. A directory is a 2-byte
    // entry count, 12 bytes per entry, then a 4-byte next offset, so a directory at 8 with 10
    // entries has its next pointer at 8 + 2 + 120 = 130.
    const std::uint32_t first = Le32(bytes, 4);
    const std::size_t firstNext = first + 2 + 12 * (bytes[first] | bytes[first + 1] << 8);
    const std::uint32_t second = Le32(bytes, firstNext);
    const std::size_t secondNext = second + 2 + 12 * (bytes[second] | bytes[second + 1] << 8);
    // Replaces the second directory's next pointer, normally 0, with the first directory's offset,
    // so a reader walking the chain comes back to page one; the table still expects exactly two
    // picture pages.
    PutLe32(bytes, secondNext, first);
    WriteFileBytes(path, bytes);
    return path;
}

// ---- bad files -----------------------------------------------------------------------------

fs::path PngClaiming(const fs::path& path, std::uint32_t side)
{
    TBytes bytes = ReadFileBytes(Png(path));
    // After the IHDR type come the width at +4 and the height at +8, each four bytes big-endian.
    const std::size_t ihdr = Find(bytes, {'I', 'H', 'D', 'R'});
    PutBe(bytes, ihdr + 4, side, 4);
    PutBe(bytes, ihdr + 8, side, 4);
    // The chunk checksum covers the 4 type bytes and 13 data bytes, 17 in all, and sits right
    // after them; recomputing it keeps the chunk well formed so only the size is wrong.
    PutBe(bytes, ihdr + 17, static_cast<std::uint32_t>(crc32(0, bytes.data() + ihdr, 17)), 4);
    WriteFileBytes(path, bytes);
    return path;
}

fs::path JpegClaiming(const fs::path& path, std::uint32_t side)
{
    TBytes bytes = ReadFileBytes(Jpeg(path));
    // In a baseline frame header the marker is followed by a 2-byte length and a 1-byte precision,
    // so the height sits at +5 and the width at +7; no checksum guards them.
    const std::size_t sof = Find(bytes, {0xFF, 0xC0});
    PutBe(bytes, sof + 5, side, 2);
    PutBe(bytes, sof + 7, side, 2);
    WriteFileBytes(path, bytes);
    return path;
}

// A text chunk that claims 2 GiB in a file of a hundred bytes.
fs::path PngWithHugeText(const fs::path& path)
{
    TBytes bytes = ReadFileBytes(Png(path));
    // 8 signature bytes plus the IHDR chunk (4 length, 4 type, 13 data, 4 checksum bytes, 25 in
    // all), so the new chunk goes straight after IHDR.
    const std::size_t afterHeader = 8 + 25;
    // Length 0x7FFFFFFF, type tEXt and only three data bytes with no checksum, so the declared
    // length runs far past the end of the file.
    const TBytes chunk = {0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'a', 'b', 'c'};
    bytes.insert(bytes.begin() + afterHeader, chunk.begin(), chunk.end());
    WriteFileBytes(path, bytes);
    return path;
}

fs::path Truncated(const fs::path& path)
{
    TBytes bytes = ReadFileBytes(Jpeg(path));
    // Keeps the first half, so the file ends inside its coded data.
    bytes.resize(bytes.size() / 2);
    WriteFileBytes(path, bytes);
    return path;
}

// A BMP header of 15000 x 15000 pixels and no pixels.
fs::path BmpClaiming(const fs::path& path)
{
    TBytes bytes(54, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLe32(bytes, 2, 54);
    PutLe32(bytes, 10, 54);
    PutLe32(bytes, 14, 40);
    PutLe32(bytes, 18, 15000);
    PutLe32(bytes, 22, 15000);
    bytes[26] = 1;
    bytes[28] = 24;
    WriteFileBytes(path, bytes);
    return path;
}

// A 4000 x 4000 GIF frame from a few bytes of LZW data: a decompression bomb.
fs::path GifBomb(const fs::path& path)
{
    WriteFileBytes(path, {'G',  'I',  'F',  '8',  '9', 'a', 0xA0, 0x0F, 0xA0, 0x0F, 0x80, 0,
                          0,    0,    0,    0,    255, 255, 255,  0x2C, 0,    0,    0,    0,
                          0xA0, 0x0F, 0xA0, 0x0F, 0,   2,   2,    0x4C, 0x01, 0,    0x3B});
    return path;
}

// An animated WebP of a few hundred bytes whose canvas is 16383 x 16383 with one 2 x 2 frame.
fs::path WebpVastCanvas(const fs::path& path)
{
    const TBytes rgba(2 * 2 * 4, 200);
    std::uint8_t* still = nullptr;
    // Encodes a 2 x 2 lossless still; the library allocates the result in still, which WebPFree
    // releases at the end.
    const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), 2, 2, 8, &still);
    WebPMux* mux = WebPMuxNew();
    WebPMuxFrameInfo frame{};
    frame.bitstream = {still, size};
    frame.id = WEBP_CHUNK_ANMF;
    frame.duration = 100;
    // The final 1 asks the mux to copy the bitstream, so the assembled output does not depend on
    // still.
    WebPMuxPushFrame(mux, &frame, 1);
    // 16383 is the largest side a WebP canvas can declare, far beyond the single frame placed in
    // it.
    WebPMuxSetCanvasSize(mux, 16383, 16383);
    WebPMuxAnimParams params{};
    // Zeroed parameters still give a valid animation chunk, with a loop count of 0.
    WebPMuxSetAnimationParams(mux, &params);
    WebPData out;
    WebPDataInit(&out);
    EXPECT_EQ(WebPMuxAssemble(mux, &out), WEBP_MUX_OK);
    WriteFileBytes(path, TBytes(out.bytes, out.bytes + out.size));
    WebPDataClear(&out);
    WebPMuxDelete(mux);
    WebPFree(still);
    return path;
}

fs::path Text(const fs::path& path, const std::string& text)
{
    WriteFileText(path, text);
    return path;
}

// ---- the table -----------------------------------------------------------------------------

struct THostileCase
{
    const char* name;
    // Writes the case's file into the given folder and returns its path, which the test passes to
    // the CLI and then looks for in the output.
    std::function<fs::path(const fs::path& folder)> make;
    int pictures; // pages with a picture; 0: a bad file, one empty page and one warning
};

// Order matters: the CLI gets the files in this order and the test walks the PDF pages in the same
// order, so a new row shifts every later page. 12 of the 17 rows are bad files and the rest give 1
// + 1 + 2 + 2 + 1 = 7 picture pages, so the PDF should have 19 pages.
const THostileCase kCases[] = {
    {"good-jpeg", [](const fs::path& d) { return Jpeg(d / "photo.jpg"); }, 1},
    {"zero-byte", [](const fs::path& d) { return Text(d / "empty.jpg", ""); }, 0},
    {"truncated-jpeg", [](const fs::path& d) { return Truncated(d / "cut.jpg"); }, 0},
    {"text-named-png", [](const fs::path& d) { return Text(d / "notes.png", "no picture\n"); }, 0},
    {"png-named-jpeg", [](const fs::path& d) { return Png(d / "really-a-png.jpg"); }, 1},
    {"png-gigapixel-header", [](const fs::path& d) { return PngClaiming(d / "giga.png", 100000); },
     0},
    {"png-bomb-header", [](const fs::path& d) { return PngClaiming(d / "bomb.png", 30000); }, 0},
    {"jpeg-gigapixel-header", [](const fs::path& d) { return JpegClaiming(d / "giga.jpg", 65000); },
     0},
    {"png-2-gib-text-chunk", [](const fs::path& d) { return PngWithHugeText(d / "text.png"); }, 0},
    {"bmp-without-pixels", [](const fs::path& d) { return BmpClaiming(d / "empty.bmp"); }, 0},
    {"gif-bomb", [](const fs::path& d) { return GifBomb(d / "bomb.gif"); }, 0},
    {"endless-gif", [](const fs::path& d) { return EndlessGif(d / "endless.gif"); }, 2},
    {"webp-vast-canvas", [](const fs::path& d) { return WebpVastCanvas(d / "vast.webp"); }, 0},
    {"tiff-directory-loop", [](const fs::path& d) { return TiffWithDirectoryLoop(d / "loop.tif"); },
     2},
    {"pnm-negative-size",
     [](const fs::path& d) { return Text(d / "neg.pgm", "P5\n-1 -1\n255\n\x01\x02\x03\x04"); }, 0},
    {"pnm-letters-in-size",
     [](const fs::path& d)
     { return Text(d / "abc.ppm", "P6\n12abc 10\n255\n" + std::string(360, 'x')); },
     0},
    {"good-png", [](const fs::path& d) { return Png(d / "logo.png"); }, 1},
};

// Splits on newlines; a last line without a newline is still returned, and an empty text gives no
// lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(HostileFiles, GoodPicturesArePagesAndEachBadFileAnEmptyPageWithOneWarning)
{
    TTempDir dir;
    const fs::path pictures = dir / "pictures";
    const fs::path tmp = dir / "tmp";
    fs::create_directories(pictures);
    fs::create_directories(tmp);
    // env sets TMPDIR for the CLI alone, sending its temporary files into tmp so the test can
    // check afterwards that the folder is empty.
    std::vector<std::string> argv = {"env", "TMPDIR=" + tmp.string(), kCli, "-o",
                                     (dir / "out.pdf").string()};
    std::vector<fs::path> files;
    for (const THostileCase& c : kCases)
    {
        files.push_back(c.make(pictures));
        argv.push_back(files.back().string());
    }

    const TCommandResult run = testsupport::RunCommand(argv);
    // Checked before the trace exists, so the output is streamed here directly; later failures get
    // it through SCOPED_TRACE.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    SCOPED_TRACE(run.output);
    ASSERT_TRUE(testsupport::QpdfCheck(dir / "out.pdf"));
    EXPECT_TRUE(fs::is_empty(tmp)) << "left in the temporary folder";

    const std::vector<std::string> lines = Lines(run.output);
    const std::vector<testsupport::TPdfPageView> pages = testsupport::InspectPdf(dir / "out.pdf");
    std::size_t page = 0;
    for (std::size_t i = 0; i < std::size(kCases); ++i)
    {
        const THostileCase& c = kCases[i];
        SCOPED_TRACE(c.name);
        // Counts output lines containing this file's full path; each maker uses its own file name,
        // so a line can only match one case.
        const auto naming =
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line)
                          { return line.find(files[i].string()) != std::string::npos; });
        if (c.pictures == 0)
        {
            EXPECT_EQ(naming, 1) << run.output;
            ASSERT_LT(page, pages.size());
            // A bad file still takes its one page, and that page must carry no images.
            EXPECT_TRUE(pages[page++].images.empty());
            continue;
        }
        EXPECT_EQ(naming, 0) << run.output;
        for (int k = 0; k < c.pictures; ++k)
        {
            ASSERT_LT(page, pages.size());
            EXPECT_EQ(pages[page++].images.size(), 1u) << "picture " << k;
        }
    }
    // The PDF may have no pages beyond those the table accounts for.
    EXPECT_EQ(page, pages.size());
    // The warnings and the output file's name are all the output.
    EXPECT_EQ(lines.size(), 1 + static_cast<std::size_t>(std::count_if(
                                    std::begin(kCases), std::end(kCases),
                                    [](const THostileCase& c) { return c.pictures == 0; })))
        << run.output;
}

// A settings file far beyond any real one is not read: a warning names it, the defaults are
// used and the conversion goes on.
TEST(HostileFiles, SettingsFileFarTooLargeIsRefusedAndTheDefaultsUsed)
{
    TTempDir dir;
    const fs::path settings = dir / "Options.ini";
    // 5 << 20 adds 5 MiB of semicolons after a valid section, so the file is oversized while its
    // start still parses.
    WriteFileText(settings, "[OPTION]\nCop=0\n" + std::string(5 << 20, ';'));
    const TCommandResult run =
        testsupport::RunCommand({kCli, "--settings", settings.string(), "-o",
                                 (dir / "out.pdf").string(), Jpeg(dir / "photo.jpg").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The warning is recognised only by the settings file's path appearing somewhere in the
    // output.
    EXPECT_NE(run.output.find(settings.string()), std::string::npos) << run.output;
    EXPECT_TRUE(testsupport::QpdfCheck(dir / "out.pdf"));
}

} // namespace
