/*
 * Tests the layout preview window: each test writes flat or two-colour PNGs into a fresh temporary
 * folder, builds a TPreviewRequest, hands it to DrawPreview, then uses WaitForReads to pump events
 * until PendingReads reaches zero before checking pixels of PageImage. Near tolerates resampling,
 * while HasDarkPixel looks only for the grey ink of the page number. Further tests cover the
 * window's fixed geometry, mask, moving by its title band, shadow and ownership. The
 * LayoutPreviewFromMainWindow fixture builds a TFrmVelmora over a temporary program folder holding
 * the shipped language files, and checks the preview that its BtnPrev opens and that its settings
 * redraw.
 */
#include "UiTestSupport.h"

#include "ui/TFrmPreviewPDF.h"
#include "ui/TFrmVelmora.h"
#include "ui/TLanguageApplier.h"
#include "ui/TPreviewPageView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TFormShadow.h"
#include "ui/kit/TSpinEdit.h"

#include "support/PreviewRequests.h"
#include "support/TestPictures.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <png.h>

namespace
{

using convert::TPictureItem;
using convert::TPreviewRequest;
using testsupport::TRgb;
using ui::TFrmPreviewPDF;

// Pure primaries sit far apart in every channel, so Near never confuses one with another; kWhite
// is compared exactly, because untouched background must be plain white.
const TRgb kRed{255, 0, 0};
const TRgb kGreen{0, 255, 0};
const TRgb kBlue{0, 0, 255};
const TRgb kYellow{255, 255, 0};
const TRgb kWhite{255, 255, 255};

// Drops alpha so the pixel compares directly with the TRgb constants.
TRgb PixelAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

// Close enough to the colour for a resampled flat picture.
bool Near(TRgb a, TRgb b)
{
    // Each channel may differ by up to 8: a resampled red of (250, 3, 2) still counts as kRed,
    // while yellow (255, 255, 0) is 255 away from red in green.
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

// Whether the rectangle holds ink of the page number: grey to black pixels (the small figure
// is drawn smoothed, so its strokes are grey rather than black).
bool HasDarkPixel(const QImage& image, const QRect& area)
{
    // QRect's right() and bottom() are inclusive, so QRect(176, 483, 7, 9) scans x 176 to 182 and
    // y 483 to 491.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            // Only neutral pixels with equal channels below 180 count, so red (255, 0, 0) and the
            // other test colours never pass, and white (255, 255, 255) is excluded.
            if (qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel) && qRed(pixel) < 180)
                return true;
        }
    return false;
}

// Scans the whole image and stops at the first near match; a false result proves the colour
// appears nowhere on the page.
bool HasColour(const QImage& image, TRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Near(PixelAt(image, x, y), colour))
                return true;
    return false;
}

// A PNG whose left half is one colour and right half another, to see which way it is turned.
void WriteTwoColourPng(const std::filesystem::path& path, int width, int height, TRgb left,
                       TRgb right)
{
    // Rows are filled as packed 8-bit RGB, three bytes per pixel, one row after another, matching
    // PNG_COLOR_TYPE_RGB.
    testsupport::TPngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // With a width of 60, columns 0 to 29 get the left colour and 30 to 59 the right.
            const TRgb& c = x < width / 2 ? left : right;
            picture.rows.push_back(static_cast<std::uint8_t>(c.r));
            picture.rows.push_back(static_cast<std::uint8_t>(c.g));
            picture.rows.push_back(static_cast<std::uint8_t>(c.b));
        }
    testsupport::WritePng(path, picture);
}

// The remaining TPictureItem fields keep their defaults; only
// ListSizeHoldsThePlaceUntilTheReadArrives also sets a listed width and height.
TPictureItem Item(const std::filesystem::path& path, int rotation = 0)
{
    TPictureItem item;
    item.path = path;
    item.rotation = rotation;
    return item;
}

// Each test gets its own m_dir, so pictures of one test never reach the cache of another.
class LayoutPreviewWindow : public testing::Test
{
protected:
    // Lets the reads arrive and the page be drawn again.
    void WaitForReads(const TFrmPreviewPDF& window)
    {
        QElapsedTimer clock;
        clock.start();
        // Polls for at most 10 s; each round runs events for up to 20 ms, so delivered reads are
        // handled, and sleeps 2 ms between rounds.
        while (window.PendingReads() > 0 && clock.elapsed() < 10000)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        // One more pass handles anything the last delivery posted before PendingReads is checked.
        QCoreApplication::processEvents();
        ASSERT_EQ(window.PendingReads(), 0);
    }

    testsupport::TTempDir m_dir;
};

using testsupport::A4PreviewRequest;

TEST_F(LayoutPreviewWindow, A4PageWithOnePictureAndItsNumber)
{
    testsupport::WriteSolidPng(m_dir / "red.png", 300, 200, kRed);
    TFrmPreviewPDF window;
    window.DrawPreview(A4PreviewRequest({Item(m_dir / "red.png")}));
    WaitForReads(window);

    const QImage& page = window.PageImage();
    // A 300 x 200 picture on the A4 request yields a 353 x 500 page image.
    ASSERT_EQ(page.size(), QSize(353, 500));
    // The picture is 178 x 119 at (87, 190): corners inside, one pixel beyond each edge white.
    for (const QPoint inside :
         {QPoint(87, 190), QPoint(264, 190), QPoint(87, 308), QPoint(264, 308), QPoint(176, 250)})
        EXPECT_TRUE(Near(PixelAt(page, inside.x(), inside.y()), kRed))
            << inside.x() << "," << inside.y();
    // These points lie one pixel beyond the picture's edges: 87 - 1 = 86, 87 + 178 = 265, 190 - 1
    // = 189 and 190 + 119 = 309.
    for (const QPoint outside :
         {QPoint(86, 250), QPoint(265, 250), QPoint(176, 189), QPoint(176, 309), QPoint(5, 5)})
        EXPECT_EQ(PixelAt(page, outside.x(), outside.y()), kWhite)
            << outside.x() << "," << outside.y();
    // The number "1", 7 pixels high, has its top-left corner at (176, 483).
    EXPECT_TRUE(HasDarkPixel(page, QRect(176, 483, 7, 9)));
    // Together these three rectangles cover the whole page apart from the band around the number,
    // so no other ink may appear; the red picture never counts as ink because its channels differ.
    EXPECT_FALSE(HasDarkPixel(page, QRect(0, 400, 170, 100)));
    EXPECT_FALSE(HasDarkPixel(page, QRect(190, 400, 163, 100)));
    EXPECT_FALSE(HasDarkPixel(page, QRect(0, 0, 353, 480)));

    // The view shows the page shrunk to its height, centred.
    EXPECT_EQ(window.ImageEnView1->PageRect(), QRect(122, 0, 297, 421));
}

// The cases pair position 0 with top left, 4 with centre and 8 with bottom right.
struct TGridCase
{
    const char* name;
    int position;
    QPoint red, green, turned; // top-left corners of the three pictures
};
// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const TGridCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs PicturesClosedUpAtTheAnchor once per entry of kGridCases, with the fixture's m_dir and
// WaitForReads.
class LayoutPreviewGrid : public LayoutPreviewWindow, public testing::WithParamInterface<TGridCase>
{
};

// A 400 x 300 page without margin, "2 x 2": red 100 x 50, green 400 x 100 (drawn 200 x 50) and
// a 60 x 120 picture, blue on the left and yellow on the right, turned a quarter counter-
// clockwise (drawn 120 x 60: yellow above, blue below). The block is 320 x 110.
TEST_P(LayoutPreviewGrid, PicturesClosedUpAtTheAnchor)
{
    // Column 0 is 120 wide (the turned picture's 120 beats red's 100) and column 1 is 200 wide;
    // the rows are 50 and 60 high, which gives the 320 x 110 block.
    testsupport::WriteSolidPng(m_dir / "red.png", 100, 50, kRed);
    testsupport::WriteSolidPng(m_dir / "green.png", 400, 100, kGreen);
    WriteTwoColourPng(m_dir / "turned.png", 60, 120, kBlue, kYellow);
    TPreviewRequest request;
    request.pageWidth = 400;
    request.pageHeight = 300;
    request.rows = 2;
    request.columns = 2;
    request.position = GetParam().position;
    request.pictures = {Item(m_dir / "red.png"), Item(m_dir / "green.png"),
                        Item(m_dir / "turned.png", 90)};
    TFrmPreviewPDF window;
    window.DrawPreview(request);
    WaitForReads(window);

    const QImage& page = window.PageImage();
    ASSERT_EQ(page.size(), QSize(400, 300));
    const TGridCase& c = GetParam();
    // The sample points sit 2 to 3 pixels inside each corner, so smoothed edges do not matter.
    EXPECT_TRUE(Near(PixelAt(page, c.red.x() + 2, c.red.y() + 2), kRed));
    EXPECT_TRUE(Near(PixelAt(page, c.red.x() + 97, c.red.y() + 47), kRed));
    // The red picture is centred in its column, 120 wide.
    EXPECT_EQ(PixelAt(page, c.red.x() + 105, c.red.y() + 25), kWhite);
    EXPECT_TRUE(Near(PixelAt(page, c.green.x() + 2, c.green.y() + 2), kGreen));
    EXPECT_TRUE(Near(PixelAt(page, c.green.x() + 197, c.green.y() + 47), kGreen));
    // Offset 50 lies just below green's 50-pixel height, in the empty second-row cell of column 1.
    EXPECT_EQ(PixelAt(page, c.green.x() + 100, c.green.y() + 50), kWhite);
    // Turned a quarter counter-clockwise, the right (yellow) half ends up on top: y offset 10 lies
    // in the top half of the 60-pixel height and 50 in the bottom half.
    EXPECT_TRUE(Near(PixelAt(page, c.turned.x() + 60, c.turned.y() + 10), kYellow));
    EXPECT_TRUE(Near(PixelAt(page, c.turned.x() + 60, c.turned.y() + 50), kBlue));
    EXPECT_TRUE(Near(PixelAt(page, c.turned.x() + 2, c.turned.y() + 57), kBlue));
}

// TopLeft puts the block at (0, 0); Centre at ((400 - 320) / 2, (300 - 110) / 2) = (40, 95);
// BottomRight at (80, 190). Red is 10 further right, green 120 further right and the turned
// picture 50 lower.
const TGridCase kGridCases[] = {
    {"TopLeft", 0, {10, 0}, {120, 0}, {0, 50}},
    {"Centre", 4, {50, 95}, {160, 95}, {40, 145}},
    {"BottomRight", 8, {90, 190}, {200, 190}, {80, 240}},
};

INSTANTIATE_TEST_SUITE_P(LayoutPreviewWindow, LayoutPreviewGrid, testing::ValuesIn(kGridCases),
                         testsupport::TCaseName());

// A half turn swaps the halves of a blue-left, yellow-right picture, so yellow shows on the left
// and blue on the right.
TEST_F(LayoutPreviewWindow, HalfTurnedPictureIsUpsideDown)
{
    WriteTwoColourPng(m_dir / "two.png", 100, 50, kBlue, kYellow);
    TPreviewRequest request;
    request.pageWidth = 200;
    request.pageHeight = 100;
    request.position = 0;
    request.pictures = {Item(m_dir / "two.png", 180)};
    TFrmPreviewPDF window;
    window.DrawPreview(request);
    WaitForReads(window);
    EXPECT_TRUE(Near(PixelAt(window.PageImage(), 10, 25), kYellow));
    EXPECT_TRUE(Near(PixelAt(window.PageImage(), 90, 25), kBlue));
}

// Both items count as reads, including the missing file, and later DrawPreview calls reuse what
// the first reads gave, failures included.
TEST_F(LayoutPreviewWindow, FileChangedOnDiskIsNotReadAgainWhileOpen)
{
    const auto shown = m_dir / "shown.png";
    const auto missing = m_dir / "missing.png";
    testsupport::WriteSolidPng(shown, 100, 100, kRed);
    TPreviewRequest request;
    request.pageWidth = 400;
    request.pageHeight = 200;
    request.columns = 2;
    request.position = 0;
    request.pictures = {Item(shown), Item(missing)};
    TFrmPreviewPDF window;
    window.DrawPreview(request);
    WaitForReads(window);
    EXPECT_EQ(window.ReadCount(), 2);
    EXPECT_TRUE(Near(PixelAt(window.PageImage(), 50, 50), kRed));

    // The shown file is renamed and another picture takes its name; the missing one appears.
    std::filesystem::rename(shown, m_dir / "renamed.png");
    testsupport::WriteSolidPng(shown, 100, 100, kBlue);
    testsupport::WriteSolidPng(missing, 100, 100, kGreen);
    // Recorded so that exactly one more draw, and no new read, can be checked after the files
    // change.
    const int draws = window.DrawCount();
    window.DrawPreview(request);
    WaitForReads(window);
    EXPECT_EQ(window.ReadCount(), 2);
    EXPECT_EQ(window.DrawCount(), draws + 1);
    EXPECT_TRUE(Near(PixelAt(window.PageImage(), 50, 50), kRed));
    // Neither the blue file now under the shown name nor the green file that has appeared is
    // picked up.
    EXPECT_FALSE(HasColour(window.PageImage(), kGreen));
    EXPECT_FALSE(HasColour(window.PageImage(), kBlue));

    // A window opened afresh reads them again.
    TFrmPreviewPDF reopened;
    reopened.DrawPreview(request);
    WaitForReads(reopened);
    EXPECT_TRUE(Near(PixelAt(reopened.PageImage(), 50, 50), kBlue));
    EXPECT_TRUE(HasColour(reopened.PageImage(), kGreen));
}

// A listed width of 100 matches the file, while 50 understates it; the second cell starts at the
// listed width until the read reports 100.
TEST_F(LayoutPreviewWindow, ListSizeHoldsThePlaceUntilTheReadArrives)
{
    testsupport::WriteSolidPng(m_dir / "a.png", 100, 100, kRed);
    testsupport::WriteSolidPng(m_dir / "b.png", 100, 100, kBlue);
    // A 400 x 200 page, "1 x 2", top left: a 100 x 100 first picture puts the second at x 100.
    for (const int listWidth : {100, 50})
    {
        TPreviewRequest request;
        request.pageWidth = 400;
        request.pageHeight = 200;
        request.columns = 2;
        request.position = 0;
        request.pictures = {Item(m_dir / "a.png"), Item(m_dir / "b.png")};
        request.pictures[0].width = request.pictures[0].height = listWidth;
        request.pictures[1].width = request.pictures[1].height = 100;
        TFrmPreviewPDF window;
        window.DrawPreview(request);
        // Nothing is read yet: the boxes stand where the list's sizes put them, blank.
        EXPECT_EQ(window.Layout().Cell(0, 1).placedX, listWidth);
        EXPECT_FALSE(HasColour(window.PageImage(), kRed));
        WaitForReads(window);
        // The size the preview read counts once it is there.
        EXPECT_EQ(window.Layout().Cell(0, 1).placedX, 100);
        EXPECT_TRUE(Near(PixelAt(window.PageImage(), 50, 50), kRed));
        EXPECT_TRUE(Near(PixelAt(window.PageImage(), 150, 50), kBlue));
    }
}

// Sixteen reads start from one DrawPreview, then the window is destroyed. waitForDone lets the
// pool's work finish and ProcessEvents delivers the leftovers; the test passes if nothing breaks.
TEST_F(LayoutPreviewWindow, ClosedWhileReading)
{
    std::vector<TPictureItem> pictures;
    for (int k = 0; k < 16; ++k)
    {
        pictures.push_back(Item(m_dir / ("p" + std::to_string(k) + ".png")));
        testsupport::WriteSolidPng(pictures.back().path, 400, 300, kRed);
    }
    TPreviewRequest request = A4PreviewRequest(pictures);
    request.rows = 4;
    request.columns = 4;
    auto window = std::make_unique<TFrmPreviewPDF>();
    window->DrawPreview(request);
    EXPECT_EQ(window->ReadCount(), 16);
    window.reset();
    // The reads end on their own; what they deliver finds no window.
    QThreadPool::globalInstance()->waitForDone();
    uitest::ProcessEvents();
}

// The two paths differ only in case and have different contents, so each gets its own cache entry
// and colour.
TEST_F(LayoutPreviewWindow, NamesDifferingOnlyInCaseAreTwoPictures)
{
    testsupport::WriteSolidPng(m_dir / "a.PNG", 100, 100, kRed);
    testsupport::WriteSolidPng(m_dir / "a.png", 100, 100, kBlue);
    TPreviewRequest request;
    request.pageWidth = 200;
    request.pageHeight = 100;
    request.columns = 2;
    request.pictures = {Item(m_dir / "a.PNG"), Item(m_dir / "a.png")};
    TFrmPreviewPDF window;
    window.DrawPreview(request);
    WaitForReads(window);
    EXPECT_EQ(window.CachedPictureCount(), 2);
    EXPECT_TRUE(Near(PixelAt(window.PageImage(), 50, 50), kRed));
    EXPECT_TRUE(Near(PixelAt(window.PageImage(), 150, 50), kBlue));
}

// The picture-size choice with a 10 x 10 first picture at 1 % and 1.5 cm: the page is 85 x 85
// and its margins leave no room for a picture.
TEST_F(LayoutPreviewWindow, PageWithoutRoomShowsOnlyTheNumber)
{
    // The same page is drawn once with a readable 10 x 10 picture and once with a file that is not
    // a picture; either way only the number may appear.
    testsupport::WriteSolidPng(m_dir / "tiny.png", 10, 10, kRed);
    testsupport::WriteFileText(m_dir / "unreadable.png", "not a picture");
    for (const auto& path : {m_dir / "tiny.png", m_dir / "unreadable.png"})
    {
        TPreviewRequest request;
        request.pageWidth = 85;
        request.pageHeight = 85;
        request.marginTenths = 15;
        request.pageNumbers = true;
        request.pictures = {Item(path)};
        TFrmPreviewPDF window;
        EXPECT_NO_THROW(window.DrawPreview(request));
        WaitForReads(window);
        const QImage& page = window.PageImage();
        // An 85 x 85 page whose 1.5 cm margins leave no room: no red, the number's ink near the
        // bottom centre, and white elsewhere.
        ASSERT_EQ(page.size(), QSize(85, 85));
        EXPECT_FALSE(HasColour(page, kRed));
        EXPECT_TRUE(HasDarkPixel(page, QRect(42, 67, 8, 10)));
        EXPECT_EQ(PixelAt(page, 20, 20), kWhite);
    }
}

TEST_F(LayoutPreviewWindow, EmptyListGivesABlankPage)
{
    TPreviewRequest request = A4PreviewRequest({});
    TFrmPreviewPDF window;
    window.DrawPreview(request);
    // Nothing needs reading, so the page is complete straight after DrawPreview and no wait is
    // required.
    EXPECT_EQ(window.ReadCount(), 0);
    EXPECT_TRUE(HasDarkPixel(window.PageImage(), QRect(176, 483, 7, 9)));
    EXPECT_FALSE(HasDarkPixel(window.PageImage(), QRect(0, 0, 353, 480)));

    // Redrawn with numbering off, the same page has no ink at all.
    request.pageNumbers = false;
    window.DrawPreview(request);
    EXPECT_FALSE(HasDarkPixel(window.PageImage(), QRect(0, 0, 353, 500)));
}

TEST_F(LayoutPreviewWindow, ControlsAndClosing)
{
    // The QPointer turns null once the window is deleted, which shows whether closing destroys it.
    QPointer<TFrmPreviewPDF> window = new TFrmPreviewPDF;
    EXPECT_EQ(window->size(), QSize(568, 516));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window->ImageEnView1->geometry(), QRect(13, 42, 541, 421));
    EXPECT_EQ(window->BtnOk->geometry(), QRect(445, 476, 109, 27));
    EXPECT_EQ(window->BtnOk->text(), QStringLiteral("OK"));
    EXPECT_EQ(window->BtnSysClose->geometry(), QRect(499, 1, 47, 20));
    EXPECT_EQ(window->LabelMove->geometry(), QRect(0, 0, 568, 42));
    EXPECT_EQ(window->ImageBk->geometry(), QRect(0, 0, 568, 516));
    // The rounded outline leaves out the top row and the leftmost column.
    EXPECT_FALSE(window->mask().contains(QPoint(0, 100)));
    EXPECT_TRUE(window->mask().contains(QPoint(284, 258)));

    window->show();
    window->BtnSysClose->click();
    // The window is null only after deferred deletes are sent, so closing ends in a deferred
    // delete rather than an immediate one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    window = new TFrmPreviewPDF;
    window->show();
    window->BtnOk->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// Every mouse button drags: pressing at (50, 10) and moving to (80, 50) shifts the window by (30,
// 40).
TEST_F(LayoutPreviewWindow, TitleBandMovesTheWindowWithAnyButton)
{
    // Without a window manager to ask (offscreen), the window follows the mouse itself.
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
    {
        TFrmPreviewPDF window;
        window.move(100, 100);
        window.show();
        const QPoint start = window.pos();
        const auto send = [&window](QEvent::Type type, QPoint global, Qt::MouseButton which,
                                    Qt::MouseButtons held)
        {
            // LabelMove starts at the window's (0, 0), so the global position minus the window's
            // position is also the label-local position.
            QMouseEvent event(type, QPointF(global - window.pos()), QPointF(global), which, held,
                              Qt::NoModifier);
            // Events are sent straight to LabelMove, with no event queue or real mouse involved.
            QCoreApplication::sendEvent(window.LabelMove, &event);
        };
        send(QEvent::MouseButtonPress, start + QPoint(50, 10), button, button);
        send(QEvent::MouseMove, start + QPoint(80, 50), Qt::NoButton, button);
        send(QEvent::MouseButtonRelease, start + QPoint(80, 50), button, Qt::NoButton);
        EXPECT_EQ(window.pos(), start + QPoint(30, 40)) << button;
        // Once the button is up, the mouse moves alone.
        send(QEvent::MouseMove, start + QPoint(200, 200), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(window.pos(), start + QPoint(30, 40)) << button;
    }
}

TEST_F(LayoutPreviewWindow, ShadowInTheWindowsColour)
{
    TFrmPreviewPDF window;
    ASSERT_NE(window.Shadow(), nullptr);
    // (0x4A, 0x79, 0xA1) is (74, 121, 161), the colour the kit test gets from the number 10582346.
    EXPECT_EQ(window.Shadow()->ShadowColor(), QColor(0x4A, 0x79, 0xA1));
    EXPECT_EQ(window.Shadow()->AttachedForm(), &window);
}

// Although the preview is a top-level window, deleting its owner deletes it too.
TEST_F(LayoutPreviewWindow, ClosesWithItsOwner)
{
    auto owner = std::make_unique<QWidget>();
    QPointer<TFrmPreviewPDF> window = new TFrmPreviewPDF(owner.get());
    EXPECT_TRUE(window->isWindow());
    owner.reset();
    EXPECT_TRUE(window.isNull());
}

// ---- opened from the main window ----

class LayoutPreviewFromMainWindow : public LayoutPreviewWindow
{
protected:
    // Copies the shipped language files into the temporary program folder before the main window
    // is created, so it finds them there.
    LayoutPreviewFromMainWindow()
    {
        std::filesystem::copy(std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/Languages",
                              m_folder.Path() / "Languages",
                              std::filesystem::copy_options::recursive);
        MakeWindow();
    }

    // A main window of the program folder, in the language its settings file names.
    void MakeWindow(const std::string& language = {})
    {
        m_window.reset();
        if (!language.empty())
            testsupport::WriteFileText(m_folder / "Options.ini",
                                       "[LANGUAGE]\nDefault=" + language + "\n");
        // The program folder is passed with a trailing slash.
        m_window = std::make_unique<ui::TFrmVelmora>(ui::CurrentWindowEdition(),
                                                     m_folder.Path().string() + "/");
    }

    // Adds the files to the list and waits until the batch is in.
    void AddPictures(const std::vector<std::filesystem::path>& files)
    {
        // Adding runs as a batch: poll for up to 10 s until it ends, then require every file to
        // have made it into the list.
        m_window->PictureList().AddPictureFiles(files);
        QElapsedTimer clock;
        clock.start();
        while (m_window->PictureList().IsAddingPictures() && clock.elapsed() < 10000)
        {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        ASSERT_FALSE(m_window->PictureList().IsAddingPictures());
        ASSERT_EQ(m_window->PictureList().PictureCount(), static_cast<int>(files.size()));
    }

    testsupport::TTempDir m_folder;
    std::unique_ptr<ui::TFrmVelmora> m_window;
};

TEST_F(LayoutPreviewFromMainWindow, OpensOnceBesideTheMainWindow)
{
    testsupport::WriteSolidPng(m_dir / "red.png", 300, 200, kRed);
    AddPictures({m_dir / "red.png"});
    m_window->show();
    // The preview is created only by the first BtnPrev click.
    EXPECT_EQ(m_window->PreviewHost().LayoutPreview(), nullptr);
    m_window->SettingsColumn().BtnPrev->click();
    QPointer<TFrmPreviewPDF> preview = m_window->PreviewHost().LayoutPreview();
    ASSERT_NE(preview, nullptr);
    WaitForReads(*preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->LabelCaption->text(),
              QStringLiteral("PDF ") + m_window->SettingsColumn().BtnPrev->text());
    EXPECT_EQ(preview->windowTitle(), preview->LabelCaption->text());
    // Owned by the main window: a dialog-type window transient for it, so the window system
    // keeps it above its owner.
    EXPECT_EQ(preview->windowType(), Qt::Dialog);
    ASSERT_NE(preview->windowHandle(), nullptr);
    EXPECT_EQ(preview->windowHandle()->transientParent(), m_window->windowHandle());
    const QRect area = m_window->screen()->availableGeometry();
    const QRect main = m_window->frameGeometry();
    // The expected position comes from the same PreviewWindowPlace function, fed the screen's
    // available area and the main window's frame.
    const convert::TWindowPlace place =
        convert::PreviewWindowPlace({area.x(), area.y(), area.width(), area.height()},
                                    {main.x(), main.y(), main.width(), main.height()});
    EXPECT_EQ(preview->pos(), QPoint(place.left, place.top));
    // The default page is A4 with 1.0 cm: the picture is drawn 178 x 119 at (87, 190).
    EXPECT_EQ(preview->PageImage().size(), QSize(353, 500));
    EXPECT_TRUE(Near(PixelAt(preview->PageImage(), 87, 190), kRed));
    EXPECT_TRUE(Near(PixelAt(preview->PageImage(), 264, 308), kRed));

    // Clicked again while open: the same window, neither moved nor drawn again.
    preview->move(preview->x() + 7, preview->y() + 5);
    const QPoint moved = preview->pos();
    const int draws = preview->DrawCount();
    m_window->SettingsColumn().BtnPrev->click();
    uitest::ProcessEvents();
    EXPECT_EQ(m_window->PreviewHost().LayoutPreview(), preview.data());
    EXPECT_EQ(preview->pos(), moved);
    EXPECT_EQ(preview->DrawCount(), draws);

    // A layout setting redraws it; once closed, nothing is redrawn and a new click opens anew.
    m_window->SettingsColumn().CheckBoxNum->setChecked(
        !m_window->SettingsColumn().CheckBoxNum->isChecked());
    // Checked without running events: toggling CheckBoxNum redraws the open preview at once.
    EXPECT_EQ(preview->DrawCount(), draws + 1);
    preview->BtnOk->click();
    uitest::ProcessEvents();
    EXPECT_TRUE(preview.isNull());
    EXPECT_EQ(m_window->PreviewHost().LayoutPreview(), nullptr);
    // With the preview closed, the toggle finds no window to redraw; the next click then creates a
    // new one.
    m_window->SettingsColumn().CheckBoxNum->setChecked(
        !m_window->SettingsColumn().CheckBoxNum->isChecked());
    m_window->SettingsColumn().BtnPrev->click();
    EXPECT_NE(m_window->PreviewHost().LayoutPreview(), nullptr);
}

TEST_F(LayoutPreviewFromMainWindow, TakesTheLanguageOfTheMainWindow)
{
    struct TLanguageCase
    {
        const char* language;
        QString ok, closeHint;
        bool boldCaption;
    };
    for (const TLanguageCase& c : {TLanguageCase{"English", "OK", "Close", true},
                                   TLanguageCase{"Chinese", "确定", "关闭", false}})
    {
        // Each pass rebuilds the main window over an Options.ini naming the language.
        MakeWindow(c.language);
        ASSERT_EQ(m_window->CurrentLanguage(), c.language);
        m_window->show();
        m_window->SettingsColumn().BtnPrev->click();
        TFrmPreviewPDF* preview = m_window->PreviewHost().LayoutPreview();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->BtnOk->text(), c.ok) << c.language;
        EXPECT_EQ(preview->BtnSysClose->toolTip(), c.closeHint) << c.language;
        EXPECT_EQ(preview->LabelCaption->text(),
                  QStringLiteral("PDF ") + m_window->SettingsColumn().BtnPrev->text());
        // The caption sits centred in the 32-pixel title band.
        EXPECT_EQ(preview->LabelCaption->font().bold(), c.boldCaption) << c.language;
        // For example, a caption 16 pixels high sits at y 8.
        EXPECT_EQ(preview->LabelCaption->y(), (32 - preview->LabelCaption->height()) / 2);
        EXPECT_EQ(preview->LabelCaption->x(), 21);
    }
}

TEST_F(LayoutPreviewFromMainWindow, FollowsTheListOrder)
{
    testsupport::WriteSolidPng(m_dir / "a.png", 300, 200, kRed);
    testsupport::WriteSolidPng(m_dir / "b.png", 300, 200, kBlue);
    AddPictures({m_dir / "a.png", m_dir / "b.png"});
    m_window->show();
    m_window->SettingsColumn().BtnPrev->click();
    TFrmPreviewPDF* preview = m_window->PreviewHost().LayoutPreview();
    ASSERT_NE(preview, nullptr);
    WaitForReads(*preview);
    EXPECT_TRUE(Near(PixelAt(preview->PageImage(), 176, 250), kRed));
    // Sorted the other way round, the second picture opens the first page.
    m_window->PictureList().BtnDescend->click();
    WaitForReads(*preview);
    EXPECT_TRUE(Near(PixelAt(preview->PageImage(), 176, 250), kBlue));
    EXPECT_EQ(preview->ReadCount(), 2);
}

TEST_F(LayoutPreviewFromMainWindow, RequestFollowsTheControls)
{
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 7; ++i)
    {
        files.push_back(m_dir / ("p" + std::to_string(i) + ".png"));
        // Seven pictures 20 to 26 wide; a 2 x 3 page holds six, so the request carries only the
        // first six.
        testsupport::WriteSolidPng(files.back(), 20 + i, 10, kRed);
    }
    AddPictures(files);
    m_window->SettingsColumn().ComboBoxSize->setCurrentIndex(4); // A4
    m_window->SettingsColumn().ComboBoxMerge->setCurrentIndex(
        m_window->SettingsColumn().ComboBoxMerge->findText("2 x 3"));
    ASSERT_EQ(m_window->SettingsColumn().ComboBoxMerge->currentText(), QStringLiteral("2 x 3"));
    m_window->SettingsColumn().ComboBoxPos->setCurrentIndex(6);
    m_window->SettingsColumn().SpinEditMargin->SetValue(1.5);
    m_window->SettingsColumn().CheckBoxNum->setChecked(true);

    convert::TPreviewRequest request = m_window->PreviewHost().LayoutPreviewRequest();
    // The A4 choice gives a 595 x 842 page; a 1.5 cm margin becomes marginTenths 15.
    EXPECT_EQ(request.pageWidth, 595);
    EXPECT_EQ(request.pageHeight, 842);
    EXPECT_EQ(request.rows, 2);
    EXPECT_EQ(request.columns, 3);
    EXPECT_EQ(request.position, 6);
    EXPECT_EQ(request.marginTenths, 15);
    EXPECT_TRUE(request.pageNumbers);
    ASSERT_EQ(request.pictures.size(), 6u);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(request.pictures[k].path, files[k]);

    // The picture-size choice hides the grid and position lists: one picture, centred.
    m_window->SettingsColumn().ComboBoxSize->setCurrentIndex(convert::kPictureSizeChoice);
    request = m_window->PreviewHost().LayoutPreviewRequest();
    EXPECT_EQ(request.rows, 1);
    EXPECT_EQ(request.columns, 1);
    EXPECT_EQ(request.position, 4);
    ASSERT_EQ(request.pictures.size(), 1u);
    EXPECT_EQ(request.pictures[0].path, files[0]);
}

// The preview reads the page size as the conversion does: from the paper choice, never back
// from the size fields, which only show it.
TEST_F(LayoutPreviewFromMainWindow, PageSizeComesFromTheChoiceNotTheFields)
{
    ui::TSettingsColumn& column = m_window->SettingsColumn();
    column.ComboBoxSize->setCurrentIndex(4); // A4
    // Values the fields never show for A4 prove that neither the request nor the conversion
    // settings read the fields.
    column.SpinEditWidth->SetValue(1000);    // a value the fields never show for A4
    column.SpinEditHeight->SetValue(300);
    const convert::TPreviewRequest request = m_window->PreviewHost().LayoutPreviewRequest();
    const convert::ConversionSettings job = m_window->Conversion().ReadConversionSettings();
    EXPECT_EQ(request.pageWidth, 595);
    EXPECT_EQ(request.pageHeight, 842);
    EXPECT_EQ(job.pageWidth, request.pageWidth);
    EXPECT_EQ(job.pageHeight, request.pageHeight);
}

// The picture-size choice with a 10 x 10 first picture at 1 % and 1.5 cm makes an 85 x 85 page
// whose margins leave no room.
TEST_F(LayoutPreviewFromMainWindow, PictureSizeChoiceWithoutRoom)
{
    testsupport::WriteSolidPng(m_dir / "tiny.png", 10, 10, kRed);
    AddPictures({m_dir / "tiny.png"});
    m_window->SettingsColumn().CheckBoxNum->setChecked(true);
    m_window->SettingsColumn().ComboBoxSize->setCurrentIndex(convert::kPictureSizeChoice);
    // At 1 % and 1.5 cm, the size fields show 85 x 85, which the preview must reproduce.
    m_window->SettingsColumn().SpinEditScale->SetValue(1);
    m_window->SettingsColumn().SpinEditMargin->SetValue(1.5);
    ASSERT_EQ(m_window->SettingsColumn().SpinEditWidth->IntValue(), 85);
    ASSERT_EQ(m_window->SettingsColumn().SpinEditHeight->IntValue(), 85);
    m_window->show();
    EXPECT_NO_THROW(m_window->SettingsColumn().BtnPrev->click());
    TFrmPreviewPDF* preview = m_window->PreviewHost().LayoutPreview();
    ASSERT_NE(preview, nullptr);
    WaitForReads(*preview);
    const QImage& page = preview->PageImage();
    ASSERT_EQ(page.size(), QSize(85, 85));
    EXPECT_FALSE(HasColour(page, kRed));
    EXPECT_TRUE(HasDarkPixel(page, QRect(42, 67, 8, 10)));
}

// Every line of the window's section in each shipped language reaches one of its controls.
TEST(LayoutPreviewLanguages, ShippedLanguagesReachTheWindow)
{
    const std::filesystem::path folder =
        std::filesystem::path(VELMORA_SOURCE_DIR) / "resources/Languages";
    for (const char* language : {"English", "Chinese", "French", "German"})
    {
        TFrmPreviewPDF preview;
        const std::filesystem::path file = folder / (std::string(language) + ".isl");
        // UnreachedLanguageKeys lists the keys of the FrmPreviewPDF section that reach no control;
        // each shipped file must leave it empty.
        EXPECT_EQ(ui::UnreachedLanguageKeys(&preview, "FrmPreviewPDF", file),
                  std::vector<std::string>{})
            << language;
    }
}

TEST_F(LayoutPreviewFromMainWindow, ClosesWithTheMainWindow)
{
    m_window->show();
    m_window->SettingsColumn().BtnPrev->click();
    QPointer<TFrmPreviewPDF> preview = m_window->PreviewHost().LayoutPreview();
    ASSERT_NE(preview, nullptr);
    m_window->close();
    // Events must run after closing the main window before the preview is found deleted.
    uitest::ProcessEvents();
    EXPECT_TRUE(preview.isNull());
}

} // namespace
