#pragma once

#include "settings/TComponentNames.h"
#include "settings/TLanguageIndex.h"
#include "settings/TMessageTable.h"
#include "ui/TBusyPanel.h"
#include "ui/TConvertFlow.h"
#include "ui/TLayoutPreviewHost.h"
#include "ui/TPartContext.h"
#include "ui/TPictureListPanel.h"
#include "ui/TSettingsColumn.h"

#include <QWidget>

#include <filesystem>
#include <string>
#include <vector>

class QAction;
class QImage;
class QLabel;
class QMenu;
class QTimer;
class QUrl;

namespace settings
{
struct TLanguageLook;
}

namespace ui
{

struct TWindowEdition;
class TControlMaker;

namespace kit
{
class TAnchors;
class TBandMove;
class TBitmapButton;
class TFormShadow;
class TImageList;
} // namespace kit

// The main window: the painted frame with its header band, the language selector and the
// status line, holding the parts that own the rest: the picture list on the left with its
// commands, the settings column on the right, the convert flow, the progress panel and the
// layout preview. Each control carries the name the window's language files give it as object
// name (and accessible description), so that the language files and tests from outside find
// it; the parts hold them as public members under the same names.
//
// The window's own work is split over two source files:
//   TFrmVelmora.cpp          making and joining the parts, closing, settings file, skin,
//                            shadow, moving, updater, help
//   TFrmVelmoraLanguage.cpp  texts and looks of a language, language menu, status line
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

    // ---- the parts ----
    TPictureListPanel& PictureList() const { return *m_pictures; }
    TSettingsColumn& SettingsColumn() const { return *m_column; }
    TConvertFlow& Conversion() const { return *m_conversion; }
    TBusyPanel& BusyPanel() const { return *m_busy; }
    TLayoutPreviewHost& PreviewHost() const { return *m_preview; }

    // ---- the frame's controls ----
    QLabel* ImageBk = nullptr;
    QLabel* LabelMove = nullptr;
    QLabel* LabelVer = nullptr;
    kit::TBitmapButton* BtnHelp = nullptr;
    kit::TBitmapButton* BtnSysMinSize = nullptr;
    kit::TBitmapButton* BtnSysClose = nullptr;
    QLabel* LabelLanguage = nullptr;
    QLabel* ImageLanguage = nullptr;
    QLabel* LabelInfo = nullptr;
    // Hidden pictures, the language menu and the update timer.
    QLabel* ImageFaceCN = nullptr;
    QLabel* ImageFaceEN = nullptr;
    QLabel* ImageFaceFrm = nullptr;
    kit::TImageList* LanguageFlags = nullptr;
    QMenu* PopupMenuLanguage = nullptr;
    QTimer* TimerUpgrade = nullptr;

    // ---- frame (TFrmVelmora.cpp) ----
    void FormCreate();
    void FormClose();
    // Settings file into the parts (the column's handlers held back, then the paper choice
    // handler once) and out of them.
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
    // While a document is made, the settings column and the commands that would start more
    // work are disabled; afterwards they come back as they were.
    void SetConvertingState(bool converting);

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

signals:
    // The window has closed (after FormClose); the program ends.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateFrame(const TControlMaker& make);
    void CreateParts(const TControlMaker& make);
    void StackControls();
    void PlaceControls();
    void ConnectParts();
    void CentreOnScreen();
    void PaintSkinOfLanguage();
    // What runs has changed: the converting state and the commands that start work follow.
    void BusyStateChanged();
    // The commands that start more work: opening pictures and converting.
    void SetStartCommandsEnabled(bool enabled);
    // The steps of applying a language: the texts (the column keeps its choices across them),
    // the fonts of the language's look, the labels aligned on their fields.
    void ApplyLanguageTexts(const std::filesystem::path& file, int flagIndex);
    void ApplyLanguageFonts(const settings::TLanguageLook& look);
    void AlignLabels();

    const TWindowEdition& m_windowEdition;
    std::string m_programFolder;
    std::filesystem::path m_settingsFile;
    std::string m_language = "English";
    int m_updatePosition = 0;
    settings::TMessageTable m_messages;
    std::vector<settings::TLanguageEntry> m_languages;
    TPartContext m_context;
    TBusyPanel* m_busy = nullptr;
    TPictureListPanel* m_pictures = nullptr;
    TSettingsColumn* m_column = nullptr;
    TConvertFlow* m_conversion = nullptr;
    TLayoutPreviewHost* m_preview = nullptr;
    kit::TAnchors* m_anchors = nullptr;
    kit::TFormShadow* m_shadow = nullptr; // a child of the window, freed by FormClose
    bool m_updaterStarted = false;
    bool m_closed = false;
    bool m_convertingControls = false;    // the controls are in the converting state
    kit::TBandMove* m_bandMove = nullptr; // moves the window by LabelMove
};

} // namespace ui
