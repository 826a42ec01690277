#pragma once

#include "convert/ConversionSettings.h"
#include "convert/LayoutPreview.h"
#include "convert/PageGeometry.h"
#include "convert/TPictureItem.h"
#include "settings/TComponentNames.h"
#include "settings/TLanguageIndex.h"
#include "settings/TMessageTable.h"

#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

class QAction;
class QImage;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QToolButton;
class QUrl;

namespace ui
{

struct TWindowEdition;
class TBusyState;        // picture list and conversion
class TConversionRunner; // conversion
class TFrameCounter;     // picture list
class TThumbnailView;    // picture list
class TFrmPreviewPDF;

namespace kit
{
class TAnchors;
class TBandMove;
class TBitmapButton;
class TDialogHolder;
class TFlatCheckBox;
class TFlatComboBox;
class TFlatPanel;
class TFormShadow;
class TImageList;
class TProgressBar;
class TSeparator;
class TSpinEdit;
} // namespace kit

// The main window: the picture list on the left, the settings column on the right, the big
// buttons in the painted header. Its controls are public members named as the window's
// language files name them; each also carries that name as its object name (and accessible
// description), so that the language files and tests from outside find them.
//
// The window's work is split over several source files, one per concern:
//   TFrmVelmora.cpp          creation, closing, settings file, skin, shadow, moving, updater, help
//   TFrmVelmoraLanguage.cpp  texts and looks of a language, language menu, status line
//   TFrmVelmoraSettings.cpp  the settings column's reactions, reading the conversion settings
//   TFrmVelmoraList.cpp      the picture list and its commands
//   TFrmVelmoraConvert.cpp   starting and running a conversion
//   TFrmVelmoraPreview.cpp   the page-layout preview
class TFrmVelmora : public QWidget
{
    Q_OBJECT

public:
    // Creates the window and runs FormCreate. An empty program folder means the folder of the
    // running executable; tests give a folder of their own.
    explicit TFrmVelmora(const TWindowEdition& edition, std::string programFolder = {},
                         QWidget* parent = nullptr);
    TFrmVelmora();
    ~TFrmVelmora() override;

    // ---- program-wide values ----
    const std::string& ProgramFolder() const { return m_programFolder; } // ends in "/"
    const std::string& CurrentLanguage() const { return m_language; }
    int UpdatePosition() const { return m_updatePosition; }
    const std::filesystem::path& SettingsFile() const { return m_settingsFile; }
    const settings::TMessageTable& Messages() const { return m_messages; }
    // A text of the message table as a QString.
    QString Message(std::string_view key) const;
    settings::TEdition Edition() const;
    const TWindowEdition& WindowEdition() const { return m_windowEdition; }
    const std::vector<settings::TLanguageEntry>& Languages() const { return m_languages; }

    std::string CurPath; // the folder pictures were last added from
    std::string OutPath; // the folder last confirmed for one PDF per page
    int CustomWidth = 595;
    int CustomHeight = 842;

    // ---- controls ----
    QLabel* ImageBk = nullptr;
    QLabel* LabelMove = nullptr;
    QLabel* LabelVer = nullptr;
    kit::TBitmapButton* BtnOpenFiles = nullptr;
    kit::TBitmapButton* BtnOpenFolder = nullptr;
    kit::TBitmapButton* BtnConvert = nullptr;
    kit::TBitmapButton* BtnHelp = nullptr;
    kit::TBitmapButton* BtnSysMinSize = nullptr;
    kit::TBitmapButton* BtnSysClose = nullptr;
    QLabel* LabelLanguage = nullptr;
    QLabel* ImageLanguage = nullptr;
    QLabel* LabelImage = nullptr;
    QToolButton* BtnAscend = nullptr;
    QToolButton* BtnDescend = nullptr;
    QLabel* LabelPDF = nullptr;
    kit::TSeparator* RzSeparator1 = nullptr;
    kit::TFlatPanel* RzPanel1 = nullptr; // holds the thumbnail view
    kit::TFlatPanel* PanelState = nullptr;
    QLabel* ImageState = nullptr; // the picture of the progress panel
    QLabel* LabelWait = nullptr;
    kit::TProgressBar* RzProgressBar1 = nullptr;
    QLabel* LabelInfo = nullptr;

    // The settings column.
    QLabel* LabelPaper = nullptr;
    kit::TFlatComboBox* ComboBoxSize = nullptr;
    QLabel* LabelScale = nullptr;
    kit::TSpinEdit* SpinEditScale = nullptr;
    QLabel* LabelLandscape = nullptr;
    kit::TFlatCheckBox* CheckBoxHor = nullptr;
    QLabel* LabelWidth = nullptr;
    kit::TSpinEdit* SpinEditWidth = nullptr;
    QLabel* LabelHeight = nullptr;
    kit::TSpinEdit* SpinEditHeight = nullptr;
    QLabel* LabelMargin = nullptr;
    kit::TSpinEdit* SpinEditMargin = nullptr;
    QLabel* Labelcompress = nullptr;
    kit::TFlatComboBox* ComboBoxCop = nullptr;
    QLabel* LabelQuality = nullptr;
    kit::TSpinEdit* SpinEditQuality = nullptr;
    QLabel* LabelPos = nullptr;
    kit::TFlatComboBox* ComboBoxPos = nullptr;
    QLabel* LabelMerge = nullptr;
    kit::TFlatComboBox* ComboBoxMerge = nullptr;
    kit::TFlatCheckBox* CheckBoxNum = nullptr;
    QLabel* LabelNum = nullptr;
    QToolButton* BtnPrev = nullptr;
    QLabel* LabelTitle = nullptr;
    QLineEdit* EditTitle = nullptr;
    QLabel* LabelAuthor = nullptr;
    QLineEdit* EditAuthor = nullptr;
    QLabel* LabelSubject = nullptr;
    QLineEdit* EditSubject = nullptr;
    QLabel* Labelkeyword = nullptr;
    QLineEdit* EditKeywords = nullptr;

    // Hidden pictures, dialogs, menus and timers.
    QLabel* ImageFaceCN = nullptr;
    QLabel* ImageFaceEN = nullptr;
    QLabel* ImageFaceFrm = nullptr;
    kit::TImageList* ImageList1 = nullptr; // 0 preview, 1 properties, 2 clear, 3 up, 4 down
    kit::TImageList* LanguageFlags = nullptr;
    kit::TDialogHolder* OpenImageEnDialog1 = nullptr;
    kit::TDialogHolder* SaveDialog1 = nullptr;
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
    QMenu* PopupMenuDo = nullptr;
    QAction* PM_DoS = nullptr;
    QAction* PM_DoM = nullptr;
    QAction* PM_KeepJpeg = nullptr; // checkable: JPEG files go in as they stand
    QAction* PM_Ocr = nullptr;      // checkable: a searchable text layer read from the pictures
    QMenu* PopupMenuLanguage = nullptr;
    QTimer* TimerDbClik = nullptr;
    QTimer* TimerUpgrade = nullptr;

    // ---- frame (TFrmVelmora.cpp) ----
    void FormCreate();
    void FormClose();
    // Settings file into the controls (signals held back, then the paper choice handler once)
    // and out of them.
    void LoadSettings();
    void SaveSettings();
    // Paints the face of the language into ImageBk and cuts the window to its rounded outline.
    void PaintSkin(const QImage& face);
    void LabelMoveMouseDown(Qt::MouseButton button, QPoint globalPosition);
    void BtnSysMinSizeClick();
    void BtnSysCloseClick();
    void TimerUpgradeTimer();
    // Starts the outside updater, at most once per run.
    void StartUpdater();
    bool UpdaterStarted() const { return m_updaterStarted; }
    void BtnHelpClick();
    // The guide page of the current language: the page shipped in the program folder, or the
    // web address when that is missing.
    QUrl HelpPageUrl() const;
    kit::TFormShadow* Shadow() const;

    // ---- language (TFrmVelmoraLanguage.cpp) ----
    void ApplyLanguage(const std::string& language, int flagIndex);
    void BuildLanguageMenu();
    QAction* FindLanguageItem(const std::string& language) const;
    void LanguageItemClick(QAction* item);
    void ShowLanguageFlag(int flagIndex);
    void LabelLanguageClick();
    void RefreshStatusLine();
    // LabelVer from "MS_Ver", "%1" standing for the build's version (builds whose label the
    // language fills).
    void RefreshVersionLabel();

    // ---- settings column (TFrmVelmoraSettings.cpp) ----
    void FillPaperList();
    void ComboBoxSizeChange();
    void SpinEditWidthChange();
    void SpinEditScaleChange();
    void ComboBoxPosChange();
    void CheckBoxNumClick();
    void RefreshFirstPictureSize();
    // The settings column as the engine takes it: typed values brought into their ranges,
    // list choices within their lists, the page size of the paper choice.
    convert::ConversionSettings ReadConversionSettings() const;

    // ---- picture list (TFrmVelmoraList.cpp) ----
    // Makes the thumbnail view `ImageEnMView` inside RzPanel1, accepting dropped files.
    void CreatePictureList();
    // The filter of the open-pictures dialog, from the formats the picture library reads.
    QString BuildOpenFilter() const;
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
    // Stops adding a batch of pictures (the window is closing).
    void StopAddingPictures();
    // What the window is busy with (adding pictures, converting, both): the progress panel and
    // the controls that wait for work to end follow it. Made on first use.
    TBusyState& BusyState();

    // ---- conversion (TFrmVelmoraConvert.cpp) ----
    void BtnConvertClick();
    void PM_DoSClick();
    void PM_DoMClick();
    void StartConversion(bool onePdfPerPage);
    void SetConvertingState(bool converting);
    bool IsConverting() const;
    // Asks a running conversion to stop after its current picture and waits for it.
    void StopConversionAndWait();
    // The runner of the window's conversions, made on first use (tests hand it a picture
    // reader of their own).
    TConversionRunner& ConversionRunner();

    // ---- page-layout preview (TFrmVelmoraPreview.cpp) ----
    void BtnPrevClick();
    void RefreshLayoutPreview();
    void ClosePreviewWindows();
    // What the layout preview shows, read from the controls and the list.
    convert::TPreviewRequest LayoutPreviewRequest() const;
    // The open layout preview, or null.
    TFrmPreviewPDF* LayoutPreview() const;

signals:
    // The window has closed (after FormClose); the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void PlaceControls();
    void ConnectControls();
    void CentreOnScreen();
    void PaintSkinOfLanguage();

    const TWindowEdition& m_windowEdition;
    std::string m_programFolder;
    std::filesystem::path m_settingsFile;
    std::string m_language = "English";
    std::string m_textLanguages; // the text layer's languages as stored; empty: the language's
    int m_updatePosition = 0;
    settings::TMessageTable m_messages;
    std::vector<settings::TLanguageEntry> m_languages;
    kit::TAnchors* m_anchors = nullptr;
    kit::TFormShadow* m_shadow = nullptr; // a child of the window, freed by FormClose
    bool m_updaterStarted = false;
    bool m_closed = false;
    kit::TBandMove* m_bandMove = nullptr; // moves the window by LabelMove

    // ---- language (TFrmVelmoraLanguage.cpp) ----

    // ---- settings column (TFrmVelmoraSettings.cpp) ----

    // ---- picture list (TFrmVelmoraList.cpp) ----
public:
    // The thumbnail view that holds the picture list (made by CreatePictureList).
    TThumbnailView* ImageEnMView = nullptr;
    // True while a batch of added pictures is being counted; later batches wait behind it.
    bool IsAddingPictures() const;

private:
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
    TFrameCounter* m_frameCounter = nullptr;
    std::vector<std::vector<std::filesystem::path>> m_waitingBatches;
    // The panel and the controls brought in line with the busy state.
    void BusyStateChanged();
    void BusyProgressChanged();
    TBusyState* m_busy = nullptr;
    bool m_convertingControls = false; // the controls are in the converting state

    // ---- conversion (TFrmVelmoraConvert.cpp) ----
    // The save dialog of single-file mode; true and the chosen file when the user confirms.
    bool AskOutputFile(std::filesystem::path& file);
    // Shows the progress, disables the controls and hands the job to the runner.
    void RunConversion(const convert::ConversionSettings& settings,
                       const std::filesystem::path& outputFile,
                       const std::filesystem::path& outputFolder);
    // The job has ended: the controls come back, then the finish dialog or the error box.
    void ConversionEnded(bool success, bool stopped);
    // Gives a dialog of the conversion the texts and fonts of the current language.
    void ApplyLanguageToDialog(QWidget& dialog);
    TConversionRunner* m_runner = nullptr;
    std::vector<bool> m_savedEnabled; // CheckBoxHor, SpinEditWidth, SpinEditHeight
    std::filesystem::path m_jobFile;
    std::filesystem::path m_jobFolder;

    // ---- page-layout preview (TFrmVelmoraPreview.cpp) ----
    QPointer<TFrmPreviewPDF> m_layoutPreview;
};

} // namespace ui
