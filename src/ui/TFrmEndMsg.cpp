#include "ui/TFrmEndMsg.h"

#include "ui/TDesktopServices.h"
#include "ui/kit/TAnchors.h"
#include "ui/kit/TArtwork.h"
#include "ui/kit/TCentring.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TControls.h"
#include "ui/kit/TFonts.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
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

// The invisible break opportunity put after every "/" of a shown path.
constexpr char16_t kBreak = u'\u200B';

// The path label: it shows the path with break opportunities after its separators, but what
// leaves it is the path itself. Copying (the copy key or the menu) and the selection that X11
// offers for pasting with the middle button carry the selected text without the breaks; the
// accessible name is the path.
class TPathLabel : public QLabel
{
public:
    explicit TPathLabel(QWidget* parent) : QLabel(parent) {}

    void SetPath(const QString& path)
    {
        setText(WrappablePath(path));
        setToolTip(path);
        setAccessibleName(path);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event == QKeySequence::Copy)
        {
            if (hasSelectedText())
                QGuiApplication::clipboard()->setText(SelectedPath());
            event->accept();
            return;
        }
        QLabel::keyPressEvent(event);
        OfferSelection();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        OfferSelection();
    }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // The standard menu's Copy goes through the text control, which would copy the breaks.
        QMenu* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* copy = menu->addAction(QCoreApplication::translate("QWidgetTextControl", "&Copy"));
        copy->setShortcut(QKeySequence::Copy);
        copy->setEnabled(hasSelectedText());
        connect(copy, &QAction::triggered, this,
                [this] { QGuiApplication::clipboard()->setText(SelectedPath()); });
        QAction* all =
            menu->addAction(QCoreApplication::translate("QWidgetTextControl", "Select All"));
        all->setShortcut(QKeySequence::SelectAll);
        connect(all, &QAction::triggered, this,
                [this]
                {
                    setSelection(0, static_cast<int>(text().size()));
                    OfferSelection();
                });
        menu->popup(event->globalPos());
    }

private:
    QString SelectedPath() const { return selectedText().remove(QChar(kBreak)); }

    // The window system's selection (X11's primary) gets the path, not the shown text.
    void OfferSelection()
    {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (hasSelectedText() && clipboard->supportsSelection())
            clipboard->setText(SelectedPath(), QClipboard::Selection);
    }
};

} // namespace

QString WrappablePath(const QString& path)
{
    QString text = path;
    text.replace(QLatin1Char('/'), QStringLiteral("/") + QChar(kBreak));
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
    Label2 = kit::MakeControl<TPathLabel>(this, "Label2", 100, 52, 317, 44);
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
    static_cast<TPathLabel*>(Label2)->SetPath(shown);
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
