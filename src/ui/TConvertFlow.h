#pragma once

#include "convert/ConversionSettings.h"

#include <QObject>

#include <filesystem>
#include <string>

class QAction;
class QMenu;
class QWidget;

namespace settings
{
struct TStoredSettings;
}

namespace ui
{

class TBusyState;
class TControlMaker;
class TConversionRunner;
class TPictureListPanel;
class TSettingsColumn;
struct TPartContext;

namespace kit
{
class TBitmapButton;
class TDialogHolder;
} // namespace kit

// Making the documents: the convert button and its menu (one PDF, one PDF per page, keeping
// JPEG files, the text layer), asking where the documents go, running the job on the runner
// while the busy state shows its progress, and the finish dialog or the error box at its end.
class TConvertFlow : public QObject
{
    Q_OBJECT

public:
    TConvertFlow(const TPartContext& context, const TControlMaker& make, TBusyState& busy,
                 const TSettingsColumn& column, TPictureListPanel& pictures);

    std::string OutPath; // the folder last confirmed for one PDF per page

    kit::TBitmapButton* BtnConvert = nullptr;
    kit::TDialogHolder* SaveDialog1 = nullptr;
    QMenu* PopupMenuDo = nullptr; // null in a build that converts from the button at once
    QAction* PM_DoS = nullptr;
    QAction* PM_DoM = nullptr;
    QAction* PM_KeepJpeg = nullptr; // checkable: JPEG files go in as they stand
    QAction* PM_Ocr = nullptr;      // checkable: a searchable text layer read from the pictures

    void BtnConvertClick();
    void PM_DoSClick();
    void PM_DoMClick();
    void StartConversion(bool onePdfPerPage);
    bool IsConverting() const;
    // Asks a running conversion to stop after its current picture and waits for it.
    void StopConversionAndWait();
    // The runner of the window's conversions, made on first use (tests hand it a picture
    // reader of their own).
    TConversionRunner& ConversionRunner();

    // Everything that shapes the document, as the job will take it: the settings column, the
    // first picture for the picture-size choice, keeping JPEG files and the text layer.
    convert::ConversionSettings ReadConversionSettings() const;

    // The stored output folder and options into the controls, and out of them.
    void LoadSettings(const settings::TStoredSettings& stored);
    void SaveSettings(settings::TStoredSettings& stored) const;

private:
    // The save dialog of single-file mode; true and the chosen file when the user confirms.
    bool AskOutputFile(std::filesystem::path& file);
    // Shows the progress and hands the job to the runner.
    void RunConversion(const convert::ConversionSettings& settings,
                       const std::filesystem::path& outputFile,
                       const std::filesystem::path& outputFolder);
    // The job has ended: the controls come back, then the finish dialog or the error box.
    void ConversionEnded(bool success, bool stopped);
    // Gives a dialog of the conversion the texts and fonts of the current language.
    void ApplyLanguageToDialog(QWidget& dialog);

    const TPartContext& m_context;
    TBusyState& m_busy;
    const TSettingsColumn& m_column;
    TPictureListPanel& m_pictures;
    std::string m_textLanguages; // the text layer's languages as stored; empty: the language's
    TConversionRunner* m_runner = nullptr;
    std::filesystem::path m_jobFile;
    std::filesystem::path m_jobFolder;
};

} // namespace ui
