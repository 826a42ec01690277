/*
 * Runs the command-line program as a child process on pictures written by the test helpers, then
 * checks the result from outside: exit code and printed output, the PDF's structure, page sizes,
 * image sizes and placement, colours of rendered pages, metadata and raw bytes. Each test works in
 * its own temporary folder.
 */
#include "support/PdfPageViews.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using testsupport::InspectPdf;
using testsupport::NearColour;
using testsupport::QpdfCheck;
using testsupport::TCommandResult;
using testsupport::TPdfPageView;
using testsupport::TRgb;
using testsupport::TTempDir;

constexpr TRgb kRed{220, 30, 30};
constexpr TRgb kGreen{30, 200, 40};
constexpr TRgb kBlue{30, 40, 210};

const std::string kCli = std::string(VELMORA_BIN_DIR) + "/velmora-cli";

TCommandResult Cli(std::vector<std::string> arguments)
{
    // The program's path goes first, as the child's argv[0].
    arguments.insert(arguments.begin(), kCli);
    return testsupport::RunCommand(arguments);
}

// Reduces the pages to width and height pairs so a whole list compares in one EXPECT_EQ.
std::vector<std::pair<double, double>> PageSizes(const std::vector<TPdfPageView>& pages)
{
    std::vector<std::pair<double, double>> sizes;
    for (const auto& page : pages)
        sizes.emplace_back(page.width, page.height);
    return sizes;
}

// Pictures of several formats: a JPEG, a PNG with transparency and a three-page TIFF (fax,
// colour, fax).
struct TPictureSet
{
    // dir must stay the first member: the paths below are initialised in declaration order and are
    // built from it.
    TTempDir dir;
    fs::path jpeg = dir / "photo.jpg";
    fs::path png = dir / "logo.png";
    fs::path tiff = dir / "scan.tif";
    TPictureSet()
    {
        testsupport::WriteSolidJpeg(jpeg, 300, 200, kRed);
        testsupport::WriteSolidPng(png, 120, 120, kGreen, 255);
        testsupport::WriteTiff(tiff, {testsupport::FramedBilevelTiffPage(400, 300),
                                      testsupport::SolidTiffPage(100, 150, kBlue),
                                      testsupport::FramedBilevelTiffPage(50, 50)});
    }
};

TEST(VelmoraCli, SeveralFormatsIntoOneDocument)
{
    TPictureSet set;
    const fs::path out = set.dir / "out.pdf";
    const TCommandResult run =
        Cli({"-o", out.string(), set.jpeg.string(), set.png.string(), set.tiff.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, out.string() + "\n"); // no progress bar without a terminal
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    // Five pages: one each for the JPEG and the PNG, three for the TIFF frames, all at the default
    // 595 x 842 points.
    ASSERT_EQ(pages.size(), 5u);
    for (const auto& page : pages)
    {
        EXPECT_EQ(page.width, 595);
        EXPECT_EQ(page.height, 842);
        EXPECT_EQ(page.images.size(), 1u);
    }
    // Index 2 is the TIFF's first frame, index 3 its second.
    EXPECT_EQ(pages[2].images[0].pixelWidth, 400);
    EXPECT_EQ(pages[3].images[0].pixelHeight, 150);
    // RenderPdfPage numbers pages from 1 and at 72 dpi gives one pixel per point, so (297, 421) is
    // the page centre; page 4 is the TIFF's colour frame.
    EXPECT_TRUE(NearColour(testsupport::RenderPdfPage(out, 1, 72).At(297, 421), kRed));
    EXPECT_TRUE(NearColour(testsupport::RenderPdfPage(out, 2, 72).At(297, 421), kGreen));
    EXPECT_TRUE(NearColour(testsupport::RenderPdfPage(out, 4, 72).At(297, 421), kBlue));
}

TEST(VelmoraCli, FramesRotationAndPictureSizedPages)
{
    TPictureSet set;
    const fs::path out = set.dir / "out.pdf";
    // --rotate applies to the pictures after it until changed: the first JPEG stays 300 x 200, the
    // second turns to 200 x 300, frame [1] of the TIFF (100 x 150) turns to 150 x 100, and after
    // --rotate 0 the PNG stays 120 x 120. With --paper picture each page takes its picture's size
    // in points, and the [1] suffix brings in only that frame.
    const TCommandResult run =
        Cli({"--paper", "picture", "-o", out.string(), set.jpeg.string(), "--rotate", "90",
             set.jpeg.string(), (set.tiff.string() + "[1]"), "--rotate", "0", set.png.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    EXPECT_EQ(PageSizes(pages), (std::vector<std::pair<double, double>>{
                                    {300, 200}, {200, 300}, {150, 100}, {120, 120}}));
}

TEST(VelmoraCli, FolderInNameOrderWithOptions)
{
    TTempDir dir;
    const fs::path folder = dir / "in";
    fs::create_directories(folder / "sub");
    // The names mix case: the expected order a, M, z holds only when names are compared without
    // regard to case, since plain byte order would put M.tif first; the upper-case .JPG is taken
    // as well.
    testsupport::WriteSolidJpeg(folder / "z.JPG", 50, 20, kRed);
    testsupport::WriteSolidPng(folder / "a.png", 10, 20, kGreen);
    testsupport::WriteTiff(folder / "M.tif", {testsupport::SolidTiffPage(30, 20, kBlue)});
    testsupport::WriteSolidPng(folder / "sub" / "b.png", 70, 20, kGreen);
    testsupport::WriteFileText(folder / "readme.txt", "not a picture");
    const fs::path out = dir / "out.pdf";
    // A5 landscape is 595 x 421 points; with margin 0, a 1 x 4 grid and top-left placement the
    // three pictures sit side by side from the left edge, one point per pixel.
    const TCommandResult run =
        Cli({"--paper", "A5", "--landscape", "--margin", "0", "--grid", "1x4", "--position",
             "top-left", "--page-numbers", "--title", "Mixed \xE2\x9C\x93", "--compression", "lzw",
             "-o", out.string(), folder.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 595);
    EXPECT_EQ(pages[0].height, 421);
    ASSERT_EQ(pages[0].images.size(), 3u);
    // a.png, M.tif, z.JPG side by side from the left edge; the subfolder is not entered.
    EXPECT_EQ(pages[0].images[0].width, 10);
    // Each left edge is the sum of the widths before it: 0 + 10 = 10, then 10 + 30 = 40.
    EXPECT_EQ(pages[0].images[1].left, 10);
    EXPECT_EQ(pages[0].images[1].width, 30);
    EXPECT_EQ(pages[0].images[2].left, 40);
    EXPECT_EQ(pages[0].images[2].width, 50);
    // The page number appears as the text (1) in the page's content.
    EXPECT_NE(pages[0].content.find("(1) Tj"), std::string::npos);
    // The title is read back from the document's metadata with pdfinfo.
    const TCommandResult info = testsupport::RunCommand({"pdfinfo", out.string()});
    EXPECT_NE(info.output.find("Mixed \xE2\x9C\x93"), std::string::npos) << info.output;
}

TEST(VelmoraCli, OnePageFilePerPage)
{
    TPictureSet set;
    const fs::path folder = set.dir / "pages";
    fs::create_directory(folder);
    testsupport::WriteFileText(folder / "photo.pdf", "already here");
    // Five pictures in a 2 x 1 grid make three pages: photo with logo, the TIFF's first two
    // frames, and its third frame alone.
    const TCommandResult run = Cli({"--per-page", folder.string(), "--grid", "2x1",
                                    set.jpeg.string(), set.png.string(), set.tiff.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Pages named after their last picture: logo, then the second and third frames of scan.
    EXPECT_EQ(testsupport::ReadFileText(folder / "photo.pdf"), "already here");
    EXPECT_TRUE(fs::exists(folder / "logo.pdf"));
    int scans = 0;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("scan"))
            ++scans;
        if (name != "photo.pdf")
        {
            EXPECT_TRUE(QpdfCheck(entry.path())) << name;
        }
    }
    EXPECT_EQ(scans, 2);
    // Four entries: the old photo.pdf, logo.pdf and two scan files, so the two scan pages must
    // have got different names.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 4);
}

TEST(VelmoraCli, UnreadablePictureIsNamedAndSkipped)
{
    TPictureSet set;
    const fs::path broken = set.dir / "broken.png";
    // A file that starts like a PNG but is cut short.
    testsupport::WriteFileText(broken, "\x89PNG\r\n\x1a\n truncated");
    const fs::path out = set.dir / "out.pdf";
    const TCommandResult run =
        Cli({"-o", out.string(), set.jpeg.string(), broken.string(), set.png.string()});
    // An unreadable picture is only a warning; the run still succeeds.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("warning: cannot read " + broken.string()), std::string::npos)
        << run.output;
    ASSERT_TRUE(QpdfCheck(out));
    const std::vector<TPdfPageView> pages = InspectPdf(out);
    // Still three pages, the broken picture's page left without an image.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[1].images.empty());
}

TEST(VelmoraCli, SettingsFileThenOptions)
{
    TPictureSet set;
    const fs::path ini = set.dir / "Options.ini";
    // PageNumber=1 shows as the (1) text checked below; Width and Height give the stored page
    // size.
    testsupport::WriteFileText(ini, "[OPTION]\nSize=13\nWidth=300\nHeight=20000\nMargin=0\n"
                                    "Merge=5\nPageNumber=1\n");
    const fs::path out = set.dir / "out.pdf";
    TCommandResult run = Cli({"--settings", ini.string(), "-o", out.string(), set.jpeg.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<TPdfPageView> pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    // The stored custom size, its height kept within the size field's range.
    EXPECT_EQ(pages[0].width, 300);
    EXPECT_EQ(pages[0].height, 10000);
    EXPECT_NE(pages[0].content.find("(1) Tj"), std::string::npos);

    // An option after --settings wins over the file: --paper a4, in lower case, replaces the
    // stored size.
    run = Cli({"--settings", ini.string(), "--paper", "a4", "-o", out.string(), set.jpeg.string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    pages = InspectPdf(out);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 595);
}

// Runs velmora-cli with a limit on the size of the files it may write, so that writing the
// document fails part way.
int RunWithFileSizeLimit(const std::vector<std::string>& arguments, std::uint64_t limit)
{
    return testsupport::RunWithFileSizeLimit(limit,
                                             [&]
                                             {
                                                 // In the child, both output streams are sent to
                                                 // /dev/null before the program starts.
                                                 const int devNull = open("/dev/null", O_WRONLY);
                                                 dup2(devNull, STDOUT_FILENO);
                                                 dup2(devNull, STDERR_FILENO);
                                                 // execv takes a null-terminated array of non-const
                                                 // char pointers; the strings stay alive since
                                                 // arguments and kCli outlive the call.
                                                 std::vector<char*> argv;
                                                 argv.push_back(const_cast<char*>(kCli.c_str()));
                                                 for (const auto& a : arguments)
                                                     argv.push_back(const_cast<char*>(a.c_str()));
                                                 argv.push_back(nullptr);
                                                 execv(argv[0], argv.data());
                                                 // Reached only when execv fails, as it does not
                                                 // return on success.
                                                 return 127;
                                             });
}

TEST(VelmoraCli, FailedConversionLeavesTheExistingFileByteIdentical)
{
    TTempDir dir;
    const fs::path photo = dir / "photo.jpg";
    testsupport::WritePhotoJpeg(photo, 600, 400);
    const fs::path out = dir / "out.pdf";
    // An existing output file of 50000 bytes in a fixed pattern, which must come through the
    // failed run unchanged.
    std::vector<std::uint8_t> old(50000);
    for (std::size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<std::uint8_t>(i * 7);
    testsupport::WriteFileBytes(out, old);
    const auto filesBefore =
        std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator());

    const int status = RunWithFileSizeLimit(
        {"--resolution", "100", "--compression", "none", "-o", out.string(), photo.string()},
        /*limit=*/60000);
    // Exit code 2 marks the failed write; the old bytes and the number of files in the folder must
    // both be unchanged, so no partly written or extra file may remain.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(testsupport::ReadFileBytes(out), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()),
              filesBefore);

    // The message names the cause.
    const TCommandResult missingFolder =
        Cli({"-o", (dir / "gone" / "out.pdf").string(), photo.string()});
    // A missing output folder also gives 2, with the folder's name in the message.
    EXPECT_EQ(missingFolder.exitCode, 2);
    EXPECT_NE(missingFolder.output.find("gone"), std::string::npos) << missingFolder.output;
}

// --jobs changes how many threads prepare the pictures, never the document; with
// SOURCE_DATE_EPOCH set two runs give the same bytes.
TEST(VelmoraCli, JobsDoNotChangeTheDocument)
{
    TPictureSet set;
    // Set for the three runs and removed afterwards so later tests run without it.
    setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    std::vector<std::vector<std::uint8_t>> documents;
    for (const char* jobs : {"1", "3", "8"})
    {
        const fs::path out = set.dir / (std::string("jobs") + jobs + ".pdf");
        const TCommandResult run =
            Cli({"--jobs", jobs, "--grid", "2x2", "--page-numbers", "-o", out.string(),
                 set.jpeg.string(), set.png.string(), set.tiff.string(), set.jpeg.string()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        documents.push_back(testsupport::ReadFileBytes(out));
    }
    unsetenv("SOURCE_DATE_EPOCH");
    // Checked first because two empty reads would also compare equal.
    ASSERT_FALSE(documents[0].empty());
    EXPECT_TRUE(documents[1] == documents[0]);
    EXPECT_TRUE(documents[2] == documents[0]);
}

} // namespace

namespace
{

// --keep-jpeg, or KeepJPEG in the settings file, puts a JPEG file in as it stands; without
// either it is decoded and encoded again.
TEST(VelmoraCli, KeepJpegEmbedsTheFileAsItStands)
{
    TTempDir dir;
    testsupport::WritePhotoJpeg(dir / "photo.jpg", 400, 300);
    const std::vector<std::uint8_t> original = testsupport::ReadFileBytes(dir / "photo.jpg");
    testsupport::WriteFileText(dir / "Options.ini", "[OPTION]\nKeepJPEG=1\n");
    const auto firstImage = [&](const fs::path& pdf)
    {
        // A fresh folder for each call, so a file left by an earlier extraction cannot be read
        // instead.
        const TTempDir images;
        const auto run =
            testsupport::RunCommand({"pdfimages", "-all", pdf.string(), (images / "i").string()});
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return testsupport::ReadFileBytes(images / "i-000.jpg");
    };
    // The option and the settings key are each tried on their own; both runs write kept.pdf over
    // again.
    const std::vector<std::vector<std::string>> kept = {
        {"--keep-jpeg"}, {"--settings", (dir / "Options.ini").string()}};
    for (const auto& options : kept)
    {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(),
                         {"-o", (dir / "kept.pdf").string(), (dir / "photo.jpg").string()});
        const TCommandResult run = Cli(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // options[0] tells which of the two cases failed.
        EXPECT_TRUE(firstImage(dir / "kept.pdf") == original) << options[0];
    }
    const TCommandResult run =
        Cli({"-o", (dir / "usual.pdf").string(), (dir / "photo.jpg").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Without either, the decoded and re-encoded stream differs from the file.
    EXPECT_FALSE(firstImage(dir / "usual.pdf") == original);
}

} // namespace
