/*
 * Checks TFormatRegistry in several areas: which formats count as registered, and how extensions
 * and paths are accepted. It also checks that the reader is chosen by file content, and covers
 * reduced reads, the header size probe and use from several threads at once. Most tests build
 * their own registry from JPEG, PNG and TIFF readers through MainReaders, while a few call the
 * program-wide imaging:: functions instead. Pictures are written into a temporary folder with the
 * support writers. Tables of named cases drive the extension and probe checks, and each case is
 * printed by its name through PrintTo.
 */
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
    // The registry takes ownership of the readers through unique_ptr, and they are given in the
    // order JPEG, PNG, TIFF.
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
    // The ids come back in ascending order, not in the JPEG-first order the readers were given in.
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 8}));
    EXPECT_FALSE(registry.IsFormatRegistered(17)); // PostScript: no decoder
    EXPECT_FALSE(registry.IsFormatRegistered(25)); // no reader for the vector-objects files

    std::vector<std::unique_ptr<imaging::IPictureReader>> onlyJpeg;
    onlyJpeg.push_back(std::make_unique<imaging::TJpegReader>());
    // With the JPEG reader alone, id 3 counts as registered but id 1 does not, and a .tif path is
    // refused.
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
    // Strictly increasing ids also rule out any repeated id.
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].id, table[i].id);
    // Extensions are stored in upper case. The extension cases below show that lookups fold the
    // case of the path instead.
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

// Only the last extension counts, so photo.jpg.txt is refused. A name made of just a dot and an
// extension has no extension. Video, PostScript, PDF and SVG names are refused with these readers.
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
    // Builds a fresh registry for each case. These paths are never created, so only the path
    // string is judged.
    EXPECT_EQ(MainReaders().HasAcceptedExtension(GetParam().path), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(TFormatRegistry, AcceptedExtension, testing::ValuesIn(kExtensionCases),
                         testsupport::TCaseName());

TEST(TFormatRegistry, ExtensionWithOrWithoutDot)
{
    const TFormatRegistry registry = MainReaders();
    // One leading dot is optional, while an empty string, a lone dot and a double dot are refused.
    EXPECT_TRUE(registry.IsAcceptedExtension("jpg"));
    EXPECT_TRUE(registry.IsAcceptedExtension(".JPG"));
    EXPECT_FALSE(registry.IsAcceptedExtension(""));
    EXPECT_FALSE(registry.IsAcceptedExtension("."));
    EXPECT_FALSE(registry.IsAcceptedExtension("..jpg"));
    // IsVideoExtension is static and likewise takes the extension with or without a dot, in any
    // case.
    EXPECT_TRUE(TFormatRegistry::IsVideoExtension(".Avi"));
    EXPECT_TRUE(TFormatRegistry::IsVideoExtension("mpe"));
}

TEST(TFormatRegistry, AcceptedPictureFileMustExist)
{
    testsupport::TTempDir dir;
    const TFormatRegistry registry = MainReaders();
    // The contents are never read here. Acceptance needs an accepted extension and an existing
    // entry that is not a folder.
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
    // A 2 x 1 RGB PNG whose second pixel is 40, 50, 60, which is checked after the read below.
    TPngPicture png;
    png.width = 2;
    png.height = 1;
    png.colorType = PNG_COLOR_TYPE_RGB;
    png.rows = {10, 20, 30, 40, 50, 60};
    WritePng(dir / "png-with-jpg-extension.jpg", png);
    // An 8 x 8 grey JPEG with every sample 200, stored under a PNG name.
    WriteJpeg(dir / "jpeg-with-png-extension.png", 8, 8, 1, std::vector<std::uint8_t>(64, 200));
    TTiffPage tiff;
    tiff.width = 1;
    tiff.height = 1;
    tiff.rows = {1, 2, 3};
    // A 1 x 1 RGB TIFF stored under the extension of a format none of these readers handles.
    WriteTiff(dir / "tiff-with-gif-extension.gif", {tiff});

    const TFormatRegistry registry = MainReaders();
    // Name() reports the library behind the reader that was chosen.
    EXPECT_STREQ(registry.ReaderFor(dir / "png-with-jpg-extension.jpg").Name(), "libpng");
    EXPECT_STREQ(registry.ReaderFor(dir / "jpeg-with-png-extension.png").Name(), "libjpeg");
    EXPECT_STREQ(registry.ReaderFor(dir / "tiff-with-gif-extension.gif").Name(), "libtiff");

    TIEBitmap bitmap;
    // The same bitmap is reused for the second read, and the TIFF pixel check shows that read
    // replaced its contents.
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
    // Every byte is 77, so any pixel of the shrunken picture must be 77 grey, whatever filter does
    // the shrinking.
    png.rows.assign(300 * 200 * 3, 77);
    WritePng(dir / "wide.png", png);
    TPngPicture bits;
    bits.width = 40;
    bits.height = 30;
    bits.colorType = PNG_COLOR_TYPE_GRAY;
    bits.bitDepth = 1;
    // 40 one-bit pixels pack into 5 bytes per row, so 30 rows take 150 bytes.
    bits.rows.assign(5 * 30, 0xF0);
    WritePng(dir / "small-1bit.png", bits);

    const TFormatRegistry registry = MainReaders();
    TIEBitmap bitmap;
    // Fitting 300 x 200 into 80 x 80 keeps the aspect ratio. The width is the limit, and 200 * 80
    // / 300 = 53.3, so the result is 80 x 53, while the full size is still reported as 300 x 200.
    auto result = registry.ReadPictureReduced(dir / "wide.png", 0, 80, 80, bitmap);
    EXPECT_EQ(result.fullWidth, 300);
    EXPECT_EQ(result.fullHeight, 200);
    EXPECT_EQ(bitmap.Width(), 80);
    EXPECT_EQ(bitmap.Height(), 53);
    EXPECT_EQ(PixelAt(bitmap, 40, 26), (TRgb{77, 77, 77}));

    // 40 x 30 already fits inside 80 x 80, so it stays at full size and keeps its one-bit format.
    result = registry.ReadPictureReduced(dir / "small-1bit.png", 0, 80, 80, bitmap);
    EXPECT_EQ(bitmap.Width(), 40);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::Bit1);
}

// ---- the header size probe ----

// A file of 64 x 40 pixels as the writer stores it; the probe must give its upright size
// without decoding the picture.
using TProbeWriter = void (*)(const std::filesystem::path& path);

// Capture-free lambdas also convert to TProbeWriter; this writer is named so that several cases
// can share it.
void WriteSolidJpeg64x40(const std::filesystem::path& path)
{
    WriteSolidJpeg(path, 64, 40, {200, 30, 30});
}

// The markers of a JPEG file put in front of its first marker after SOI (its stored bytes
// otherwise unchanged).
void InsertSegments(const std::filesystem::path& path,
                    const std::vector<std::vector<std::uint8_t>>& segments)
{
    // Offset 2 follows the start-of-image marker, so the new segments come ahead of every existing
    // one.
    std::vector<std::uint8_t> bytes = testsupport::ReadFileBytes(path);
    std::vector<std::uint8_t> extra;
    for (const auto& segment : segments)
        extra.insert(extra.end(), segment.begin(), segment.end());
    bytes.insert(bytes.begin() + 2, extra.begin(), extra.end());
    testsupport::WriteFileBytes(path, bytes);
}

// A marker segment of the given code whose body is `size` bytes of filler.
std::vector<std::uint8_t> Segment(std::uint8_t code, std::size_t size, std::uint8_t filler)
{
    // The length field counts its own two bytes, so 65000 gives 65002, stored as 0xFD 0xEA; the
    // cast keeps only the low byte. The body must stay at most 65533 bytes for the length to fit
    // in two bytes.
    std::vector<std::uint8_t> segment = {0xFF, code, static_cast<std::uint8_t>((size + 2) >> 8),
                                         static_cast<std::uint8_t>(size + 2)};
    segment.insert(segment.end(), size, filler);
    return segment;
}

struct TProbeCase
{
    const char* name;
    TProbeWriter write;
    int frame;
    int width, height; // 0 x 0: the probe gives nothing
};
void PrintTo(const TProbeCase& c, std::ostream* os)
{
    *os << c.name;
}

// Width 0 marks a case where the probe must give nothing: a frame past the last, a negative frame,
// a cut header, or a path that is not a readable picture file. EXIF orientation 6 swaps the sides,
// while 2 only mirrors and keeps them.
const std::vector<TProbeCase> kProbeCases = {
    {"jpeg", &WriteSolidJpeg64x40, 0, 64, 40},
    {"jpeg_turned_by_exif",
     [](const auto& path) { WriteSolidJpegWithOrientation(path, 64, 40, {}, 6); }, 0, 40, 64},
    {"jpeg_mirrored_keeps_sides",
     [](const auto& path) { WriteSolidJpegWithOrientation(path, 64, 40, {}, 2); }, 0, 64, 40},
    {"jpeg_progressive",
     [](const auto& path)
     {
         TJpegOptions options;
         options.progressive = true;
         WriteJpeg(path, 64, 40, 1, std::vector<std::uint8_t>(64 * 40, 9), options);
     },
     0, 64, 40},
    // The probe stops at the first scan: a file cut inside its picture data still tells its
    // size (the read then reports the damage).
    {"jpeg_cut_in_picture_data",
     [](const auto& path)
     {
         WritePhotoJpeg(path, 64, 40);
         auto bytes = testsupport::ReadFileBytes(path);
         bytes.resize(bytes.size() - 200);
         testsupport::WriteFileBytes(path, bytes);
     },
     0, 64, 40},
    {"jpeg_cut_in_header",
     [](const auto& path)
     {
         WriteSolidJpeg64x40(path);
         auto bytes = testsupport::ReadFileBytes(path);
         // Only the first 100 bytes remain, which this case expects to end before the frame size
         // is known.
         bytes.resize(100);
         testsupport::WriteFileBytes(path, bytes);
     },
     0, 0, 0},
    // Large colour profiles and the like before the frame header are stepped over.
    {"jpeg_with_large_segments_before_the_frame",
     [](const auto& path)
     {
         WriteSolidJpeg64x40(path);
         // Three bodies of 65000 bytes, 195012 bytes with their markers and lengths, must be
         // stepped over by their lengths.
         InsertSegments(
             path, {Segment(0xE2, 65000, 1), Segment(0xED, 65000, 2), Segment(0xE2, 65000, 3)});
     },
     0, 64, 40},
    {"jpeg_second_frame", &WriteSolidJpeg64x40, 1, 0, 0},
    {"png", [](const auto& path) { WriteSolidPng(path, 64, 40, {}); }, 0, 64, 40},
    {"png_cut_in_header",
     [](const auto& path)
     {
         WriteSolidPng(path, 64, 40, {});
         auto bytes = testsupport::ReadFileBytes(path);
         // 20 bytes end before the whole size can be read.
         bytes.resize(20);
         testsupport::WriteFileBytes(path, bytes);
     },
     0, 0, 0},
    {"png_second_frame", [](const auto& path) { WriteSolidPng(path, 64, 40, {}); }, 1, 0, 0},
    {"tiff_second_page",
     [](const auto& path) {
         // The pages differ in size, so frame 1 must pick the middle page's 64 x 40.
         WriteTiff(path,
                   {SolidTiffPage(5, 7, {}), SolidTiffPage(64, 40, {}), SolidTiffPage(3, 2, {})});
     },
     1, 64, 40},
    {"tiff_page_turned_by_its_tag",
     [](const auto& path)
     {
         TTiffPage page = SolidTiffPage(64, 40, {1, 2, 3});
         page.orientation = 6;
         WriteTiff(path, {page});
     },
     0, 40, 64},
    {"tiff_page_beyond_the_last",
     [](const auto& path) {
         WriteTiff(path, {SolidTiffPage(64, 40, {}), SolidTiffPage(64, 40, {})});
     },
     2, 0, 0},
    {"negative_frame", &WriteSolidJpeg64x40, -1, 0, 0},
    {"not_a_picture",
     [](const auto& path) { testsupport::WriteFileText(path, "plain text, not a picture"); }, 0, 0,
     0},
    {"empty_file", [](const auto& path) { testsupport::WriteFileText(path, ""); }, 0, 0, 0},
    {"folder", [](const auto& path) { std::filesystem::create_directory(path); }, 0, 0, 0},
    {"missing_file", [](const auto&) {}, 0, 0, 0},
};

class HeaderProbe : public testing::TestWithParam<TProbeCase>
{
};

TEST_P(HeaderProbe, GivesTheUprightSizeTheReaderReports)
{
    const TProbeCase& c = GetParam();
    testsupport::TTempDir dir;
    // Every case is written under a .jpg name whatever its format, so a correct result shows the
    // probe goes by content.
    const auto path = dir / "picture.jpg";
    c.write(path);
    const TFormatRegistry registry = MainReaders();
    const auto size = registry.ProbeSize(path, c.frame);
    if (c.width == 0)
    {
        // gtest builds the streamed message only when the check fails, so size is dereferenced
        // only when it holds a value.
        EXPECT_FALSE(size) << size->fullWidth << " x " << size->fullHeight;
        return;
    }
    ASSERT_TRUE(size);
    EXPECT_EQ(size->fullWidth, c.width);
    EXPECT_EQ(size->fullHeight, c.height);
    // The probe and the reader agree (where the picture itself can be read).
    TIEBitmap bitmap;
    try
    {
        // The decode must agree with the probe on the upright size. Only the file cut in its
        // picture data may throw instead.
        const auto read = registry.ReadPicture(path, c.frame, bitmap);
        EXPECT_EQ(read.fullWidth, c.width);
        EXPECT_EQ(read.fullHeight, c.height);
        EXPECT_EQ(bitmap.Width(), c.width);
    }
    catch (const EImageError&)
    {
        EXPECT_STREQ(c.name, "jpeg_cut_in_picture_data");
    }
}

INSTANTIATE_TEST_SUITE_P(TFormatRegistry, HeaderProbe, testing::ValuesIn(kProbeCases),
                         testsupport::TCaseName());

// The probe reads at most 4 MiB of header; a file with more metadata than that before its
// picture is left to the reader, which still decodes it.
TEST(TFormatRegistry, HeaderLongerThanTheProbeReadsStillDecodes)
{
    testsupport::TTempDir dir;
    const auto path = dir / "long-header.jpg";
    WriteSolidJpeg64x40(path);
    // 70 segments of 65004 bytes put 4,550,280 bytes before the frame header, past the probe's 4
    // MiB, which is 4,194,304 bytes.
    InsertSegments(path, std::vector<std::vector<std::uint8_t>>(70, Segment(0xE1, 65000, 'x')));
    TIEBitmap bitmap;
    // Uses the program-wide functions rather than MainReaders.
    EXPECT_EQ(imaging::ReadPicture(path, 0, bitmap).fullWidth, 64);
    EXPECT_FALSE(imaging::ProbeSize(path, 0));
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
    // One counter per thread, so no two threads write the same element, and the vector is read
    // only after every join.
    std::vector<int> failures(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 20; ++i)
                {
                    TIEBitmap bitmap;
                    // (t + i) % 2 alternates the files per iteration, and neighbouring threads
                    // start on different ones, so JPEG and TIFF reads overlap in time.
                    const bool jpeg = (t + i) % 2 == 0;
                    const auto result =
                        jpeg ? imaging::ReadPictureReduced(dir / "a.jpg", 0, 16, 16, bitmap)
                             : imaging::ReadPicture(dir / "b.tif", 1, bitmap);
                    // The reported width must be 64 for the JPEG or 30 for the TIFF page, and an
                    // empty bitmap also counts as a failure.
                    if (result.fullWidth != (jpeg ? 64 : 30) || bitmap.IsEmpty())
                        ++failures[t];
                    // Frame counting on the TIFF file runs alongside other threads' reads of the
                    // same file.
                    if (!jpeg && imaging::CountFrames(dir / "b.tif") != 2)
                        ++failures[t];
                }
            });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(6, 0));
}

} // namespace
