// JPEG files kept as they stand: their bytes come back out of the document unchanged, the
// page looks as it does with the decoded picture in the same box (two renderers), CMYK keeps
// its colours, and files that do not qualify (or the option off) give the same bytes as ever.

#include "convert/ConversionSettings.h"
#include "convert/PageGeometry.h"
#include "convert/TConversionJob.h"
#include "pdf/TCompression.h"

#include "support/ConversionFixtures.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "support/TextLayerChecks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using convert::ConversionSettings;
using convert::TPictureItem;
using namespace testsupport;

namespace
{

// Converts the items into one document; fails the test when the job fails.
void Convert(const std::vector<TPictureItem>& items, const ConversionSettings& settings,
             const fs::path& out, int jobs = 2)
{
    TQuietListener listener;
    convert::TJobOptions options;
    options.jobs = jobs;
    const auto outcome = convert::RunConversion(items, settings, {out, {}}, listener, options);
    ASSERT_TRUE(outcome.success) << outcome.cause;
}

ConversionSettings Settings(int paperChoice, const char* merge, int position, bool keepJpeg)
{
    ConversionSettings settings;
    settings.paperChoice = paperChoice;
    convert::ApplyPaperChoice(settings, 595, 842);
    settings.merge = merge;
    settings.position = position;
    settings.keepJpeg = keepJpeg;
    return settings;
}

// ---- renderers ----

TRgbImage RenderWithPoppler(const fs::path& pdf, int page, int dpi)
{
    return RenderPdfPage(pdf, page, dpi);
}

struct TRenderer
{
    const char* name;
    TRgbImage (*render)(const fs::path& pdf, int page, int dpi);
};
const TRenderer kRenderers[] = {{"pdftoppm", &RenderWithPoppler},
                                {"mutool", &RenderPdfPageWithMupdf}};

int PageCount(const fs::path& pdf)
{
    const auto result = RunCommand({"qpdf", "--show-npages", pdf.string()});
    return result.exitCode == 0 ? std::stoi(result.output) : 0;
}

// How far a render differs from the reference render of the same page: the pixels, inside
// areas of one colour of the reference (2 pixels away from any edge, where renderers blend
// differently), whose channels differ by more than tolerance. A picture mirrored, turned the
// wrong way or out of place differs over whole areas; -1 for renders of different sizes.
int PixelsApart(const TRgbImage& render, const TRgbImage& reference, int tolerance)
{
    if (render.width != reference.width || render.height != reference.height)
        return -1;
    const auto near = [](const std::uint8_t* a, const std::uint8_t* b, int limit)
    {
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[c] - b[c]) > limit)
                return false;
        return true;
    };
    int apart = 0;
    for (int y = 2; y + 2 < reference.height; ++y)
        for (int x = 2; x + 2 < reference.width; ++x)
        {
            const std::uint8_t* here = reference.At(x, y);
            bool flat = true;
            for (int dy = -2; dy <= 2 && flat; ++dy)
                for (int dx = -2; dx <= 2 && flat; ++dx)
                    flat = near(here, reference.At(x + dx, y + dy), 24);
            if (flat && !near(render.At(x, y), here, tolerance))
                ++apart;
        }
    return apart;
}

// ---- the files come back unchanged ----

struct TExtracted
{
    std::string encoding; // as pdfimages -list says
    std::vector<std::uint8_t> bytes;
};

// Every image of the document as pdfimages -all writes it, in order.
std::vector<TExtracted> ExtractImages(const fs::path& pdf)
{
    TTempDir dir;
    const auto list = RunCommand({"pdfimages", "-list", pdf.string()});
    EXPECT_EQ(list.exitCode, 0) << list.output;
    std::vector<std::string> encodings;
    std::istringstream lines(list.output);
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n)
    {
        if (n < 2)
            continue; // the heading and its rule
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;)
            words.push_back(word);
        if (words.size() > 8)
            encodings.push_back(words[8]);
    }
    const auto all = RunCommand({"pdfimages", "-all", pdf.string(), (dir / "img").string()});
    EXPECT_EQ(all.exitCode, 0) << all.output;
    std::map<std::string, fs::path> files; // sorted by number
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        files[entry.path().filename().string()] = entry.path();
    std::vector<TExtracted> images;
    std::size_t i = 0;
    for (const auto& [name, path] : files)
        images.push_back({i < encodings.size() ? encodings[i++] : "", ReadFileBytes(path)});
    return images;
}

std::vector<std::uint8_t> Pixels(int width, int height, int components, int seed)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                pixels.push_back(static_cast<std::uint8_t>((x * 3 + y * 5 + c * 60 + seed) & 0xFF));
    return pixels;
}

TEST(KeptJpeg, PdfImagesGivesBackEachQualifyingFile)
{
    TTempDir dir;
    TJpegOptions progressive;
    progressive.progressive = true;
    progressive.chromaSubsampling = true;
    progressive.app1 = ExifWithOrientation(6, /*bigEndian=*/false);
    TJpegOptions rgb;
    rgb.storeRgb = true;
    TJpegOptions plainCmyk;
    plainCmyk.adobeMarker = false;
    TJpegOptions arithmetic;
    arithmetic.arithmetic = true;
    WriteJpeg(dir / "grey.jpg", 300, 200, 1, Pixels(300, 200, 1, 1));
    WriteJpeg(dir / "progressive.jpg", 900, 700, 3, Pixels(900, 700, 3, 2), progressive);
    WriteJpeg(dir / "cmyk.jpg", 120, 90, 4, Pixels(120, 90, 4, 3));
    WriteJpeg(dir / "plain-cmyk.jpg", 120, 90, 4, Pixels(120, 90, 4, 4), plainCmyk);
    WriteJpeg(dir / "rgb.jpg", 64, 64, 3, Pixels(64, 64, 3, 5), rgb);
    WriteJpeg(dir / "arithmetic.jpg", 64, 48, 3, Pixels(64, 48, 3, 6), arithmetic);
    WriteSolidPng(dir / "logo.png", 50, 40, {10, 200, 30});
    // A JPEG under another name is still a JPEG.
    fs::copy_file(dir / "grey.jpg", dir / "grey-named.png");
    const std::vector<std::pair<std::string, bool>> files = {
        {"grey.jpg", true}, {"progressive.jpg", true}, {"logo.png", false},
        {"cmyk.jpg", true}, {"arithmetic.jpg", false}, {"plain-cmyk.jpg", true},
        {"rgb.jpg", true},  {"grey-named.png", true}};
    std::vector<TPictureItem> items;
    for (const auto& [name, kept] : files)
        items.push_back({dir / name, 0, name == "cmyk.jpg" ? 90 : 0});

    // Whatever the resolution factor and the compression.
    ConversionSettings settings = Settings(4, "2 x 2", 4, /*keepJpeg=*/true);
    settings.quality = 0;
    settings.compression = pdf::TCompression::Lzw;
    settings.pageNumbers = true;
    Convert(items, settings, dir / "out.pdf");
    EXPECT_TRUE(QpdfCheck(dir / "out.pdf"));

    const std::vector<TExtracted> images = ExtractImages(dir / "out.pdf");
    ASSERT_EQ(images.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        const auto& [name, kept] = files[i];
        if (kept)
        {
            EXPECT_EQ(images[i].encoding, "jpeg") << name;
            EXPECT_TRUE(images[i].bytes == ReadFileBytes(dir / name)) << name << " changed";
        }
        else
            EXPECT_NE(images[i].encoding, "jpeg") << name << " (LZW asked for)";
    }
}

// ---- the page looks as with the decoded picture ----

struct TPlacementCase
{
    const char* name;
    int paperChoice;
    const char* merge;
    int position;
    bool pageNumbers;
};
void PrintTo(const TPlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

const TPlacementCase kPlacementCases[] = {
    {"a4-grid-2x2-top-left", 4, "2 x 2", 0, false},
    {"a5-grid-3x3-bottom-right-numbered", 5, "3 x 3", 8, true},
    {"picture-size-pages", convert::kPictureSizeChoice, "None", 4, false},
};

class KeptJpegPlacement : public testing::TestWithParam<TPlacementCase>
{
};

// The eight orientations, each with the four turns of the list: the kept file drawn turned
// covers the same pixels as the decoded picture turned and placed in the same box.
TEST_P(KeptJpegPlacement, RendersLikeTheDecodedPicture)
{
    const TPlacementCase& c = GetParam();
    TTempDir dir;
    std::vector<TPictureItem> items;
    for (int orientation = 1; orientation <= 8; ++orientation)
    {
        const TStoredQuadrants layout = StoredQuadrants(orientation);
        TJpegOptions options;
        options.app1 = ExifWithOrientation(orientation, /*bigEndian=*/orientation % 2 == 0);
        const fs::path file = dir / ("o" + std::to_string(orientation) + ".jpg");
        WriteJpeg(file, layout.width, layout.height, 3, QuadrantPixels(layout), options);
        for (const int turn : {0, 90, 180, 270})
            items.push_back({file, 0, turn});
    }
    ConversionSettings settings = Settings(c.paperChoice, c.merge, c.position, true);
    settings.pageNumbers = c.pageNumbers;
    Convert(items, settings, dir / "kept.pdf");
    // The decoded picture with every pixel kept and no compression: the page as the reader
    // decodes the file.
    settings.keepJpeg = false;
    settings.quality = 100;
    settings.compression = pdf::TCompression::None;
    Convert(items, settings, dir / "decoded.pdf");

    const int pages = PageCount(dir / "kept.pdf");
    ASSERT_GT(pages, 0);
    ASSERT_EQ(PageCount(dir / "decoded.pdf"), pages);
    for (const TRenderer& renderer : kRenderers)
        for (int page = 1; page <= pages; ++page)
        {
            const TRgbImage kept = renderer.render(dir / "kept.pdf", page, 144);
            const TRgbImage decoded = renderer.render(dir / "decoded.pdf", page, 144);
            ASSERT_GT(kept.width, 0);
            // A picture mirrored, turned the wrong way or out of place differs in thousands.
            EXPECT_EQ(PixelsApart(kept, decoded, 40), 0) << renderer.name << ", page " << page;
        }
}

INSTANTIATE_TEST_SUITE_P(KeptJpeg, KeptJpegPlacement, testing::ValuesIn(kPlacementCases),
                         TCaseName{});

// ---- CMYK keeps its colours ----

struct TInkPatch
{
    std::uint8_t c, m, y, k; // ink amounts, 255 full
    TRgb light;              // what the page shows
};

TEST(KeptJpeg, CmykKeepsItsColours)
{
    // White paper, black ink, red from magenta and yellow, a mid grey from black: colours
    // whose light every renderer agrees on closely.
    const TInkPatch patches[4] = {{0, 0, 0, 0, {255, 255, 255}},
                                  {0, 0, 0, 255, {0, 0, 0}},
                                  {0, 255, 255, 0, {237, 28, 36}},
                                  {0, 0, 0, 128, {128, 128, 128}}};
    enum class TStored
    {
        AdobeCmyk,
        AdobeYcck,
        Plain
    };
    for (const TStored stored : {TStored::AdobeCmyk, TStored::AdobeYcck, TStored::Plain})
    {
        const bool adobe = stored != TStored::Plain;
        SCOPED_TRACE(stored == TStored::AdobeCmyk   ? "Adobe's inverted inks"
                     : stored == TStored::AdobeYcck ? "Adobe's YCCK"
                                                    : "inks as they stand");
        TTempDir dir;
        // Four 32 x 32 quadrants; Adobe's files store the inks inverted.
        std::vector<std::uint8_t> pixels;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const TInkPatch& p = patches[(y >= 32 ? 2 : 0) + (x >= 32 ? 1 : 0)];
                for (const std::uint8_t ink : {p.c, p.m, p.y, p.k})
                    pixels.push_back(adobe ? static_cast<std::uint8_t>(255 - ink) : ink);
            }
        TJpegOptions options;
        options.adobeMarker = adobe;
        options.ycck = stored == TStored::AdobeYcck;
        WriteJpeg(dir / "cmyk.jpg", 64, 64, 4, pixels, options);
        ConversionSettings settings = Settings(convert::kPictureSizeChoice, "None", 4, true);
        settings.margin = 0;
        Convert({{dir / "cmyk.jpg"}}, settings, dir / "out.pdf");
        EXPECT_EQ(ExtractImages(dir / "out.pdf").at(0).bytes, ReadFileBytes(dir / "cmyk.jpg"));
        for (const TRenderer& renderer : kRenderers)
        {
            // The page is the picture: 64 points, drawn at two pixels a point.
            const TRgbImage page = renderer.render(dir / "out.pdf", 1, 144);
            ASSERT_EQ(page.width, 128) << renderer.name;
            for (int q = 0; q < 4; ++q)
            {
                const int x = (q % 2) * 64 + 32;
                const int y = (q / 2) * 64 + 32;
                EXPECT_TRUE(NearColour(page.At(x, y), patches[q].light, 40))
                    << renderer.name << ", patch " << q << ": rgb(" << int(page.At(x, y)[0]) << ","
                    << int(page.At(x, y)[1]) << "," << int(page.At(x, y)[2]) << ")";
            }
        }
    }
}

// ---- the same bytes as ever where nothing is kept ----

TEST(KeptJpeg, FilesThatDoNotQualifyGiveTheSameBytesAsWithTheOptionOff)
{
    const TSourceDateEpoch fixedDate;
    TTempDir dir;
    TJpegOptions arithmetic;
    arithmetic.arithmetic = true;
    WriteJpeg(dir / "arithmetic.jpg", 500, 400, 3, Pixels(500, 400, 3, 7), arithmetic);
    TJpegOptions arithmeticTurned = arithmetic;
    arithmeticTurned.app1 = ExifWithOrientation(6, /*bigEndian=*/true);
    WriteJpeg(dir / "arithmetic-6.jpg", 300, 200, 3, Pixels(300, 200, 3, 8), arithmeticTurned);
    WriteSolidPng(dir / "logo.png", 50, 40, {10, 200, 30});
    // A JPEG cut short: unreadable either way.
    WriteJpeg(dir / "whole.jpg", 200, 100, 3, Pixels(200, 100, 3, 9));
    std::vector<std::uint8_t> cut = ReadFileBytes(dir / "whole.jpg");
    cut.resize(cut.size() / 2);
    WriteFileBytes(dir / "cut.jpg", cut);
    // The second frame of a file is never kept (a JPEG has one; the job reports it).
    const std::vector<TPictureItem> items = {{dir / "arithmetic.jpg", 0, 90},
                                             {dir / "logo.png"},
                                             {dir / "cut.jpg"},
                                             {dir / "arithmetic-6.jpg", 0, 270},
                                             {dir / "whole.jpg", 1}};
    for (const char* merge : {"None", "2 x 2"})
    {
        SCOPED_TRACE(merge);
        ConversionSettings settings = Settings(4, merge, 4, false);
        Convert(items, settings, dir / "off.pdf");
        settings.keepJpeg = true;
        Convert(items, settings, dir / "on.pdf", /*jobs=*/1);
        EXPECT_TRUE(ReadFileBytes(dir / "on.pdf") == ReadFileBytes(dir / "off.pdf"));
    }
}

} // namespace
