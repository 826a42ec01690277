// The picture list of the main window and its commands.
#include "ui/TFrmVelmora.h"

#include "convert/TFolderScan.h"
#include "imaging/TFormatRegistry.h"
#include "ui/TBusyState.h"
#include "ui/TDesktopServices.h"
#include "ui/TEditionLayout.h"
#include "ui/TFileUris.h"
#include "ui/TFrameCounter.h"
#include "ui/TFrmPreview.h"
#include "ui/TLanguageApplier.h"
#include "ui/TOpenPicturesDialog.h"
#include "ui/TPickFolder.h"
#include "ui/TThumbnailView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TAccessible.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TDialogHolder.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TFormShadow.h"
#include "ui/kit/TProgressBar.h"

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

#include <algorithm>
#include <chrono>
#include <set>

namespace ui
{

namespace
{

namespace fs = std::filesystem;

// Turns the path's byte string back into text through QFile::decodeName, which decodes it with the
// file system's local encoding.
QString ShownPath(const fs::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace

// ---- the view ----

void TFrmVelmora::CreatePictureList()
{
    // The view fills RzPanel1 through a one-cell grid that leaves a 2-pixel border on each side.
    ImageEnMView = new TThumbnailView(RzPanel1);
    ImageEnMView->setObjectName(QStringLiteral("ImageEnMView"));
    kit::SetAccessibleId(ImageEnMView);
    kit::ShowFocusMark(ImageEnMView->viewport(), ImageEnMView);
    auto* fill = new QGridLayout(RzPanel1);
    fill->setContentsMargins(2, 2, 2, 2);
    fill->addWidget(ImageEnMView, 0, 0);

    // Each batch of added files goes through the frame counter: FileCounted reports one file at a
    // time, and Finished closes the batch and may start the next waiting one.
    m_frameCounter = new TFrameCounter(this);
    connect(m_frameCounter, &TFrameCounter::FileCounted, this, &TFrmVelmora::PictureFileCounted);
    connect(m_frameCounter, &TFrameCounter::Finished, this, &TFrmVelmora::AddingBatchFinished);

    connect(ImageEnMView, &TThumbnailView::ContextMenuRequested, this,
            &TFrmVelmora::ImageEnMViewPopup);
    // Assistive technology runs the menu's commands on an item as after a right click on it.
    ImageEnMView->SetItemMenu(PopupMenu1);
    // The item menu's enabled states are worked out again before assistive technology uses that
    // menu, just as before a right click.
    connect(ImageEnMView, &TThumbnailView::ItemMenuPrepared, this,
            &TFrmVelmora::UpdateListMenuStates);
    connect(ImageEnMView, &TThumbnailView::DoubleClicked, this, &TFrmVelmora::ImageEnMViewDblClick);
    // Moving items can change which picture is first, and the first picture drives the page size
    // and the layout preview.
    connect(ImageEnMView, &TThumbnailView::ItemsMoved, this,
            [this]
            {
                RefreshFirstPictureSize();
                RefreshLayoutPreview();
            });
    connect(ImageEnMView, &TThumbnailView::DeleteKeyPressed, this, &TFrmVelmora::PM_DelSelClick);
    // Through the button and the menu item: nothing while they are disabled.
    connect(ImageEnMView, &TThumbnailView::InsertKeyPressed, this,
            [this] { BtnOpenFiles->click(); });
    // Going through the action means a disabled Select All does nothing, just like the disabled
    // menu item.
    connect(ImageEnMView, &TThumbnailView::SelectAllKeyPressed, this,
            [this] { PM_SelAll->trigger(); });
    connect(ImageEnMView, &TThumbnailView::PasteKeyReleased, this, &TFrmVelmora::PM_PasteClick);
    // Dropped files take the same path as opened ones, so they wait in the queue while another
    // batch is being counted.
    connect(ImageEnMView, &TThumbnailView::FilesDropped, this,
            [this](const std::vector<fs::path>& files) { AddPictureFiles(files); });
    // Only the first picture's size feeds FirstPictureSize, so sizes learned for later items need
    // no refresh.
    connect(ImageEnMView, &TThumbnailView::PictureSizeLearned, this,
            [this](std::size_t index)
            {
                if (index == 0)
                    RefreshFirstPictureSize();
            });
}

void TFrmVelmora::ImageEnMViewPopup(QPoint globalPosition)
{
    // The states are worked out here only; between right clicks they stay as they were.
    UpdateListMenuStates();
    PopupMenu1->popup(globalPosition);
}

// The states come from the item count and the selected count. For example, with 3 items all
// selected, Select All is off while Invert and both deletes are on. Preview and Properties need
// exactly one selected item.
void TFrmVelmora::UpdateListMenuStates()
{
    const std::size_t count = ImageEnMView->Count();
    const std::size_t selected = ImageEnMView->SelectedCount();
    PM_Prev->setEnabled(selected == 1);
    PM_R90->setEnabled(selected >= 1);
    PM_R270->setEnabled(selected >= 1);
    PM_SelAll->setEnabled(count >= 1 && selected != count);
    PM_SelBack->setEnabled(count >= 1);
    PM_SelNone->setEnabled(selected >= 1);
    // Paste is only offered when the clipboard holds a list of files, which matches the check that
    // PM_PasteClick makes.
    PM_Paste->setEnabled(TFileUris::HoldsFileList(QGuiApplication::clipboard()->mimeData()));
    PM_DelSel->setEnabled(selected >= 1);
    PM_DelAll->setEnabled(count >= 1);
    PM_Pro->setEnabled(selected == 1);
}

void TFrmVelmora::ImageEnMViewDblClick()
{
    // Through the timer, so that the press that began the double click is over when the modal
    // preview opens; a build without the timer opens it at once.
    if (TimerDbClik)
        TimerDbClik->start();
    else
        TimerDbClikTimer();
}

void TFrmVelmora::TimerDbClikTimer()
{
    // The timer is stopped before the preview opens, so one double click opens at most one preview
    // even if the timer repeats.
    if (TimerDbClik)
        TimerDbClik->stop();
    PM_Prev->trigger(); // nothing while the last right click disabled it
}

// ---- adding ----

QString TFrmVelmora::BuildOpenFilter() const
{
    // Format ids outside 1 to 34, and those in this set, are left out of the filter.
    static const std::set<int> kLeftOut = {15, 17, 18, 21, 22, 23, 25, 26, 27, 30, 31};
    QString all;
    QString entries;
    for (const imaging::TPictureFormat& format :
         imaging::TFormatRegistry::Default().RegisteredFormats())
    {
        // Each entry that is kept adds a "description (patterns)|patterns|" pair. For example,
        // extensions {"JPG","JPEG"} give the patterns "*.jpg;*.jpeg".
        if (format.id < 1 || format.id > 34 || kLeftOut.count(format.id) != 0)
            continue;
        QStringList patterns;
        for (const std::string& extension : format.extensions)
            patterns << QStringLiteral("*.") + QString::fromStdString(extension).toLower();
        const QString e = patterns.join(QLatin1Char(';'));
        const QString description = QString::fromUtf8(format.description);
        // This format's label shows a short, fixed pattern list ending in "...", but its filter
        // part still holds its full list of patterns.
        if (format.id == 20)
            entries += description +
                       QStringLiteral(" (*.cr2;*.crw;*.dng;*.nef;*.raw;*.orf;*.nrw...)|") + e +
                       QLatin1Char('|');
        else
            entries += description + QStringLiteral(" (") + e + QStringLiteral(")|") + e +
                       QLatin1Char('|');
        // Every kept pattern list also joins the "all images" filter, each one followed by ';'.
        all += e + QLatin1Char(';');
    }
    // The result starts with the "all images" pair and then the "all files" pair, followed by the
    // entries of each format in registry order.
    return Message("MS_AllImages") + QLatin1Char('|') + all + QLatin1Char('|') +
           Message("MS_AllFiles") + QStringLiteral(" (*.*)|*.*|") + entries;
}

void TFrmVelmora::BtnOpenFilesClick()
{
    // A dialog title left empty falls back to the text for selecting pictures in the current
    // language.
    const QString title = OpenImageEnDialog1->Title().isEmpty() ? Message("MS_SelImage")
                                                                : OpenImageEnDialog1->Title();
    std::vector<fs::path> files;
    {
        // The dialog lives in its own block, so it is closed before the files are added. Drag is
        // disarmed because the modal dialog takes the mouse.
        TOpenPicturesDialog dialog(this, title, OpenImageEnDialog1->NameFilters(), CurPath);
        ImageEnMView->DisarmDrag();
        if (dialog.exec() != QDialog::Accepted)
            return;
        files = dialog.SelectedPaths();
    }
    if (files.empty())
        return;
    // CurPath becomes the first file's folder with a trailing '/'. For example, "/pics/a.jpg"
    // gives "/pics/".
    std::string folder = files.front().parent_path().string();
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    CurPath = folder;
    AddPictureFiles(files);
}

void TFrmVelmora::BtnOpenFolderClick()
{
    fs::path folder = CurPath;
    ImageEnMView->DisarmDrag();
    // PickFolder writes the chosen folder into its argument. CurPath remembers that folder even
    // when the scan below fails.
    if (!PickFolder(QString(), folder, this))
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

// An empty list does nothing. Otherwise the batch starts now, or waits behind the batch being
// counted.
void TFrmVelmora::AddPictureFiles(const std::vector<fs::path>& files)
{
    if (files.empty())
        return;
    if (IsAddingPictures())
    {
        // A drop or paste while a batch is counted waits behind it.
        m_waitingBatches.push_back(files);
        return;
    }
    StartAddingBatch(files);
}

// Dropped or pasted paths from other programs: folders are scanned for pictures, files are kept
// only if their extension is accepted, and anything else is dropped.
void TFrmVelmora::AddPathsFromOutside(const std::vector<fs::path>& paths)
{
    std::vector<fs::path> files;
    for (const fs::path& path : paths)
    {
        // The error_code form keeps is_directory from throwing on paths it cannot check, which are
        // then treated as files.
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

void TFrmVelmora::StartAddingBatch(const std::vector<fs::path>& files)
{
    // The batch is sorted before counting. The busy total is set to the sorted count, and that
    // count is what PictureFileCounted advances toward.
    std::vector<fs::path> sorted = convert::SortBatch(files);
    BusyState().Begin(TBusyState::TWork::Adding, static_cast<int>(sorted.size()));
    // Repaints stay off while items are appended one by one. AddingBatchFinished or
    // StopAddingPictures turns them on again.
    ImageEnMView->viewport()->setUpdatesEnabled(false);
    m_frameCounter->Start(std::move(sorted));
}

// index is zero-based, so the third file (index 2) reports 3 files done. A file reported with 0
// frames is counted but not added to the list.
void TFrmVelmora::PictureFileCounted(int index, const fs::path& file, int frames, int width,
                                     int height)
{
    BusyState().Advance(TBusyState::TWork::Adding, index + 1);
    if (frames > 0)
        ImageEnMView->AppendFile(file, frames, width, height);
}

void TFrmVelmora::AddingBatchFinished()
{
    // Nothing stays selected after a batch. Repaints come back with one full update.
    ImageEnMView->ClearSelection();
    ImageEnMView->viewport()->setUpdatesEnabled(true);
    ImageEnMView->viewport()->update();
    // A conversion still running keeps the panel and the controls.
    BusyState().End(TBusyState::TWork::Adding);
    RefreshStatusLine();
    RefreshFirstPictureSize();
    RefreshLayoutPreview();
    // Waiting batches run in the order they arrived, one after another, each through the same
    // counting path.
    if (!m_waitingBatches.empty())
    {
        const std::vector<fs::path> next = std::move(m_waitingBatches.front());
        m_waitingBatches.erase(m_waitingBatches.begin());
        StartAddingBatch(next);
    }
}

void TFrmVelmora::StopAddingPictures()
{
    // The queue is cleared first, so no waiting batch starts after the stop.
    m_waitingBatches.clear();
    if (m_frameCounter)
        m_frameCounter->Stop();
    // Repaints and the busy state are only restored if a batch was actually running when the stop
    // came.
    if (IsAddingPictures())
    {
        if (ImageEnMView)
            ImageEnMView->viewport()->setUpdatesEnabled(true);
        BusyState().End(TBusyState::TWork::Adding);
    }
}

bool TFrmVelmora::IsAddingPictures() const
{
    return m_busy && m_busy->IsRunning(TBusyState::TWork::Adding);
}

// The busy state is created on first use, and its two signals are connected only at that time.
TBusyState& TFrmVelmora::BusyState()
{
    if (!m_busy)
    {
        m_busy = new TBusyState(this);
        connect(m_busy, &TBusyState::StateChanged, this, &TFrmVelmora::BusyStateChanged);
        connect(m_busy, &TBusyState::ProgressChanged, this, &TFrmVelmora::BusyProgressChanged);
    }
    return *m_busy;
}

void TFrmVelmora::BusyStateChanged()
{
    using TWork = TBusyState::TWork;
    const bool converting = m_busy->IsRunning(TWork::Converting);
    // SetConvertingState(true) records the current enabled states of the controls. Calling it
    // again during the same conversion would record the already disabled states, so it only runs
    // when the converting state changes.
    if (converting != m_convertingControls)
    {
        m_convertingControls = converting;
        SetConvertingState(converting);
    }
    // The commands that start more work wait until nothing runs.
    const bool idle = !m_busy->IsBusy();
    // The three commands that start more work are enabled exactly when no work of either kind
    // runs.
    BtnOpenFiles->setEnabled(idle);
    BtnOpenFolder->setEnabled(idle);
    BtnConvert->setEnabled(idle);
    if (idle)
    {
        PanelState->hide();
        return;
    }
    // The panel shows one kind of work at a time, chosen by ShownWork, and the label's text
    // follows that choice.
    if (m_busy->ShownWork() == TWork::Adding)
    {
        LabelWait->setText(Message("MS_Opening"));
    }
    else
    {
        LabelWait->setText(Message("MS_Processing"));
        LabelWait->adjustSize(); // the text of the language may be longer than the design's
    }
    // The bar is filled before the panel is shown, so no old numbers appear.
    BusyProgressChanged();
    PanelState->show();
    PanelState->raise();
}

// This runs only after BusyState created m_busy, because both of its callers are connected there.
void TFrmVelmora::BusyProgressChanged()
{
    const TBusyState::TWork shown = m_busy->ShownWork();
    RzProgressBar1->SetTotal(m_busy->Total(shown));
    RzProgressBar1->SetDone(m_busy->Done(shown));
}

void TFrmVelmora::PM_PasteClick()
{
    const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
    // Only a list of files is pasted; picture data and text on the clipboard are ignored.
    if (!TFileUris::HoldsFileList(clipboard))
        return; // picture data or text is not pasted
    const std::vector<fs::path> files = TFileUris::PathsFromMimeData(clipboard);
    if (!files.empty())
        AddPictureFiles(files);
}

// ---- removing ----

bool TFrmVelmora::AskYesNo(const QString& text)
{
    // Drag is disarmed before the modal box opens. Yes is the default button and Escape answers
    // No.
    ImageEnMView->DisarmDrag();
    QMessageBox box(QMessageBox::Question, Message("MS_Info"), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void TFrmVelmora::PM_DelSelClick()
{
    if (ImageEnMView->SelectedCount() == 0)
        return;
    if (!AskYesNo(Message("MS_Tip7")))
        return;
    // The deleted pictures may include the first one, so the first picture's size and the preview
    // are worked out again.
    ImageEnMView->RemoveSelected();
    ImageEnMView->ClearSelection();
    RefreshStatusLine();
    RefreshFirstPictureSize();
    RefreshLayoutPreview();
}

void TFrmVelmora::PM_DelAllClick()
{
    if (ImageEnMView->Count() == 0)
        return;
    if (!AskYesNo(Message("MS_Tip6")))
        return;
    // After Clear the list is empty, so the first-picture refresh finds no picture.
    ImageEnMView->Clear();
    RefreshStatusLine();
    RefreshFirstPictureSize();
    RefreshLayoutPreview();
}

// ---- order and turns ----

void TFrmVelmora::BtnAscendClick()
{
    // Sorting can change which picture is first, so the first picture's size and the preview are
    // refreshed.
    ImageEnMView->Sort(true);
    RefreshFirstPictureSize();
    RefreshLayoutPreview();
}

void TFrmVelmora::BtnDescendClick()
{
    ImageEnMView->Sort(false);
    RefreshFirstPictureSize();
    RefreshLayoutPreview();
}

void TFrmVelmora::PM_R90Click(QAction* item)
{
    // One handler serves both turn items: a Tag of 0 turns by -90 degrees, and any other Tag turns
    // by +90.
    const int delta = item->property("Tag").toInt() == 0 ? -90 : +90;
    const std::size_t selected = ImageEnMView->SelectedCount();
    // With one picture selected, the current item is the one turned. With several selected, each
    // one is turned, in ascending index order.
    if (selected == 1)
    {
        const long current = ImageEnMView->CurrentIndex();
        if (current >= 0)
            ImageEnMView->RotateItem(static_cast<std::size_t>(current), delta);
    }
    else if (selected > 1)
        for (const std::size_t index : ImageEnMView->SelectedIndicesAscending())
            ImageEnMView->RotateItem(index, delta);
    RefreshFirstPictureSize();
    RefreshLayoutPreview();
}

// ---- selection ----

void TFrmVelmora::PM_SelAllClick()
{
    ImageEnMView->SelectAll();
}

void TFrmVelmora::PM_SelBackClick()
{
    // Inverts the selection. For example, with 4 items and {1} selected, the result is {0, 2, 3}.
    std::vector<std::size_t> unselected;
    for (std::size_t i = 0; i < ImageEnMView->Count(); ++i)
        if (!ImageEnMView->IsSelected(i))
            unselected.push_back(i);
    ImageEnMView->SetSelection(unselected);
}

void TFrmVelmora::PM_SelNoneClick()
{
    ImageEnMView->ClearSelection();
}

// ---- looking at a picture ----

void TFrmVelmora::PM_PrevClick()
{
    // Without a current item there is nothing to preview.
    if (ImageEnMView->CurrentIndex() < 0)
        return;
    ShowPicturePreview();
}

void TFrmVelmora::ShowPicturePreview()
{
    const long current = ImageEnMView->CurrentIndex();
    if (current < 0)
        return;
    const convert::TPictureItem source =
        ImageEnMView->List().GetItemSource(static_cast<std::size_t>(current));
    ImageEnMView->DisarmDrag(); // the modal window takes the mouse
    // The lambda keeps its own copy of the face pixmap and uses it for the preview window's
    // layout. The window's texts come from the "FrmPreview" section of the language file.
    const QPixmap face = ImageFaceFrm->pixmap();
    const auto applyLanguage = [this, face](QWidget& window)
    {
        ApplyWindowLayout(&window, m_windowEdition.picturePreview, face.toImage());
        ApplyWindowLanguage(&window, "FrmPreview",
                            LanguageFileOf(ProgramFolder(), CurrentLanguage()), CurrentLanguage(),
                            Edition());
    };
    ui::ShowPicturePreview(PM_Prev->text(), source.path, source.frame, face.toImage(),
                           applyLanguage, this);
}

void TFrmVelmora::PM_ProClick()
{
    const long current = ImageEnMView->CurrentIndex();
    if (current < 0)
        return;
    const fs::path file = ImageEnMView->List().Item(static_cast<std::size_t>(current)).path;
    // The desktop's own properties sheet is tried first. The built-in information box is shown
    // only when that call returns false.
    if (!TDesktopServices::ShowItemProperties(file))
        ShowFileInformation(file);
}

void TFrmVelmora::ShowFileInformation(const fs::path& file)
{
    // What the file manager's properties sheet would show first, when no file manager answers.
    QStringList lines;
    lines << QStringLiteral("Name: ") + ShownPath(file.filename());
    lines << QStringLiteral("Folder: ") + ShownPath(file.parent_path());
    // The same error_code is used for both file queries. A failed size shows "N/A", and a failed
    // date leaves out the Modified line.
    std::error_code ec;
    const auto bytes = fs::file_size(file, ec);
    lines << QStringLiteral("Size: ") +
                 (ec ? QStringLiteral("N/A")
                     : QLocale::system().toString(static_cast<qulonglong>(bytes)) +
                           QStringLiteral(" bytes"));
    const auto modified = fs::last_write_time(file, ec);
    if (!ec)
    {
        // The file clock is converted to the system clock so that QDateTime can take milliseconds
        // since the epoch.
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
        // If ProbeSize succeeds but CountFrames throws, the pixel size is kept and only the frame
        // count shows "N/A".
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
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("FileInformation"));
    // Plain text, so markup-like characters in file names are shown literally.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// ---- what other parts read ----

int TFrmVelmora::PictureCount() const
{
    // Before the view exists the count is 0.
    return ImageEnMView ? static_cast<int>(ImageEnMView->Count()) : 0;
}

std::vector<convert::TPictureItem> TFrmVelmora::PictureItems(int maxCount) const
{
    if (!ImageEnMView)
        return {};
    // A negative maxCount takes the whole list. For example, PictureItems(-1) asks the list for
    // all of its Count() items.
    const std::size_t limit = maxCount < 0 ? ImageEnMView->Count() : std::size_t(maxCount);
    return ImageEnMView->List().Snapshot(limit);
}

convert::TPageSize TFrmVelmora::FirstPictureSize() const
{
    // {0, 0} means no size is known, either because the list is empty or because the header could
    // not be read.
    if (!ImageEnMView || ImageEnMView->Count() == 0)
        return {0, 0};
    const convert::TPictureListItem& first = ImageEnMView->List().Item(0);
    if (first.width <= 0 || first.height <= 0)
    {
        // The list reads the first picture's header when it does not know its size yet.
        try
        {
            // The size read from the header is stored on the item, so later calls skip the read.
            // An empty probe result leaves the stored size as it was.
            if (const auto size = imaging::ProbeSize(first.path, first.frame))
                ImageEnMView->SetItemSize(0, size->fullWidth, size->fullHeight);
        }
        catch (const std::exception&)
        {
            return {0, 0};
        }
    }
    // The item is read again because SetItemSize may have changed it.
    const convert::TPictureListItem& known = ImageEnMView->List().Item(0);
    return {known.width, known.height};
}

int TFrmVelmora::FirstPictureRotation() const
{
    if (!ImageEnMView || ImageEnMView->Count() == 0)
        return 0;
    // The first picture's rotation, or 0 when there is no picture.
    return ImageEnMView->List().Item(0).rotation;
}

} // namespace ui
