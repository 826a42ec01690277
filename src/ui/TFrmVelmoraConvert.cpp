// Starting and running a conversion from the main window.
#include "ui/TFrmVelmora.h"

#include "convert/TConversionJob.h"
#include "ui/TBusyState.h"
#include "ui/TConversionRunner.h"
#include "ui/TFrmEndMsg.h"
#include "ui/TFrmOutputFolder.h"
#include "ui/TLanguageApplier.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TDialogHolder.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TProgressBar.h"
#include "ui/kit/TSpinEdit.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <QToolButton>

#include <exception>
#include <system_error>

namespace ui
{

namespace
{

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// Where the save dialog opens: the folder pictures were last added from, else the pictures
// folder of the desktop, else the home folder.
QString SaveStartFolder(const std::string& pictureFolder)
{
    if (IsFolder(pictureFolder))
        return PathToText(pictureFolder);
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QDir(pictures).exists())
        return pictures;
    return QDir::homePath();
}

} // namespace

void TFrmVelmora::BtnConvertClick()
{
    // Without a convert menu the button makes the one PDF of every picture at once.
    if (!PopupMenuDo)
    {
        StartConversion(false);
        return;
    }
    // The convert menu opens right below the button, aligned with its left edge.
    PopupMenuDo->popup(BtnConvert->mapToGlobal(QPoint(0, BtnConvert->height())));
}

void TFrmVelmora::PM_DoSClick()
{
    StartConversion(false);
}

void TFrmVelmora::PM_DoMClick()
{
    StartConversion(true);
}

void TFrmVelmora::StartConversion(bool onePdfPerPage)
{
    // One job at a time, and none while a batch of pictures is still being counted (the
    // convert button is disabled then; the menu may have been open already).
    if (IsConverting() || IsAddingPictures())
        return;
    const convert::ConversionSettings settings = ReadConversionSettings();
    if (const auto refusal =
            convert::CheckBeforeConversion(static_cast<std::size_t>(PictureCount()), settings))
    {
        ShowMessageBox(this, QMessageBox::Information, Message(refusal->captionKey),
                       Message(refusal->textKey));
        return;
    }

    if (!onePdfPerPage)
    {
        std::filesystem::path file;
        if (AskOutputFile(file))
            RunConversion(settings, file, {});
        return;
    }

    std::filesystem::path folder = OutPath.empty() ? CurPath : OutPath;
    if (!ConfirmOutputFolder(folder, m_messages, this,
                             [this](QWidget& dialog) { ApplyLanguageToDialog(dialog); }))
        return;
    OutPath = folder.string();
    if (!IsFolder(folder))
        return;
    if (OutPath.back() != '/')
        folder = OutPath + '/';
    RunConversion(settings, {}, folder);
}

bool TFrmVelmora::AskOutputFile(std::filesystem::path& file)
{
    QFileDialog dialog(this, Message("MS_SaveAs"), SaveStartFolder(CurPath));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The filter list shows the names as the filter text gives them, not the patterns again.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    QStringList filters = SaveDialog1->NameFilters();
    if (filters.isEmpty())
        filters = QStringList{QStringLiteral("Adobe PDF (*.pdf) (*.pdf)")};
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    file = TextToPath(dialog.selectedFiles().first());
    return !file.empty();
}

void TFrmVelmora::RunConversion(const convert::ConversionSettings& settings,
                                const std::filesystem::path& outputFile,
                                const std::filesystem::path& outputFolder)
{
    // The job works on copies: the list stays usable and may change while it runs.
    std::vector<convert::TPictureItem> items = PictureItems();
    const int count = static_cast<int>(items.size());

    BusyState().Begin(TBusyState::TWork::Converting, count);

    m_jobFile = outputFile;
    m_jobFolder = outputFolder;
    try
    {
        ConversionRunner().Start(std::move(items), settings, {outputFile, outputFolder});
    }
    catch (const std::exception&)
    {
        BusyState().End(TBusyState::TWork::Converting);
        ShowMessageBox(this, QMessageBox::Critical, Message("MS_Error"), Message("MS_Tip5"));
    }
}

TConversionRunner& TFrmVelmora::ConversionRunner()
{
    if (!m_runner)
    {
        m_runner = new TConversionRunner(this);
        connect(m_runner, &TConversionRunner::Progress, this,
                [this](int completed, int)
                { BusyState().Advance(TBusyState::TWork::Converting, completed); });
        connect(m_runner, &TConversionRunner::Finished, this,
                [this](const convert::TConversionOutcome& outcome, bool stopped)
                { ConversionEnded(outcome.success, stopped); });
    }
    return *m_runner;
}

void TFrmVelmora::ConversionEnded(bool success, bool stopped)
{
    // Pictures dropped meanwhile may still be counted: their batch keeps the panel.
    BusyState().End(TBusyState::TWork::Converting);
    if (stopped)
        return;
    if (success && !m_windowEdition.hasFolderAndFinishDialogs)
        ShowMessageBox(this, QMessageBox::Information, Message("MS_Info"),
                       PathToText(m_jobFile) + QLatin1Char('\n') + Message("MS_Success"));
    else if (success)
        ShowFinishMessage(Message("MS_Info"), Message("MS_Success"), m_jobFolder, m_jobFile, this,
                          [this](QWidget& dialog) { ApplyLanguageToDialog(dialog); });
    else
        ShowMessageBox(this, QMessageBox::Critical, Message("MS_Error"), Message("MS_Tip5"));
}

void TFrmVelmora::SetConvertingState(bool converting)
{
    // The three controls whose enabled state depends on the paper choice get back what they
    // had; every other control of the list is simply enabled again.
    QWidget* const kept[] = {CheckBoxHor, SpinEditWidth, SpinEditHeight};
    QWidget* const others[] = {BtnOpenFiles,    BtnOpenFolder,  BtnConvert,    ComboBoxSize,
                               SpinEditScale,   SpinEditMargin, CheckBoxNum,   ComboBoxCop,
                               SpinEditQuality, ComboBoxPos,    ComboBoxMerge, BtnPrev,
                               EditTitle,       EditAuthor,     EditSubject,   EditKeywords};
    if (converting)
    {
        m_savedEnabled.clear();
        for (QWidget* control : kept)
        {
            m_savedEnabled.push_back(control->isEnabledTo(this));
            control->setEnabled(false);
        }
        for (QWidget* control : others)
            control->setEnabled(false);
        return;
    }
    for (std::size_t i = 0; i < std::size(kept); ++i)
        kept[i]->setEnabled(i < m_savedEnabled.size() ? m_savedEnabled[i] : true);
    m_savedEnabled.clear();
    for (QWidget* control : others)
        control->setEnabled(true);
    // A batch of pictures still being counted keeps the commands that would start another.
    if (IsAddingPictures())
    {
        BtnOpenFiles->setEnabled(false);
        BtnOpenFolder->setEnabled(false);
        BtnConvert->setEnabled(false);
    }
}

void TFrmVelmora::ApplyLanguageToDialog(QWidget& dialog)
{
    // Each dialog's section of the language file is named after the dialog.
    ApplyWindowLanguage(&dialog, dialog.objectName().toStdString(),
                        LanguageFileOf(ProgramFolder(), CurrentLanguage()), CurrentLanguage(),
                        Edition());
}

bool TFrmVelmora::IsConverting() const
{
    return m_busy && m_busy->IsRunning(TBusyState::TWork::Converting);
}

void TFrmVelmora::StopConversionAndWait()
{
    if (!IsConverting())
        return;
    // The job stops after the picture in hand: no partial document is left, and an existing
    // file of the target's name keeps its contents.
    if (m_runner)
        m_runner->StopAndWait();
    BusyState().End(TBusyState::TWork::Converting);
}

} // namespace ui
