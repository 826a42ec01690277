/*
 * Runs whole conversions through RunConversion and checks the PDF files written: where each
 * picture lands, how many pixels it keeps, its filter and bit depth, page numbers, document
 * information, file names in folder mode, and what is left on disk after a failure or a stop. The
 * pictures are solid-coloured files written into a temporary folder, so a rendered page can be
 * sampled at a box centre for the expected colour. TRecordingListener keeps what the job reports,
 * TCountingSource counts decodes through the default frame source, and TFailingSource and
 * TStoppingListener make a run fail or stop at a chosen picture. ResolutionTarget,
 * PageNumberFontSize and CheckBeforeConversion are also checked directly.
 */
#include "convert/TConversionJob.h"
#include "convert/CellPicture.h"
#include "convert/PageGeometry.h"

#include "TFailingSource.h"
#include "support/PdfPageViews.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <new>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using convert::ConversionSettings;
using convert::TPictureItem;
using testsupport::InspectPdf;
using testsupport::NearColour;
using testsupport::QpdfCheck;
using testsupport::RenderPdfPage;
using testsupport::TPdfPageView;
using testsupport::TRgb;
using testsupport::TTempDir;

// Three solid colours, each with at least one channel far below IsWhite's threshold, so none of
// them passes for white.
constexpr TRgb kRed{220, 30, 30};
constexpr TRgb kGreen{30, 200, 40};
constexpr TRgb kBlue{30, 40, 210};

// Remembers what the job reports.
class TRecordingListener : public convert::IConversionListener
{
public:
    void ConversionStarted(int pictureCount, std::string_view statusKey) override
    {
        // started stays -1 until the job reports its start, which tells "never called" apart from
        // a count of zero.
        started = pictureCount;
        status = statusKey;
    }
    // Only the index is kept; progress lists the pictures taken up, in the order of the calls.
    void PictureStarted(int index, int) override { progress.push_back(index); }
    void PictureUnreadable(const TPictureItem& item, const std::string&) override
    {
        unreadable.push_back(item.path);
    }
    void FileSaved(const fs::path& file) override { saved.push_back(file); }
    void ConversionFinished(const convert::TConversionOutcome& outcome) override
    {
        finished = true;
        success = outcome.success;
    }

    int started = -1;
    std::string status;
    std::vector<int> progress;
    std::vector<fs::path> unreadable;
    std::vector<fs::path> saved;
    bool finished = false;
    bool success = false;
};

using testsupport::TFailingSource;

// The library's reader, counting the reads, in all and of each file (by file name).
class TCountingSource : public convert::IFrameSource
{
public:
    std::optional<imaging::TReadResult> ProbeSize(const fs::path& path, int frame) const override
    {
        // Size probes go to the default source without being counted; only full decodes count.
        return convert::DefaultFrameSource().ProbeSize(path, frame);
    }
    imaging::TReadResult ReadFrame(const fs::path& path, const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        ++reads;
        ++readsOf[path.filename().string()];
        return convert::DefaultFrameSource().ReadFrame(path, request, bitmap);
    }
    // Mutable because the overridden readers are const and the tests hold the source as const.
    mutable int reads = 0;
    mutable std::map<std::string, int> readsOf;
};

ConversionSettings CustomPage(int width, int height, double margin, const char* merge, int position)
{
    ConversionSettings settings;
    settings.paperChoice = convert::kCustomChoice;
    // With kCustomChoice, ApplyPaperChoice copies the given size, clamped, into pageWidth and
    // pageHeight.
    convert::ApplyPaperChoice(settings, width, height);
    settings.margin = margin;
    settings.merge = merge;
    settings.position = position;
    return settings;
}

convert::TConversionOutcome ConvertToFile(const std::vector<TPictureItem>& items,
                                          const ConversionSettings& settings, const fs::path& out,
                                          TRecordingListener& listener)
{
    // The first member of the target is a single output file and the second a folder; one of them
    // is left empty.
    return convert::RunConversion(items, settings, {out, {}}, listener);
}

struct TBox
{
    double left, top, width, height;
};

// Checks one placed image against the expected box (points) and its colour in the rendering.
void ExpectImageAt(const testsupport::TPdfImageUse& image, TBox box,
                   const testsupport::TRgbImage& render, TRgb colour)
{
    EXPECT_DOUBLE_EQ(image.left, box.left) << image.name;
    EXPECT_DOUBLE_EQ(image.top, box.top) << image.name;
    EXPECT_DOUBLE_EQ(image.width, box.width) << image.name;
    EXPECT_DOUBLE_EQ(image.height, box.height) << image.name;
    // Rendered at 72 dpi one point is one pixel: inside the box the picture's colour.
    const int cx = static_cast<int>(box.left + box.width / 2);
    const int cy = static_cast<int>(box.top + box.height / 2);
    ASSERT_LT(cx, render.width);
    ASSERT_LT(cy, render.height);
    EXPECT_TRUE(NearColour(render.At(cx, cy), colour)) << image.name << " at " << cx << "," << cy;
}

bool IsWhite(const std::uint8_t* pixel)
{
    // A pixel counts as white when all three channels are above 245, so a near-white rendering
    // still passes.
    return pixel[0] > 245 && pixel[1] > 245 && pixel[2] > 245;
}

// ---- placement on the page ----

struct TPoint
{
    int x, y;
};

struct TPlacementCase
{
    const char* name;
    int position;
    std::vector<TBox> boxes;
    TPoint blank; // a point of the page that the placed block leaves empty
};
void PrintTo(const TPlacementCase& c, std::ostream* os)
{
    *os << c.name;
}

class ThreePicturesTest : public testing::TestWithParam<TPlacementCase>
{
};

// A 600 x 800 page without margin, "2 x 2", pictures of 600 x 300, 200 x 200 and 100 x 400.
TEST_P(ThreePicturesTest, PlacedInTheWrittenDocument)
{
    TTempDir dir;
    testsupport::WriteSolidPng(dir / "wide.png", 600, 300, kRed);
    testsupport::WriteSolidPng(dir / "square.png", 200, 200, kGreen);
    testsupport::WriteSolidPng(dir / "tall.png", 100, 400, kBlue);
    const std::vector<TPictureItem> items = {
        {dir / "wide.png"}, {dir / "square.png"}, {dir / "tall.png"}};
    TRecordingListener listener;
    const fs::path out = dir / "out.pdf";
    ASSERT_TRUE(
        ConvertToFile(items, CustomPage(600, 800, 0, "2 x 2", GetParam().position), out, listener)
            .success);
    // QpdfCheck checks the file's structure before its contents are inspected.
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 600);
    EXPECT_EQ(pages[0].height, 800);
    ASSERT_EQ(pages[0].images.size(), 3u);
    // Page 1 is rendered at 72 dpi, so one point is one pixel and a box in points maps straight to
    // pixels.
    const testsupport::TRgbImage render = RenderPdfPage(out, 1, 72);
    const TRgb colours[] = {kRed, kGreen, kBlue};
    // The images come in the order the pictures were listed, which matches the boxes and colours
    // by index.
    for (std::size_t i = 0; i < 3; ++i)
        ExpectImageAt(pages[0].images[i], GetParam().boxes[i], render, colours[i]);
    // The first picture was shrunk to its cell; at the default resolution 20 it keeps a fifth
    // of its surplus pixels: 300 + (600 - 300) x 20 / 100 = 360 by 150 + (300 - 150) x 20 / 100
    // = 180. The others fit their cells and keep every pixel.
    EXPECT_EQ(pages[0].images[0].pixelWidth, 360);
    EXPECT_EQ(pages[0].images[0].pixelHeight, 180);
    EXPECT_EQ(pages[0].images[1].pixelWidth, 200);
    EXPECT_EQ(pages[0].images[2].pixelHeight, 400);
    // Nothing is drawn where the closed-up grid leaves the page empty.
    const TPoint blank = GetParam().blank;
    EXPECT_TRUE(IsWhite(render.At(blank.x, blank.y))) << blank.x << "," << blank.y;
}

// The block of pictures is 500 x 600 on the 600 x 800 page; each case checks a point outside it.
const TPlacementCase kPlacementCases[] = {
    {"TopLeft", 0, {{0, 25, 300, 150}, {300, 0, 200, 200}, {100, 200, 100, 400}}, {599, 799}},
    {"Centre", 4, {{50, 125, 300, 150}, {350, 100, 200, 200}, {150, 300, 100, 400}}, {25, 50}},
    {"BottomRight",
     8,
     {{100, 225, 300, 150}, {400, 200, 200, 200}, {200, 400, 100, 400}},
     {50, 100}},
};

INSTANTIATE_TEST_SUITE_P(TConversionJob, ThreePicturesTest, testing::ValuesIn(kPlacementCases),
                         testsupport::TCaseName());

TEST(TConversionJob, NoneOnA4WithOneCentimetre)
{
    TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "p.jpg", 300, 200, kGreen);
    ConversionSettings settings; // first-start defaults: A4, 1 cm, "None", centre, JPEG
    TRecordingListener listener;
    const fs::path out = dir / "out.pdf";
    ASSERT_TRUE(ConvertToFile({{dir / "p.jpg"}}, settings, out, listener).success);
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 595);
    EXPECT_EQ(pages[0].height, 842);
    ASSERT_EQ(pages[0].images.size(), 1u);
    // 300 x 200 fits the 539 x 786 cell, so every pixel column is kept and the picture is stored
    // with the DCTDecode filter.
    EXPECT_EQ(pages[0].images[0].pixelWidth, 300);
    EXPECT_EQ(pages[0].images[0].filter, "/DCTDecode");
    // Same box as the grid test on A4: 28 + (539 - 300) / 2 = 147 and 28 + (786 - 200) / 2 = 321.
    ExpectImageAt(pages[0].images[0], {147, 321, 300, 200}, RenderPdfPage(out, 1, 72), kGreen);
}

TEST(TConversionJob, TruncatedCellsLeaveTheBlockShortOfTheRightEdge)
{
    TTempDir dir;
    std::vector<TPictureItem> items;
    for (int i = 0; i < 4; ++i)
    {
        const fs::path file = dir / ("p" + std::to_string(i) + ".png");
        testsupport::WriteSolidPng(file, 149, 100, kBlue);
        items.push_back({file});
    }
    TRecordingListener listener;
    const fs::path out = dir / "out.pdf";
    // "1 x 4" on 599 x 100 at position 5 (right) repeats the grid's truncated-cell case in a
    // written file.
    ASSERT_TRUE(ConvertToFile(items, CustomPage(599, 100, 0, "1 x 4", 5), out, listener).success);
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].images.size(), 4u);
    const auto& last = pages[0].images[3];
    EXPECT_DOUBLE_EQ(last.left + last.width, 596);
    const testsupport::TRgbImage render = RenderPdfPage(out, 1, 72);
    // Pixel 597 is past the block's edge at 596 and must be white; pixel 594 lies inside the last
    // picture.
    EXPECT_TRUE(IsWhite(render.At(597, 50)));
    EXPECT_TRUE(NearColour(render.At(594, 50), kBlue));
}

// ---- pixels kept by the resolution factor ----

struct TResolutionCase
{
    const char* name;
    int quality;
    int rotation;
    int placedWidth, placedHeight;
    int pixelWidth, pixelHeight;
};
void PrintTo(const TResolutionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ResolutionTest : public testing::TestWithParam<TResolutionCase>
{
};

// A 3000 x 2000 photo in a 555 x 770 cell (a custom page of that size without margin).
TEST_P(ResolutionTest, PixelSizeOfTheImage)
{
    // Static, so the 3000 x 2000 JPEG is written once for all cases; the folder lasts until the
    // program ends.
    static TTempDir dir;
    static const fs::path photo = []
    {
        const fs::path file = dir / "photo.jpg";
        testsupport::WriteSolidJpeg(file, 3000, 2000, kRed);
        return file;
    }();
    const TResolutionCase& c = GetParam();
    ConversionSettings settings = CustomPage(555, 770, 0, "None", 4);
    settings.quality = c.quality;
    TRecordingListener listener;
    const fs::path out = dir / (std::string(c.name) + ".pdf");
    // The item's third member is the rotation in degrees.
    ASSERT_TRUE(ConvertToFile({{photo, 0, c.rotation}}, settings, out, listener).success);
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].images.size(), 1u);
    EXPECT_EQ(pages[0].images[0].width, c.placedWidth);
    EXPECT_EQ(pages[0].images[0].height, c.placedHeight);
    EXPECT_EQ(pages[0].images[0].pixelWidth, c.pixelWidth);
    EXPECT_EQ(pages[0].images[0].pixelHeight, c.pixelHeight);
}

// At quality 20 the image keeps 555 + (3000 - 555) x 20 / 100 = 1044 by 370 + (2000 - 370) x 20 /
// 100 = 696 pixels. Quality 100 keeps all 3000 x 2000, and quality 0 keeps one pixel per point.
// Turned by 90, the photo is 2000 x 3000 and fits by height to 513 x 770.
const TResolutionCase kResolutionCases[] = {
    {"Quality20", 20, 0, 555, 370, 1044, 696},
    {"Quality100KeepsAll", 100, 0, 555, 370, 3000, 2000},
    {"Quality0OnePixelPerPoint", 0, 0, 555, 370, 555, 370},
    {"TurnedBeforeFitting", 0, 90, 513, 770, 513, 770},
};

INSTANTIATE_TEST_SUITE_P(TConversionJob, ResolutionTest, testing::ValuesIn(kResolutionCases),
                         testsupport::TCaseName());

TEST(ResolutionTarget, SurplusShare)
{
    EXPECT_EQ(convert::ResolutionTarget(3000, 2000, 555, 370, 20),
              (convert::TPixelSize{1044, 696}));
    EXPECT_EQ(convert::ResolutionTarget(300, 200, 300, 200, 0), (convert::TPixelSize{300, 200}));
    // A typed quality above 100 enlarges the pixels, not the placed size.
    EXPECT_EQ(convert::ResolutionTarget(200, 100, 100, 50, 200), (convert::TPixelSize{300, 150}));
}

// ---- pictures as they reach the writer ----

TEST(TConversionJob, TransparencyComesOutWhite)
{
    TTempDir dir;
    // With alpha 0 every pixel is fully transparent. The image carries no soft mask, yet the page
    // renders white, so the transparent pixels reach the writer as white.
    testsupport::WriteSolidPng(dir / "clear.png", 100, 100, kRed, /*alpha=*/0);
    ConversionSettings settings = CustomPage(100, 100, 0, "None", 4);
    settings.compression = pdf::TCompression::None;
    TRecordingListener listener;
    const fs::path out = dir / "out.pdf";
    ASSERT_TRUE(ConvertToFile({{dir / "clear.png"}}, settings, out, listener).success);
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].images.size(), 1u);
    EXPECT_FALSE(pages[0].images[0].hasSoftMask);
    EXPECT_TRUE(IsWhite(RenderPdfPage(out, 1, 72).At(50, 50)));
}

TEST(TConversionJob, BlackAndWhiteStaysOneBitUnlessResampled)
{
    TTempDir dir;
    testsupport::WriteTiff(dir / "fax.tif", {testsupport::FramedBilevelTiffPage(200, 100)});
    std::vector<TPictureItem> items = {{dir / "fax.tif"}, {dir / "fax.tif"}};
    // The first page keeps the size; the second is a smaller page that shrinks the picture.
    ConversionSettings settings = CustomPage(200, 100, 0, "None", 0);
    settings.compression = pdf::TCompression::G4;
    TRecordingListener listener;
    const fs::path out = dir / "out.pdf";
    // The 200 x 100 page matches the picture, so nothing is resampled: it stays at 1 bit with
    // CCITT fax encoding.
    ASSERT_TRUE(ConvertToFile({items[0]}, settings, out, listener).success);
    std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].images.size(), 1u);
    EXPECT_EQ(pages[0].images[0].bitsPerComponent, 1);
    EXPECT_EQ(pages[0].images[0].filter, "/CCITTFaxDecode");
    const testsupport::TRgbImage render = RenderPdfPage(out, 1, 72);
    // Column 0 lies on the frame, so the red channel is dark there.
    EXPECT_TRUE(render.At(0, 50)[0] < 100);   // the black frame
    EXPECT_TRUE(IsWhite(render.At(100, 50))); // white inside

    // The same output path is written again, now with a 100 x 50 page.
    settings = CustomPage(100, 50, 0, "None", 0);
    settings.compression = pdf::TCompression::G4;
    settings.quality = 50;
    ASSERT_TRUE(ConvertToFile({items[1]}, settings, out, listener).success);
    ASSERT_TRUE(QpdfCheck(out));
    pages = InspectPdf(out);
    ASSERT_EQ(pages[0].images.size(), 1u);
    // Shrunk to 100 x 50, quality 50 keeps 100 + (200 - 100) x 50 / 100 = 150 columns, and the
    // resampled picture has 8 bits per component.
    EXPECT_EQ(pages[0].images[0].pixelWidth, 150);
    EXPECT_EQ(pages[0].images[0].bitsPerComponent, 8);
}

// ---- the job ----

std::vector<TPictureItem> FivePictures(const TTempDir& dir)
{
    std::vector<TPictureItem> items;
    for (int i = 1; i <= 5; ++i)
    {
        const fs::path file = dir / ("pic" + std::to_string(i) + ".jpg");
        // At 120 x 80 each picture fits a 2 x 2 cell on A4 (269 x 393) without shrinking.
        testsupport::WriteSolidJpeg(file, 120, 80, kBlue);
        items.push_back({file});
    }
    return items;
}

TEST(TConversionJob, FivePicturesTwoByTwoInOneDocument)
{
    TTempDir dir;
    // The defaults are A4 with a 1 cm margin, so the cell area is 539 x 786 from 28, 28.
    ConversionSettings settings;
    settings.merge = "2 x 2";
    settings.pageNumbers = true;
    TRecordingListener listener;
    const fs::path out = dir / "out.pdf";
    const auto outcome = ConvertToFile(FivePictures(dir), settings, out, listener);
    ASSERT_TRUE(outcome.success) << outcome.cause;
    EXPECT_EQ(listener.started, 5);
    EXPECT_EQ(listener.status, "MS_Processing");
    // PictureStarted comes once per picture, with indices counted from 0.
    EXPECT_EQ(listener.progress, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(listener.saved, (std::vector<fs::path>{out}));
    EXPECT_EQ(outcome.message.textKey, "MS_Success");
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].images.size(), 4u);
    ASSERT_EQ(pages[1].images.size(), 1u);
    // The lone picture of the last page is placed as a block of its own: centred.
    EXPECT_DOUBLE_EQ(pages[1].images[0].left, 28 + (539 - 120) / 2);
    EXPECT_DOUBLE_EQ(pages[1].images[0].top, 28 + (786 - 80) / 2);
    // Page numbers 1 and 2 in Times-Roman at 18 points, starting at the middle of the page.
    EXPECT_NE(pages[0].content.find("(1) Tj"), std::string::npos) << pages[0].content;
    EXPECT_NE(pages[1].content.find("(2) Tj"), std::string::npos) << pages[1].content;
    EXPECT_NE(pages[1].content.find(" 18.00 Tf"), std::string::npos) << pages[1].content;
    const testsupport::TRgbImage render = RenderPdfPage(out, 2, 72);
    bool inkAtFoot = false;
    // The sampled patch starts at the page middle (297.5) and lies just above the foot of the
    // 842-point page, where the page number is drawn.
    for (int x = 297; x < 320; ++x)
        for (int y = 815; y < 832; ++y)
            inkAtFoot = inkAtFoot || render.At(x, y)[0] < 128;
    EXPECT_TRUE(inkAtFoot);
}

TEST(TConversionJob, FivePicturesTwoByTwoOneFilePerPage)
{
    TTempDir dir;
    const fs::path folder = dir / "out";
    fs::create_directory(folder);
    ConversionSettings settings;
    settings.merge = "2 x 2";
    settings.pageNumbers = true;
    TRecordingListener listener;
    const auto outcome =
        convert::RunConversion(FivePictures(dir), settings, {{}, folder}, listener);
    ASSERT_TRUE(outcome.success) << outcome.cause;
    // Each file is named after the last picture on its page: pictures 1 to 4 fill the first page
    // and picture 5 the second.
    EXPECT_EQ(outcome.files, (std::vector<fs::path>{folder / "pic4.pdf", folder / "pic5.pdf"}));
    EXPECT_EQ(outcome.shownTarget, folder);
    std::size_t imageCounts[] = {4, 1};
    for (std::size_t i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(QpdfCheck(outcome.files[i]));
        const std::vector<TPdfPageView> pages = InspectPdf(outcome.files[i]);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].images.size(), imageCounts[i]);
        // Every file is a document of its own: its page is page 1.
        EXPECT_NE(pages[0].content.find("(1) Tj"), std::string::npos);
    }
    // Exactly two entries remain, so no staging file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

TEST(TConversionJob, SameBaseNameNeverReplacesAFile)
{
    TTempDir dir;
    const fs::path folder = dir / "out";
    fs::create_directory(folder);
    testsupport::WriteSolidJpeg(dir / "a.jpg", 40, 30, kRed);
    testsupport::WriteSolidPng(dir / "a.png", 40, 30, kGreen);
    const std::vector<TPictureItem> items = {{dir / "a.jpg"}, {dir / "a.png"}};
    // A name that would clash gets a dash and 15 digits before the extension.
    const std::regex stamped(R"(a-\d{15}\.pdf)");

    TRecordingListener listener;
    auto outcome = convert::RunConversion(items, ConversionSettings{}, {{}, folder}, listener);
    ASSERT_TRUE(outcome.success) << outcome.cause;
    ASSERT_EQ(outcome.files.size(), 2u);
    // a.jpg takes a.pdf; a.png would take the same name, so it gets the stamped form.
    EXPECT_EQ(outcome.files[0], folder / "a.pdf");
    EXPECT_TRUE(std::regex_match(outcome.files[1].filename().string(), stamped));

    // Again into a folder that already holds a.pdf: that file is left alone.
    const fs::path other = dir / "other";
    fs::create_directory(other);
    testsupport::WriteFileText(other / "a.pdf", "not ours");
    outcome = convert::RunConversion(items, ConversionSettings{}, {{}, other}, listener);
    ASSERT_TRUE(outcome.success) << outcome.cause;
    EXPECT_EQ(testsupport::ReadFileText(other / "a.pdf"), "not ours");
    ASSERT_EQ(outcome.files.size(), 2u);
    // With a.pdf already present, both outputs are stamped, and with different stamps, so neither
    // replaces the other.
    EXPECT_NE(outcome.files[0], outcome.files[1]);
    for (const fs::path& file : outcome.files)
    {
        EXPECT_TRUE(std::regex_match(file.filename().string(), stamped)) << file;
        EXPECT_TRUE(QpdfCheck(file));
    }
}

TEST(TConversionJob, UnreadablePictureLeavesItsCellEmpty)
{
    TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "one.jpg", 100, 100, kRed);
    // broken.jpg holds bytes that do not make a picture, and missing.jpg is never created, so both
    // fail to read.
    testsupport::WriteFileText(dir / "broken.jpg", "\xFF\xD8\xFF\xE0 this is no picture");
    testsupport::WriteSolidJpeg(dir / "three.jpg", 100, 100, kBlue);
    const std::vector<TPictureItem> items = {
        {dir / "one.jpg"}, {dir / "broken.jpg"}, {dir / "missing.jpg"}, {dir / "three.jpg"}};
    ConversionSettings settings;
    // Two cells per page: one.jpg and broken.jpg share the first page, and missing.jpg and
    // three.jpg the second, so each page ends up with one image.
    settings.merge = "1 x 2";
    TRecordingListener listener;
    const fs::path out = dir / "out.pdf";
    const auto outcome = ConvertToFile(items, settings, out, listener);
    ASSERT_TRUE(outcome.success) << outcome.cause;
    // Unreadable pictures do not fail the job; they are reported and counted.
    EXPECT_TRUE(listener.success);
    EXPECT_EQ(listener.unreadable,
              (std::vector<fs::path>{dir / "broken.jpg", dir / "missing.jpg"}));
    EXPECT_EQ(outcome.unreadablePictures, 2);
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].images.size(), 1u);
    EXPECT_EQ(pages[1].images.size(), 1u);
}

TEST(TConversionJob, PictureSizePagesFollowEachPicture)
{
    TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "big.jpg", 300, 200, kRed);
    testsupport::WriteSolidPng(dir / "wide.png", 120, 90, kBlue);
    testsupport::WriteSolidPng(dir / "small.png", 40, 40, kGreen);
    ConversionSettings settings;
    settings.paperChoice = convert::kPictureSizeChoice;
    settings.merge = "2 x 2"; // not applied to this choice
    TRecordingListener listener;
    const TCountingSource source;
    const fs::path out = dir / "out.pdf";
    ASSERT_TRUE(
        convert::RunConversion({{dir / "big.jpg", 0, 90}, {dir / "wide.png"}, {dir / "small.png"}},
                               settings, {out, {}}, listener, source)
            .success);
    // Each picture is decoded once, also where only the picture itself tells its size.
    EXPECT_EQ(source.reads, 3);
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].width, 200);
    EXPECT_EQ(pages[0].height, 300);
    ASSERT_EQ(pages[0].images.size(), 1u);
    // Shrunk by the margins: 1 cm on each side of a 200 x 300 page.
    EXPECT_DOUBLE_EQ(pages[0].images[0].width, 144);
    EXPECT_EQ(pages[1].width, 120);
    EXPECT_EQ(pages[1].height, 90);
    ASSERT_EQ(pages[1].images.size(), 1u);
    // 120 x 90 in its cell of 64 x 34 (the page less 28 points each side) is placed 45 x 34
    // and, at resolution 20, keeps 45 + (120 - 45) x 20 / 100 = 60 by
    // 34 + (90 - 34) x 20 / 100 = 45.2, so 45 pixels.
    EXPECT_EQ(pages[1].images[0].pixelWidth, 60);
    EXPECT_EQ(pages[1].images[0].pixelHeight, 45);
    // 40 x 40 with 1 cm margins leaves no room: the page stays empty.
    EXPECT_EQ(pages[2].width, 40);
    // 40 - 2 x 28 is negative, so the cell has no room and nothing is drawn on that page.
    EXPECT_TRUE(pages[2].images.empty());
}

// ---- pictures whose header the job does not read: the whole frame is read ahead ----

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    // Writes the lowest byte first, the order in which GIF and BMP store numbers.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A GIF of one colour. The LZW data restarts its table after every two pixels, so that every
// code stays 3 bits wide: a valid stream that needs no real compressor.
void WriteSolidGif(const fs::path& path, int width, int height, TRgb colour)
{
    std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe(out, static_cast<std::uint32_t>(width), 2);
    PutLe(out, static_cast<std::uint32_t>(height), 2);
    out.insert(out.end(), {0x81, 0, 0}); // a global table of 4 colours
    out.insert(out.end(), {static_cast<std::uint8_t>(colour.r), static_cast<std::uint8_t>(colour.g),
                           static_cast<std::uint8_t>(colour.b)});
    out.resize(out.size() + 9, 0); // the three unused colours
    out.push_back(0x2C);           // the image, at 0,0, the whole screen
    PutLe(out, 0, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 2);
    PutLe(out, static_cast<std::uint32_t>(height), 2);
    out.push_back(0);
    out.push_back(2); // LZW minimum code size: codes 0-3 colours, 4 clear, 5 end
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int count = 0;
    const auto code = [&](std::uint32_t value)
    {
        // Codes are packed from the lowest bit upward; each full byte is flushed and the remaining
        // bits are shifted down.
        bits |= value << count;
        count += 3;
        for (; count >= 8; count -= 8, bits >>= 8)
            data.push_back(static_cast<std::uint8_t>(bits));
    };
    for (int pixel = 0; pixel < width * height; ++pixel)
    {
        if (pixel % 2 == 0)
            code(4);
        // Every pixel is colour 0, the one colour filled into the table above.
        code(0);
    }
    code(5);
    // The last, partial byte holds the bits that are left, with its high bits zero.
    if (count > 0)
        data.push_back(static_cast<std::uint8_t>(bits));
    // The data goes out in sub-blocks of at most 255 bytes, each behind its length byte; the zero
    // byte after the loop ends the image data.
    for (std::size_t at = 0; at < data.size(); at += 255)
    {
        const std::size_t length = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    out.push_back(0);
    out.push_back(0x3B);
    testsupport::WriteFileBytes(path, out);
}

// A 24-bit BMP of one colour (rows bottom-up, blue, green, red, padded to 4 bytes).
void WriteSolidBmp(const fs::path& path, int width, int height, TRgb colour)
{
    // Each row is rounded up to a multiple of 4 bytes: 90 pixels take 270 bytes, padded to 272.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> out = {'B', 'M'};
    PutLe(out, 54 + pixelBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<std::uint32_t>(width), 4);
    PutLe(out, static_cast<std::uint32_t>(height), 4);
    PutLe(out, 1, 2);  // planes
    PutLe(out, 24, 2); // bits per pixel
    PutLe(out, 0, 4);  // no compression
    PutLe(out, pixelBytes, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            out.insert(out.end(),
                       {static_cast<std::uint8_t>(colour.b), static_cast<std::uint8_t>(colour.g),
                        static_cast<std::uint8_t>(colour.r)});
        // The padding bytes are zero, once per row.
        out.resize(out.size() + (rowBytes - static_cast<std::uint32_t>(width) * 3), 0);
    }
    testsupport::WriteFileBytes(path, out);
}

// One page of the picture-size choice from a picture the job must read whole to know its size.
struct TReadAheadCase
{
    const char* file;
    // A lambda without captures converts to this plain function pointer.
    void (*write)(const fs::path& path);
    int rotation;
    int pageWidth, pageHeight;
    bool placed; // false: an empty page
    TRgb colour;
};

// A GIF that ends after its signature and one byte.
const std::vector<std::uint8_t> kGifStart = {'G', 'I', 'F', '8', '9', 'a', 1};

// In list order: the unreadable picture sits between the others, so that a frame read ahead
// for one page could not serve another unnoticed.
const TReadAheadCase kReadAheadCases[] = {
    {"wide.gif", [](const fs::path& p) { WriteSolidGif(p, 120, 90, kRed); }, 0, 120, 90, true,
     kRed},
    // Neither its header nor a read tells a size: the page takes the size fields' 300 x 400.
    {"broken.gif",
     [](const fs::path& p) { testsupport::WriteFileBytes(p, kGifStart); },
     0,
     300,
     400,
     false,
     {}},
    {"turned.bmp", [](const fs::path& p) { WriteSolidBmp(p, 90, 60, kBlue); }, 90, 60, 90, true,
     kBlue},
};

TEST(TConversionJob, PictureSizePagesOfPicturesReadWhole)
{
    TTempDir dir;
    std::vector<TPictureItem> items;
    for (const TReadAheadCase& c : kReadAheadCases)
    {
        c.write(dir / c.file);
        // The items keep the case order, so page i belongs to case i.
        items.push_back({dir / c.file, 0, c.rotation});
    }
    ConversionSettings settings;
    settings.paperChoice = convert::kPictureSizeChoice;
    settings.pageWidth = 300; // what the size fields show
    settings.pageHeight = 400;
    // With no margin, a readable picture fills its page exactly.
    settings.margin = 0;
    TRecordingListener listener;
    const TCountingSource source;
    const fs::path out = dir / "out.pdf";
    const convert::TConversionOutcome outcome =
        convert::RunConversion(items, settings, {out, {}}, listener, source);
    ASSERT_TRUE(outcome.success);
    // Only broken.gif fails to read.
    EXPECT_EQ(outcome.unreadablePictures, 1);
    ASSERT_EQ(listener.unreadable.size(), 1u);
    EXPECT_EQ(listener.unreadable[0], items[1].path);
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const TReadAheadCase& c = kReadAheadCases[i];
        SCOPED_TRACE(c.file);
        EXPECT_EQ(pages[i].width, c.pageWidth);
        EXPECT_EQ(pages[i].height, c.pageHeight);
        if (!c.placed)
        {
            EXPECT_TRUE(pages[i].images.empty());
            continue;
        }
        // Without margin the picture fills its page at one pixel a point, turned as asked.
        ASSERT_EQ(pages[i].images.size(), 1u);
        // At one pixel per point the image's pixel size equals the page size: turned.bmp, 90 x 60
        // turned by 90, gives 60 x 90.
        EXPECT_EQ(pages[i].images[0].pixelWidth, c.pageWidth);
        EXPECT_EQ(pages[i].images[0].pixelHeight, c.pageHeight);
        ExpectImageAt(pages[i].images[0],
                      {0, 0, static_cast<double>(c.pageWidth), static_cast<double>(c.pageHeight)},
                      RenderPdfPage(out, static_cast<int>(i) + 1, 72), c.colour);
    }
    // A readable picture is decoded once: the frame read for the page size is the one placed.
    EXPECT_EQ(source.readsOf["wide.gif"], 1);
    EXPECT_EQ(source.readsOf["turned.bmp"], 1);
}

TEST(TConversionJob, DocumentInformation)
{
    TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "p.jpg", 20, 20, kRed);
    ConversionSettings settings;
    // A title with non-ASCII bytes must come back byte for byte in the document information.
    settings.title = "Holiday \xE2\x80\x93 2026";
    TRecordingListener listener;
    const fs::path out = dir / "out.pdf";
    ASSERT_TRUE(ConvertToFile({{dir / "p.jpg"}}, settings, out, listener).success);
    // The document information is read with the pdfinfo tool and searched as text.
    const auto info = testsupport::RunCommand({"pdfinfo", out.string()});
    EXPECT_NE(info.output.find("Title:           Holiday \xE2\x80\x93 2026"), std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("Creator:         " + convert::CreatorText()), std::string::npos);
    // No author entry is written.
    EXPECT_EQ(info.output.find("Author:"), std::string::npos);
    EXPECT_NE(info.output.find("CreationDate:"), std::string::npos);
    EXPECT_EQ(convert::CreatorText(), "Velmora 3.1.0.0");
}

TEST(TConversionJob, PageNumberFontSizeFollowsThePageHeight)
{
    // 842 gives 18, 595 gives 13 and 421 gives 9, while a 200-point page gets 8 and a 1190-point
    // page stays at 18, so these cases keep the size between 8 and 18.
    EXPECT_EQ(convert::PageNumberFontSize(842), 18);
    EXPECT_EQ(convert::PageNumberFontSize(595), 13);
    EXPECT_EQ(convert::PageNumberFontSize(421), 9);
    EXPECT_EQ(convert::PageNumberFontSize(200), 8);
    EXPECT_EQ(convert::PageNumberFontSize(1190), 18);
}

TEST(TConversionJob, PageNumberOnASmallPage)
{
    TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "p.jpg", 20, 20, kRed);
    ConversionSettings settings = CustomPage(300, 421, 0, "None", 4);
    settings.pageNumbers = true;
    TRecordingListener listener;
    const fs::path out = dir / "out.pdf";
    ASSERT_TRUE(ConvertToFile({{dir / "p.jpg"}}, settings, out, listener).success);
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    // Font size 9; the text starts at the middle, its baseline 10 points above the foot.
    EXPECT_NE(pages[0].content.find(" 9.00 Tf"), std::string::npos) << pages[0].content;
    // The text is moved to 150, half the 300-point width, with its baseline 10 points up.
    EXPECT_NE(pages[0].content.find("1. 0. 0. 1. 150.00 10.00 cm\n"), std::string::npos)
        << pages[0].content;
}

// ---- failures ----

TEST(TConversionJob, FailedConversionLeavesTheOldFileAsItWas)
{
    TTempDir dir;
    const std::vector<TPictureItem> items = FivePictures(dir);
    const fs::path out = dir / "out.pdf";
    // An older file at the target must come through a failed run unchanged.
    testsupport::WriteFileText(out, "the user's old document");
    // The folder's entries are counted before the run and compared after it.
    const auto before = std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());
    TRecordingListener listener;
    // The failing source is set to fail on pic3.jpg, the third picture.
    const TFailingSource failing(items[2].path);
    const auto outcome =
        convert::RunConversion(items, ConversionSettings{}, {out, {}}, listener, failing);
    EXPECT_FALSE(outcome.success);
    EXPECT_FALSE(outcome.cause.empty());
    // Unlike an unreadable picture, which only empties its cell, a failure from this source ends
    // the whole run with an error message.
    EXPECT_EQ(outcome.message.captionKey, "MS_Error");
    EXPECT_EQ(outcome.message.textKey, "MS_Tip5");
    EXPECT_TRUE(listener.finished);
    EXPECT_FALSE(listener.success);
    EXPECT_TRUE(listener.saved.empty());
    EXPECT_EQ(testsupport::ReadFileText(out), "the user's old document");
    // No temporary or partial file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), before);
}

TEST(TConversionJob, FailedPerPageConversionKeepsFinishedPagesOnly)
{
    TTempDir dir;
    const std::vector<TPictureItem> items = FivePictures(dir);
    const fs::path folder = dir / "out";
    fs::create_directory(folder);
    TRecordingListener listener;
    // items[3] is pic4. With the default "None" there is one page per picture, so the first three
    // files are already finished and stay.
    const TFailingSource failing(items[3].path);
    const auto outcome =
        convert::RunConversion(items, ConversionSettings{}, {{}, folder}, listener, failing);
    EXPECT_FALSE(outcome.success);
    const std::vector<fs::path> expected = {folder / "pic1.pdf", folder / "pic2.pdf",
                                            folder / "pic3.pdf"};
    EXPECT_EQ(outcome.files, expected);
    std::vector<fs::path> present;
    for (const auto& entry : fs::directory_iterator(folder))
        present.push_back(entry.path());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, expected);
    for (const fs::path& file : expected)
        EXPECT_TRUE(QpdfCheck(file));
}

// Asks the job to stop while it takes up one chosen picture.
class TStoppingListener : public TRecordingListener
{
public:
    explicit TStoppingListener(int stopAt) : m_stopAt(stopAt) {}
    void PictureStarted(int index, int count) override
    {
        TRecordingListener::PictureStarted(index, count);
        // The stop is asked for inside the report for picture m_stopAt, so the job sees it while
        // that picture is in hand.
        if (index == m_stopAt)
            stop.Request();
    }
    void ConversionFinished(const convert::TConversionOutcome& outcome) override
    {
        TRecordingListener::ConversionFinished(outcome);
        end = outcome.end;
    }
    convert::TStopRequest stop;
    // Starts as Failed, so a run that never reports its end cannot pass the check for Stopped.
    convert::TConversionEnd end = convert::TConversionEnd::Failed;

private:
    int m_stopAt;
};

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

struct TStopCase
{
    const char* merge;
    bool toFolder;
    int jobs;
    std::vector<std::string> keptPages; // folder mode: the documents left
};

// gtest uses this operator to show the parameter of a failing case.
std::ostream& operator<<(std::ostream& os, const TStopCase& c)
{
    return os << c.merge << (c.toFolder ? " per page" : " one file") << " jobs " << c.jobs;
}

class TConversionJobStop : public testing::TestWithParam<TStopCase>
{
};

// Stopped while the second picture is in hand: the job ends after it, before the third.
TEST_P(TConversionJobStop, EndsAfterThePictureInHandLeavingNoPartialFile)
{
    const TStopCase& c = GetParam();
    TTempDir dir;
    const std::vector<TPictureItem> items = FivePictures(dir);
    const fs::path out = dir / "out" / "out.pdf";
    fs::create_directory(dir / "out");
    const std::string old = "the user's old document";
    // In single-file mode an older document sits at the target and must survive the stop.
    if (!c.toFolder)
        testsupport::WriteFileText(out, old);
    ConversionSettings settings;
    settings.merge = c.merge;
    TStoppingListener listener(1);
    convert::TJobOptions options;
    options.stop = &listener.stop;
    // The outcome must be the same with 1 job and with 4.
    options.jobs = c.jobs;
    const convert::TConversionTarget target = c.toFolder
                                                  ? convert::TConversionTarget{{}, dir / "out"}
                                                  : convert::TConversionTarget{out, {}};
    const auto outcome = convert::RunConversion(items, settings, target, listener, options);

    EXPECT_EQ(outcome.end, convert::TConversionEnd::Stopped) << outcome.cause;
    EXPECT_FALSE(outcome.success);
    // A stop shows no message text.
    EXPECT_TRUE(outcome.message.textKey.empty());
    EXPECT_EQ(listener.end, convert::TConversionEnd::Stopped);
    // Pictures 0 and 1 were started; the third never is.
    EXPECT_EQ(listener.progress, (std::vector<int>{0, 1}));
    std::vector<fs::path> kept;
    for (const std::string& name : c.keptPages)
        kept.push_back(dir / "out" / name);
    if (c.toFolder)
    {
        EXPECT_EQ(outcome.files, kept);
        EXPECT_EQ(listener.saved, kept);
        for (const fs::path& file : kept)
            EXPECT_TRUE(QpdfCheck(file));
    }
    else
    {
        // kept now holds only the old document, which is what the folder check below expects.
        kept = {out};
        EXPECT_TRUE(outcome.files.empty());
        EXPECT_EQ(testsupport::ReadFileText(out), old);
    }
    // Nothing else in the folder: no staged file, no half-written page.
    EXPECT_EQ(FilesIn(dir / "out"), kept);
}

// Per page with "None", pictures 1 and 2 each fill a page of their own, so both files are written
// before the stop takes effect.
INSTANTIATE_TEST_SUITE_P(
    StopCases, TConversionJobStop,
    testing::Values(TStopCase{"None", false, 1, {}}, TStopCase{"None", false, 4, {}},
                    TStopCase{"None", true, 1, {"pic1.pdf", "pic2.pdf"}},
                    TStopCase{"None", true, 4, {"pic1.pdf", "pic2.pdf"}},
                    // The first page is only half filled when the stop comes: no file at all.
                    TStopCase{"2 x 2", true, 1, {}}, TStopCase{"2 x 2", true, 4, {}}));

TEST(TConversionJob, StopRequestedOnTheLastPictureStillWritesTheFinishedPages)
{
    // Per page with every page full: nothing is left to do, so the job has succeeded.
    TTempDir dir;
    const std::vector<TPictureItem> items = FivePictures(dir);
    fs::create_directory(dir / "out");
    TStoppingListener listener(4);
    convert::TJobOptions options;
    options.stop = &listener.stop;
    const auto outcome =
        convert::RunConversion(items, ConversionSettings{}, {{}, dir / "out"}, listener, options);
    // The stop comes on the fifth of five pictures, so every page is complete and the run counts
    // as succeeded.
    EXPECT_EQ(outcome.end, convert::TConversionEnd::Succeeded);
    EXPECT_EQ(outcome.files.size(), 5u);
}

TEST(TConversionJob, FolderThatTakesNoFileFailsBeforeReading)
{
    TTempDir dir;
    const std::vector<TPictureItem> items = FivePictures(dir);
    TRecordingListener listener;
    const auto outcome = convert::RunConversion(items, ConversionSettings{},
                                                {dir / "no-such-folder" / "out.pdf", {}}, listener);
    EXPECT_FALSE(outcome.success);
    EXPECT_NE(outcome.cause.find("no-such-folder"), std::string::npos) << outcome.cause;
    EXPECT_TRUE(listener.progress.empty());
}

TEST(CheckBeforeConversion, EmptyListAndMarginWithoutRoom)
{
    ConversionSettings settings;
    // No pictures gives MS_Tip4; three pictures with the defaults pass, which the empty optional
    // shows.
    EXPECT_EQ(convert::CheckBeforeConversion(0, settings)->textKey, "MS_Tip4");
    EXPECT_FALSE(convert::CheckBeforeConversion(3, settings).has_value());
    settings = CustomPage(100, 100, 1.0, "None", 4);
    // 100 points less the doubled 1 cm margin of 57 leaves 43, under the 50 that MarginFits
    // requires, so the check refuses with an information caption.
    EXPECT_EQ(convert::CheckBeforeConversion(3, settings)->textKey, "MS_Tip8");
    EXPECT_EQ(convert::CheckBeforeConversion(3, settings)->captionKey, "MS_Info");
}

} // namespace
