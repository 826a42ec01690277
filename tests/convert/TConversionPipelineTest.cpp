/*
 * Checks that TConversionPipeline returns results by index in order, limits how far its workers
 * run ahead, and raises a worker's exception from the matching Take. It then checks that
 * RunConversion with several jobs writes documents byte-identical to a one-thread run across
 * layouts and compressions. The remaining tests cover the file identifier with and without
 * SourceDateEpoch, and a failing read or save on a worker: the old document stays untouched, and
 * in per-page mode only the pages before the failure exist.
 */
#include "convert/TConversionPipeline.h"
#include "convert/PageGeometry.h"
#include "convert/TConversionJob.h"

#include "TFailingSource.h"
#include "support/ConversionFixtures.h"
#include "support/PdfPageViews.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using convert::ConversionSettings;
using convert::TPictureItem;
using testsupport::TQuietListener;
using testsupport::TRgb;
using testsupport::TSourceDateEpoch;
using testsupport::TTempDir;

// ---- the pipeline on its own ----

TEST(TConversionPipeline, HandsOutEveryResultInOrderAndLooksAheadBoundedly)
{
    // One, three and eight workers, so the 2 * jobs look-ahead bound is checked at several sizes.
    for (const int jobs : {1, 3, 8})
    {
        SCOPED_TRACE(jobs);
        constexpr int kCount = 200;
        std::atomic<int> taken{0};
        std::atomic<int> furthestAhead{0};
        convert::TConversionPipeline<int> pipeline(
            kCount, jobs,
            [&](int index)
            {
                // Distance of the index being made from the next one the test will take; for
                // example, making index 10 while taken is 6 gives 4.
                const int ahead = index - taken.load();
                int seen = furthestAhead.load();
                // Lock-free maximum: on a lost race compare_exchange_weak reloads seen, and the
                // loop retries until the stored value is already at least ahead.
                while (ahead > seen && !furthestAhead.compare_exchange_weak(seen, ahead))
                {
                }
                // The value encodes its index, so a Take that returned another item's result fails
                // the ASSERT below.
                return index * 7;
            });
        for (int i = 0; i < kCount; ++i)
        {
            ASSERT_EQ(pipeline.Take(i), i * 7);
            // Published only after Take returns, so workers measure their distance from the item
            // the consumer has finished with.
            taken = i + 1;
        }
        // Two pictures per worker at most are made ahead of the one being taken.
        EXPECT_LE(furthestAhead.load(), 2 * jobs);
    }
}

TEST(TConversionPipeline, AFailureComesOutOfItsOwnTakeAndStoppingEarlyJoinsTheWorkers)
{
    // Fifty items on four workers, and only index 3 throws.
    convert::TConversionPipeline<int> pipeline(50, 4,
                                               [](int index)
                                               {
                                                   if (index == 3)
                                                       throw std::runtime_error("picture 3");
                                                   return index;
                                               });
    // Items before the failing one still arrive normally, so the exception is tied to index 3 and
    // not to the first Take after the worker failed.
    EXPECT_EQ(pipeline.Take(0), 0);
    EXPECT_EQ(pipeline.Take(1), 1);
    EXPECT_EQ(pipeline.Take(2), 2);
    // The runtime_error thrown on the worker reappears here, while items 4 to 49 may be in flight
    // or never started when the pipeline is destroyed.
    EXPECT_THROW(pipeline.Take(3), std::runtime_error);
    // The pipeline goes away with work undone; its destructor must not hang or crash.
}

// ---- the job with several threads ----

constexpr TRgb kRed{220, 30, 30};
constexpr TRgb kGreen{30, 200, 40};

// Photos (one turned), the three pages of a TIFF (black and white, colour, black and white), a
// picture with transparency, a file that is no picture and a tall photo.
std::vector<TPictureItem> MixedPictures(const TTempDir& dir)
{
    // Each photo file gets different size and last-argument values; photo1 is listed twice among
    // the items.
    testsupport::WritePhotoJpeg(dir / "photo1.jpg", 360, 270, 1);
    testsupport::WritePhotoJpeg(dir / "photo2.jpg", 320, 240, 2);
    testsupport::WritePhotoJpeg(dir / "tall.jpg", 120, 400, 3);
    testsupport::WriteTiff(dir / "scan.tif", {testsupport::FramedBilevelTiffPage(300, 400),
                                              testsupport::SolidTiffPage(200, 300, kRed),
                                              testsupport::FramedBilevelTiffPage(300, 200)});
    testsupport::WriteSolidPng(dir / "logo.png", 150, 120, kGreen, 128);
    testsupport::WriteFileText(dir / "broken.jpg", "\xFF\xD8\xFF\xE0 no picture at all");
    // Nine items: scan.tif contributes frames 0, 1 and 2 as separate items, and broken.jpg is the
    // single unreadable picture that Convert expects.
    return {{dir / "photo1.jpg"},       {dir / "scan.tif", 0}, {dir / "photo2.jpg", 0, 90},
            {dir / "logo.png"},         {dir / "broken.jpg"},  {dir / "scan.tif", 1, 180},
            {dir / "scan.tif", 2, 270}, {dir / "tall.jpg"},    {dir / "photo1.jpg", 0, 270}};
}

// One parameter set for the multi-thread test; every field except name is copied into
// ConversionSettings by the test body.
struct TLayoutCase
{
    const char* name;
    int paperChoice;
    const char* merge;
    pdf::TCompression compression;
    bool pageNumbers;
    int quality;
};

class TConversionJobThreads : public testing::TestWithParam<TLayoutCase>
{
};

// The documents of one conversion, in page order.
std::vector<std::vector<std::uint8_t>> Convert(const std::vector<TPictureItem>& items,
                                               const ConversionSettings& settings,
                                               const fs::path& target, bool toFolder, int jobs,
                                               TQuietListener& listener)
{
    convert::TJobOptions options;
    options.jobs = jobs;
    // In per-page mode the target is a folder and is created first; otherwise the target names the
    // single PDF.
    if (toFolder)
        fs::create_directory(target);
    // TConversionTarget takes the output file first and the output folder second, so exactly one
    // of them is filled.
    const auto outcome = convert::RunConversion(items, settings,
                                                toFolder ? convert::TConversionTarget{{}, target}
                                                         : convert::TConversionTarget{target, {}},
                                                listener, options);
    EXPECT_TRUE(outcome.success) << outcome.cause;
    // Every caller passes MixedPictures, which holds exactly one unreadable file.
    EXPECT_EQ(outcome.unreadablePictures, 1);
    std::vector<std::vector<std::uint8_t>> documents;
    // Documents are read back in the order of outcome.files, so runs can be compared byte for
    // byte, document by document.
    for (const fs::path& file : outcome.files)
        documents.push_back(testsupport::ReadFileBytes(file));
    return documents;
}

TEST_P(TConversionJobThreads, WriteTheSameBytesWithAnyNumberOfJobs)
{
    const TLayoutCase& c = GetParam();
    TTempDir dir;
    const std::vector<TPictureItem> items = MixedPictures(dir);
    ConversionSettings settings;
    settings.paperChoice = c.paperChoice;
    // Applied once per case, before the other settings, so every job count in the loops below uses
    // the same page geometry.
    convert::ApplyPaperChoice(settings, 500, 700);
    settings.merge = c.merge;
    settings.compression = c.compression;
    settings.pageNumbers = c.pageNumbers;
    settings.quality = c.quality;
    settings.title = "Same bytes";
    // Fixes the creation date and file identifier; without it the identifier is random (see the
    // next test) and runs could never match byte for byte.
    const TSourceDateEpoch epoch("1700000000");

    for (const bool toFolder : {false, true})
    {
        SCOPED_TRACE(toFolder ? "per page" : "one file");
        std::vector<std::vector<std::uint8_t>> first;
        for (const int jobs : {1, 2, 8})
        {
            SCOPED_TRACE(jobs);
            // Each job count writes to its own target, for example out2.pdf or pages8, so no run
            // overwrites another's output.
            const fs::path target = dir / ((toFolder ? "pages" : "out") + std::to_string(jobs) +
                                           (toFolder ? "" : ".pdf"));
            TQuietListener listener;
            const auto documents = Convert(items, settings, target, toFolder, jobs, listener);
            // Progress counts the pictures in order; the unreadable one is named once.
            std::vector<int> expectedProgress(items.size());
            for (std::size_t i = 0; i < items.size(); ++i)
                expectedProgress[i] = static_cast<int>(i);
            EXPECT_EQ(listener.progress, expectedProgress);
            EXPECT_EQ(listener.unreadable, std::vector<fs::path>{dir / "broken.jpg"});
            ASSERT_FALSE(documents.empty());
            // The one-thread run is the reference: its documents are kept in first and checked
            // once for the date, validity and picture count.
            if (jobs == 1)
            {
                first = documents;
                const std::string text(documents[0].begin(), documents[0].end());
                // 2023-11-14 22:13:20 UTC.
                EXPECT_NE(text.find("/CreationDate (D:20231114221320)"), std::string::npos);
                if (!toFolder)
                {
                    EXPECT_TRUE(testsupport::QpdfCheck(target));
                    // Eight pictures drawn: the unreadable one is an empty cell.
                    std::size_t drawn = 0;
                    for (const auto& page : testsupport::InspectPdf(target))
                        drawn += page.images.size();
                    EXPECT_EQ(drawn, items.size() - 1);
                }
                continue;
            }
            // Any other job count must give the same number of documents with identical bytes.
            ASSERT_EQ(documents.size(), first.size());
            for (std::size_t i = 0; i < documents.size(); ++i)
                EXPECT_TRUE(documents[i] == first[i]) << "document " << i << " differs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TConversionJobThreads,
    testing::Values(TLayoutCase{"A4JpegOnePerPage", 4, "None", pdf::TCompression::Jpeg, false, 20},
                    TLayoutCase{"GridWithNumbers", 4, "2 x 2", pdf::TCompression::Jpeg, true, 60},
                    TLayoutCase{"CustomPageGridFax", 13, "2 x 3", pdf::TCompression::G4, true, 100},
                    TLayoutCase{"PictureSizedLzw", 12, "None", pdf::TCompression::Lzw, true, 0},
                    TLayoutCase{"RunLengthAndRaw", 4, "1 x 2", pdf::TCompression::Rle, false, 20}),
    testsupport::TCaseName());

TEST(TConversionJobThreads, TheFileIdentifierFollowsTheContentsOnlyWithSourceDateEpoch)
{
    TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "p.jpg", 40, 30, kRed);
    const std::vector<TPictureItem> items = {{dir / "p.jpg"}};
    // Converts the single picture with two jobs into dir/name and returns the 32 characters after
    // "/ID [<", or an empty string when no /ID entry is found.
    const auto idOf = [&](const char* name)
    {
        TQuietListener listener;
        convert::TJobOptions options;
        options.jobs = 2;
        EXPECT_TRUE(convert::RunConversion(items, {}, {dir / name, {}}, listener, options).success);
        const std::string text = testsupport::ReadFileText(dir / name);
        const std::size_t at = text.find("/ID [<");
        return at == std::string::npos ? std::string() : text.substr(at + 6, 32);
    };
    const std::string random1 = idOf("a.pdf");
    const std::string random2 = idOf("b.pdf");
    EXPECT_EQ(random1.size(), 32u);
    // Without SourceDateEpoch, two runs on the same input must get different identifiers.
    EXPECT_NE(random1, random2);
    {
        // With the epoch set, identical contents yield identical lowercase-hex identifiers, and
        // the creation date is the epoch itself.
        const TSourceDateEpoch epoch("0");
        const std::string fixed1 = idOf("c.pdf");
        EXPECT_EQ(fixed1, idOf("d.pdf"));
        EXPECT_EQ(fixed1.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_NE(testsupport::ReadFileText(dir / "c.pdf").find("(D:19700101000000)"),
                  std::string::npos);
    }
    {
        // Not a number of seconds: ignored, the local time and a random identifier as before.
        const TSourceDateEpoch epoch("yesterday");
        EXPECT_NE(idOf("e.pdf"), idOf("f.pdf"));
    }
}

using testsupport::TFailingSource;

// Writes count photos, pic1.jpg up to picN.jpg at 320 by 240, each given as an item holding only
// its path.
std::vector<TPictureItem> Photos(const TTempDir& dir, int count)
{
    std::vector<TPictureItem> items;
    for (int i = 1; i <= count; ++i)
    {
        const fs::path file = dir / ("pic" + std::to_string(i) + ".jpg");
        testsupport::WritePhotoJpeg(file, 320, 240, static_cast<unsigned>(i));
        items.push_back({file});
    }
    return items;
}

TEST(TConversionJobThreads, AFailureOnAWorkerEndsTheJobAsItWouldOnOneThread)
{
    TTempDir dir;
    const std::vector<TPictureItem> items = Photos(dir, 12);
    // items[5] is pic6.jpg; reading it throws bad_alloc on whichever worker picks it up.
    const TFailingSource failing(items[5].path);
    convert::TJobOptions options;
    options.jobs = 4;

    // One document: the old file stays as it was and nothing is left beside it.
    const fs::path out = dir / "out" / "album.pdf";
    fs::create_directory(dir / "out");
    testsupport::WriteFileText(out, "the user's old document");
    TQuietListener listener;
    // The failing source, as last argument, replaces the default reader for this run.
    auto outcome = convert::RunConversion(items, {}, {out, {}}, listener, options, failing);
    EXPECT_EQ(outcome.end, convert::TConversionEnd::Failed);
    EXPECT_EQ(testsupport::ReadFileText(out), "the user's old document");
    // Only album.pdf remains in the folder, so no staged file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);

    // Per page: exactly the five pages before the failing picture.
    fs::create_directory(dir / "pages");
    // Same listener and source again; the failure at pic6 must limit the output to pic1.pdf
    // through pic5.pdf, although other workers may already have read later pictures.
    outcome = convert::RunConversion(items, {}, {{}, dir / "pages"}, listener, options, failing);
    EXPECT_EQ(outcome.end, convert::TConversionEnd::Failed);
    ASSERT_EQ(outcome.files.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(outcome.files[static_cast<std::size_t>(i)],
                  dir / "pages" / ("pic" + std::to_string(i + 1) + ".pdf"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "pages"), fs::directory_iterator()), 5);
}

TEST(TConversionJobThreads, AFailingSaveLeavesTheOldFileByteIdentical)
{
    TTempDir dir;
    const std::vector<TPictureItem> items = Photos(dir, 16);
    const fs::path out = dir / "out" / "album.pdf";
    fs::create_directory(dir / "out");
    // Bytes i * 31 truncated to eight bits give a fixed pattern, so any partial overwrite shows up
    // in the comparison below.
    std::vector<std::uint8_t> old(3000);
    for (std::size_t i = 0; i < old.size(); ++i)
        old[i] = static_cast<std::uint8_t>(i * 31);
    testsupport::WriteFileBytes(out, old);
    ConversionSettings settings;
    settings.compression = pdf::TCompression::None; // far beyond the limit below
    // Runs the lambda with written files limited to 64 KiB; status 0 means the job reported
    // Failed, and 1 means it ended any other way.
    const int status = testsupport::RunWithFileSizeLimit(
        64 * 1024,
        [&]
        {
            TQuietListener listener;
            convert::TJobOptions options;
            options.jobs = 4;
            const auto outcome =
                convert::RunConversion(items, settings, {out, {}}, listener, options);
            return outcome.end == convert::TConversionEnd::Failed ? 0 : 1;
        });
    EXPECT_EQ(status, 0);
    // Although the save failed while writing, the old bytes are intact and no staged file remains
    // in the folder.
    EXPECT_EQ(testsupport::ReadFileBytes(out), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "out"), fs::directory_iterator()), 1);
}

} // namespace
