/*
 * Implements the output-folder dialog and the helpers that turn paths into shown text and back.
 * ConfirmOutputFolder builds the dialog, puts the folder's text in the edit, applies the language
 * hook, centres the dialog on the screen and runs it modally. The Browse, Open and OK handlers
 * each re-read the trimmed edit text, turn it into a path and check that it is an existing
 * directory before acting. OK accepts only a folder that also passes the write test; otherwise an
 * information box names the problem and the dialog stays open. Message texts come from the table
 * held by reference, so the table must outlive the dialog.
 */
#include "ui/TFrmOutputFolder.h"

#include "platform/TProgramFolder.h"
#include "settings/TMessageTable.h"
#include "ui/TDesktopServices.h"
#include "ui/TPickFolder.h"
#include "ui/kit/TCentring.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TControls.h"
#include "ui/kit/TFonts.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

#include <system_error>

namespace ui
{

namespace
{

// The error_code overload turns a missing or inaccessible path into false instead of an exception;
// an empty path is refused before the file system is asked.
bool IsFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// Uses the primary screen while the window has none yet; with no screen at all the position is
// left as it is.
void CentreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen)
        kit::CentreWindowOn(&window, screen->availableGeometry());
}

} // namespace

// The native bytes are decoded as a file name, so bytes that do not decode show as replacement
// marks and may not survive a trip back through TextToPath.
QString PathToText(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

std::filesystem::path TextToPath(const QString& text)
{
    return std::filesystem::path(QFile::encodeName(text).toStdString());
}

void ShowMessageBox(QWidget* parent, int icon, const QString& caption, const QString& text)
{
    // The active window owns the box so that it stacks above whatever is in front, including this
    // dialog; parent is used only when no window is active.
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : parent;
    QMessageBox box(static_cast<QMessageBox::Icon>(icon), caption, text, QMessageBox::Ok, owner);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

// CustomizeWindowHint with only the title and close hints leaves a title bar with a close button
// and no minimise or maximise button.
TFrmOutputFolder::TFrmOutputFolder(const settings::TMessageTable& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_messages(messages)
{
    setObjectName(QStringLiteral("FrmOutputFolder"));
    setWindowTitle(QStringLiteral("确认输出路径"));
    // Every control below sits at fixed coordinates inside 388 x 165, so the size cannot change.
    setFixedSize(388, 165);
    setFont(kit::FontWithPixelSize("微软雅黑", 13));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    LabelTitle = kit::MakeControl<QLabel>(this, "LabelTitle", 16, 16, 353, 20);
    LabelTitle->setText(QStringLiteral("输出文件夹"));
    LabelTitle->setProperty("AutoSize", true); // follows its text when a language sets it
    LabelTitle->adjustSize();
    EditFolder = kit::MakeControl<QLineEdit>(this, "EditFolder", 16, 39, 353, 27);
    kit::LabelControl(LabelTitle, EditFolder); // the title above names the folder field
    BtnBrowse = kit::MakeControl<QPushButton>(this, "BtnBrowse", 148, 72, 109, 27);
    BtnBrowse->setText(QStringLiteral("选择文件夹..."));
    BtnOpen = kit::MakeControl<QPushButton>(this, "BtnOpen", 260, 72, 109, 27);
    BtnOpen->setText(QStringLiteral("打开"));

    // The panel fills the bottom band, from 116 to 165, and OK and Cancel are placed in its
    // coordinates.
    Panel1 = kit::MakeControl<QWidget>(this, "Panel1", 0, 116, 388, 49);
    QPalette panel = Panel1->palette();
    panel.setColor(QPalette::Window, kit::kDialogPanelColor);
    Panel1->setPalette(panel);
    Panel1->setAutoFillBackground(true);
    BtnOk = kit::MakeControl<QPushButton>(Panel1, "BtnOk", 148, 13, 109, 27);
    BtnOk->setText(QStringLiteral("确定"));
    // Return presses OK.
    BtnOk->setDefault(true);
    BtnCancel = kit::MakeControl<QPushButton>(Panel1, "BtnCancel", 260, 13, 109, 27);
    BtnCancel->setText(QStringLiteral("取消"));
    for (QPushButton* button : {BtnBrowse, BtnOpen, BtnOk, BtnCancel})
        button->setAttribute(Qt::WA_Hover);

    connect(BtnBrowse, &QPushButton::clicked, this, &TFrmOutputFolder::BtnBrowseClick);
    connect(BtnOpen, &QPushButton::clicked, this, &TFrmOutputFolder::BtnOpenClick);
    connect(BtnOk, &QPushButton::clicked, this, &TFrmOutputFolder::BtnOkClick);
    // Cancel closes without checking the folder.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrmOutputFolder::TrimmedFolder() const
{
    return EditFolder->text().trimmed();
}

QString TFrmOutputFolder::Message(const char* key) const
{
    return QString::fromStdString(m_messages.Text(key));
}

void TFrmOutputFolder::ShowInfo(const QString& text)
{
    ShowMessageBox(this, QMessageBox::Information, Message("MS_Info"), text);
}

// The picker starts from the folder typed in the edit. A cancelled pick or a result that is not an
// existing folder leaves the edit alone; a folder that fails the write test is reported and also
// leaves the edit alone.
void TFrmOutputFolder::BtnBrowseClick()
{
    std::filesystem::path folder = TextToPath(TrimmedFolder());
    if (!PickFolder(QString(), folder, this) || !IsFolder(folder))
        return;
    if (platform::TProgramFolder::IsWritable(folder))
        EditFolder->setText(PathToText(folder));
    else
        ShowInfo(PathToText(folder) + QLatin1Char('\n') + Message("MS_NotWrite"));
}

void TFrmOutputFolder::BtnOpenClick()
{
    const std::filesystem::path folder = TextToPath(TrimmedFolder());
    // The folder is opened as typed; the write test is not needed just to look at it.
    if (IsFolder(folder))
        TDesktopServices::OpenFolder(folder);
    else
        ShowInfo(Message("MS_PathNotExist"));
}

void TFrmOutputFolder::BtnOkClick()
{
    const QString text = TrimmedFolder();
    const std::filesystem::path folder = TextToPath(text);
    // Existence is checked first, so a missing folder gets the not-exist message rather than the
    // not-writable one; both messages start with the typed text.
    if (!IsFolder(folder))
        ShowInfo(text + QLatin1Char('\n') + Message("MS_PathNotExist"));
    // Every folder is tried by really creating a file in it: that is what the conversion will
    // do, whatever the permission bits, the mount or the file system say.
    else if (platform::TProgramFolder::IsWritable(folder))
        accept();
    else
        ShowInfo(text + QLatin1Char('\n') + Message("MS_NotWrite"));
}

bool ConfirmOutputFolder(std::filesystem::path& folder, const settings::TMessageTable& messages,
                         QWidget* parent, const TApplyLanguage& applyLanguage)
{
    TFrmOutputFolder dialog(messages, parent);
    // Kept to tell afterwards whether the user changed the text.
    const QString shown = PathToText(folder);
    dialog.EditFolder->setText(shown);
    if (applyLanguage)
        applyLanguage(dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    // The dialog is centred on the screen, not on parent.
    CentreOnScreen(dialog);
    // Cancel, Escape or the close button all give false and leave folder untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The trimmed text is compared with the untrimmed shown text, so if the shown text had
    // surrounding blanks, folder is replaced by the trimmed path even without an edit.
    const QString chosen = dialog.TrimmedFolder();
    // A folder whose name is not UTF-8 keeps its bytes as long as the user left it alone.
    if (chosen != shown)
        folder = TextToPath(chosen);
    return true;
}

} // namespace ui
