#include "imaging/TFormatRegistry.h"
#include "imaging/TJpegReader.h"
#include "imaging/TPngReader.h"
#include "imaging/TTiffReader.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <png.h>

#include <string>
#include <thread>
#include <vector>

using imaging::EImageError;
using imaging::TFormatRegistry;
using imaging::TIEBitmap;
using imaging::TPixelFormat;
using namespace testsupport;

namespace
{

// The registry with only the readers of this folder's main formats, so that these tests do
// not depend on which long-tail libraries are built in.
TFormatRegistry MainReaders()
{
    std::vector<std::unique_ptr<imaging::IPictureReader>> readers;
    readers.push_back(std::make_unique<imaging::TJpegReader>());
    readers.push_back(std::make_unique<imaging::TPngReader>());
    readers.push_back(std::make_unique<imaging::TTiffReader>());
    return TFormatRegistry(std::move(readers));
}

TEST(TFormatRegistry, FormatCountsAsRegisteredOnlyWithAReader)
{
    const TFormatRegistry registry = MainReaders();
    std::vector<int> ids;
    for (const auto& format : registry.RegisteredFormats())
        ids.push_back(format.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 8}));
    EXPECT_FALSE(registry.IsFormatRegistered(17)); // PostScript: no decoder
    EXPECT_FALSE(registry.IsFormatRegistered(25)); // no reader for the vector-objects files

    std::vector<std::unique_ptr<imaging::IPictureReader>> onlyJpeg;
    onlyJpeg.push_back(std::make_unique<imaging::TJpegReader>());
    const TFormatRegistry jpegOnly(std::move(onlyJpeg));
    EXPECT_TRUE(jpegOnly.IsFormatRegistered(3));
    EXPECT_FALSE(jpegOnly.IsFormatRegistered(1));
    EXPECT_FALSE(jpegOnly.HasAcceptedExtension("scan.tif"));

    // The program's registry holds at least the main formats.
    for (const int id : {1, 3, 8})
        EXPECT_TRUE(imaging::IsFormatRegistered(id)) << id;
}

TEST(TFormatRegistry, TableRowsAreInIdOrderWithUpperCaseExtensions)
{
    const auto& table = TFormatRegistry::FormatTable();
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].id, table[i].id);
    for (const auto& format : table)
        for (const auto& extension : format.extensions)
            for (const char c : extension)
                EXPECT_FALSE(c >= 'a' && c <= 'z') << extension;
}

struct TExtensionCase
{
    const char* name;
    const char* path;
    bool accepted;
};
void PrintTo(const TExtensionCase& c, std::ostream* os)
{
    *os << c.name;
}

const std::vector<TExtensionCase> kExtensionCases = {
    {"jpg", "/pictures/photo.jpg", true},
    {"upper_case_jpeg", "/pictures/PHOTO.JPEG", true},
    {"mixed_case_jfif", "/pictures/photo.JfIf", true},
    {"tif", "scan.tif", true},
    {"fax", "scan.fax", true},
    {"g3n", "scan.G3N", true},
    {"png", "a.png", true},
    {"video_avi", "movie.avi", false},
    {"video_mpeg", "movie.MPEG", false},
    {"video_wmv", "movie.wmv", false},
    {"postscript_unreadable", "page.ps", false},
    {"pdf_unreadable", "document.pdf", false},
    {"svg_unreadable", "drawing.svg", false},
    {"no_extension", "/pictures/photo", false},
    {"text", "notes.txt", false},
    {"picture_name_then_other_extension", "photo.jpg.txt", false},
    {"hidden_file_named_like_an_extension", "/pictures/.jpg", false},
    {"extension_of_a_format_without_reader", "layers.ien", false},
};

class AcceptedExtension : public testing::TestWithParam<TExtensionCase>
{
};

TEST_P(AcceptedExtension, ByRegisteredFormatsIgnoringCase)
{
    EXPECT_EQ(MainReaders().HasAcceptedExtension(GetParam().path), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(TFormatRegistry, AcceptedExtension, testing::ValuesIn(kExtensionCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TFormatRegistry, ExtensionWithOrWithoutDot)
{
    const TFormatRegistry registry = MainReaders();
    EXPECT_TRUE(registry.IsAcceptedExtension("jpg"));
    EXPECT_TRUE(registry.IsAcceptedExtension(".JPG"));
    EXPECT_FALSE(registry.IsAcceptedExtension(""));
    EXPECT_FALSE(registry.IsAcceptedExtension("."));
    EXPECT_FALSE(registry.IsAcceptedExtension("..jpg"));
    EXPECT_TRUE(TFormatRegistry::IsVideoExtension(".Avi"));
    EXPECT_TRUE(TFormatRegistry::IsVideoExtension("mpe"));
}

TEST(TFormatRegistry, AcceptedPictureFileMustExist)
{
    testsupport::TTempDir dir;
    const TFormatRegistry registry = MainReaders();
    testsupport::WriteFileText(dir / "present.jpg", "not checked here");
    testsupport::WriteFileText(dir / "present.txt", "text");
    std::filesystem::create_directory(dir / "folder.jpg");
    EXPECT_TRUE(registry.IsAcceptedPictureFile(dir / "present.jpg"));
    EXPECT_FALSE(registry.IsAcceptedPictureFile(dir / "missing.jpg"));
    EXPECT_FALSE(registry.IsAcceptedPictureFile(dir / "present.txt"));
    EXPECT_FALSE(registry.IsAcceptedPictureFile(dir / "folder.jpg"));
}

// Reading goes by content: each file carries the extension of another format.
TEST(TFormatRegistry, ReaderIsChosenByContentNotExtension)
{
    testsupport::TTempDir dir;
    TPngPicture png;
    png.width = 2;
    png.height = 1;
    png.colorType = PNG_COLOR_TYPE_RGB;
    png.rows = {10, 20, 30, 40, 50, 60};
    WritePng(dir / "png-with-jpg-extension.jpg", png);
    WriteJpeg(dir / "jpeg-with-png-extension.png", 8, 8, 1, std::vector<std::uint8_t>(64, 200));
    TTiffPage tiff;
    tiff.width = 1;
    tiff.height = 1;
    tiff.rows = {1, 2, 3};
    WriteTiff(dir / "tiff-with-gif-extension.gif", {tiff});

    const TFormatRegistry registry = MainReaders();
    EXPECT_STREQ(registry.ReaderFor(dir / "png-with-jpg-extension.jpg").Name(), "libpng");
    EXPECT_STREQ(registry.ReaderFor(dir / "jpeg-with-png-extension.png").Name(), "libjpeg");
    EXPECT_STREQ(registry.ReaderFor(dir / "tiff-with-gif-extension.gif").Name(), "libtiff");

    TIEBitmap bitmap;
    registry.ReadPicture(dir / "png-with-jpg-extension.jpg", 0, bitmap);
    EXPECT_EQ(PixelAt(bitmap, 1, 0), (TRgb{40, 50, 60}));
    registry.ReadPicture(dir / "tiff-with-gif-extension.gif", 0, bitmap);
    EXPECT_EQ(PixelAt(bitmap, 0, 0), (TRgb{1, 2, 3}));
}

// Readers without a reduced decode deliver the whole picture; the registry shrinks it to the
// fitted size and still reports the full size. A picture that fits is left as it is.
TEST(TFormatRegistry, ReducedReadShrinksToFittedSize)
{
    testsupport::TTempDir dir;
    TPngPicture png;
    png.width = 300;
    png.height = 200;
    png.colorType = PNG_COLOR_TYPE_RGB;
    png.rows.assign(300 * 200 * 3, 77);
    WritePng(dir / "wide.png", png);
    TPngPicture bits;
    bits.width = 40;
    bits.height = 30;
    bits.colorType = PNG_COLOR_TYPE_GRAY;
    bits.bitDepth = 1;
    bits.rows.assign(5 * 30, 0xF0);
    WritePng(dir / "small-1bit.png", bits);

    const TFormatRegistry registry = MainReaders();
    TIEBitmap bitmap;
    auto result = registry.ReadPictureReduced(dir / "wide.png", 0, 80, 80, bitmap);
    EXPECT_EQ(result.fullWidth, 300);
    EXPECT_EQ(result.fullHeight, 200);
    EXPECT_EQ(bitmap.Width(), 80);
    EXPECT_EQ(bitmap.Height(), 53);
    EXPECT_EQ(PixelAt(bitmap, 40, 26), (TRgb{77, 77, 77}));

    result = registry.ReadPictureReduced(dir / "small-1bit.png", 0, 80, 80, bitmap);
    EXPECT_EQ(bitmap.Width(), 40);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::Bit1);
}

// Thumbnails are made off the user-interface thread: the shared registry must serve several
// threads at once.
TEST(TFormatRegistry, ConcurrentReadsFromSeveralThreads)
{
    testsupport::TTempDir dir;
    WriteJpeg(dir / "a.jpg", 64, 48, 3, std::vector<std::uint8_t>(64 * 48 * 3, 150));
    TTiffPage tiff;
    tiff.width = 30;
    tiff.height = 20;
    tiff.rows.assign(30 * 20 * 3, 60);
    WriteTiff(dir / "b.tif", {tiff, tiff});
    std::vector<std::thread> threads;
    std::vector<int> failures(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 20; ++i)
                {
                    TIEBitmap bitmap;
                    const bool jpeg = (t + i) % 2 == 0;
                    const auto result =
                        jpeg ? imaging::ReadPictureReduced(dir / "a.jpg", 0, 16, 16, bitmap)
                             : imaging::ReadPicture(dir / "b.tif", 1, bitmap);
                    if (result.fullWidth != (jpeg ? 64 : 30) || bitmap.IsEmpty())
                        ++failures[t];
                    if (!jpeg && imaging::CountFrames(dir / "b.tif") != 2)
                        ++failures[t];
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(6, 0));
}

} // namespace
