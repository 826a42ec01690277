#pragma once

#include "convert/PageGeometry.h"
#include "convert/TPictureItem.h"

#include <QObject>

#include <filesystem>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPoint;
class QTimer;
class QToolButton;

namespace ui
{

class TBusyState;
class TControlMaker;
class TFrameCounter;
class TThumbnailView;
struct TPartContext;

namespace kit
{
class TBitmapButton;
class TDialogHolder;
class TFlatPanel;
class TImageList;
} // namespace kit

// The picture list of the main window with its commands: the open buttons, the sort buttons,
// the thumbnail view in its panel and the view's pop-up menu. Pictures are added in batches
// whose frames are counted on a worker (the busy state shows it); later batches wait behind
// the one being counted.
class TPictureListPanel : public QObject
{
    Q_OBJECT

public:
    TPictureListPanel(const TPartContext& context, const TControlMaker& make, TBusyState& busy);

    std::string CurPath; // the folder pictures were last added from

    kit::TImageList* ImageList1 = nullptr; // 0 preview, 1 properties, 2 clear, 3 up, 4 down
    kit::TBitmapButton* BtnOpenFiles = nullptr;
    kit::TBitmapButton* BtnOpenFolder = nullptr;
    QLabel* LabelImage = nullptr;
    QToolButton* BtnAscend = nullptr;
    QToolButton* BtnDescend = nullptr;
    kit::TFlatPanel* RzPanel1 = nullptr; // holds the thumbnail view
    TThumbnailView* ImageEnMView = nullptr;
    kit::TDialogHolder* OpenImageEnDialog1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* PM_Prev = nullptr;
    QAction* PM_R90 = nullptr;  // Tag 0: a quarter turn clockwise
    QAction* PM_R270 = nullptr; // Tag 1: a quarter turn counter-clockwise
    QAction* PM_SelAll = nullptr;
    QAction* PM_SelBack = nullptr;
    QAction* PM_SelNone = nullptr;
    QAction* PM_Paste = nullptr;
    QAction* PM_DelSel = nullptr;
    QAction* PM_DelAll = nullptr;
    QAction* PM_Pro = nullptr;
    QTimer* TimerDbClik = nullptr;

    // The filter of the open-pictures dialog, from the formats the picture library reads.
    QString BuildOpenFilter() const;
    // Gives the open dialog its filter: the window's own or the library's, as the build has it.
    void FillOpenFilter();
    void BtnOpenFilesClick();
    void BtnOpenFolderClick();
    void AddPictureFiles(const std::vector<std::filesystem::path>& files);
    // Adds files and folders named from outside the window (the command line, a second
    // start): the files as a drop on the list adds them, each folder's pictures as Open
    // Folder adds them; all in one batch.
    void AddPathsFromOutside(const std::vector<std::filesystem::path>& paths);
    void BtnAscendClick();
    void BtnDescendClick();
    void PM_PrevClick();
    void PM_R90Click(QAction* item); // both turning items; the direction is the item's Tag
    void PM_SelAllClick();
    void PM_SelBackClick();
    void PM_SelNoneClick();
    void PM_PasteClick();
    void PM_DelSelClick();
    void PM_DelAllClick();
    void PM_ProClick();
    void TimerDbClikTimer();
    void ShowPicturePreview();

    int PictureCount() const;
    // A snapshot of the first maxCount entries of the list (all for a negative count).
    std::vector<convert::TPictureItem> PictureItems(int maxCount = -1) const;
    // The full pixel size of the first picture, upright (before its turn); 0 x 0 when the list
    // is empty or the size is not known.
    convert::TPageSize FirstPictureSize() const;
    // The quarter turn of the first picture (0, 90, 180, 270 counter-clockwise).
    int FirstPictureRotation() const;
    convert::TFirstPicture FirstPicture() const
    {
        return {FirstPictureSize(), FirstPictureRotation()};
    }
    // True while a batch of added pictures is being counted; later batches wait behind it.
    bool IsAddingPictures() const;
    // Stops adding a batch of pictures (the window is closing).
    void StopAddingPictures();

signals:
    // The number of pictures changed: the status line follows.
    void CountChanged();
    // The list's contents, order or turns changed: the first picture's page size and the
    // layout preview follow.
    void ListChanged();
    // The list learned the size of its first picture.
    void FirstPictureSizeLearned();

private:
    void CreateControls(const TControlMaker& make);
    void CreateMenu(const TControlMaker& make);
    void ConnectControls();
    void ConnectView();
    void StartAddingBatch(const std::vector<std::filesystem::path>& files);
    void PictureFileCounted(int index, const std::filesystem::path& file, int frames, int width,
                            int height);
    void AddingBatchFinished();
    void ImageEnMViewPopup(QPoint globalPosition);
    // The enabled states of the list's pop-up menu, worked out from the list as it is now.
    void UpdateListMenuStates();
    void ImageEnMViewDblClick();
    bool AskYesNo(const QString& text);
    void ShowFileInformation(const std::filesystem::path& file);

    const TPartContext& m_context;
    TBusyState& m_busy;
    TFrameCounter* m_frameCounter = nullptr;
    std::vector<std::vector<std::filesystem::path>> m_waitingBatches;
};

} // namespace ui
