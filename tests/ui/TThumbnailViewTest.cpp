// The thumbnail view on its own: selection by mouse and keys, drag reordering, drawing of
// small and turned pictures, thumbnails delivered by item id, dropped file lists.
#include "UiTestSupport.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "ui/TFileUris.h"
#include "ui/TThumbnailLoader.h"
#include "ui/TThumbnailView.h"

#include <QApplication>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <png.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using testsupport::TTempDir;
using ui::TThumbnailView;

// A view 690 x 400 (seven columns) holding `count` items whose files do not exist.
std::unique_ptr<TThumbnailView> MakeView(int count)
{
    // The 690 pixel width fixes seven columns; the Shift+Down and empty-area expectations below
    // depend on that count.
    auto view = std::make_unique<TThumbnailView>();
    view->resize(690, 400);
    view->show();
    for (int i = 0; i < count; ++i)
        view->AppendFile("/no/such/folder/p" + std::to_string(i) + ".png", 1);
    return view;
}

void SendMouse(TThumbnailView& view, QEvent::Type type, QPoint point, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The event is sent straight to the viewport, which receives the view's mouse input, so its
    // effect is visible as soon as the call returns.
    QMouseEvent event(type, point, view.viewport()->mapToGlobal(point), button, buttons, modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

void Click(TThumbnailView& view, long index, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Index -1: the empty area right of the last item of the first row.
    const QPoint point = index >= 0 ? view.CellRect(std::size_t(index)).center()
                                    : QPoint(view.viewport()->width() - 3, 50);
    // The press reports the button both as the one pressed and as held, while the release reports
    // nothing held, as real mouse events do.
    SendMouse(view, QEvent::MouseButtonPress, point, button, button, modifiers);
    SendMouse(view, QEvent::MouseButtonRelease, point, button, Qt::NoButton, modifiers);
}

std::vector<std::size_t> Order(const TThumbnailView& view)
{
    std::vector<std::size_t> order;
    // Drops the leading "p" of the stem, for example "p12.png" gives stem "p12" and then 12, so
    // the result lists original numbers in their current order.
    for (const auto& item : view.List().Items())
        order.push_back(std::stoul(item.path.stem().string().substr(1)));
    return order;
}

// ---- selection by mouse ----

struct TClickCase
{
    const char* name;
    // Order matters here: the first entry anchors Shift ranges and Ctrl adds new items at the end.
    std::vector<std::size_t> before; // selection order
    long index;                      // -1: empty area
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::size_t> after;
    // -1 means no current item.
    long current;
};
void PrintTo(const TClickCase& c, std::ostream* os)
{
    *os << c.name;
}

// Trace the Shift cases: with {2, 7}, clicking 4 ranges from 2 to 4; with {7, 2} it ranges from 7
// down to 4, and the current item stays 7 rather than the clicked 4.
const TClickCase kClickCases[] = {
    {"empty_area_clears", {1, 3}, -1, Qt::LeftButton, Qt::NoModifier, {}, -1},
    {"ctrl_removes_a_selected_item", {2, 5, 7}, 5, Qt::LeftButton, Qt::ControlModifier, {2, 7}, 7},
    {"ctrl_adds_at_the_end", {5, 2}, 0, Qt::LeftButton, Qt::ControlModifier, {5, 2, 0}, 0},
    {"shift_ranges_from_the_first_selected",
     {2, 7},
     4,
     Qt::LeftButton,
     Qt::ShiftModifier,
     {2, 3, 4},
     4},
    {"shift_ranges_down_to_the_click",
     {7, 2},
     4,
     Qt::LeftButton,
     Qt::ShiftModifier,
     {4, 5, 6, 7},
     7},
    {"shift_without_selection_selects_alone", {}, 4, Qt::LeftButton, Qt::ShiftModifier, {4}, 4},
    {"click_on_selected_keeps_all_for_dragging",
     {5, 8},
     5,
     Qt::LeftButton,
     Qt::NoModifier,
     {5, 8},
     8},
    {"click_on_unselected_selects_it_alone", {5, 8}, 6, Qt::LeftButton, Qt::NoModifier, {6}, 6},
    {"right_click_on_unselected_selects_it_alone",
     {5, 8},
     6,
     Qt::RightButton,
     Qt::NoModifier,
     {6},
     6},
    {"right_click_on_selected_keeps_the_selection",
     {5, 8},
     8,
     Qt::RightButton,
     Qt::NoModifier,
     {5, 8},
     8},
    {"right_click_on_empty_area_keeps_the_selection",
     {5},
     -1,
     Qt::RightButton,
     Qt::NoModifier,
     {5},
     5},
    {"middle_button_does_nothing", {5}, 6, Qt::MiddleButton, Qt::NoModifier, {5}, 5},
};

class ViewClick : public testing::TestWithParam<TClickCase>
{
};

TEST_P(ViewClick, SelectsByTheListRules)
{
    const TClickCase& c = GetParam();
    const auto view = MakeView(12);
    // The cases that leave the selection as it was (middle button, click on a selected item)
    // expect the last listed item to be current, so SetSelection makes its last entry current.
    view->SetSelection(c.before);
    QSignalSpy menu(view.get(), &TThumbnailView::ContextMenuRequested);
    Click(*view, c.index, c.button, c.modifiers);
    EXPECT_EQ(view->SelectedIndices(), c.after);
    EXPECT_EQ(view->CurrentIndex(), c.current);
    // Every right click, whether on an item or on the empty area, asks for the menu exactly once;
    // no other button asks for it.
    EXPECT_EQ(menu.count(), c.button == Qt::RightButton ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(TThumbnailView, ViewClick, testing::ValuesIn(kClickCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// ---- dragging ----

struct TDragCase
{
    const char* name;
    std::vector<std::size_t> selected;
    std::size_t pressOn;
    long dropCell; // the item whose cell the mouse is released over; -1: far below the last
    // Whether ItemsMoved fires; a refused drop emits nothing and leaves the order as it was.
    bool moved;
    std::vector<std::size_t> order;
};
void PrintTo(const TDragCase& c, std::ostream* os)
{
    *os << c.name;
}

// For "to_the_front" the press is on 8, yet 4 and 8 both move and keep their list order 4, 8;
// dropping onto a selected item changes nothing.
const TDragCase kDragCases[] = {
    {"two_before_a_later_item", {1, 2}, 1, 6, true, {0, 3, 4, 5, 1, 2, 6, 7, 8, 9}},
    {"to_the_front", {4, 8}, 8, 0, true, {4, 8, 0, 1, 2, 3, 5, 6, 7, 9}},
    {"onto_a_selected_item_refused", {1, 2}, 1, 2, false, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    {"past_the_last_to_the_end", {0, 3}, 3, -1, true, {1, 2, 4, 5, 6, 7, 8, 9, 0, 3}},
};

class ViewDrag : public testing::TestWithParam<TDragCase>
{
};

TEST_P(ViewDrag, MovesTheSelectedItemsTogether)
{
    const TDragCase& c = GetParam();
    const auto view = MakeView(10);
    view->SetSelection(c.selected);
    QSignalSpy moved(view.get(), &TThumbnailView::ItemsMoved);
    // A ten-item list fills two rows, so the point 390 pixels down used for -1 lies below every
    // cell.
    const QPoint press = view->CellRect(c.pressOn).center();
    // The left quarter of a cell: the insertion index of that cell.
    const QPoint drop = c.dropCell >= 0
                            ? view->CellRect(std::size_t(c.dropCell)).topLeft() + QPoint(10, 50)
                            : QPoint(view->viewport()->width() - 5, 390);
    SendMouse(*view, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // A 12 pixel move passes the ten-pixel threshold, so the drag has begun before the mouse
    // reaches the drop point.
    SendMouse(*view, QEvent::MouseMove, press + QPoint(12, 0), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(view->IsDragging());
    SendMouse(*view, QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton);
    SendMouse(*view, QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(Order(*view), c.order);
    EXPECT_EQ(moved.count(), c.moved ? 1 : 0);
    EXPECT_EQ(view->SelectedCount(), c.selected.size()); // they stay selected
}

INSTANTIATE_TEST_SUITE_P(TThumbnailView, ViewDrag, testing::ValuesIn(kDragCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TThumbnailView, DragStartsAfterTenPixelsAndADisarmedPressDragsNothing)
{
    const auto view = MakeView(10);
    const QPoint press = view->CellRect(1).center();
    SendMouse(*view, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // (9, -9) is about 12.7 pixels away in a straight line yet starts no drag, while (0, 10) does,
    // so the threshold is checked on each axis separately at ten pixels.
    SendMouse(*view, QEvent::MouseMove, press + QPoint(9, -9), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(view->IsDragging());
    SendMouse(*view, QEvent::MouseMove, press + QPoint(0, 10), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(view->IsDragging());
    SendMouse(*view, QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);

    // A modal window opened between the press and the next move: no drag afterwards.
    SendMouse(*view, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Disarming clears the pending press, so even a 40 pixel move afterwards starts nothing.
    view->DisarmDrag();
    SendMouse(*view, QEvent::MouseMove, press + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(view->IsDragging());
}

// ---- keys ----

TEST(TThumbnailView, KeysReportAndCtrlASelectsNothing)
{
    const auto view = MakeView(12);
    QSignalSpy deleted(view.get(), &TThumbnailView::DeleteKeyPressed);
    QSignalSpy inserted(view.get(), &TThumbnailView::InsertKeyPressed);
    QSignalSpy selectAll(view.get(), &TThumbnailView::SelectAllKeyPressed);
    QSignalSpy pasted(view.get(), &TThumbnailView::PasteKeyReleased);

    // Ctrl+A is ignored and reports nothing, while Alt+A is the combination that reports
    // select-all.
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedCount(), 0u);
    EXPECT_EQ(selectAll.count(), 0);
    QTest::keyClick(view.get(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(selectAll.count(), 1);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    QTest::keyClick(view.get(), Qt::Key_Insert);
    EXPECT_EQ(deleted.count(), 1);
    EXPECT_EQ(inserted.count(), 1);

    // Ctrl+V pastes on the key's release; the releases of a held key's repeats do not.
    QTest::keyPress(view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pasted.count(), 0);
    // A release flagged as auto-repeat is what a held key sends between repeats; it must not
    // paste.
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_V, Qt::ControlModifier, QStringLiteral("v"),
                     /*autorep=*/true);
    QApplication::sendEvent(view.get(), &repeat);
    EXPECT_EQ(pasted.count(), 0);
    QTest::keyRelease(view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pasted.count(), 1);

    // Ctrl let go before V still pastes; V alone does not.
    QTest::keyPress(view.get(), Qt::Key_V, Qt::ControlModifier);
    // The V release arrives with no modifier held, yet it pastes, while V pressed without Ctrl
    // does not, so the paste depends on Ctrl being down when V was pressed.
    QTest::keyRelease(view.get(), Qt::Key_Control, Qt::NoModifier);
    QTest::keyRelease(view.get(), Qt::Key_V, Qt::NoModifier);
    EXPECT_EQ(pasted.count(), 2);
    QTest::keyClick(view.get(), Qt::Key_V);
    EXPECT_EQ(pasted.count(), 2);
}

TEST(TThumbnailView, ArrowKeysMoveTheCurrentItemAndShiftExtends)
{
    const auto view = MakeView(12); // seven columns
    QTest::keyClick(view.get(), Qt::Key_Right);
    // With no current item yet, Right goes to the first item, not the second.
    EXPECT_EQ(view->SelectedIndices(), (std::vector<std::size_t>{0})); // none yet: the first
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(view->SelectedIndices(), (std::vector<std::size_t>{1}));
    // With seven columns, Down from 1 lands on 8 and Shift selects the whole range from 1 to 8.
    QTest::keyClick(view.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->SelectedIndices(), (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(view->CurrentIndex(), 8);
    // Ctrl+Right moves the current item to 9 and adds it while keeping the range: 8 items plus 1
    // gives 9.
    QTest::keyClick(view.get(), Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(view->SelectedCount(), 9u);
    EXPECT_EQ(view->CurrentIndex(), 9);
    QTest::keyClick(view.get(), Qt::Key_End);
    EXPECT_EQ(view->SelectedIndices(), (std::vector<std::size_t>{11}));
    QTest::keyClick(view.get(), Qt::Key_Home);
    EXPECT_EQ(view->SelectedIndices(), (std::vector<std::size_t>{0}));
    // Up from the first row leaves the current item at 0 instead of going negative or wrapping.
    QTest::keyClick(view.get(), Qt::Key_Up); // stays within the list
    EXPECT_EQ(view->CurrentIndex(), 0);
}

TEST(TThumbnailView, HintIsTheFullPath)
{
    const auto view = MakeView(3);
    const QPoint point = view->CellRect(2).center();
    QHelpEvent help(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
    QApplication::sendEvent(view->viewport(), &help);
    // The hint shows the path as it was appended, even though that file does not exist.
    EXPECT_EQ(QToolTip::text(), QStringLiteral("/no/such/folder/p2.png"));
    QToolTip::hideText();
}

// ---- removing keeps selection and current item right ----

TEST(TThumbnailView, RemovingReseatsTheCurrentItem)
{
    const auto view = MakeView(6);
    // The current item is 2, the last entry. Removing 2 and 5 shifts 4 down to 3, and the removed
    // current item is reseated onto that former 4, now at 3.
    view->SetSelection({1, 4, 2});
    view->RemoveItems({2, 5});
    EXPECT_EQ(view->SelectedIndices(), (std::vector<std::size_t>{1, 3})); // 4 moved to 3
    EXPECT_EQ(view->CurrentIndex(), 3);
    // Removing the former 1 and 4 leaves the originals 0 and 3 and no current item.
    view->RemoveSelected();
    EXPECT_EQ(view->CurrentIndex(), -1);
    EXPECT_EQ(Order(*view), (std::vector<std::size_t>{0, 3}));
}

// ---- thumbnails ----

void WaitForThumbnails(TThumbnailView& view)
{
    // Loads are requested only for the cells on screen, and the helper then blocks until the
    // loader has finished them.
    view.RequestVisibleThumbnails();
    view.Loader().WaitForDone();
}

struct TCentreCase
{
    int width, height;
    QPoint offset; // of the picture within its cell
};
void PrintTo(const TCentreCase& c, std::ostream* os)
{
    *os << c.width << "x" << c.height;
}

class SmallPicture : public testing::TestWithParam<TCentreCase>
{
};

// Halves are rounded to the even neighbour: (80 - 41) / 2 = 19.5 -> 20, (80 - 43) / 2 = 18.5
// -> 18; a picture at least 80 wide fills the width.
TEST_P(SmallPicture, DrawnAtItsOwnSizeCentred)
{
    const TCentreCase& c = GetParam();
    TTempDir dir;
    const fs::path file = dir / "small.png";
    testsupport::WriteSolidPng(file, c.width, c.height, {255, 0, 0});
    const auto view = MakeView(0);
    view->AppendFile(file, 1);
    WaitForThumbnails(*view);
    ASSERT_TRUE(view->HasThumbnail(0));
    EXPECT_EQ(view->ThumbnailSize(0), QSize(c.width, c.height));
    const QRect cell = view->CellRect(0);
    EXPECT_EQ(view->PictureRect(0), QRect(cell.topLeft() + c.offset, QSize(c.width, c.height)));
}

// The picture area is 80 square. Vertically, 40x30 gives (80 - 30) / 2 = 25, 43x31 gives 24.5,
// rounded to the even 24, and 80x40 gives 20.
INSTANTIATE_TEST_SUITE_P(TThumbnailView, SmallPicture,
                         testing::Values(TCentreCase{40, 30, {20, 25}},
                                         TCentreCase{41, 30, {20, 25}},
                                         TCentreCase{43, 31, {18, 24}},
                                         TCentreCase{80, 40, {0, 20}}));

TEST(TThumbnailView, LargePictureIsShrunkIntoThePictureArea)
{
    TTempDir dir;
    const fs::path file = dir / "large.jpg";
    testsupport::WriteSolidJpeg(file, 400, 200, {0, 0, 255});
    const auto view = MakeView(0);
    view->AppendFile(file, 1);
    WaitForThumbnails(*view);
    // 400x200 is scaled to fit 80 wide, keeping its 2:1 shape, which gives 80x40.
    EXPECT_EQ(view->ThumbnailSize(0), QSize(80, 40));
    EXPECT_EQ(view->List().Item(0).width, 400); // the full size is learned on the way
    EXPECT_EQ(view->List().Item(0).height, 200);
}

QColor PixelIn(const QImage& image, QPoint point)
{
    return image.pixelColor(point);
}

bool NearColour(const QColor& a, const QColor& b)
{
    // Each channel may differ by up to 39, which allows for blending at the picture's edges.
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// A 40 x 20 picture, left half red, right half blue, turned a quarter counter-clockwise: blue
// on top, red below, white where the square is not covered.
TEST(TThumbnailView, TurnedPictureIsDrawnTurnedAndTheSelectionFramed)
{
    TTempDir dir;
    const fs::path file = dir / "halves.png";
    testsupport::TPngPicture picture;
    picture.width = 40;
    picture.height = 20;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            picture.rows.insert(picture.rows.end(), {std::uint8_t(x < 20 ? 255 : 0), 0,
                                                     std::uint8_t(x < 20 ? 0 : 255)});
    testsupport::WritePng(file, picture);
    const auto view = MakeView(0);
    view->AppendFile(file, 1);
    WaitForThumbnails(*view);
    const QRect cell = view->CellRect(0);

    // Upright, the 40x20 picture sits at offset (20, 30) in the cell; x 25 is 5 pixels into the
    // red half and x 55 is 35 pixels in, in the blue half.
    QImage upright = view->viewport()->grab().toImage();
    EXPECT_TRUE(NearColour(PixelIn(upright, cell.topLeft() + QPoint(25, 40)), Qt::red));
    EXPECT_TRUE(NearColour(PixelIn(upright, cell.topLeft() + QPoint(55, 40)), Qt::blue));

    // Turned, the picture is 20x40 at offset (30, 20), so y 25 lies in the upper half (blue), y 55
    // in the lower half (red), and x 22 lies left of the picture, on white.
    view->RotateItem(0, +90);
    view->SelectOnly(0);
    const QImage turned = view->viewport()->grab().toImage();
    EXPECT_TRUE(NearColour(PixelIn(turned, cell.topLeft() + QPoint(40, 25)), Qt::blue));
    EXPECT_TRUE(NearColour(PixelIn(turned, cell.topLeft() + QPoint(40, 55)), Qt::red));
    EXPECT_EQ(PixelIn(turned, cell.topLeft() + QPoint(22, 40)), QColor(Qt::white));
    // The frame is drawn just outside the cell: one pixel up and left of its corner is framed, two
    // pixels is white.
    EXPECT_EQ(PixelIn(turned, cell.topLeft() + QPoint(-1, -1)), TThumbnailView::kSelectionColor);
    EXPECT_EQ(PixelIn(turned, cell.bottomRight() + QPoint(2, 2)), TThumbnailView::kSelectionColor);
    EXPECT_EQ(PixelIn(turned, cell.topLeft() + QPoint(-2, -2)), QColor(Qt::white));
}

// A thumbnail that arrives after its item was removed never lands on another item.
TEST(TThumbnailView, ThumbnailOfARemovedItemIsDropped)
{
    TTempDir dir;
    const fs::path picture = dir / "picture.png";
    testsupport::WriteSolidPng(picture, 30, 30, {0, 255, 0});
    const auto view = MakeView(0);
    view->AppendFile(picture, 1);
    // The load for the green picture is started and its item removed; a missing file then takes
    // index 0, so a thumbnail placed by position would land on it.
    view->RequestVisibleThumbnails(); // on its way
    view->RemoveItems({0});
    view->AppendFile(dir / "missing.png", 1);
    WaitForThumbnails(*view);
    // Lets queued deliveries arrive before checking that index 0 shows only its own failure.
    uitest::ProcessEvents();
    EXPECT_TRUE(view->ThumbnailFailed(0));
    EXPECT_TRUE(view->ThumbnailSize(0).isEmpty());
}

// ---- files dropped from other programs ----

TEST(TThumbnailView, DropKeepsPictureFilesOnlyWithTheirBytes)
{
    TTempDir dir;
    fs::create_directory(dir / "folder");
    // Together with the folders, the 280 character name makes a path longer than 300 bytes, which
    // must come back whole.
    const std::string longName = std::string(280, 'x') + ".jpg";
    const fs::path longPath = dir / "deep" / longName;
    const auto view = MakeView(0);
    std::vector<std::vector<fs::path>> dropped;
    QObject::connect(view.get(), &TThumbnailView::FilesDropped,
                     [&dropped](const std::vector<fs::path>& files) { dropped.push_back(files); });

    QMimeData data;
    const QByteArray base =
        QUrl::fromLocalFile(QString::fromStdString(dir.Path().string())).toEncoded();
    // None of the picture entries exist on disk: b.png and both .jpg entries come back while the
    // folder and notes.txt do not, so entries are kept by name rather than by existence.
    data.setData(ui::TFileUris::kUriListFormat, base + "/folder\r\n" + base + "/b.png\r\n" + base +
                                                    "/notes.txt\r\n" + base + "/%FF%FE.jpg\r\n" +
                                                    base + "/deep/" +
                                                    QByteArray::fromStdString(longName) + "\r\n");
    const QPoint point(20, 20);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);

    ASSERT_EQ(dropped.size(), 1u);
    // The %FF%FE escapes come back as raw bytes, not converted through any text encoding.
    EXPECT_EQ(dropped[0], (std::vector<fs::path>{dir / "b.png", dir / "\xFF\xFE.jpg", longPath}));
    EXPECT_GT(longPath.string().size(), 300u);

    QMimeData text;
    // Plain text holding a path is not a file list, so the drag is refused on entry.
    text.setText(QStringLiteral("/tmp/a.png"));
    QDragEnterEvent plain(point, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &plain);
    EXPECT_FALSE(plain.isAccepted());
}

// ---- file lists ----

struct TUriCase
{
    const char* name;
    QByteArray uri;
    std::string path; // empty: not a local file
};
void PrintTo(const TUriCase& c, std::ostream* os)
{
    *os << c.name;
}

class FileUri : public testing::TestWithParam<TUriCase>
{
};

TEST_P(FileUri, LocalPathBytes)
{
    EXPECT_EQ(ui::TFileUris::PathFromFileUri(GetParam().uri).string(), GetParam().path);
}

// Only an empty host or "localhost" counts as local; %23 becomes "#" only after the path is
// parsed, and an escaped NUL is refused because a path cannot hold one.
INSTANTIATE_TEST_SUITE_P(
    TFileUris, FileUri,
    testing::Values(TUriCase{"plain", "file:///pictures/a.jpg", "/pictures/a.jpg"},
                    TUriCase{"escaped_blank", "file:///a%20b.jpg", "/a b.jpg"},
                    TUriCase{"localhost", "file://localhost/x.png", "/x.png"},
                    TUriCase{"other_host", "file://server/x.png", ""},
                    TUriCase{"short_form", "file:/x.png", "/x.png"},
                    TUriCase{"upper_case_scheme", "FILE:///X.PNG", "/X.PNG"},
                    TUriCase{"not_utf8", "file:///%FF.png", "/\xFF.png"},
                    TUriCase{"escaped_hash_kept", "file:///a%23b.png", "/a#b.png"},
                    TUriCase{"nul_refused", "file:///a%00b.png", ""},
                    TUriCase{"web_address", "https://example.org/a.png", ""},
                    TUriCase{"relative", "file:a.png", ""}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(TFileUris, BothClipboardFormats)
{
    // Comment lines and blank lines are skipped, and the last line needs no trailing CRLF.
    EXPECT_EQ(ui::TFileUris::PathsFromUriList("# comment\r\nfile:///a.png\r\n\r\nfile:///b.png"),
              (std::vector<fs::path>{"/a.png", "/b.png"}));
    // The GNOME format starts with an action line ("copy") and separates URIs with LF only;
    // escapes are decoded as in the URI list.
    EXPECT_EQ(ui::TFileUris::PathsFromGnomeCopiedFiles("copy\nfile:///a.png\nfile:///c%20d.gif"),
              (std::vector<fs::path>{"/a.png", "/c d.gif"}));
    QMimeData picture;
    // Image data with no URI list counts as no file list and yields no paths.
    picture.setImageData(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_FALSE(ui::TFileUris::HoldsFileList(&picture));
    EXPECT_TRUE(ui::TFileUris::PathsFromMimeData(&picture).empty());
}

} // namespace
