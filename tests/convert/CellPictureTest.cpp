/*
 * Checks that LoadCellPicture reads a picture no larger than its grid cell keeps, then scales it
 * to the cell. A recording frame source wraps the default reader, passes every call through and
 * stores each ReadFrame request. The tests can then compare the requested bounds with the bitmap
 * finally left in the cell. Each case starts a one-cell grid with StartPageGrid before loading,
 * then checks the request and the cell.
 */
#include "convert/CellPicture.h"
#include "convert/IFrameSource.h"
#include "convert/PageGrid.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using testsupport::TTempDir;

// The library's reader, remembering the requests it was given.
class TRecordingSource : public convert::IFrameSource
{
public:
    std::optional<imaging::TReadResult> ProbeSize(const fs::path& path, int frame) const override
    {
        return convert::DefaultFrameSource().ProbeSize(path, frame);
    }
    imaging::TReadResult ReadFrame(const fs::path& path, const imaging::TReadRequest& request,
                                   imaging::TIEBitmap& bitmap) const override
    {
        requests.push_back(request);
        return convert::DefaultFrameSource().ReadFrame(path, request, bitmap);
    }
    // Mutable so the const ReadFrame override can append to it; one entry per read, in call order.
    mutable std::vector<imaging::TReadRequest> requests;
};

struct TRequestCase
{
    const char* name;
    int quality;
    int rotation;
    int maxWidth, maxHeight; // the request, in the file's upright orientation
    int pixelWidth, pixelHeight;
};
void PrintTo(const TRequestCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReducedReadTest : public testing::TestWithParam<TRequestCase>
{
};

// A 3000 x 2000 JPEG in a 555 x 770 cell: read no larger than kept, then brought to size.
TEST_P(ReducedReadTest, AsksTheReaderForNoMoreThanItKeeps)
{
    // Static so the 3000 x 2000 photo is written once and shared by every parameter case.
    static TTempDir dir;
    static const fs::path photo = []
    {
        testsupport::WriteSolidJpeg(dir / "photo.jpg", 3000, 2000, {200, 100, 50});
        return dir / "photo.jpg";
    }();
    const TRequestCase& c = GetParam();
    convert::PageGrid grid;
    convert::StartPageGrid(grid, 555, 770, 0, 1, 1);
    TRecordingSource source;
    const convert::TCellLoad load =
        convert::LoadCellPicture(grid, 0, {photo, 0, c.rotation}, c.quality, source);
    ASSERT_TRUE(load.placed);
    // One load must make exactly one read; a second read would mean the reduced request was
    // retried.
    ASSERT_EQ(source.requests.size(), 1u);
    EXPECT_EQ(source.requests[0].maxWidth, c.maxWidth);
    EXPECT_EQ(source.requests[0].maxHeight, c.maxHeight);
    EXPECT_EQ(grid.Cell(0).bitmap.Width(), c.pixelWidth);
    EXPECT_EQ(grid.Cell(0).bitmap.Height(), c.pixelHeight);
}

// In the turned case the request is upright (1217 x 811) while the kept bitmap is swapped to 810 x
// 1216. Quality 100 asks for 0 x 0 and keeps all 3000 x 2000 pixels.
const TRequestCase kRequestCases[] = {
    {"Quality20", 20, 0, 1045, 697, 1044, 696},
    {"Quality20Turned", 20, 90, 1217, 811, 810, 1216},
    {"Quality0", 0, 0, 556, 371, 555, 370},
    {"Quality100ReadsAll", 100, 0, 0, 0, 3000, 2000},
};

INSTANTIATE_TEST_SUITE_P(LoadCellPicture, ReducedReadTest, testing::ValuesIn(kRequestCases),
                         testsupport::TCaseName());

TEST(LoadCellPicture, CellWithoutRoomIsNotRead)
{
    TTempDir dir;
    testsupport::WriteSolidJpeg(dir / "p.jpg", 40, 40, {});
    convert::PageGrid grid;
    convert::StartPageGrid(grid, 40, 40, 28, 1, 1);
    TRecordingSource source;
    const convert::TCellLoad load = convert::LoadCellPicture(grid, 0, {dir / "p.jpg"}, 20, source);
    // Lacking room differs from a failed read, so both flags stay false.
    EXPECT_FALSE(load.placed);
    EXPECT_FALSE(load.unreadable);
    EXPECT_EQ(grid.Cell(0).placedWidth, 0);
    EXPECT_TRUE(grid.Cell(0).bitmap.IsEmpty());
}

} // namespace
