// The picture list inside the main window: adding in batches, the pop-up menu and its states,
// keys, the clipboard, drops, turning, sorting, removing with questions.
#include "UiTestSupport.h"

#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "ui/TDesktopServices.h"
#include "ui/TFakeFileManager.h"
#include "ui/TFileUris.h"
#include "ui/TFrmPreview.h"
#include "ui/TFrmVelmora.h"
#include "ui/TModalWatch.h"
#include "ui/TOpenPicturesDialog.h"
#include "ui/TThumbnailView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TFormShadow.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using testsupport::TModalWatch;
using testsupport::TTempDir;

// Turns a path into the percent-encoded file URL bytes that one line of a URI list holds, so the
// drop and paste tests can join several with "\r\n".
QByteArray FileUri(const fs::path& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toEncoded();
}

// A main window with a program folder of its own (the shipped languages) and a folder of
// pictures made by the test.
class TPictureListWindow : public ::testing::Test
{
protected:
    // The shipped languages are copied into the temporary program folder before the window is
    // built on that folder, passed with a trailing slash.
    TPictureListWindow()
    {
        uitest::CopyShippedLanguages(m_program.Path());
        m_window = std::make_unique<ui::TFrmVelmora>(ui::CurrentWindowEdition(),
                                                     m_program.Path().string() + "/");
        m_window->show();
        View().setFocus();
    }
    // Tests may close the window themselves, so a second close is harmless here. The clipboard is
    // cleared because the paste tests leave their data on it, and the paste menu state of a later
    // test depends on what the clipboard holds.
    ~TPictureListWindow() override
    {
        if (m_window)
            m_window->close();
        QGuiApplication::clipboard()->clear();
    }

    // The thumbnail view inside the picture list. Mouse events go to its viewport and key events
    // to the view itself.
    ui::TThumbnailView& View() { return *m_window->PictureList().ImageEnMView; }

    // Writes a single-colour PNG of the given size, 16 x 12 by default, into the test's picture
    // folder and returns its path. Calling it again with the same name overwrites that file.
    fs::path Picture(const std::string& name, int width = 16, int height = 12)
    {
        const fs::path path = m_pictures / name;
        testsupport::WriteSolidPng(path, width, height, {200, 100, 50});
        return path;
    }

    // Polls for up to 20 seconds until no batch is running, then lets queued updates land. A
    // timeout is a fatal failure, but ASSERT only leaves this helper, so the calling test goes on.
    void WaitForBatches()
    {
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !m_window->PictureList().IsAddingPictures(); }, 20000));
        uitest::ProcessEvents();
    }

    // Adds the files as one batch and returns only after every batch has finished.
    void Add(const std::vector<fs::path>& files)
    {
        m_window->PictureList().AddPictureFiles(files);
        WaitForBatches();
    }

    // The captions in the order the list holds its items, which is the order the tests check after
    // sorting.
    std::vector<std::string> Captions()
    {
        std::vector<std::string> captions;
        for (const auto& item : View().List().Items())
            captions.push_back(item.Caption());
        return captions;
    }

    // Builds a synthetic mouse event at the centre of the cell of item index, in viewport
    // coordinates, with the global point mapped from it. A release carries no pressed buttons,
    // while a press or double click carries the button itself. sendEvent delivers it at once, so
    // any modal window it opens runs inside this call.
    void Mouse(QEvent::Type type, std::size_t index, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint point = View().CellRect(index).center();
        QMouseEvent event(type, point, View().viewport()->mapToGlobal(point), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton
                                                             : Qt::MouseButtons(button),
                          modifiers);
        QApplication::sendEvent(View().viewport(), &event);
    }

    // A press and a release on one cell. Afterwards the pop-up menu that a right click may have
    // opened is hidden, so it does not stay open between steps.
    void Click(std::size_t index, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, index, button, modifiers);
        Mouse(QEvent::MouseButtonRelease, index, button, modifiers);
        m_window->PictureList().PopupMenu1->hide();
    }

    // Follows the event order of a real double click: press, release, double click, release.
    void DoubleClick(std::size_t index)
    {
        Click(index, Qt::LeftButton);
        Mouse(QEvent::MouseButtonDblClick, index, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, index, Qt::LeftButton);
    }

    // m_window is declared last, so it is destroyed first, before the two temporary folders it
    // uses are removed.
    TTempDir m_program;
    TTempDir m_pictures;
    std::unique_ptr<ui::TFrmVelmora> m_window;
};

// ---- adding ----

TEST_F(TPictureListWindow, BatchIsSortedCountedAndSkipsWhatCannotBeRead)
{
    // A three-page TIFF becomes three items, one per page.
    const fs::path tiff = m_pictures / "scan.tif";
    testsupport::WriteTiff(tiff, {testsupport::SolidTiffPage(30, 20, {255, 0, 0}),
                                  testsupport::SolidTiffPage(64, 48, {0, 255, 0}),
                                  testsupport::SolidTiffPage(10, 10, {0, 0, 255})});
    // An unreadable PNG, a movie, a text file and a missing file (gone.png) are all expected to be
    // skipped without an error.
    testsupport::WriteFileText(m_pictures / "broken.png", "not a picture at all");
    testsupport::WriteFileText(m_pictures / "movie.avi", "RIFF");
    testsupport::WriteFileText(m_pictures / "notes.txt", "text");

    // AddPictureFiles returns before the batch is done, so the busy state can be checked right
    // after it.
    m_window->PictureList().AddPictureFiles({Picture("c.png"), tiff, m_pictures / "broken.png",
                                             m_pictures / "movie.avi", Picture("a.png"),
                                             m_pictures / "notes.txt", m_pictures / "gone.png"});
    // While a batch runs, both open buttons and the convert button are disabled and the busy panel
    // is shown.
    EXPECT_TRUE(m_window->PictureList().IsAddingPictures());
    EXPECT_FALSE(m_window->PictureList().BtnOpenFiles->isEnabled());
    EXPECT_FALSE(m_window->PictureList().BtnOpenFolder->isEnabled());
    EXPECT_FALSE(m_window->Conversion().BtnConvert->isEnabled());
    EXPECT_TRUE(m_window->BusyPanel().PanelState->isVisibleTo(m_window.get()));
    WaitForBatches();

    // The batch comes out sorted by name. The TIFF's pages are captioned "1 - ", "2 - " and "3 - "
    // in page order.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.png", "c.png", "1 - scan.tif",
                                                    "2 - scan.tif", "3 - scan.tif"}));
    EXPECT_EQ(View().List().Item(3).Tag(), 2000);
    // Item 3 is the TIFF's second page, so its source frame is 1; frames count from zero.
    EXPECT_EQ(View().List().GetItemSource(3).frame, 1);
    EXPECT_TRUE(m_window->PictureList().BtnOpenFiles->isEnabled());
    EXPECT_TRUE(m_window->Conversion().BtnConvert->isEnabled());
    EXPECT_FALSE(m_window->BusyPanel().PanelState->isVisibleTo(m_window.get()));
    EXPECT_EQ(View().SelectedCount(), 0u);
    // The info label names the count of pictures, 5, once the batch is done.
    EXPECT_TRUE(m_window->LabelInfo->text().contains(QStringLiteral("5")))
        << m_window->LabelInfo->text().toStdString();

    const auto items = m_window->PictureList().PictureItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].width, 16);
    EXPECT_EQ(items[0].height, 12);
    EXPECT_EQ(m_window->PictureList().PictureItems(2).size(), 2u);
    // The first picture is a.png, written at the default 16 x 12.
    EXPECT_EQ(m_window->PictureList().FirstPictureSize(), (convert::TPageSize{16, 12}));
}

// The second batch is queued behind the first. Each batch is sorted on its own and appended, so
// the first gives y, z and the second gives a, b, y. The second y.png is kept as a duplicate.
TEST_F(TPictureListWindow, LaterBatchesWaitBehindTheRunningOneAndDuplicatesStay)
{
    const fs::path y = Picture("y.png");
    m_window->PictureList().AddPictureFiles({Picture("z.png"), y});
    m_window->PictureList().AddPictureFiles({Picture("b.png"), Picture("a.png"), y});
    WaitForBatches();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"y.png", "z.png", "a.png", "b.png", "y.png"}));
    EXPECT_EQ(m_window->PictureList().PictureCount(), 5);
}

// Forty pictures plus a second queued batch. Closing at once ends the adding right away, and the
// list then holds fewer than the 41 files that were queued.
TEST_F(TPictureListWindow, ClosingDuringABatchStopsIt)
{
    std::vector<fs::path> files;
    for (int i = 0; i < 40; ++i)
        files.push_back(Picture("p" + std::to_string(i) + ".png"));
    m_window->PictureList().AddPictureFiles(files);
    m_window->PictureList().AddPictureFiles({Picture("later.png")});
    m_window->close();
    EXPECT_FALSE(m_window->PictureList().IsAddingPictures());
    uitest::ProcessEvents();
    EXPECT_LT(m_window->PictureList().PictureCount(), 41);
}

// Dropped files: a folder is ignored, the pictures are added, a path of more than 300
// characters arrives whole.
TEST_F(TPictureListWindow, DropAddsThePicturesOnly)
{
    // Four nested folder names of 70 characters each push the full path past 300 characters.
    fs::path deep = m_pictures.Path();
    for (int i = 0; i < 4; ++i)
        deep /= std::string(70, char('k' + i));
    fs::create_directories(deep);
    const fs::path longPath = deep / "far.png";
    testsupport::WriteSolidPng(longPath, 8, 8, {1, 2, 3});
    ASSERT_GT(longPath.string().size(), 300u);
    fs::create_directory(m_pictures / "folder");

    // The URI list uses CRLF line ends and names a folder first, which should be ignored. The
    // pictures are dropped in the order one, far, two.
    QMimeData data;
    data.setData(ui::TFileUris::kUriListFormat,
                 FileUri(m_pictures / "folder") + "\r\n" + FileUri(Picture("one.png")) + "\r\n" +
                     FileUri(longPath) + "\r\n" + FileUri(Picture("two.png")) + "\r\n");
    // A drag enter is sent before the drop, as a real drag would send it.
    QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View().viewport(), &enter);
    QDropEvent drop(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View().viewport(), &drop);
    WaitForBatches();
    // The dropped files are sorted by name, so far.png comes first even though it was dropped
    // second.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"far.png", "one.png", "two.png"}));
    // The long path is stored whole, not cut short.
    EXPECT_EQ(View().List().Item(0).path, longPath);
}

// Files and folders named from outside the window (the command line, a second start): files
// as a drop takes them, a folder's own pictures as Open Folder adds them, one sorted batch.
TEST_F(TPictureListWindow, PathsFromOutsideAddFilesAsADropAndFoldersAsOpenFolder)
{
    // Only the folder's own pictures count: inner/deep.png and notes.txt are expected to stay out.
    fs::create_directories(m_pictures / "folder" / "inner");
    testsupport::WriteSolidPng(m_pictures / "folder" / "b.png", 8, 8, {1, 2, 3});
    testsupport::WriteSolidPng(m_pictures / "folder" / "a.png", 8, 8, {1, 2, 3});
    testsupport::WriteSolidPng(m_pictures / "folder" / "inner" / "deep.png", 8, 8, {1, 2, 3});
    testsupport::WriteFileText(m_pictures / "folder" / "notes.txt", "text");
    testsupport::WriteFileText(m_pictures / "movie.avi", "RIFF");
    // The movie, the missing file and the missing folder add nothing. The single picture and the
    // folder's two pictures come out as one sorted batch.
    m_window->PictureList().AddPathsFromOutside({Picture("z.png"), m_pictures / "folder",
                                                 m_pictures / "movie.avi", m_pictures / "gone.png",
                                                 m_pictures / "no-such-folder"});
    WaitForBatches();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.png", "b.png", "z.png"}));
}

// ---- the clipboard ----

TEST_F(TPictureListWindow, PasteTakesFileListsInBothFormatsButNoPictureData)
{
    // setMimeData makes the clipboard the owner of each QMimeData, so none of them is deleted
    // here.
    auto* uriList = new QMimeData;
    uriList->setData(ui::TFileUris::kUriListFormat,
                     FileUri(Picture("b.png")) + "\r\n" + FileUri(Picture("a.png")) + "\r\n");
    QGuiApplication::clipboard()->setMimeData(uriList);
    // Ctrl+V on the list pastes the two files as one sorted batch.
    QTest::keyPress(&View(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyRelease(&View(), Qt::Key_V, Qt::ControlModifier);
    WaitForBatches();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.png", "b.png"}));

    // The GNOME copied-files format starts with the operation line "copy", then one URI per line.
    auto* gnome = new QMimeData;
    gnome->setData(ui::TFileUris::kGnomeCopiedFilesFormat, "copy\n" + FileUri(Picture("c.png")));
    QGuiApplication::clipboard()->setMimeData(gnome);
    m_window->PictureList().PM_PasteClick();
    WaitForBatches();
    EXPECT_EQ(m_window->PictureList().PictureCount(), 3);

    // Plain image data with no file list adds nothing, so the count stays at 3.
    auto* picture = new QMimeData;
    picture->setImageData(QImage(8, 8, QImage::Format_RGB32));
    QGuiApplication::clipboard()->setMimeData(picture);
    m_window->PictureList().PM_PasteClick();
    WaitForBatches();
    EXPECT_EQ(m_window->PictureList().PictureCount(), 3);
}

// ---- the menu ----

TEST_F(TPictureListWindow, MenuStatesAreSetAtARightClickOnlyAndSteerTheDoubleClick)
{
    // d.png is 30 x 20 so that the preview's size text can be checked further down.
    Add({Picture("a.png"), Picture("b.png"), Picture("c.png"), Picture("d.png", 30, 20)});
    // An empty clipboard at the right click is what makes Paste disabled below.
    QGuiApplication::clipboard()->clear();

    // A right click on an unselected item selects only that item and sets the menu states at that
    // moment.
    Click(1, Qt::RightButton);
    EXPECT_EQ(View().SelectedIndices(), (std::vector<std::size_t>{1}));
    EXPECT_TRUE(m_window->PictureList().PM_Prev->isEnabled());
    EXPECT_TRUE(m_window->PictureList().PM_Pro->isEnabled());
    EXPECT_TRUE(m_window->PictureList().PM_R90->isEnabled());
    EXPECT_TRUE(m_window->PictureList().PM_SelAll->isEnabled());
    EXPECT_FALSE(m_window->PictureList().PM_Paste->isEnabled());
    EXPECT_TRUE(m_window->PictureList().PM_DelAll->isEnabled());

    // A Ctrl left click adds item 2 to the selection, and the right click keeps both items. With
    // two items selected, preview and properties are disabled.
    Click(2, Qt::LeftButton, Qt::ControlModifier);
    Click(2, Qt::RightButton);
    EXPECT_FALSE(m_window->PictureList().PM_Prev->isEnabled());
    EXPECT_FALSE(m_window->PictureList().PM_Pro->isEnabled());
    EXPECT_TRUE(m_window->PictureList().PM_SelNone->isEnabled());

    // One item selected now, but the states stay as the last right click left them: a double
    // click opens no preview.
    Click(3, Qt::LeftButton);
    EXPECT_EQ(View().SelectedCount(), 1u);
    EXPECT_FALSE(m_window->PictureList().PM_Prev->isEnabled());
    {
        // The watch is not required and gives up after 300 ms. Its handler closes a preview only
        // if one does open.
        TModalWatch<ui::TFrmPreview> none([](ui::TFrmPreview* preview) { preview->close(); },
                                          /*required=*/false, 300);
        DoubleClick(3);
        // The wait is longer than the watch's 300 ms, so the watch has run out before Seen is
        // read.
        QTest::qWait(400);
        EXPECT_FALSE(none.Seen());
    }

    // The next right click finds one item: the double click opens the preview of that picture,
    // unturned, with the menu item's caption.
    Click(3, Qt::RightButton);
    EXPECT_TRUE(m_window->PictureList().PM_Prev->isEnabled());
    // With one item selected, the counter-clockwise quarter turn sets rotation 90. The preview
    // below still reports 30x20, so it shows the picture unturned.
    m_window->PictureList().PM_R270->trigger();
    ASSERT_EQ(View().List().Item(3).rotation, 90);
    QString caption;
    QString size;
    // The handler runs from the watch's timer inside the preview's modal loop. It waits until the
    // picture has loaded before reading the labels, then closes the preview with OK.
    TModalWatch<ui::TFrmPreview> watch(
        [&](ui::TFrmPreview* preview)
        {
            preview->WaitUntilLoaded();
            caption = preview->LabelCaption->text();
            size = preview->LabelSize1->text();
            preview->BtnOk->click();
        });
    DoubleClick(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.Seen(); }, 5000));
    uitest::ProcessEvents();
    EXPECT_EQ(caption, m_window->PictureList().PM_Prev->text());
    EXPECT_TRUE(size.endsWith(QStringLiteral(": 30x20"))) << size.toStdString();
    // After the preview closes, the view holds no drag armed by the double click.
    EXPECT_FALSE(View().IsDragArmed());
}

TEST_F(TPictureListWindow, SelectionCommandsAndAltA)
{
    Add({Picture("a.png"), Picture("b.png"), Picture("c.png"), Picture("d.png")});
    // Ctrl+A selects nothing here; Alt+A is the select-all key.
    QTest::keyClick(&View(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(View().SelectedCount(), 0u);
    QTest::keyClick(&View(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(View().SelectedCount(), 4u);

    // A right click with everything selected disables select-all; Alt+A goes through it.
    Click(0, Qt::RightButton);
    EXPECT_FALSE(m_window->PictureList().PM_SelAll->isEnabled());
    m_window->PictureList().PM_SelNone->trigger();
    // Select-all is still disabled from the last right click, so Alt+A selects nothing.
    QTest::keyClick(&View(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(View().SelectedCount(), 0u);

    // Inverting {0, 2} gives {1, 3}, and here the current item becomes 3.
    View().SetSelection({2, 0});
    m_window->PictureList().PM_SelBackClick();
    EXPECT_EQ(View().SelectedIndices(), (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(View().CurrentIndex(), 3);
}

// ---- turning and sorting ----

TEST_F(TPictureListWindow, TurningFollowsTheItemsTag)
{
    // a.png is 40 x 10 so that its turns are not square.
    Add({Picture("a.png", 40, 10), Picture("b.png"), Picture("c.png")});
    View().SelectOnly(0);
    // The stored angle counts counter-clockwise: a clockwise quarter turn gives 270, and a
    // counter-clockwise one gives 90.
    m_window->PictureList().PM_R90->trigger(); // Tag 0: clockwise
    EXPECT_EQ(View().List().Item(0).rotation, 270);
    EXPECT_EQ(m_window->PictureList().FirstPictureRotation(), 270);

    // Only the selected items 1 and 2 turn; item 0 keeps its 270.
    View().SetSelection({2, 1});
    m_window->PictureList().PM_R270->trigger(); // Tag 1: counter-clockwise
    EXPECT_EQ(View().List().Item(1).rotation, 90);
    EXPECT_EQ(View().List().Item(2).rotation, 90);
    EXPECT_EQ(View().List().Item(0).rotation, 270);

    // With nothing selected, a turn changes no item.
    View().ClearSelection();
    m_window->PictureList().PM_R90->trigger();
    EXPECT_EQ(View().List().Item(1).rotation, 90);
    EXPECT_EQ(m_window->PictureList().PictureItems()[0].rotation, 270);
}

TEST_F(TPictureListWindow, SortButtonsOrderByNameAndKeepTheSelection)
{
    // The batch puts the upper-case names first (B, C, a), while the sort buttons ignore case.
    Add({Picture("B.png"), Picture("a.png"), Picture("C.png")});
    View().SetSelection({0}); // B.png (the batch put the upper-case names first)
    // The selection is followed by item id, because sorting moves the item to another index.
    const std::uint64_t selectedId = View().List().Item(0).id;
    m_window->PictureList().BtnDescend->click();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"C.png", "B.png", "a.png"}));
    m_window->PictureList().BtnAscend->click();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.png", "B.png", "C.png"}));
    ASSERT_EQ(View().SelectedCount(), 1u);
    EXPECT_EQ(View().List().Item(View().SelectedIndices()[0]).id, selectedId);
}

// ---- removing ----

TEST_F(TPictureListWindow, DeleteAsksAndRemovesOnlyOnYes)
{
    // With items 0 and 2 selected, Delete asks first. Answering No removes nothing.
    Add({Picture("a.png"), Picture("b.png"), Picture("c.png")});
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    View().SetSelection({0, 2});
    {
        TModalWatch<QMessageBox> watch(
            [&](QMessageBox* box)
            {
                text = box->text();
                title = box->windowTitle();
                icon = box->icon();
                box->button(QMessageBox::No)->click();
            });
        QTest::keyClick(&View(), Qt::Key_Delete);
        // keyClick returns only after the modal question has closed, so Seen can be read at once.
        EXPECT_TRUE(watch.Seen());
    }
    EXPECT_EQ(text, m_window->Message("MS_Tip7"));
    EXPECT_EQ(title, m_window->Message("MS_Info"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(m_window->PictureList().PictureCount(), 3);
    {
        TModalWatch<QMessageBox> watch([](QMessageBox* box)
                                       { box->button(QMessageBox::Yes)->click(); });
        // Yes removes the two selected items, leaving b.png and an empty selection.
        QTest::keyClick(&View(), Qt::Key_Delete);
    }
    EXPECT_EQ(Captions(), (std::vector<std::string>{"b.png"}));
    EXPECT_EQ(View().SelectedCount(), 0u);
    EXPECT_TRUE(m_window->LabelInfo->text().contains(QStringLiteral("1")));

    {
        TModalWatch<QMessageBox> watch(
            [&](QMessageBox* box)
            {
                text = box->text();
                box->button(QMessageBox::Yes)->click();
            });
        // Delete-all asks its own question, MS_Tip6, and Yes empties the list.
        m_window->PictureList().PM_DelAllClick();
    }
    EXPECT_EQ(text, m_window->Message("MS_Tip6"));
    EXPECT_EQ(m_window->PictureList().PictureCount(), 0);
    // With an empty list, the first picture size is 0 x 0.
    EXPECT_EQ(m_window->PictureList().FirstPictureSize(), (convert::TPageSize{0, 0}));

    // Nothing to remove: no question at all.
    TModalWatch<QMessageBox> none([](QMessageBox* box) { box->close(); }, false, 200);
    m_window->PictureList().PM_DelAllClick();
    QTest::keyClick(&View(), Qt::Key_Delete);
    QTest::qWait(250);
    EXPECT_FALSE(none.Seen());
}

// ---- the open dialog ----

TEST_F(TPictureListWindow, InsertOpensTheDialogOnlyWhileItsButtonIsEnabled)
{
    // Insert is checked against the open button's enabled state, so disabling the button must
    // block the dialog.
    m_window->PictureList().BtnOpenFiles->setEnabled(false);
    {
        TModalWatch<ui::TOpenPicturesDialog> none([](ui::TOpenPicturesDialog* d) { d->reject(); },
                                                  false, 200);
        QTest::keyClick(&View(), Qt::Key_Insert);
        QTest::qWait(250);
        EXPECT_FALSE(none.Seen());
    }
    m_window->PictureList().BtnOpenFiles->setEnabled(true);
    QString title;
    QStringList filters;
    QFont previewFont;
    TModalWatch<ui::TOpenPicturesDialog> watch(
        [&](ui::TOpenPicturesDialog* dialog)
        {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            previewFont = dialog->PreviewText->font();
            dialog->reject();
        });
    // With the button enabled, Insert opens the dialog; reject ends it without adding anything.
    QTest::keyClick(&View(), Qt::Key_Insert);
    EXPECT_TRUE(watch.Seen());
    EXPECT_EQ(title, m_window->Message("MS_SelImage"));
    // The preview's size text is in the window's font.
    EXPECT_EQ(previewFont.families(), m_window->font().families());
    EXPECT_EQ(previewFont.pixelSize(), m_window->font().pixelSize());
    // The dialog's filters put all pictures first, starting with the TIFF group, and all files,
    // "(*)", second.
    ASSERT_GE(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith(m_window->Message("MS_AllImages") +
                                      QStringLiteral(" (*.tiff *.tif *.fax")));
    EXPECT_TRUE(filters[1].endsWith(QStringLiteral("(*)")));
    EXPECT_EQ(m_window->PictureList().PictureCount(), 0);
}

// The dialog lists pictures whatever the case of their extensions under the all-pictures
// entry, and nothing else.
TEST_F(TPictureListWindow, OpenDialogListsUpperCaseNamesUnderAllPictures)
{
    // A folder of its own, named as the current path with a trailing slash so the dialog opens
    // there.
    TTempDir folder;
    testsupport::WritePhotoJpeg(folder / "IMG_0001.JPG", 40, 30);
    testsupport::WriteSolidPng(folder / "scan.Png", 20, 20, {1, 2, 3});
    testsupport::WriteFileText(folder / "notes.txt", "not a picture");
    m_window->PictureList().CurPath = folder.Path().string() + "/";
    QStringList listed;
    TModalWatch<ui::TOpenPicturesDialog> watch(
        [&](ui::TOpenPicturesDialog* dialog)
        {
            // The file list is found among the dialog's child widgets by its object name.
            auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
            ASSERT_NE(view, nullptr);
            // The file system model fills in on its own thread.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return view->model()->rowCount(view->rootIndex()) >= 2; }, 5000));
            // A short extra wait lets rows that arrive after the first two appear before the list
            // is read.
            QTest::qWait(100);
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                listed << view->model()->index(row, 0, view->rootIndex()).data().toString();
            dialog->reject();
        });
    QTest::keyClick(&View(), Qt::Key_Insert);
    ASSERT_TRUE(watch.Seen());
    listed.sort();
    // Both upper-case and mixed-case extensions are listed, and the text file is not.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("IMG_0001.JPG"), QStringLiteral("scan.Png")}));
}

TEST_F(TPictureListWindow, OpenFilterListsTheReadableFormats)
{
    // The filter is built from description|patterns pairs, with patterns separated by ";", and it
    // ends with "|".
    const QString filter = m_window->PictureList().BuildOpenFilter();
    const QString tiff = QStringLiteral("*.tiff;*.tif;*.fax;*.g3n;*.g3f;*.xif");
    EXPECT_TRUE(filter.startsWith(m_window->Message("MS_AllImages") + "|" + tiff + ";*.gif;"));
    EXPECT_TRUE(filter.contains("|" + m_window->Message("MS_AllFiles") + " (*.*)|*.*|TIFF Image (" +
                                tiff + ")|" + tiff + "|GIF Image (*.gif)|*.gif|"));
    // The Camera Raw description lists a shortened set ending in "...", and its patterns start in
    // a different order from that description.
    EXPECT_TRUE(filter.contains(
        QStringLiteral("|Camera Raw Image (*.cr2;*.crw;*.dng;*.nef;*.raw;*.orf;*.nrw...)|*.crw;")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral("|")));
    EXPECT_FALSE(filter.contains(QStringLiteral("*.pdf")));
    EXPECT_FALSE(filter.contains(QStringLiteral("*.svg")));
    EXPECT_FALSE(filter.contains(QStringLiteral("*.avi")));
    // The all-pictures list ends with ";" before its "|".
    const QString all = filter.section(QLatin1Char('|'), 1, 1);
    EXPECT_TRUE(all.endsWith(QStringLiteral(";")));
    EXPECT_TRUE(all.contains(QStringLiteral("*.jpg;")));
}

// ---- properties ----

TEST_F(TPictureListWindow, PropertiesAskTheFileManagerOrShowTheFileInformation)
{
    // The fake file manager lives on a private session bus shared by the tests, and the test is
    // skipped without it.
    testsupport::TFileManagerService* service = testsupport::SharedFileManagerService();
    if (!service)
        GTEST_SKIP() << "no private session bus with the fake file manager";
    ASSERT_TRUE(service->Register());
    Add({Picture("a.png"), Picture("b b.png", 30, 20)});
    // Calls made while the pictures were added are dropped, so calls[0] is the properties request.
    service->Fake().ClearCalls();
    View().SelectOnly(1);
    // Properties of the one selected item go to the file manager as a single file URI; the space
    // in its name is encoded by FileUriFromPath.
    m_window->PictureList().PM_ProClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service->Fake().Calls().empty(); }, 5000));
    const auto calls = service->Fake().Calls();
    EXPECT_EQ(calls[0].method, QStringLiteral("ShowItemProperties"));
    EXPECT_EQ(calls[0].uris,
              QStringList{ui::TDesktopServices::FileUriFromPath(m_pictures / "b b.png")});

    // No file manager on the bus: the window tells what it knows itself.
    service->Unregister();
    QString text;
    {
        TModalWatch<QMessageBox> watch(
            [&](QMessageBox* box)
            {
                text = box->text();
                box->accept();
            });
        m_window->PictureList().PM_ProClick();
    }
    // The service is registered again before the checks, so the shared service is back even if one
    // of them fails.
    service->Register();
    EXPECT_TRUE(text.contains(QStringLiteral("Name: b b.png"))) << text.toStdString();
    EXPECT_TRUE(text.contains("Folder: " + QString::fromStdString(m_pictures.Path().string())));
    EXPECT_TRUE(text.contains(QStringLiteral("Pixels: 30 x 20")));
    EXPECT_TRUE(text.contains(QStringLiteral("Frames: 1")));
    EXPECT_TRUE(text.contains(QStringLiteral(" bytes")));
}

} // namespace
