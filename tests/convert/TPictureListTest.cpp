/*
 * Tests the picture list model. The list makes one item per frame of a file, each with a sort key,
 * a caption and a tag. The tests cover turning items, sorting, moving a selection with MoveOrder
 * and Reorder, the thumbnail grid's geometry and hit testing, and scanning a folder and sorting a
 * batch. AppendFile takes a path and a frame count, so most files need not exist; only the TIFF
 * test and the folder tests write real files into a temporary folder. Each test builds its own
 * list, and the tables run as gtest parameters named after their cases.
 */
#include "convert/TPictureList.h"
#include "convert/TFolderScan.h"

#include "imaging/TFormatRegistry.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using convert::TPictureList;
using convert::TThumbnailGrid;
using testsupport::TTempDir;

// Collects the captions in list order, the form in which the sort and remove tests compare the
// list.
std::vector<std::string> Captions(const TPictureList& list)
{
    std::vector<std::string> captions;
    for (const auto& item : list.Items())
        captions.push_back(item.Caption());
    return captions;
}

// ---- items made from files ----

// A three-page TIFF in a folder whose name holds "::": the frames stay what they are.
TEST(TPictureList, ThreePageTiffGivesOneItemPerFrame)
{
    TTempDir dir;
    // SourceReference also joins the path and the frame index with "::"; the expected value is the
    // whole path followed by "::" and the index, so an earlier "::" in the path does not move the
    // frame.
    const fs::path folder = dir / "a::b";
    fs::create_directory(folder);
    const fs::path file = folder / "scan.tif";
    testsupport::WriteTiff(file, {testsupport::SolidTiffPage(8, 8, {255, 0, 0}),
                                  testsupport::SolidTiffPage(8, 8, {0, 255, 0}),
                                  testsupport::SolidTiffPage(8, 8, {0, 0, 255})});

    TPictureList list;
    // CountFrames reads the real file, here 3, and AppendFile makes one item per frame.
    list.AppendFile(file, imaging::CountFrames(file));

    ASSERT_EQ(list.Count(), 3u);
    const char* keys[] = {"scan.tif0000", "scan.tif0001", "scan.tif0002"};
    const char* captions[] = {"1 - scan.tif", "2 - scan.tif", "3 - scan.tif"};
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto& item = list.Item(i);
        EXPECT_EQ(item.SortKey(), keys[i]);
        EXPECT_EQ(item.Caption(), captions[i]);
        // Tags of a multi-frame file are 1000 times the one-based frame number plus the turn in
        // degrees, so frame 2 turned to 270 has tag 2270.
        EXPECT_EQ(item.Tag(), 1000 * static_cast<int>(i + 1));
        EXPECT_EQ(item.SourceReference(), file.string() + "::" + std::to_string(i));
        // GetItemSource gives the path, the zero-based frame and the rotation in degrees.
        const convert::TPictureItem source = list.GetItemSource(i);
        EXPECT_EQ(source.path, file);
        EXPECT_EQ(source.frame, static_cast<int>(i));
        EXPECT_EQ(source.rotation, 0);
    }
}

TEST(TPictureList, SingleFrameFileHasTagZeroAndNoNumber)
{
    TPictureList list;
    // AppendFile returns the ids of the items it made; the same file appended twice still gets two
    // distinct ids, and IndexOf maps an id back to a position.
    const auto first = list.AppendFile("/pictures/photo.jpg", 1);
    const auto second = list.AppendFile("/pictures/photo.jpg", 1); // no duplicate check
    ASSERT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Item(0).SortKey(), "photo.jpg0000");
    EXPECT_EQ(list.Item(0).Caption(), "photo.jpg");
    // A single-frame file has tag 0 and a caption without the "n - " prefix, yet its sort key
    // still carries frame 0000.
    EXPECT_EQ(list.Item(0).Tag(), 0);
    EXPECT_NE(first.at(0), second.at(0));
    EXPECT_EQ(list.IndexOf(second.at(0)), 1u);
}

TEST(TPictureList, SourceBeyondTheEndIsEmpty)
{
    TPictureList list;
    list.AppendFile("/p/a.png", 1);
    list.RotateItem(0, +90);
    EXPECT_EQ(list.GetItemSource(0).rotation, 90);
    // Index 1 is past the only item, so GetItemSource returns an item with an empty path and zero
    // frame and rotation instead of failing.
    const convert::TPictureItem past = list.GetItemSource(1);
    EXPECT_TRUE(past.path.empty());
    EXPECT_EQ(past.frame, 0);
    EXPECT_EQ(past.rotation, 0);
}

TEST(TPictureList, FrameKeysKeepFourDigitsAtLeast)
{
    TPictureList list;
    list.AppendFile("/p/anim.gif", 1000);
    // The frame index is zero-padded to at least four digits. Caption and tag use the one-based
    // number, so item 999 is "1000 - anim.gif" with tag 1000 × 1000.
    EXPECT_EQ(list.Item(9).SortKey(), "anim.gif0009");
    EXPECT_EQ(list.Item(999).SortKey(), "anim.gif0999");
    EXPECT_EQ(list.Item(999).Caption(), "1000 - anim.gif");
    EXPECT_EQ(list.Item(999).Tag(), 1000000);
}

TEST(TPictureList, RemoveIgnoresDuplicatesAndIndicesPastTheEnd)
{
    TPictureList list;
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        list.AppendFile(fs::path("/p") / name, 1);
    // Index 3 repeated and 17, past the four items, are ignored; only b.png and d.png are removed.
    list.Remove({3, 1, 3, 17});
    EXPECT_EQ(Captions(list), (std::vector<std::string>{"a.png", "c.png"}));
    EXPECT_FALSE(list.IndexOf(2).has_value()); // b.png's id is gone
}

TEST(TPictureList, SnapshotCarriesTurnAndSizeUpToTheLimit)
{
    TPictureList list;
    list.AppendFile("/p/a.png", 1);
    list.AppendFile("/p/b.tif", 2);
    // Item gives write access, so the width and height set here flow into the snapshot.
    list.Item(1).width = 640;
    list.Item(1).height = 480;
    // A turn of -90 is kept within 0..359: 0 - 90 gives a rotation of 270.
    list.RotateItem(1, -90);
    // The list holds three items (a.png and the two frames of b.tif); Snapshot(2) copies the first
    // two, and Snapshot(99) gives all three.
    const auto snapshot = list.Snapshot(2);
    ASSERT_EQ(snapshot.size(), 2u);
    EXPECT_EQ(snapshot[1].path, "/p/b.tif");
    EXPECT_EQ(snapshot[1].frame, 0);
    EXPECT_EQ(snapshot[1].rotation, 270);
    EXPECT_EQ(snapshot[1].width, 640);
    EXPECT_EQ(snapshot[1].height, 480);
    EXPECT_EQ(list.Snapshot(99).size(), 3u);
}

// ---- turning ----

struct TTurnCase
{
    // The tag before the turn, the turn in degrees (+90 or -90) and the tag expected after it.
    int tag, delta, expected;
};
void PrintTo(const TTurnCase& c, std::ostream* os)
{
    *os << c.tag << (c.delta > 0 ? "+" : "") << c.delta;
}

class RotatedTag : public testing::TestWithParam<TTurnCase>
{
};

TEST_P(RotatedTag, StaysAQuarterTurnAndKeepsTheFrame)
{
    // The thousands, which hold the frame, are kept and only the remainder wraps: 3270 + 90 gives
    // 3000, and 2000 - 90 gives 2270.
    EXPECT_EQ(convert::RotatedTag(GetParam().tag, GetParam().delta), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TPictureList, RotatedTag,
                         testing::Values(TTurnCase{0, -90, 270}, TTurnCase{270, +90, 0},
                                         TTurnCase{90, -90, 0}, TTurnCase{0, +90, 90},
                                         TTurnCase{180, -90, 90}, TTurnCase{2000, -90, 2270},
                                         TTurnCase{3270, +90, 3000}, TTurnCase{1180, +90, 1270}));

TEST(TPictureList, FourClockwiseTurnsComeBackUpright)
{
    TPictureList list;
    list.AppendFile("/p/scan.tif", 2);
    std::vector<int> seen;
    for (int turn = 0; turn < 4; ++turn)
    {
        // Item 1 is the second frame with tag 2000, and each clockwise turn steps its rotation
        // 270, 180, 90, 0.
        list.RotateItem(1, -90);
        seen.push_back(list.Item(1).Tag());
    }
    EXPECT_EQ(seen, (std::vector<int>{2270, 2180, 2090, 2000}));
    // Turning one frame leaves the other frame of the same file untouched.
    EXPECT_EQ(list.Item(0).Tag(), 1000);
}

// ---- sorting ----

struct TSortCase
{
    const char* name;
    std::vector<std::string> files;
    bool ascending;
    std::vector<std::string> expected; // captions
};
void PrintTo(const TSortCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each file here has one frame, so its caption is its name. The keys compare text, not numbers:
// "10.jpg" comes before "2.jpg" because '1' precedes '2'.
const TSortCase kSortCases[] = {
    {"letters_fold_case", {"B.jpg", "a.jpg", "C.jpg"}, true, {"a.jpg", "B.jpg", "C.jpg"}},
    {"descending", {"B.jpg", "a.jpg", "C.jpg"}, false, {"C.jpg", "B.jpg", "a.jpg"}},
    // Folding to upper case puts '_' (0x5F) after the letters, as the earlier editions did.
    {"underscore_after_letters", {"_x.jpg", "b.jpg", "A.jpg"}, true, {"A.jpg", "b.jpg", "_x.jpg"}},
    // GB order (pinyin for level-1 characters): 啊 B0A1 before 吧 B0C9; by code point it is
    // the other way round (U+554A > U+5427).
    {"hanzi_in_pinyin_order",
     {"\xE5\x90\xA7.jpg", "\xE5\x95\x8A.jpg", "z.jpg"},
     true,
     {"z.jpg", "\xE5\x95\x8A.jpg", "\xE5\x90\xA7.jpg"}},
    {"digits_before_letters", {"b.jpg", "10.jpg", "2.jpg"}, true, {"10.jpg", "2.jpg", "b.jpg"}},
};

class SortItems : public testing::TestWithParam<TSortCase>
{
};

TEST_P(SortItems, ByKey)
{
    TPictureList list;
    for (const std::string& name : GetParam().files)
        list.AppendFile(fs::path("/p") / name, 1);
    list.Sort(GetParam().ascending);
    EXPECT_EQ(Captions(list), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TPictureList, SortItems, testing::ValuesIn(kSortCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TPictureList, SortingBothWaysKeepsTheFramesOfAFileInOrderAndTheirTurns)
{
    TPictureList list;
    list.AppendFile("/p/scan.tif", 3);
    list.AppendFile("/p/a.jpg", 1);
    list.RotateItem(1, +90);
    // Item 1, the second frame turned +90 to tag 2090, keeps its tag after sorting moves it to
    // index 2 behind a.jpg.
    list.Sort(true);
    EXPECT_EQ(Captions(list),
              (std::vector<std::string>{"a.jpg", "1 - scan.tif", "2 - scan.tif", "3 - scan.tif"}));
    EXPECT_EQ(list.Item(2).Tag(), 2090);

    // Descending turns the files round, not the pages of a document.
    list.Sort(false);
    // The files swap places while frames 1 to 3 stay ascending, so descending is not the ascending
    // list reversed.
    EXPECT_EQ(Captions(list),
              (std::vector<std::string>{"1 - scan.tif", "2 - scan.tif", "3 - scan.tif", "a.jpg"}));
}

// ---- moving the selection ----

struct TMoveCase
{
    const char* name;
    std::vector<std::size_t> selected;
    std::size_t insertIndex;
    // nullopt where MoveOrder refuses the move; otherwise the new order as old indices.
    std::optional<std::vector<std::size_t>> expected;
};
void PrintTo(const TMoveCase& c, std::ostream* os)
{
    *os << c.name;
}

// For a list of six, "middle" moves 0 and 1 before old item 4, giving 2, 3, 0, 1, 4, 5. An
// insertion index held by a selected item, or an empty selection, is refused.
const TMoveCase kMoveCases[] = {
    {"before_first", {2, 4}, 0, std::vector<std::size_t>{2, 4, 0, 1, 3, 5}},
    {"middle", {0, 1}, 4, std::vector<std::size_t>{2, 3, 0, 1, 4, 5}},
    {"backwards_into_middle", {5}, 1, std::vector<std::size_t>{0, 5, 1, 2, 3, 4}},
    {"right_after_the_selected_block", {1, 2}, 3, std::vector<std::size_t>{0, 1, 2, 3, 4, 5}},
    {"scattered_gather_before_item", {0, 3, 5}, 2, std::vector<std::size_t>{1, 0, 3, 5, 2, 4}},
    {"end", {0, 3}, 6, std::vector<std::size_t>{1, 2, 4, 5, 0, 3}},
    {"past_the_end_is_the_end", {1}, 40, std::vector<std::size_t>{0, 2, 3, 4, 5, 1}},
    {"selection_order_does_not_matter", {4, 2}, 0, std::vector<std::size_t>{2, 4, 0, 1, 3, 5}},
    {"onto_a_selected_item_refused", {1, 2}, 2, std::nullopt},
    {"nothing_selected_refused", {}, 3, std::nullopt},
};

class MoveOrder : public testing::TestWithParam<TMoveCase>
{
};

TEST_P(MoveOrder, SelectedItemsTogetherInListOrder)
{
    // MoveOrder takes the list size, the selected indices and the index to insert before; an index
    // at or past the size means the end.
    EXPECT_EQ(convert::MoveOrder(6, GetParam().selected, GetParam().insertIndex),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(TPictureList, MoveOrder, testing::ValuesIn(kMoveCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TPictureList, ReorderRefusesWhatIsNoPermutation)
{
    TPictureList list;
    list.AppendFile("/p/a.png", 2);
    // Reorder needs a permutation of all positions; a repeat or a vector shorter than the two
    // items throws std::logic_error.
    EXPECT_THROW(list.Reorder({0, 0}), std::logic_error);
    EXPECT_THROW(list.Reorder({1}), std::logic_error);
    list.Reorder({1, 0});
    // {1, 0} puts old item 1, frame 1, in first place.
    EXPECT_EQ(list.Item(0).frame, 1);
}

// ---- the grid of cells ----

// The list panel is 686 pixels wide: 7 columns; the 126 spare pixels shared by 8 gaps of 15.
TEST(TThumbnailGrid, PaddedColumnsOfTheListPanel)
{
    const TThumbnailGrid grid = TThumbnailGrid::ForWidth(686);
    EXPECT_EQ(grid.columns, 7);
    EXPECT_EQ(grid.left, 15);
    EXPECT_EQ(grid.pitchX, 95);
    EXPECT_EQ(grid.top, 6);
    EXPECT_EQ(grid.pitchY, 106);
    // Item 8 sits in row 1, column 1 of seven: its left is 15 + 95 = 110 and its top is 6 + 106 =
    // 112.
    EXPECT_EQ(grid.CellLeft(8), 110);
    EXPECT_EQ(grid.CellTop(8), 112);
    // Fifteen items fill three rows (7, 7 and 1), so the height is the top margin plus three row
    // pitches.
    EXPECT_EQ(grid.ContentHeight(15), 6 + 3 * 106);

    // At 50 pixels one column still fits, and the left margin falls to 6.
    const TThumbnailGrid narrow = TThumbnailGrid::ForWidth(50);
    EXPECT_EQ(narrow.columns, 1);
    EXPECT_EQ(narrow.left, 6);
}

struct TPointCase
{
    int x, y;
    std::size_t count;
    long item;
    std::size_t insertion;
};
void PrintTo(const TPointCase& c, std::ostream* os)
{
    *os << "(" << c.x << "," << c.y << ") of " << c.count;
}

class GridPoint : public testing::TestWithParam<TPointCase>
{
};

TEST_P(GridPoint, ItemAndInsertionIndex)
{
    const TThumbnailGrid grid = TThumbnailGrid::ForWidth(686);
    const TPointCase& c = GetParam();
    // ItemAt gives -1 where no item box is hit, while InsertionIndexAt still gives the index where
    // a drop would land.
    EXPECT_EQ(grid.ItemAt(c.x, c.y, c.count), c.item);
    EXPECT_EQ(grid.InsertionIndexAt(c.x, c.y, c.count), c.insertion);
}

// The first box spans x 15..94 and y 6..105, so the gaps between boxes hit no item. A point right
// of a row's last column inserts after that row, which is 7 for the first row.
INSTANTIATE_TEST_SUITE_P(
    TThumbnailGrid, GridPoint,
    testing::Values(TPointCase{15, 6, 20, 0, 0},      // top-left corner of the first box
                    TPointCase{94, 105, 20, 0, 0},    // bottom-right pixel of the first box
                    TPointCase{100, 6, 20, -1, 0},    // spacing right of the first box
                    TPointCase{15, 111, 20, -1, 0},   // spacing below the first box
                    TPointCase{110, 6, 20, 1, 1},     // second box
                    TPointCase{15, 112, 20, 7, 7},    // first box of the second row
                    TPointCase{680, 6, 20, -1, 7},    // right of the last column: row's end
                    TPointCase{500, 6, 3, -1, 3},     // empty cell after the last item
                    TPointCase{15, 1000, 10, -1, 10}, // far below: the end
                    TPointCase{0, 0, 10, -1, 0},      // above and left of the first cell
                    TPointCase{300, 20, 0, -1, 0}));  // empty list

// ---- folders and batches ----

TEST(TFolderScan, PictureFilesDirectlyInTheFolder)
{
    TTempDir dir;
    for (const char* name : {"b.png", "a.JPG", ".hidden.jpg", "notes.txt", "movie.avi"})
        testsupport::WriteFileText(dir / name, "x");
    fs::create_directory(dir / "sub.jpg");
    testsupport::WriteFileText(dir / "sub.jpg" / "inner.jpg", "x");
    fs::create_symlink(dir / "a.JPG", dir / "link.jpg");
    fs::create_symlink(dir / "gone.png", dir / "dangling.png");

    // Links to pictures count, as do hidden names and upper-case extensions. A folder named like a
    // picture, files inside it, other extensions and a dangling link are left out.
    std::vector<fs::path> found = convert::ScanFolder(dir.Path());
    // The scan's order is not relied on; sorting makes the comparison independent of it.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<fs::path>{dir / ".hidden.jpg", dir / "a.JPG", dir / "b.png",
                                            dir / "link.jpg"}));

    // An empty path gives an empty list, while a missing folder throws EFolderScanError.
    EXPECT_TRUE(convert::ScanFolder({}).empty());
    EXPECT_THROW(convert::ScanFolder(dir / "missing"), convert::EFolderScanError);
}

TEST(TFolderScan, BatchSortedByWholePathWithoutCase)
{
    // The tests run in the C locale: the ASCII-folded paths compare by byte.
    const std::vector<fs::path> sorted =
        convert::SortBatch({"/y/a.jpg", "/x/c.jpg", "/x/B.jpg", "/x/a.jpg", "/x/b.jpg"});
    // The whole path is compared, so /y/a.jpg comes last. B.jpg and b.jpg fold equal, and the
    // result puts B.jpg first.
    EXPECT_EQ(sorted,
              (std::vector<fs::path>{"/x/a.jpg", "/x/B.jpg", "/x/b.jpg", "/x/c.jpg", "/y/a.jpg"}));
}

} // namespace
