/*
 * Runs the picture-list part of the main window: the open buttons, the thumbnail view with its
 * context menu, and the commands that add, remove, order, turn, select and inspect pictures. Every
 * way of adding ends in AddPictureFiles. It starts a batch on the frame counter, or queues the
 * files while a batch is being counted. Each counted file that has frames is appended to the view,
 * and the batch's end turns painting back on and starts the next waiting batch. The adding work is
 * recorded in the busy state shared with the rest of the window. Changes go out through
 * CountChanged and ListChanged, and other parts read the list through PictureItems and the first
 * picture's size and rotation.
 */
#include "ui/TPictureListPanel.h"

#include "convert/TFolderScan.h"
#include "imaging/TFormatRegistry.h"
#include "ui/TBusyState.h"
#include "ui/TControlMaker.h"
#include "ui/TDesktopServices.h"
#include "ui/TEditionLayout.h"
#include "ui/TFileUris.h"
#include "ui/TFrameCounter.h"
#include "ui/TFrmPreview.h"
#include "ui/TLanguageApplier.h"
#include "ui/TOpenPicturesDialog.h"
#include "ui/TPartContext.h"
#include "ui/TPickFolder.h"
#include "ui/TThumbnailView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TAccessible.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TControls.h"
#include "ui/kit/TDialogHolder.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TImageList.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <set>

namespace ui
{

namespace
{

namespace fs = std::filesystem;

QString ShownPath(const fs::path& path)
{
    // decodeName turns the path's bytes into display text using the local file-name encoding.
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace

TPictureListPanel::TPictureListPanel(const TPartContext& context, const TControlMaker& make,
                                     TBusyState& busy)
    : QObject(&make.Window()), m_context(context), m_busy(busy)
{
    // The steps run in this order because the menu uses the image list's icons and the connections
    // need every control to exist.
    CreateControls(make);
    CreateMenu(make);
    ConnectControls();
    ConnectView();
}

// ---- the controls ----

void TPictureListPanel::CreateControls(const TControlMaker& make)
{
    // The menu and the sort buttons use these icons by index, in this order: 0 preview, 1
    // properties, 2 clear, 3 ascend, 4 descend.
    ImageList1 = make.ImageList("ImageList1");
    for (const char* glyph :
         {"glyph-preview", "glyph-properties", "glyph-clear", "glyph-ascend", "glyph-descend"})
        ImageList1->Add(QString::fromLatin1(glyph));
    BtnOpenFiles = make.BitmapButton("BtnOpenFiles", "btn-openfiles");
    BtnOpenFolder = make.BitmapButton("BtnOpenFolder", "btn-openfolder");
    LabelImage = make.Label("LabelImage");
    BtnAscend = make.ToolButton("BtnAscend", ImageList1->Icon(3));
    BtnDescend = make.ToolButton("BtnDescend", ImageList1->Icon(4));
    RzPanel1 = make.Panel("RzPanel1");
    RzPanel1->SetColor(kit::kListPanelColor);
    RzPanel1->SetBorder(kit::kSelectionColor, 4);
    OpenImageEnDialog1 = make.DialogHolder("OpenImageEnDialog1");
    // Builds without the timer leave TimerDbClik null, and every use of it checks for that.
    if (m_context.edition.hasDoubleClickTimer)
        TimerDbClik = make.Timer("TimerDbClik", 50);

    // The thumbnail view fills RzPanel1.
    ImageEnMView = new TThumbnailView(RzPanel1);
    kit::NameControl(ImageEnMView, "ImageEnMView");
    kit::ShowFocusMark(ImageEnMView->viewport(), ImageEnMView);
    auto* fill = new QGridLayout(RzPanel1);
    fill->setContentsMargins(2, 2, 2, 2);
    fill->addWidget(ImageEnMView, 0, 0);
    // The counter is owned by the panel and counts one batch at a time. Its signals are connected
    // in ConnectControls.
    m_frameCounter = new TFrameCounter(this);
}

void TPictureListPanel::CreateMenu(const TControlMaker& make)
{
    PopupMenu1 = make.Menu("PopupMenu1");
    PM_Prev = make.MenuItem(PopupMenu1, "PM_Prev");
    PM_Prev->setIcon(ImageList1->Icon(0));
    PopupMenu1->addSeparator();
    PM_R90 = make.MenuItem(PopupMenu1, "PM_R90");
    // PM_R90Click turns by −90 degrees for tag 0 and by +90 for any other tag.
    PM_R90->setProperty("Tag", 0);
    PM_R270 = make.MenuItem(PopupMenu1, "PM_R270");
    PM_R270->setProperty("Tag", 1);
    PopupMenu1->addSeparator();
    PM_SelAll = make.MenuItem(PopupMenu1, "PM_SelAll");
    PM_SelBack = make.MenuItem(PopupMenu1, "PM_SelBack");
    PM_SelNone = make.MenuItem(PopupMenu1, "PM_SelNone");
    PopupMenu1->addSeparator();
    PM_Paste = make.MenuItem(PopupMenu1, "PM_Paste");
    PopupMenu1->addSeparator();
    PM_DelSel = make.MenuItem(PopupMenu1, "PM_DelSel");
    PM_DelAll = make.MenuItem(PopupMenu1, "PM_DelAll");
    PM_DelAll->setIcon(ImageList1->Icon(2));
    PopupMenu1->addSeparator();
    PM_Pro = make.MenuItem(PopupMenu1, "PM_Pro");
    PM_Pro->setIcon(ImageList1->Icon(1));
}

void TPictureListPanel::ConnectControls()
{
    using Self = TPictureListPanel;
    connect(BtnOpenFiles, &QAbstractButton::clicked, this, &Self::BtnOpenFilesClick);
    connect(BtnOpenFolder, &QAbstractButton::clicked, this, &Self::BtnOpenFolderClick);
    connect(BtnAscend, &QAbstractButton::clicked, this, &Self::BtnAscendClick);
    connect(BtnDescend, &QAbstractButton::clicked, this, &Self::BtnDescendClick);
    connect(PM_Prev, &QAction::triggered, this, &Self::PM_PrevClick);
    // Both turn items share one handler, which reads the direction from the item it is given.
    connect(PM_R90, &QAction::triggered, this, [this] { PM_R90Click(PM_R90); });
    connect(PM_R270, &QAction::triggered, this, [this] { PM_R90Click(PM_R270); });
    connect(PM_SelAll, &QAction::triggered, this, &Self::PM_SelAllClick);
    connect(PM_SelBack, &QAction::triggered, this, &Self::PM_SelBackClick);
    connect(PM_SelNone, &QAction::triggered, this, &Self::PM_SelNoneClick);
    connect(PM_Paste, &QAction::triggered, this, &Self::PM_PasteClick);
    connect(PM_DelSel, &QAction::triggered, this, &Self::PM_DelSelClick);
    connect(PM_DelAll, &QAction::triggered, this, &Self::PM_DelAllClick);
    connect(PM_Pro, &QAction::triggered, this, &Self::PM_ProClick);
    if (TimerDbClik)
        connect(TimerDbClik, &QTimer::timeout, this, &Self::TimerDbClikTimer);
    // A batch reports each file with a zero-based index, then reports its end.
    connect(m_frameCounter, &TFrameCounter::FileCounted, this, &Self::PictureFileCounted);
    connect(m_frameCounter, &TFrameCounter::Finished, this, &Self::AddingBatchFinished);

    // The big buttons from the keyboard: a shortcut works as a click, so nothing happens while
    // its button is disabled. The buttons stay out of the Tab chain.
    kit::SetButtonShortcut(BtnOpenFiles, QKeySequence(Qt::CTRL | Qt::Key_O));
    kit::SetButtonShortcut(BtnOpenFolder, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    kit::LabelControl(LabelImage, ImageEnMView);
    kit::ShowFocusMark(BtnAscend);
    kit::ShowFocusMark(BtnDescend);
}

void TPictureListPanel::ConnectView()
{
    using Self = TPictureListPanel;
    TThumbnailView* view = ImageEnMView;
    connect(view, &TThumbnailView::ContextMenuRequested, this, &Self::ImageEnMViewPopup);
    // Assistive technology runs the menu's commands on an item as after a right click on it.
    view->SetItemMenu(PopupMenu1);
    // When assistive technology opens the item menu, the same state rules apply as for a right
    // click.
    connect(view, &TThumbnailView::ItemMenuPrepared, this, &Self::UpdateListMenuStates);
    connect(view, &TThumbnailView::DoubleClicked, this, &Self::ImageEnMViewDblClick);
    // Moving items by dragging changes the order, so it counts as a list change just like a sort.
    connect(view, &TThumbnailView::ItemsMoved, this, &Self::ListChanged);
    connect(view, &TThumbnailView::DeleteKeyPressed, this, &Self::PM_DelSelClick);
    // Through the button and the menu item: nothing while they are disabled.
    connect(view, &TThumbnailView::InsertKeyPressed, this, [this] { BtnOpenFiles->click(); });
    connect(view, &TThumbnailView::SelectAllKeyPressed, this, [this] { PM_SelAll->trigger(); });
    // The paste key goes straight to the handler, which checks the clipboard itself. It therefore
    // works whatever state the menu was last left in.
    connect(view, &TThumbnailView::PasteKeyReleased, this, &Self::PM_PasteClick);
    connect(view, &TThumbnailView::FilesDropped, this,
            [this](const std::vector<fs::path>& files) { AddPictureFiles(files); });
    connect(view, &TThumbnailView::PictureSizeLearned, this,
            [this](std::size_t index)
            {
                // Only a size learned for index 0 is signalled; FirstPictureSize reads that same
                // item.
                if (index == 0)
                    emit FirstPictureSizeLearned();
            });
}

void TPictureListPanel::ImageEnMViewPopup(QPoint globalPosition)
{
    // The states are worked out here only; between right clicks they stay as they were.
    UpdateListMenuStates();
    PopupMenu1->popup(globalPosition);
}

void TPictureListPanel::UpdateListMenuStates()
{
    const std::size_t count = ImageEnMView->Count();
    const std::size_t selected = ImageEnMView->SelectedCount();
    // Preview and properties need exactly one selected picture. Select all is off when everything
    // is already selected, for example 3 of 3.
    PM_Prev->setEnabled(selected == 1);
    PM_R90->setEnabled(selected >= 1);
    PM_R270->setEnabled(selected >= 1);
    PM_SelAll->setEnabled(count >= 1 && selected != count);
    PM_SelBack->setEnabled(count >= 1);
    PM_SelNone->setEnabled(selected >= 1);
    // Paste is on only when the clipboard holds a file list, the same test PM_PasteClick makes.
    PM_Paste->setEnabled(TFileUris::HoldsFileList(QGuiApplication::clipboard()->mimeData()));
    PM_DelSel->setEnabled(selected >= 1);
    PM_DelAll->setEnabled(count >= 1);
    PM_Pro->setEnabled(selected == 1);
}

void TPictureListPanel::ImageEnMViewDblClick()
{
    // Through the timer, so that the press that began the double click is over when the modal
    // preview opens; a build without the timer opens it at once.
    if (TimerDbClik)
        TimerDbClik->start();
    else
        TimerDbClikTimer();
}

void TPictureListPanel::TimerDbClikTimer()
{
    if (TimerDbClik)
        TimerDbClik->stop();
    PM_Prev->trigger(); // nothing while the last right click disabled it
}

// ---- adding ----

QString TPictureListPanel::BuildOpenFilter() const
{
    // Format ids outside 1..34, and those in this set, get no entry of their own and add nothing
    // to the all-pictures patterns.
    static const std::set<int> kLeftOut = {15, 17, 18, 21, 22, 23, 25, 26, 27, 30, 31};
    QString all;
    QString entries;
    for (const imaging::TPictureFormat& format :
         imaging::TFormatRegistry::Default().RegisteredFormats())
    {
        if (format.id < 1 || format.id > 34 || kLeftOut.count(format.id) != 0)
            continue;
        QStringList patterns;
        // Patterns are lower-cased; for example, extensions JPG and JPEG give "*.jpg;*.jpeg".
        for (const std::string& extension : format.extensions)
            patterns << QStringLiteral("*.") + QString::fromStdString(extension).toLower();
        const QString e = patterns.join(QLatin1Char(';'));
        const QString description = QString::fromUtf8(format.description);
        // The label for format 20 shows a fixed set of patterns ending in an ellipsis, while its
        // filter still uses all of that format's own patterns.
        if (format.id == 20)
            entries += description +
                       QStringLiteral(" (*.cr2;*.crw;*.dng;*.nef;*.raw;*.orf;*.nrw...)|") + e +
                       QLatin1Char('|');
        else
            entries += description + QStringLiteral(" (") + e + QStringLiteral(")|") + e +
                       QLatin1Char('|');
        // Each format's patterns are also added to the first, all-pictures filter, each group
        // followed by a ';'.
        all += e + QLatin1Char(';');
    }
    // The result is all pictures first, then all files, then one entry per format. Each entry is a
    // label and its patterns separated by '|', for example "JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|".
    return m_context.Message("MS_AllImages") + QLatin1Char('|') + all + QLatin1Char('|') +
           m_context.Message("MS_AllFiles") + QStringLiteral(" (*.*)|*.*|") + entries;
}

void TPictureListPanel::FillOpenFilter()
{
    // Builds that keep their own list use BuildOpenFilter; the others take the library's list.
    OpenImageEnDialog1->SetFilter(m_context.edition.ownOpenFilter ? BuildOpenFilter()
                                                                  : LibraryOpenFilter());
}

void TPictureListPanel::BtnOpenFilesClick()
{
    // A title set by the language file is used when there is one; otherwise the message table's
    // text.
    const QString title = OpenImageEnDialog1->Title().isEmpty() ? m_context.Message("MS_SelImage")
                                                                : OpenImageEnDialog1->Title();
    std::vector<fs::path> files;
    {
        // The dialog lives only inside this block, so its preview reads are finished before any
        // file is added.
        TOpenPicturesDialog dialog(&m_context.window, title, OpenImageEnDialog1->NameFilters(),
                                   CurPath);
        // The modal dialog takes the mouse, so a drag the view was about to start is called off
        // first.
        ImageEnMView->DisarmDrag();
        if (dialog.exec() != QDialog::Accepted)
            return;
        files = dialog.SelectedPaths();
    }
    if (files.empty())
        return;
    // CurPath keeps a trailing '/'. For example, /home/a/pic.jpg gives "/home/a/". The folder
    // button stores the picked folder as it is.
    std::string folder = files.front().parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    CurPath = folder;
    AddPictureFiles(files);
}

void TPictureListPanel::BtnOpenFolderClick()
{
    fs::path folder = CurPath;
    ImageEnMView->DisarmDrag();
    // PickFolder works on a copy, so cancelling leaves CurPath unchanged, even when the copy was
    // emptied because the folder was gone.
    if (!PickFolder(QString(), folder, &m_context.window))
        return;
    CurPath = folder.string();
    std::vector<fs::path> files;
    try
    {
        files = convert::ScanFolder(folder);
    }
    catch (const convert::EFolderScanError&)
    {
        return; // a folder that cannot be listed adds nothing
    }
    AddPictureFiles(files);
}

void TPictureListPanel::AddPictureFiles(const std::vector<fs::path>& files)
{
    if (files.empty())
        return;
    // A running batch is detected through the shared busy state. Waiting batches then run in the
    // order they arrived.
    if (IsAddingPictures())
    {
        // A drop or paste while a batch is counted waits behind it.
        m_waitingBatches.push_back(files);
        return;
    }
    StartAddingBatch(files);
}

// Folders are scanned. Other paths are kept only when their extension is accepted. A path that is
// neither adds nothing, and an empty result starts no batch.
void TPictureListPanel::AddPathsFromOutside(const std::vector<fs::path>& paths)
{
    std::vector<fs::path> files;
    for (const fs::path& path : paths)
    {
        std::error_code ec;
        if (fs::is_directory(path, ec))
        {
            try
            {
                const std::vector<fs::path> found = convert::ScanFolder(path);
                files.insert(files.end(), found.begin(), found.end());
            }
            catch (const convert::EFolderScanError&)
            {
                // a folder that cannot be listed adds nothing
            }
        }
        else if (imaging::HasAcceptedExtension(path))
        {
            files.push_back(path);
        }
    }
    AddPictureFiles(files);
}

void TPictureListPanel::StartAddingBatch(const std::vector<fs::path>& files)
{
    // Each batch is sorted on its own, so a later batch is appended after an earlier one rather
    // than merged into its order.
    std::vector<fs::path> sorted = convert::SortBatch(files);
    // The busy count is the number of files, and PictureFileCounted advances it to index + 1; for
    // example, 3 of 10 after the third file.
    m_busy.Begin(TBusyState::TWork::Adding, static_cast<int>(sorted.size()));
    // Painting stays off while files are appended one by one. It comes back in AddingBatchFinished
    // or StopAddingPictures.
    ImageEnMView->viewport()->setUpdatesEnabled(false);
    m_frameCounter->Start(std::move(sorted));
}

void TPictureListPanel::PictureFileCounted(int index, const fs::path& file, int frames, int width,
                                           int height)
{
    m_busy.Advance(TBusyState::TWork::Adding, index + 1);
    // A file counted with no frames still moves the progress on but is not listed.
    if (frames > 0)
        ImageEnMView->AppendFile(file, frames, width, height);
}

void TPictureListPanel::AddingBatchFinished()
{
    // Finishing a batch leaves nothing selected in the whole view, not only among the new
    // pictures.
    ImageEnMView->ClearSelection();
    ImageEnMView->viewport()->setUpdatesEnabled(true);
    ImageEnMView->viewport()->update();
    // A conversion still running keeps the panel and the controls.
    m_busy.End(TBusyState::TWork::Adding);
    emit CountChanged();
    emit ListChanged();
    if (!m_waitingBatches.empty())
    {
        // Batches run first in, first out. The next one starts only after this one's signals have
        // gone out.
        const std::vector<fs::path> next = std::move(m_waitingBatches.front());
        m_waitingBatches.erase(m_waitingBatches.begin());
        StartAddingBatch(next);
    }
}

void TPictureListPanel::StopAddingPictures()
{
    // Dropping the waiting batches makes the stop end all adding, not just the batch being
    // counted.
    m_waitingBatches.clear();
    if (m_frameCounter)
        m_frameCounter->Stop();
    // Painting and the busy state are restored only when adding was running. Called while idle,
    // this only stops the counter.
    if (IsAddingPictures())
    {
        if (ImageEnMView)
            ImageEnMView->viewport()->setUpdatesEnabled(true);
        m_busy.End(TBusyState::TWork::Adding);
    }
}

bool TPictureListPanel::IsAddingPictures() const
{
    return m_busy.IsRunning(TBusyState::TWork::Adding);
}

void TPictureListPanel::PM_PasteClick()
{
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    if (!TFileUris::HoldsFileList(clipboard))
        return; // picture data or text is not pasted
    const std::vector<fs::path> files = TFileUris::PathsFromMimeData(clipboard);
    if (!files.empty())
        AddPictureFiles(files);
}

// ---- removing ----

bool TPictureListPanel::AskYesNo(const QString& text)
{
    ImageEnMView->DisarmDrag();
    QMessageBox box(QMessageBox::Question, m_context.Message("MS_Info"), text,
                    QMessageBox::Yes | QMessageBox::No, &m_context.window);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TPictureListPanel::PM_DelSelClick()
{
    // An empty selection asks nothing. After a removal, nothing stays selected.
    if (ImageEnMView->SelectedCount() == 0)
        return;
    if (!AskYesNo(m_context.Message("MS_Tip7")))
        return;
    ImageEnMView->RemoveSelected();
    ImageEnMView->ClearSelection();
    emit CountChanged();
    emit ListChanged();
}

void TPictureListPanel::PM_DelAllClick()
{
    if (ImageEnMView->Count() == 0)
        return;
    if (!AskYesNo(m_context.Message("MS_Tip6")))
        return;
    ImageEnMView->Clear();
    emit CountChanged();
    emit ListChanged();
}

// ---- order and turns ----

void TPictureListPanel::BtnAscendClick()
{
    ImageEnMView->Sort(true);
    emit ListChanged();
}

void TPictureListPanel::BtnDescendClick()
{
    ImageEnMView->Sort(false);
    emit ListChanged();
}

void TPictureListPanel::PM_R90Click(QAction* item)
{
    // Example: PM_R90 has tag 0 and gives −90; PM_R270 has tag 1 and gives +90.
    const int delta = item->property("Tag").toInt() == 0 ? -90 : +90;
    const std::size_t selected = ImageEnMView->SelectedCount();
    // With one selected picture, the current item turns. With several, each selected item turns,
    // in ascending index order.
    if (selected == 1)
    {
        const long current = ImageEnMView->CurrentIndex();
        if (current >= 0)
            ImageEnMView->RotateItem(static_cast<std::size_t>(current), delta);
    }
    else if (selected > 1)
        for (const std::size_t index : ImageEnMView->SelectedIndicesAscending())
            ImageEnMView->RotateItem(index, delta);
    // ListChanged goes out even when nothing was turned.
    emit ListChanged();
}

// ---- selection ----

void TPictureListPanel::PM_SelAllClick()
{
    ImageEnMView->SelectAll();
}

void TPictureListPanel::PM_SelBackClick()
{
    // Inverts the selection. For example, with 4 items and items 1 and 3 selected, items 0 and 2
    // become selected.
    std::vector<std::size_t> unselected;
    for (std::size_t i = 0; i < ImageEnMView->Count(); ++i)
        if (!ImageEnMView->IsSelected(i))
            unselected.push_back(i);
    ImageEnMView->SetSelection(unselected);
}

void TPictureListPanel::PM_SelNoneClick()
{
    ImageEnMView->ClearSelection();
}

// ---- looking at a picture ----

void TPictureListPanel::PM_PrevClick()
{
    if (ImageEnMView->CurrentIndex() < 0)
        return;
    ShowPicturePreview();
}

void TPictureListPanel::ShowPicturePreview()
{
    const long current = ImageEnMView->CurrentIndex();
    if (current < 0)
        return;
    // The item's source gives both the file and the frame, so a picture from a multi-frame file
    // previews that frame.
    const convert::TPictureItem source =
        ImageEnMView->List().GetItemSource(static_cast<std::size_t>(current));
    ImageEnMView->DisarmDrag(); // the modal window takes the mouse
    const QImage& face = m_context.frameFace;
    // The preview window gets the edition's layout and skin face, then the language section.
    const auto applyLanguage = [this, face](QWidget& window)
    {
        ApplyWindowLayout(&window, m_context.edition.picturePreview, face);
        m_context.ApplyLanguage(window, "FrmPreview");
    };
    ui::ShowPicturePreview(PM_Prev->text(), source.path, source.frame, face, applyLanguage,
                           &m_context.window);
}

void TPictureListPanel::PM_ProClick()
{
    const long current = ImageEnMView->CurrentIndex();
    if (current < 0)
        return;
    const fs::path file = ImageEnMView->List().Item(static_cast<std::size_t>(current)).path;
    // The desktop's own properties sheet comes first; the message box is used only when that call
    // fails.
    if (!TDesktopServices::ShowItemProperties(file))
        ShowFileInformation(file);
}

void TPictureListPanel::ShowFileInformation(const fs::path& file)
{
    // What the file manager's properties sheet would show first, when no file manager answers.
    QStringList lines;
    lines << QStringLiteral("Name: ") + ShownPath(file.filename());
    lines << QStringLiteral("Folder: ") + ShownPath(file.parent_path());
    std::error_code ec;
    // A size that cannot be read shows N/A. A modified time that cannot be read leaves that line
    // out.
    const auto bytes = fs::file_size(file, ec);
    lines << QStringLiteral("Size: ") +
                 (ec ? QStringLiteral("N/A")
                     : QLocale::system().toString(static_cast<qulonglong>(bytes)) +
                           QStringLiteral(" bytes"));
    const auto modified = fs::last_write_time(file, ec);
    if (!ec)
    {
        // The file clock is turned into system time, then into milliseconds for QDateTime, shown
        // in the system locale's long format.
        const auto system = std::chrono::file_clock::to_sys(modified);
        const qint64 ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch())
                .count();
        lines << QStringLiteral("Modified: ") +
                     QLocale::system().toString(QDateTime::fromMSecsSinceEpoch(ms),
                                                QLocale::LongFormat);
    }
    QString pixels = QStringLiteral("N/A");
    QString frames = QStringLiteral("N/A");
    try
    {
        // An exception keeps whatever was not yet filled at N/A; for example, the pixels can be
        // found while the frames stay N/A.
        if (const auto size = imaging::ProbeSize(file, 0))
            pixels = QString::number(size->fullWidth) + QStringLiteral(" x ") +
                     QString::number(size->fullHeight);
        frames = QString::number(imaging::CountFrames(file));
    }
    catch (const std::exception&)
    {
        // an unreadable picture keeps "N/A"
    }
    lines << QStringLiteral("Pixels: ") + pixels;
    lines << QStringLiteral("Frames: ") + frames;

    ImageEnMView->DisarmDrag();
    QMessageBox box(QMessageBox::Information, PM_Pro->text(), lines.join(QLatin1Char('\n')),
                    QMessageBox::Ok, &m_context.window);
    box.setObjectName(QStringLiteral("FileInformation"));
    // Plain text, so characters in file names are never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// ---- what other parts read ----

int TPictureListPanel::PictureCount() const
{
    // Zero before the view exists.
    return ImageEnMView ? static_cast<int>(ImageEnMView->Count()) : 0;
}

std::vector<convert::TPictureItem> TPictureListPanel::PictureItems(int maxCount) const
{
    if (!ImageEnMView)
        return {};
    // A negative maxCount asks for the whole list; otherwise maxCount is passed as the limit.
    const std::size_t limit = maxCount < 0 ? ImageEnMView->Count() : std::size_t(maxCount);
    return ImageEnMView->List().Snapshot(limit);
}

convert::TPageSize TPictureListPanel::FirstPictureSize() const
{
    if (!ImageEnMView || ImageEnMView->Count() == 0)
        return {0, 0};
    const convert::TPictureListItem& first = ImageEnMView->List().Item(0);
    // A size of zero or less is probed from the file for the item's frame and stored on the item,
    // so later calls read it directly.
    if (first.width <= 0 || first.height <= 0)
    {
        // The list reads the first picture's header when it does not know its size yet.
        try
        {
            if (const auto size = imaging::ProbeSize(first.path, first.frame))
                ImageEnMView->SetItemSize(0, size->fullWidth, size->fullHeight);
        }
        catch (const std::exception&)
        {
            // A probe that throws gives {0, 0}; a probe that finds nothing leaves the stored size
            // to be returned.
            return {0, 0};
        }
    }
    // The item is read again because SetItemSize may have changed it.
    const convert::TPictureListItem& known = ImageEnMView->List().Item(0);
    return {known.width, known.height};
}

int TPictureListPanel::FirstPictureRotation() const
{
    if (!ImageEnMView || ImageEnMView->Count() == 0)
        return 0;
    // The rotation stored for the first picture in the list.
    return ImageEnMView->List().Item(0).rotation;
}

} // namespace ui
