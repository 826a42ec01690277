#include "ui/TConvertFlow.h"

#include "convert/TConversionJob.h"
#include "settings/TStoredSettings.h"
#include "ui/TBusyState.h"
#include "ui/TControlMaker.h"
#include "ui/TConversionRunner.h"
#include "ui/TFrmEndMsg.h"
#include "ui/TFrmOutputFolder.h"
#include "ui/TLanguageApplier.h"
#include "ui/TPartContext.h"
#include "ui/TPictureListPanel.h"
#include "ui/TSettingsColumn.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TAccessible.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TDialogHolder.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QStandardPaths>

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

TConvertFlow::TConvertFlow(const TPartContext& context, const TControlMaker& make, TBusyState& busy,
                           const TSettingsColumn& column, TPictureListPanel& pictures)
    : QObject(&make.Window()), m_context(context), m_busy(busy), m_column(column),
      m_pictures(pictures)
{
    BtnConvert = make.BitmapButton("BtnConvert", "btn-convert");
    SaveDialog1 = make.DialogHolder("SaveDialog1");
    SaveDialog1->SetTitle(make.Design("SaveDialog1", "Title"));
    SaveDialog1->SetFilter(make.Design("SaveDialog1", "Filter"));
    // A build without the convert menu converts from the button at once.
    if (context.edition.hasConvertMenu)
    {
        PopupMenuDo = make.Menu("PopupMenuDo");
        PM_DoS = make.MenuItem(PopupMenuDo, "PM_DoS");
        PM_DoM = make.MenuItem(PopupMenuDo, "PM_DoM");
        PM_DoM->setVisible(context.edition.hasPerPageMode);
        connect(PM_DoS, &QAction::triggered, this, &TConvertFlow::PM_DoSClick);
        connect(PM_DoM, &QAction::triggered, this, &TConvertFlow::PM_DoMClick);
    }
    // Keeping JPEG files as they stand and the searchable text layer are switched in the
    // convert menu, or, in a build without one, at the foot of the list's menu.
    QMenu* optionMenu = PopupMenuDo ? PopupMenuDo : pictures.PopupMenu1;
    optionMenu->addSeparator();
    PM_KeepJpeg = make.MenuItem(optionMenu, "PM_KeepJpeg");
    PM_KeepJpeg->setCheckable(true);
    PM_Ocr = make.MenuItem(optionMenu, "PM_Ocr");
    PM_Ocr->setCheckable(true);

    connect(BtnConvert, &QAbstractButton::clicked, this, &TConvertFlow::BtnConvertClick);
    // The keyboard's and the keypad's Enter with Ctrl work as a click (nothing while the
    // button is disabled).
    kit::SetButtonShortcut(BtnConvert, QKeySequence(Qt::CTRL | Qt::Key_Return));
    auto* convertByEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), &make.Window());
    connect(convertByEnter, &QShortcut::activated, BtnConvert, &QAbstractButton::click);
}

convert::ConversionSettings TConvertFlow::ReadConversionSettings() const
{
    convert::ConversionSettings settings = m_column.ReadColumnSettings();
    settings.keepJpeg = PM_KeepJpeg->isChecked();
    if (PM_Ocr->isChecked())
        settings.textLanguages = m_textLanguages.empty()
                                     ? settings::DefaultTextLanguages(m_context.language)
                                     : m_textLanguages;
    return settings;
}

void TConvertFlow::LoadSettings(const settings::TStoredSettings& stored)
{
    OutPath = stored.outputFolder;
    PM_KeepJpeg->setChecked(stored.keepJpeg);
    PM_Ocr->setChecked(stored.textLayer);
    m_textLanguages = stored.textLanguages;
}

void TConvertFlow::SaveSettings(settings::TStoredSettings& stored) const
{
    stored.outputFolder = OutPath;
    stored.keepJpeg = PM_KeepJpeg->isChecked();
    stored.textLayer = PM_Ocr->isChecked();
    stored.textLanguages = m_textLanguages;
}

void TConvertFlow::BtnConvertClick()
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

void TConvertFlow::PM_DoSClick()
{
    StartConversion(false);
}

void TConvertFlow::PM_DoMClick()
{
    StartConversion(true);
}

void TConvertFlow::StartConversion(bool onePdfPerPage)
{
    // One job at a time, and none while a batch of pictures is still being counted (the
    // convert button is disabled then; the menu may have been open already).
    if (m_busy.IsBusy())
        return;
    const convert::ConversionSettings settings = ReadConversionSettings();
    if (const auto refusal = convert::CheckBeforeConversion(
            static_cast<std::size_t>(m_pictures.PictureCount()), settings))
    {
        ShowMessageBox(&m_context.window, QMessageBox::Information,
                       m_context.Message(refusal->captionKey), m_context.Message(refusal->textKey));
        return;
    }

    if (!onePdfPerPage)
    {
        std::filesystem::path file;
        if (AskOutputFile(file))
            RunConversion(settings, file, {});
        return;
    }

    std::filesystem::path folder = OutPath.empty() ? m_pictures.CurPath : OutPath;
    if (!ConfirmOutputFolder(folder, m_context.messages, &m_context.window,
                             [this](QWidget& dialog) { ApplyLanguageToDialog(dialog); }))
        return;
    OutPath = folder.string();
    if (!IsFolder(folder))
        return;
    if (OutPath.back() != '/')
        folder = OutPath + '/';
    RunConversion(settings, {}, folder);
}

bool TConvertFlow::AskOutputFile(std::filesystem::path& file)
{
    QFileDialog dialog(&m_context.window, m_context.Message("MS_SaveAs"),
                       SaveStartFolder(m_pictures.CurPath));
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

void TConvertFlow::RunConversion(const convert::ConversionSettings& settings,
                                 const std::filesystem::path& outputFile,
                                 const std::filesystem::path& outputFolder)
{
    // The job works on copies: the list stays usable and may change while it runs.
    std::vector<convert::TPictureItem> items = m_pictures.PictureItems();
    const int count = static_cast<int>(items.size());

    m_busy.Begin(TBusyState::TWork::Converting, count);

    m_jobFile = outputFile;
    m_jobFolder = outputFolder;
    try
    {
        ConversionRunner().Start(std::move(items), settings, {outputFile, outputFolder});
    }
    catch (const std::exception&)
    {
        m_busy.End(TBusyState::TWork::Converting);
        ShowMessageBox(&m_context.window, QMessageBox::Critical, m_context.Message("MS_Error"),
                       m_context.Message("MS_Tip5"));
    }
}

TConversionRunner& TConvertFlow::ConversionRunner()
{
    if (!m_runner)
    {
        m_runner = new TConversionRunner(this);
        connect(m_runner, &TConversionRunner::Progress, this,
                [this](int completed, int)
                { m_busy.Advance(TBusyState::TWork::Converting, completed); });
        connect(m_runner, &TConversionRunner::Finished, this,
                [this](const convert::TConversionOutcome& outcome, bool stopped)
                { ConversionEnded(outcome.success, stopped); });
    }
    return *m_runner;
}

void TConvertFlow::ConversionEnded(bool success, bool stopped)
{
    // Pictures dropped meanwhile may still be counted: their batch keeps the panel.
    m_busy.End(TBusyState::TWork::Converting);
    if (stopped)
        return;
    if (success && !m_context.edition.hasFolderAndFinishDialogs)
        ShowMessageBox(&m_context.window, QMessageBox::Information, m_context.Message("MS_Info"),
                       PathToText(m_jobFile) + QLatin1Char('\n') + m_context.Message("MS_Success"));
    else if (success)
        ShowFinishMessage(m_context.Message("MS_Info"), m_context.Message("MS_Success"),
                          m_jobFolder, m_jobFile, &m_context.window,
                          [this](QWidget& dialog) { ApplyLanguageToDialog(dialog); });
    else
        ShowMessageBox(&m_context.window, QMessageBox::Critical, m_context.Message("MS_Error"),
                       m_context.Message("MS_Tip5"));
}

void TConvertFlow::ApplyLanguageToDialog(QWidget& dialog)
{
    // Each dialog's section of the language file is named after the dialog.
    m_context.ApplyLanguage(dialog, dialog.objectName().toStdString());
}

bool TConvertFlow::IsConverting() const
{
    return m_busy.IsRunning(TBusyState::TWork::Converting);
}

void TConvertFlow::StopConversionAndWait()
{
    if (!IsConverting())
        return;
    // The job stops after the picture in hand: no partial document is left, and an existing
    // file of the target's name keeps its contents.
    if (m_runner)
        m_runner->StopAndWait();
    m_busy.End(TBusyState::TWork::Converting);
}

} // namespace ui
