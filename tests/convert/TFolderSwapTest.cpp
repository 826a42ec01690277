// A target folder that is moved away or replaced by a symbolic link while the pictures are read:
// the document goes where the user pointed or the conversion fails, and nothing ever lands in
// the folder the link leads to.

#include "convert/TConversionJob.h"
#include "platform/TFileReplacement.h"

#include "support/ConversionFixtures.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using convert::TPictureItem;
using testsupport::FileNamesIn;
using testsupport::TQuietListener;
using testsupport::TTempDir;

enum class TSwap
{
    LinkElsewhere, // the folder is moved away and a symbolic link to another folder takes its name
    MovedAway,     // the folder is moved away and nothing takes its name
};

// The library's reader; reading the picture swapAt first does the swap.
class TSwappingSource : public convert::IFrameSource
{
public:
    TSwappingSource(fs::path swapAt, fs::path folder, fs::path moved, fs::path elsewhere,
                    TSwap swap)
        : m_swapAt(std::move(swapAt)), m_folder(std::move(folder)), m_moved(std::move(moved)),
          m_elsewhere(std::move(elsewhere)), m_swap(swap)
    {
    }
    std::optional<imaging::TReadResult> ProbeSize(const fs::path& path, int frame) const override
    {
        return convert::DefaultFrameSource().ProbeSize(path, frame);
    }
    imaging::TReadResult ReadFrame(const fs::path& path, const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        if (path == m_swapAt && !m_swapped)
        {
            m_swapped = true;
            fs::rename(m_folder, m_moved);
            if (m_swap == TSwap::LinkElsewhere)
                fs::create_directory_symlink(m_elsewhere, m_folder);
        }
        return convert::DefaultFrameSource().ReadFrame(path, request, bitmap);
    }
    bool Swapped() const { return m_swapped; }

private:
    fs::path m_swapAt;
    fs::path m_folder;
    fs::path m_moved;
    fs::path m_elsewhere;
    TSwap m_swap;
    mutable bool m_swapped = false;
};

struct TSwapCase
{
    const char* name;
    bool perPage;
    TSwap swap;
    bool namedStaging; // as on file systems without unnamed files
};
void PrintTo(const TSwapCase& c, std::ostream* os)
{
    *os << c.name;
}

const TSwapCase kSwapCases[] = {
    {"document-link", false, TSwap::LinkElsewhere, false},
    {"document-link-named-staging", false, TSwap::LinkElsewhere, true},
    {"document-moved", false, TSwap::MovedAway, false},
    {"per-page-link", true, TSwap::LinkElsewhere, false},
    {"per-page-link-named-staging", true, TSwap::LinkElsewhere, true},
    {"per-page-moved", true, TSwap::MovedAway, false},
};

class TargetFolderSwapped : public testing::TestWithParam<TSwapCase>
{
protected:
    void SetUp() override
    {
        platform::TFileReplacement::UseNamedStagingOnly(GetParam().namedStaging);
    }
    void TearDown() override { platform::TFileReplacement::UseNamedStagingOnly(false); }
};

TEST_P(TargetFolderSwapped, NothingLandsWhereTheLinkLeads)
{
    const TSwapCase& c = GetParam();
    TTempDir dir;
    std::vector<TPictureItem> items;
    for (int i = 1; i <= 4; ++i)
    {
        const fs::path file = dir / ("pic" + std::to_string(i) + ".jpg");
        testsupport::WriteSolidJpeg(file, 60, 40, {200, 40, 40});
        items.push_back({file});
    }
    const fs::path folder = dir / "out";
    const fs::path moved = dir / "out-moved";
    const fs::path elsewhere = dir / "elsewhere";
    fs::create_directory(folder);
    fs::create_directory(elsewhere);
    testsupport::WriteFileText(folder / "doc.pdf", "the user's old document");
    convert::TConversionTarget target;
    if (c.perPage)
        target.outputFolder = folder;
    else
        target.outputFile = folder / "doc.pdf";

    // The swap comes with the third picture: in one-file-per-page mode two pages are written.
    const TSwappingSource source(items[2].path, folder, moved, elsewhere, c.swap);
    TQuietListener listener;
    convert::TJobOptions options;
    options.jobs = 1;
    const convert::TConversionOutcome outcome = convert::RunConversion(
        items, convert::ConversionSettings{}, target, listener, options, source);
    ASSERT_TRUE(source.Swapped());

    EXPECT_FALSE(outcome.success);
    EXPECT_NE(outcome.cause.find("folder was moved or replaced"), std::string::npos)
        << outcome.cause;
    EXPECT_TRUE(FileNamesIn(elsewhere).empty());
    // The folder the user pointed at holds the old document and the pages written before the
    // swap, and no staged file.
    std::set<std::string> expected = {"doc.pdf"};
    if (c.perPage)
        expected.insert({"pic1.pdf", "pic2.pdf"});
    EXPECT_EQ(FileNamesIn(moved), expected);
    EXPECT_EQ(testsupport::ReadFileText(moved / "doc.pdf"), "the user's old document");
}

INSTANTIATE_TEST_SUITE_P(TConversionJob, TargetFolderSwapped, testing::ValuesIn(kSwapCases),
                         testsupport::TCaseName());

} // namespace
