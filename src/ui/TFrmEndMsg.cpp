#include "ui/TFrmEndMsg.h"

#include "ui/TDesktopServices.h"
#include "ui/kit/TAnchors.h"
#include "ui/kit/TArtwork.h"
#include "ui/kit/TCentring.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TControls.h"
#include "ui/kit/TFonts.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <system_error>

namespace ui
{

namespace
{

// The design size of the client area.
constexpr int kClientWidth = 434;
constexpr int kClientHeight = 145;

bool Exists(const std::filesystem::path& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::exists(path, error);
}

} // namespace

QString WrappablePath(const QString& path)
{
    QString text = path;
    text.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
    return text;
}

TFrmEndMsg::TFrmEndMsg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmEndMsg"));
    resize(kClientWidth, kClientHeight);
    setMinimumSize(kClientWidth, kClientHeight);
    setFont(kit::FontWithPixelSize("微软雅黑", 13));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    Image1 = kit::MakeControl<QLabel>(this, "Image1", 23, 28, 48, 48);
    Image1->setPixmap(kit::TArtwork::Pixmap(QStringLiteral("icon-success"), devicePixelRatioF()));
    Image1->setScaledContents(true);
    Label1 = kit::MakeControl<QLabel>(this, "Label1", 100, 32, 317, 18);
    Label2 = kit::MakeControl<QLabel>(this, "Label2", 100, 52, 317, 44);
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setTextFormat(Qt::PlainText);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    Panel1 = kit::MakeControl<QWidget>(this, "Panel1", 0, 96, kClientWidth, 49);
    QPalette panel = Panel1->palette();
    panel.setColor(QPalette::Window, kit::kDialogPanelColor);
    Panel1->setPalette(panel);
    Panel1->setAutoFillBackground(true);
    BtnOpen = kit::MakeControl<QPushButton>(Panel1, "BtnOpen", 191, 11, 129, 29);
    BtnOpen->setText(QStringLiteral("打开文件夹"));
    BtnClose = kit::MakeControl<QPushButton>(Panel1, "BtnClose", 326, 11, 94, 29);
    BtnClose->setText(QStringLiteral("关闭"));
    BtnClose->setDefault(true);
    // Return closes the dialog also while the open button has the keyboard focus (a focused
    // push button would otherwise take the default's place).
    BtnOpen->setAutoDefault(false);
    for (QPushButton* button : {BtnOpen, BtnClose})
        button->setAttribute(Qt::WA_Hover);

    auto* anchors = new kit::TAnchors(this);
    anchors->Set(Label1, kit::kAnchorLeftTopRight);
    // The path grows with the window, so that a long one can be read in full.
    anchors->Set(Label2, kit::kAnchorAll);
    anchors->Set(Panel1, kit::kAnchorLeft | kit::kAnchorRight | kit::kAnchorBottom);
    auto* panelAnchors = new kit::TAnchors(Panel1);
    panelAnchors->Set(BtnOpen, kit::kAnchorBottom | kit::kAnchorRight);
    panelAnchors->Set(BtnClose, kit::kAnchorBottom | kit::kAnchorRight);

    connect(BtnOpen, &QPushButton::clicked, this, &TFrmEndMsg::BtnOpenClick);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TFrmEndMsg::SetResult(const QString& caption, const QString& headline,
                           const std::filesystem::path& outputFolder,
                           const std::filesystem::path& outputFile)
{
    setWindowTitle(caption);
    Label1->setText(headline);
    const QString shown = PathToText(outputFolder.empty() ? outputFile : outputFolder);
    Label2->setText(WrappablePath(shown));
    Label2->setToolTip(shown);
    m_outputFile = outputFile;
    if (!outputFolder.empty())
        m_outputFolder = outputFolder;
    else
        m_outputFolder = outputFile.parent_path();
    // The folder is kept without its trailing separator.
    while (m_outputFolder.native().size() > 1 && m_outputFolder.native().back() == '/')
        m_outputFolder = std::filesystem::path(
            m_outputFolder.native().substr(0, m_outputFolder.native().size() - 1));
    FitPathText();
}

void TFrmEndMsg::FitPathText()
{
    const int needed = Label2->heightForWidth(Label2->width());
    const int extra = needed - Label2->height();
    if (extra <= 0)
        return;
    int limit = extra;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        limit = std::max(0, std::min(extra, screen->availableGeometry().height() / 2));
    resize(width(), height() + limit);
}

void TFrmEndMsg::BtnOpenClick()
{
    const std::string& file = m_outputFile.native();
    // A path with "=" or "," is not handed over for selecting: its folder is opened instead.
    const bool selectable =
        file.find('=') == std::string::npos && file.find(',') == std::string::npos;
    if (selectable && Exists(m_outputFile) && TDesktopServices::ShowItemInFileManager(m_outputFile))
        return;
    if (Exists(m_outputFolder))
        TDesktopServices::OpenFolder(m_outputFolder);
}

void ShowFinishMessage(const QString& caption, const QString& headline,
                       const std::filesystem::path& outputFolder,
                       const std::filesystem::path& outputFile, QWidget* parent,
                       const TApplyLanguage& applyLanguage)
{
    TFrmEndMsg dialog(parent);
    if (applyLanguage)
        applyLanguage(dialog);
    dialog.SetResult(caption, headline, outputFolder, outputFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (parent)
        kit::CentreWindowOn(&dialog, parent->frameGeometry());
    dialog.exec();
}

} // namespace ui
