#include "ui/TFrmVelmora.h"

#include "convert/SettingsChoices.h"
#include "platform/TProgramFolder.h"
#include "settings/TLanguageLook.h"
#include "settings/TStoredSettings.h"
#include "settings/TUpdater.h"
#include "ui/TBusyPanel.h"
#include "ui/TControlMaker.h"
#include "ui/TConvertFlow.h"
#include "ui/TEditionLayout.h"
#include "ui/TLanguageApplier.h"
#include "ui/TLayoutPreviewHost.h"
#include "ui/TPictureListPanel.h"
#include "ui/TSettingsColumn.h"
#include "ui/TThumbnailView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TAccessible.h"
#include "ui/kit/TAnchors.h"
#include "ui/kit/TArtwork.h"
#include "ui/kit/TBandMove.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TDialogHolder.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TFonts.h"
#include "ui/kit/TFormShadow.h"
#include "ui/kit/TImageList.h"
#include "ui/kit/TProgressBar.h"
#include "ui/kit/TSeparator.h"
#include "ui/kit/TSkin.h"
#include "ui/kit/TSpinEdit.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <array>

namespace ui
{
namespace
{

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TFrmVelmora::TFrmVelmora() : TFrmVelmora(CurrentWindowEdition()) {}

TFrmVelmora::TFrmVelmora(const TWindowEdition& edition, std::string programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_windowEdition(edition),
      m_programFolder(std::move(programFolder)),
      m_messages(edition.edition), m_context{.window = *this,
                                             .edition = edition,
                                             .messages = m_messages,
                                             .language = m_language,
                                             .programFolder = m_programFolder,
                                             .frameFace = {}}
{
    setObjectName(QStringLiteral("FrmVelmora"));
    kit::InstallAccessibleFactory();
    kit::SetAccessibleId(this);
    kit::SetAccessibleRole(this, QAccessible::Window);
    setFixedSize(edition.clientWidth, edition.clientHeight);
    setWindowTitle(QStringLiteral("Velmora"));
    setFont(kit::FontWithCellHeight(edition.windowFontName, edition.windowFontHeight));
    setAutoFillBackground(true);
    // Until a language is applied, every message has its built-in text: a message box never
    // shows an empty text, whatever the language files hold.
    m_messages.LoadMessages({});

    const TControlMaker make(*this, Edition());
    CreateFrame(make);
    CreateParts(make);
    StackControls();
    PlaceControls();
    ConnectParts();
    FormCreate();
    CentreOnScreen();
}

TFrmVelmora::~TFrmVelmora() = default;

QString TFrmVelmora::Message(std::string_view key) const
{
    return m_context.Message(key);
}

settings::TEdition TFrmVelmora::Edition() const
{
    return m_windowEdition.edition;
}

// ---- construction ---------------------------------------------------------------------------

void TFrmVelmora::CreateFrame(const TControlMaker& make)
{
    ImageBk = make.Picture("ImageBk");
    ImageBk->setScaledContents(false);
    LabelMove = make.Label("LabelMove");
    LabelMove->setProperty("AutoSize", false);
    m_bandMove = new kit::TBandMove(LabelMove);
    LabelVer = make.Label("LabelVer");
    LabelVer->setFont(
        kit::FontWithPixelSize(m_windowEdition.versionFontName, m_windowEdition.versionFontPixels));
    SetWhiteText(LabelVer);
    LanguageFlags = make.ImageList("LanguageFlags");
    BtnHelp = make.BitmapButton("BtnHelp", "btn-help");
    BtnSysMinSize = make.BitmapButton("BtnSysMinSize", "btn-sysmin");
    BtnSysClose = make.BitmapButton("BtnSysClose", "btn-sysclose");
    LabelLanguage = make.Label("LabelLanguage");
    SetWhiteText(LabelLanguage);
    LabelLanguage->setCursor(Qt::PointingHandCursor);
    LabelLanguage->installEventFilter(this);
    ImageLanguage = make.Picture("ImageLanguage");
    ImageLanguage->setCursor(Qt::PointingHandCursor);
    ImageLanguage->installEventFilter(this);
    LabelInfo = make.Label("LabelInfo");
    SetWhiteText(LabelInfo);
    // The hidden faces of the skin.
    ImageFaceCN = make.Face("ImageFaceCN", "face-cn");
    ImageFaceEN = make.Face("ImageFaceEN", "face-en");
    ImageFaceFrm = make.Face("ImageFaceFrm", "face-frm");
    m_context.frameFace = ImageFaceFrm->pixmap().toImage();
    PopupMenuLanguage = make.Menu("PopupMenuLanguage");
    if (m_windowEdition.hasUpdateTimer)
        TimerUpgrade = make.Timer("TimerUpgrade", 500);
}

void TFrmVelmora::CreateParts(const TControlMaker& make)
{
    m_busy = new TBusyPanel(m_context, make);
    m_pictures = new TPictureListPanel(m_context, make, m_busy->State());
    m_column = new TSettingsColumn(m_context, make, m_pictures->ImageList1->Icon(0),
                                   [this] { return m_pictures->FirstPicture(); });
    m_conversion = new TConvertFlow(m_context, make, m_busy->State(), *m_column, *m_pictures);
    m_preview = new TLayoutPreviewHost(m_context, *m_column, *m_pictures);
}

void TFrmVelmora::StackControls()
{
    // The controls lie from bottom to top in this order: the skin, the header band and what
    // lies on it, the list, the status line, the settings column, and the progress panel over
    // the list.
    static const char* const kBottomToTop[] = {
        "ImageBk",       "LabelMove",     "LabelVer",       "BtnOpenFiles",    "BtnOpenFolder",
        "BtnConvert",    "BtnHelp",       "BtnSysMinSize",  "BtnSysClose",     "LabelLanguage",
        "ImageLanguage", "LabelImage",    "BtnAscend",      "BtnDescend",      "LabelPDF",
        "RzSeparator1",  "RzPanel1",      "LabelInfo",      "LabelPaper",      "ComboBoxSize",
        "LabelScale",    "SpinEditScale", "LabelLandscape", "CheckBoxHor",     "LabelWidth",
        "SpinEditWidth", "LabelHeight",   "SpinEditHeight", "LabelMargin",     "SpinEditMargin",
        "Labelcompress", "ComboBoxCop",   "LabelQuality",   "SpinEditQuality", "LabelPos",
        "ComboBoxPos",   "LabelMerge",    "ComboBoxMerge",  "CheckBoxNum",     "LabelNum",
        "BtnPrev",       "LabelTitle",    "EditTitle",      "LabelAuthor",     "EditAuthor",
        "LabelSubject",  "EditSubject",   "Labelkeyword",   "EditKeywords",    "PanelState",
        "ImageFaceCN",   "ImageFaceEN",   "ImageFaceFrm",
    };
    for (const char* name : kBottomToTop)
    {
        if (auto* control =
                findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            control->raise();
    }
    // The keyboard meets the sort buttons, the column from top to bottom, then the list.
    QWidget::setTabOrder(m_column->EditKeywords, m_pictures->ImageEnMView);
}

void TFrmVelmora::PlaceControls()
{
    m_anchors = new kit::TAnchors(this);
    for (const TControlPlace& place : m_windowEdition.places)
    {
        auto* control = findChild<QWidget*>(FromUtf8(place.name), Qt::FindDirectChildrenOnly);
        if (!control)
            continue;
        PlaceControl(control, place);
        if (place.rightEdge > 0)
            control->setProperty("RightEdge", place.rightEdge);
        if (place.textLimit > 0)
        {
            control->setProperty("TextRoom", place.rightEdge > 0 ? place.rightEdge - place.textLimit
                                                                 : place.textLimit - place.left);
        }
        if (place.rightEdge > 0 || place.textLimit > 0)
            AutoSizeLabel(control);
        m_anchors->Set(control, place.anchors);
    }
    ApplyMainWindowDesign(this, m_windowEdition);
}

void TFrmVelmora::ConnectParts()
{
    connect(BtnHelp, &QAbstractButton::clicked, this, &TFrmVelmora::BtnHelpClick);
    connect(BtnSysMinSize, &QAbstractButton::clicked, this, &TFrmVelmora::BtnSysMinSizeClick);
    connect(BtnSysClose, &QAbstractButton::clicked, this, &TFrmVelmora::BtnSysCloseClick);
    if (TimerUpgrade)
        connect(TimerUpgrade, &QTimer::timeout, this, &TFrmVelmora::TimerUpgradeTimer);
    kit::SetButtonShortcut(BtnHelp, QKeySequence(Qt::Key_F1));
    kit::SetButtonShortcut(BtnSysClose, QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The status line is announced as a status bar.
    kit::SetAccessibleRole(LabelInfo, QAccessible::StatusBar);

    // The list and the column change the page; the preview, the first picture's page size and
    // the status line follow.
    TLayoutPreviewHost* preview = m_preview;
    TSettingsColumn* column = m_column;
    connect(m_column, &TSettingsColumn::LayoutChanged, preview,
            &TLayoutPreviewHost::RefreshLayoutPreview);
    connect(m_column->BtnPrev, &QAbstractButton::clicked, preview,
            &TLayoutPreviewHost::BtnPrevClick);
    connect(m_pictures, &TPictureListPanel::CountChanged, this, &TFrmVelmora::RefreshStatusLine);
    connect(m_pictures, &TPictureListPanel::ListChanged, this,
            [column, preview]
            {
                column->RefreshFirstPictureSize();
                preview->RefreshLayoutPreview();
            });
    connect(m_pictures, &TPictureListPanel::FirstPictureSizeLearned, column,
            &TSettingsColumn::RefreshFirstPictureSize);
    connect(&m_busy->State(), &TBusyState::StateChanged, this, &TFrmVelmora::BusyStateChanged);
}

void TFrmVelmora::BusyStateChanged()
{
    const bool converting = m_busy->IsRunning(TBusyState::TWork::Converting);
    if (converting != m_convertingControls)
    {
        m_convertingControls = converting;
        SetConvertingState(converting);
    }
    else
    {
        // The commands that start more work wait until nothing runs.
        SetStartCommandsEnabled(!m_busy->State().IsBusy());
    }
}

void TFrmVelmora::SetConvertingState(bool converting)
{
    m_column->SetLocked(converting);
    // A batch of pictures still being counted keeps the commands that would start another.
    SetStartCommandsEnabled(!converting && !m_pictures->IsAddingPictures());
}

void TFrmVelmora::SetStartCommandsEnabled(bool enabled)
{
    m_pictures->BtnOpenFiles->setEnabled(enabled);
    m_pictures->BtnOpenFolder->setEnabled(enabled);
    m_conversion->BtnConvert->setEnabled(enabled);
}

void TFrmVelmora::CentreOnScreen()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
}

// ---- creation and closing -------------------------------------------------------------------

void TFrmVelmora::FormCreate()
{
    // 1. The program folder, ending in "/".
    if (m_programFolder.empty())
        m_programFolder = platform::TProgramFolder::Current();
    else if (m_programFolder.back() != '/')
        m_programFolder += '/';
    m_settingsFile = platform::TProgramFolder::SettingsFile(m_programFolder);

    // 2. The version.
    if (!m_windowEdition.versionCaption.empty())
    {
        LabelVer->setText(FromUtf8(m_windowEdition.versionCaption));
        LabelVer->adjustSize();
    }
    else if (m_windowEdition.versionFromMessages)
    {
        // The label reads "MS_Ver" as soon as the messages hold their built-in texts, so that
        // it shows the version also when no language file is found.
        RefreshVersionLabel();
    }

    // 3. The language selector shows only in the builds that offer it.
    LabelLanguage->setVisible(m_windowEdition.languageSelectorVisible);
    ImageLanguage->setVisible(m_windowEdition.languageSelectorVisible);

    // 4. and 5. The paper list, then the stored settings that select its entries.
    m_column->FillPaperList();
    LoadSettings();

    // 6. The skin fills the whole window.
    ImageBk->resize(size());

    // 7. and 8. The languages on offer; the current one, when it is among them.
    BuildLanguageMenu();
    if (QAction* item = FindLanguageItem(m_language))
        ApplyLanguage(m_language, item->property("Tag").toInt());
    else
        PaintSkinOfLanguage();

    // 9. The status line.
    RefreshStatusLine();

    // 10. to 13. The thumbnail view draws no texts of its own and takes dropped files; it was
    // set up with RzPanel1.

    // 11. The drop shadow.
    m_shadow = new kit::TFormShadow(this);
    m_shadow->AttachForm(this);
    m_shadow->SetShadowColor(kit::FromColorNumber(10582346));

    // 15. The open dialog's filter, from the formats the picture library reads.
    m_pictures->FillOpenFilter();

    // 16. The update check shortly after start.
    if (m_updatePosition == 0 && m_windowEdition.startsUpdater && TimerUpgrade)
        TimerUpgrade->start();
}

void TFrmVelmora::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Work still running stops first: nothing may touch the window once it is gone.
    if (TimerUpgrade)
        TimerUpgrade->stop();
    if (m_pictures->TimerDbClik)
        m_pictures->TimerDbClik->stop();
    m_pictures->StopAddingPictures();
    m_conversion->StopConversionAndWait();
    m_preview->ClosePreviewWindows();

    // 1. The settings.
    SaveSettings();
    // 2. The shadow goes with the window.
    if (m_shadow)
    {
        m_shadow->hide();
        m_shadow->AttachForm(nullptr);
        m_shadow->deleteLater();
        m_shadow = nullptr;
    }
    // 3. The update check when it was left for the close.
    if (m_updatePosition != 0)
        StartUpdater();
}

void TFrmVelmora::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    // Closing the main window ends the program, also while a preview window is open.
    emit Closed();
}

// ---- settings file --------------------------------------------------------------------------

void TFrmVelmora::LoadSettings()
{
    const settings::TStoredSettings stored = settings::LoadSettings(m_settingsFile, Edition());
    m_language = stored.language;
    m_updatePosition = stored.updatePosition;
    m_pictures->CurPath = stored.pictureFolder;
    m_conversion->LoadSettings(stored);
    m_column->LoadSettings(stored);
}

void TFrmVelmora::SaveSettings()
{
    settings::TStoredSettings stored;
    stored.language = m_language;
    stored.updatePosition = m_updatePosition;
    stored.pictureFolder = m_pictures->CurPath;
    m_column->SaveSettings(stored);
    m_conversion->SaveSettings(stored);
    // A settings file that cannot be written is left as it was, without a message.
    settings::SaveSettings(m_settingsFile, stored, Edition());
}

// ---- skin and shadow ------------------------------------------------------------------------

void TFrmVelmora::PaintSkin(const QImage& face)
{
    ImageBk->resize(size());
    ImageBk->setPixmap(
        QPixmap::fromImage(kit::PaintSkin(face, ImageBk->size(), kit::TSkinLayout::Large)));
    setMask(kit::SkinMask(size()));
}

void TFrmVelmora::PaintSkinOfLanguage()
{
    const settings::TLanguageLook look = settings::TLanguageLooks::LookOf(m_language, Edition());
    const QLabel* face = look.face == settings::TFaceChoice::Chinese ? ImageFaceCN : ImageFaceEN;
    PaintSkin(face->pixmap().toImage());
}

kit::TFormShadow* TFrmVelmora::Shadow() const
{
    return m_shadow;
}

void TFrmVelmora::showEvent(QShowEvent* event)
{
    if (m_shadow)
        m_shadow->SetShadowShown(true);
    QWidget::showEvent(event);
}

void TFrmVelmora::hideEvent(QHideEvent* event)
{
    if (m_shadow)
        m_shadow->SetShadowShown(false);
    QWidget::hideEvent(event);
}

// ---- moving, minimising, closing ------------------------------------------------------------

bool TFrmVelmora::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == LabelLanguage || watched == ImageLanguage) &&
        event->type() == QEvent::MouseButtonRelease)
    {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            LabelLanguageClick();
    }
    return QWidget::eventFilter(watched, event);
}

void TFrmVelmora::LabelMoveMouseDown(Qt::MouseButton button, QPoint globalPosition)
{
    // Presses on the band reach the band mover directly; this starts the same move from code.
    m_bandMove->Begin(button, globalPosition);
}

void TFrmVelmora::BtnSysMinSizeClick()
{
    showMinimized();
}

void TFrmVelmora::BtnSysCloseClick()
{
    close();
}

// ---- update check and help ------------------------------------------------------------------

void TFrmVelmora::TimerUpgradeTimer()
{
    if (TimerUpgrade)
        TimerUpgrade->stop();
    StartUpdater();
}

void TFrmVelmora::StartUpdater()
{
    if (m_updaterStarted || !m_windowEdition.startsUpdater)
        return;
    m_updaterStarted = true;
    // The updater is told the X11 window; other platforms have no id to hand over.
    const std::uint64_t handle =
        QGuiApplication::platformName() == QLatin1String("xcb") ? static_cast<quint64>(winId()) : 0;
    // A missing updater is normal (packages update through the system); nothing to report.
    settings::TUpdater::Start(m_programFolder, handle, m_language, Edition());
}

QUrl TFrmVelmora::HelpPageUrl() const
{
    const bool chinese = settings::TLanguageLooks::IsChinese(m_language);
    const std::filesystem::path guide = std::filesystem::path(m_programFolder) / "help" /
                                        (chinese ? "zh" : "en") / "velmora_guide.html";
    std::error_code error;
    if (std::filesystem::is_regular_file(guide, error))
        return QUrl::fromLocalFile(QString::fromStdString(guide.string()));
    return QUrl(QString::fromStdString(settings::TUpdater::HelpPage(m_language, Edition())));
}

void TFrmVelmora::BtnHelpClick()
{
    QDesktopServices::openUrl(HelpPageUrl());
}

} // namespace ui
