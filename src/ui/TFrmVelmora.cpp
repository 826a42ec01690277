#include "ui/TFrmVelmora.h"

#include "convert/SettingsChoices.h"
#include "platform/TProgramFolder.h"
#include "settings/TLanguageLook.h"
#include "settings/TStoredSettings.h"
#include "settings/TUpdater.h"
#include "ui/TEditionLayout.h"
#include "ui/TLanguageApplier.h"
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

constexpr const char* kSection = "FrmVelmora";

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

TFrmVelmora::TFrmVelmora() : TFrmVelmora(CurrentWindowEdition()) {}

TFrmVelmora::TFrmVelmora(const TWindowEdition& edition, std::string programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_windowEdition(edition),
      m_programFolder(std::move(programFolder)), m_messages(edition.edition)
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

    CreateControls();
    PlaceControls();
    ConnectControls();
    FormCreate();
    CentreOnScreen();
}

TFrmVelmora::~TFrmVelmora() = default;

QString TFrmVelmora::Message(std::string_view key) const
{
    return QString::fromStdString(m_messages.Text(key));
}

settings::TEdition TFrmVelmora::Edition() const
{
    return m_windowEdition.edition;
}

// ---- construction ---------------------------------------------------------------------------

void TFrmVelmora::CreateControls()
{
    const settings::TEdition edition = Edition();
    auto design = [edition](const char* component, const char* property)
    {
        const auto text = settings::DesignText(kSection, component, property, edition);
        return text ? QString::fromStdString(*text) : QString();
    };
    auto name = [](QObject* object, const char* objectName)
    {
        object->setObjectName(QString::fromLatin1(objectName));
        kit::SetAccessibleId(qobject_cast<QWidget*>(object));
    };
    auto label = [&](const char* objectName, QWidget* parentWidget = nullptr)
    {
        auto* result = new QLabel(parentWidget ? parentWidget : this);
        name(result, objectName);
        result->setText(design(objectName, "Caption"));
        result->setProperty("AutoSize", true);
        return result;
    };
    auto whiteText = [](QWidget* widget)
    {
        QPalette palette = widget->palette();
        palette.setColor(QPalette::WindowText, Qt::white);
        widget->setPalette(palette);
    };
    auto bitmapButton = [&](const char* objectName, const char* artwork)
    {
        auto* button = new kit::TBitmapButton(this);
        name(button, objectName);
        button->setText(design(objectName, "Caption"));
        const QString hint = design(objectName, "Hint");
        if (!hint.isEmpty())
        {
            button->setToolTip(hint);
            button->setAccessibleName(hint);
        }
        button->SetArtwork(QString::fromLatin1(artwork));
        return button;
    };
    auto spinEdit = [&](const char* objectName, double minimum, double maximum, double step,
                        double blank, int decimals, double value)
    {
        auto* spin = new kit::TSpinEdit(this);
        name(spin, objectName);
        spin->SetRange(minimum, maximum);
        spin->SetStep(step);
        spin->SetBlankValue(blank);
        spin->SetDecimals(decimals);
        spin->SetValue(value);
        return spin;
    };
    auto comboBox = [&](const char* objectName, int index)
    {
        auto* combo = new kit::TFlatComboBox(this);
        name(combo, objectName);
        combo->SetItems(design(objectName, "Items").split(QStringLiteral("||")));
        combo->setCurrentIndex(index);
        return combo;
    };
    auto edit = [&](const char* objectName)
    {
        auto* line = new QLineEdit(this);
        name(line, objectName);
        line->setProperty("flat", true);
        return line;
    };
    auto menuItem = [&](QMenu* menu, const char* objectName)
    {
        auto* action = new QAction(design(objectName, "Caption"), menu);
        name(action, objectName);
        menu->addAction(action);
        return action;
    };

    // The order of creation is the order from bottom to top.
    ImageBk = new QLabel(this);
    name(ImageBk, "ImageBk");
    ImageBk->setScaledContents(false);
    LabelMove = label("LabelMove");
    LabelMove->setProperty("AutoSize", false);
    m_bandMove = new kit::TBandMove(LabelMove);
    LabelVer = label("LabelVer");
    LabelVer->setFont(
        kit::FontWithPixelSize(m_windowEdition.versionFontName, m_windowEdition.versionFontPixels));
    whiteText(LabelVer);

    ImageList1 = new kit::TImageList(this);
    name(ImageList1, "ImageList1");
    for (const char* glyph :
         {"glyph-preview", "glyph-properties", "glyph-clear", "glyph-ascend", "glyph-descend"})
        ImageList1->Add(QString::fromLatin1(glyph));
    LanguageFlags = new kit::TImageList(this);
    name(LanguageFlags, "LanguageFlags");

    BtnOpenFiles = bitmapButton("BtnOpenFiles", "btn-openfiles");
    BtnOpenFolder = bitmapButton("BtnOpenFolder", "btn-openfolder");
    BtnConvert = bitmapButton("BtnConvert", "btn-convert");
    BtnHelp = bitmapButton("BtnHelp", "btn-help");
    BtnSysMinSize = bitmapButton("BtnSysMinSize", "btn-sysmin");
    BtnSysClose = bitmapButton("BtnSysClose", "btn-sysclose");
    LabelLanguage = label("LabelLanguage");
    whiteText(LabelLanguage);
    LabelLanguage->setCursor(Qt::PointingHandCursor);
    LabelLanguage->installEventFilter(this);
    ImageLanguage = new QLabel(this);
    name(ImageLanguage, "ImageLanguage");
    ImageLanguage->setCursor(Qt::PointingHandCursor);
    ImageLanguage->installEventFilter(this);

    LabelImage = label("LabelImage");
    auto toolButton = [&](const char* objectName, int glyph)
    {
        auto* button = new QToolButton(this);
        name(button, objectName);
        button->setIcon(ImageList1->Icon(glyph));
        button->setAutoRaise(true);
        const QString hint = design(objectName, "Hint");
        button->setToolTip(hint);
        button->setAccessibleName(hint);
        return button;
    };
    BtnAscend = toolButton("BtnAscend", 3);
    BtnDescend = toolButton("BtnDescend", 4);
    LabelPDF = label("LabelPDF");
    RzSeparator1 = new kit::TSeparator(this);
    name(RzSeparator1, "RzSeparator1");
    RzSeparator1->SetColor(kit::kSelectionColor);
    RzPanel1 = new kit::TFlatPanel(this);
    name(RzPanel1, "RzPanel1");
    RzPanel1->SetColor(kit::kListPanelColor);
    RzPanel1->SetBorder(kit::kSelectionColor, 4);

    LabelInfo = label("LabelInfo");
    whiteText(LabelInfo);

    // The settings column.
    LabelPaper = label("LabelPaper");
    ComboBoxSize = comboBox("ComboBoxSize", 0);
    LabelScale = label("LabelScale");
    SpinEditScale = spinEdit("SpinEditScale", convert::kMinScale, convert::kMaxScale, 10, 5, 0,
                             convert::kMaxScale);
    LabelLandscape = label("LabelLandscape");
    CheckBoxHor = new kit::TFlatCheckBox(this);
    name(CheckBoxHor, "CheckBoxHor");
    LabelWidth = label("LabelWidth");
    SpinEditWidth =
        spinEdit("SpinEditWidth", convert::kMinPageSide, convert::kMaxPageSide, 5, 1, 0, 595);
    SpinEditWidth->setEnabled(false);
    SpinEditWidth->setProperty("Tag", 0);
    LabelHeight = label("LabelHeight");
    SpinEditHeight =
        spinEdit("SpinEditHeight", convert::kMinPageSide, convert::kMaxPageSide, 5, 1, 0, 842);
    SpinEditHeight->setEnabled(false);
    LabelMargin = label("LabelMargin");
    SpinEditMargin = spinEdit("SpinEditMargin", 0, convert::kMaxMargin, 0.5, 0, 1, 1.0);
    Labelcompress = label("Labelcompress");
    ComboBoxCop = comboBox("ComboBoxCop", convert::kDefaultCompressionChoice);
    LabelQuality = label("LabelQuality");
    SpinEditQuality =
        spinEdit("SpinEditQuality", 0, convert::kMaxQuality, 10, 5, 0, convert::kMaxQuality);
    LabelPos = label("LabelPos");
    ComboBoxPos = comboBox("ComboBoxPos", convert::kCentrePosition);
    LabelMerge = label("LabelMerge");
    ComboBoxMerge = comboBox("ComboBoxMerge", 0);
    CheckBoxNum = new kit::TFlatCheckBox(this);
    name(CheckBoxNum, "CheckBoxNum");
    LabelNum = label("LabelNum");
    BtnPrev = new QToolButton(this);
    name(BtnPrev, "BtnPrev");
    BtnPrev->setText(design("BtnPrev", "Caption"));
    BtnPrev->setIcon(ImageList1->Icon(0));
    BtnPrev->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    LabelTitle = label("LabelTitle");
    EditTitle = edit("EditTitle");
    LabelAuthor = label("LabelAuthor");
    EditAuthor = edit("EditAuthor");
    LabelSubject = label("LabelSubject");
    EditSubject = edit("EditSubject");
    Labelkeyword = label("Labelkeyword");
    EditKeywords = edit("EditKeywords");

    // The progress panel lies over the list.
    PanelState = new kit::TFlatPanel(this);
    name(PanelState, "PanelState");
    PanelState->SetColor(Qt::white);
    PanelState->SetBorder(kit::kSelectionColor, 4);
    ImageState = new QLabel(PanelState);
    name(ImageState, "ImageState");
    ImageState->setGeometry(6, 6, 40, 40);
    ImageState->setPixmap(
        kit::TArtwork::Pixmap(QStringLiteral("panel-state"), devicePixelRatioF()));
    ImageState->setScaledContents(true);
    LabelWait = label("LabelWait", PanelState);
    LabelWait->move(50, 10);
    LabelWait->adjustSize();
    RzProgressBar1 = new kit::TProgressBar(PanelState);
    name(RzProgressBar1, "RzProgressBar1");
    RzProgressBar1->setGeometry(50, 33, 219, 11);
    RzProgressBar1->SetBarColor(kit::kProgressColor);
    PanelState->hide();

    // The hidden faces of the skin.
    auto face = [&](const char* objectName, const char* artwork)
    {
        auto* picture = new QLabel(this);
        name(picture, objectName);
        picture->setPixmap(QPixmap::fromImage(kit::TArtwork::Image(QString::fromLatin1(artwork))));
        picture->hide();
        return picture;
    };
    ImageFaceCN = face("ImageFaceCN", "face-cn");
    ImageFaceEN = face("ImageFaceEN", "face-en");
    ImageFaceFrm = face("ImageFaceFrm", "face-frm");

    OpenImageEnDialog1 = new kit::TDialogHolder(this);
    name(OpenImageEnDialog1, "OpenImageEnDialog1");
    SaveDialog1 = new kit::TDialogHolder(this);
    name(SaveDialog1, "SaveDialog1");
    SaveDialog1->SetTitle(design("SaveDialog1", "Title"));
    SaveDialog1->SetFilter(design("SaveDialog1", "Filter"));

    PopupMenu1 = new QMenu(this);
    name(PopupMenu1, "PopupMenu1");
    PM_Prev = menuItem(PopupMenu1, "PM_Prev");
    PM_Prev->setIcon(ImageList1->Icon(0));
    PopupMenu1->addSeparator();
    PM_R90 = menuItem(PopupMenu1, "PM_R90");
    PM_R90->setProperty("Tag", 0);
    PM_R270 = menuItem(PopupMenu1, "PM_R270");
    PM_R270->setProperty("Tag", 1);
    PopupMenu1->addSeparator();
    PM_SelAll = menuItem(PopupMenu1, "PM_SelAll");
    PM_SelBack = menuItem(PopupMenu1, "PM_SelBack");
    PM_SelNone = menuItem(PopupMenu1, "PM_SelNone");
    PopupMenu1->addSeparator();
    PM_Paste = menuItem(PopupMenu1, "PM_Paste");
    PopupMenu1->addSeparator();
    PM_DelSel = menuItem(PopupMenu1, "PM_DelSel");
    PM_DelAll = menuItem(PopupMenu1, "PM_DelAll");
    PM_DelAll->setIcon(ImageList1->Icon(2));
    PopupMenu1->addSeparator();
    PM_Pro = menuItem(PopupMenu1, "PM_Pro");
    PM_Pro->setIcon(ImageList1->Icon(1));

    // A build without the convert menu converts from the button at once.
    if (m_windowEdition.hasConvertMenu)
    {
        PopupMenuDo = new QMenu(this);
        name(PopupMenuDo, "PopupMenuDo");
        PM_DoS = menuItem(PopupMenuDo, "PM_DoS");
        PM_DoM = menuItem(PopupMenuDo, "PM_DoM");
        PM_DoM->setVisible(m_windowEdition.hasPerPageMode);
    }
    // Keeping JPEG files as they stand and the searchable text layer are switched in the
    // convert menu, or, in a build without one, at the foot of the list's menu.
    QMenu* optionMenu = PopupMenuDo ? PopupMenuDo : PopupMenu1;
    optionMenu->addSeparator();
    PM_KeepJpeg = menuItem(optionMenu, "PM_KeepJpeg");
    PM_KeepJpeg->setCheckable(true);
    PM_Ocr = menuItem(optionMenu, "PM_Ocr");
    PM_Ocr->setCheckable(true);

    PopupMenuLanguage = new QMenu(this);
    name(PopupMenuLanguage, "PopupMenuLanguage");

    if (m_windowEdition.hasDoubleClickTimer)
    {
        TimerDbClik = new QTimer(this);
        name(TimerDbClik, "TimerDbClik");
        TimerDbClik->setInterval(50);
        TimerDbClik->setSingleShot(true);
    }
    if (m_windowEdition.hasUpdateTimer)
    {
        TimerUpgrade = new QTimer(this);
        name(TimerUpgrade, "TimerUpgrade");
        TimerUpgrade->setInterval(500);
        TimerUpgrade->setSingleShot(true);
    }

    // The thumbnail view lives in RzPanel1.
    CreatePictureList();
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

void TFrmVelmora::ConnectControls()
{
    connect(BtnOpenFiles, &QAbstractButton::clicked, this, &TFrmVelmora::BtnOpenFilesClick);
    connect(BtnOpenFolder, &QAbstractButton::clicked, this, &TFrmVelmora::BtnOpenFolderClick);
    connect(BtnConvert, &QAbstractButton::clicked, this, &TFrmVelmora::BtnConvertClick);
    connect(BtnHelp, &QAbstractButton::clicked, this, &TFrmVelmora::BtnHelpClick);
    connect(BtnSysMinSize, &QAbstractButton::clicked, this, &TFrmVelmora::BtnSysMinSizeClick);
    connect(BtnSysClose, &QAbstractButton::clicked, this, &TFrmVelmora::BtnSysCloseClick);
    connect(BtnAscend, &QAbstractButton::clicked, this, &TFrmVelmora::BtnAscendClick);
    connect(BtnDescend, &QAbstractButton::clicked, this, &TFrmVelmora::BtnDescendClick);
    connect(BtnPrev, &QAbstractButton::clicked, this, &TFrmVelmora::BtnPrevClick);

    connect(PM_Prev, &QAction::triggered, this, &TFrmVelmora::PM_PrevClick);
    connect(PM_R90, &QAction::triggered, this, [this] { PM_R90Click(PM_R90); });
    connect(PM_R270, &QAction::triggered, this, [this] { PM_R90Click(PM_R270); });
    connect(PM_SelAll, &QAction::triggered, this, &TFrmVelmora::PM_SelAllClick);
    connect(PM_SelBack, &QAction::triggered, this, &TFrmVelmora::PM_SelBackClick);
    connect(PM_SelNone, &QAction::triggered, this, &TFrmVelmora::PM_SelNoneClick);
    connect(PM_Paste, &QAction::triggered, this, &TFrmVelmora::PM_PasteClick);
    connect(PM_DelSel, &QAction::triggered, this, &TFrmVelmora::PM_DelSelClick);
    connect(PM_DelAll, &QAction::triggered, this, &TFrmVelmora::PM_DelAllClick);
    connect(PM_Pro, &QAction::triggered, this, &TFrmVelmora::PM_ProClick);
    if (PopupMenuDo)
    {
        connect(PM_DoS, &QAction::triggered, this, &TFrmVelmora::PM_DoSClick);
        connect(PM_DoM, &QAction::triggered, this, &TFrmVelmora::PM_DoMClick);
    }

    // Code that sets these controls runs their handlers too, as a user's change would; the
    // loading of the settings and the language hold the signals back where that must not be.
    connect(ComboBoxSize, &QComboBox::currentIndexChanged, this, &TFrmVelmora::ComboBoxSizeChange);
    connect(CheckBoxHor, &QCheckBox::toggled, this, &TFrmVelmora::ComboBoxSizeChange);
    connect(SpinEditWidth, &kit::TSpinEdit::ValueChanged, this, &TFrmVelmora::SpinEditWidthChange);
    connect(SpinEditHeight, &kit::TSpinEdit::ValueChanged, this, &TFrmVelmora::SpinEditWidthChange);
    connect(SpinEditMargin, &kit::TSpinEdit::ValueChanged, this, &TFrmVelmora::SpinEditWidthChange);
    connect(SpinEditScale, &kit::TSpinEdit::ValueChanged, this, &TFrmVelmora::SpinEditScaleChange);
    connect(ComboBoxPos, &QComboBox::currentIndexChanged, this, &TFrmVelmora::ComboBoxPosChange);
    connect(ComboBoxMerge, &QComboBox::currentIndexChanged, this, &TFrmVelmora::ComboBoxPosChange);
    connect(CheckBoxNum, &QCheckBox::toggled, this, &TFrmVelmora::CheckBoxNumClick);

    // The big buttons from the keyboard: a shortcut works as a click, so nothing happens while
    // its button is disabled. The buttons stay out of the Tab chain.
    kit::SetButtonShortcut(BtnOpenFiles, QKeySequence(Qt::CTRL | Qt::Key_O));
    kit::SetButtonShortcut(BtnOpenFolder, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    kit::SetButtonShortcut(BtnConvert, QKeySequence(Qt::CTRL | Qt::Key_Return));
    kit::SetButtonShortcut(BtnHelp, QKeySequence(Qt::Key_F1));
    kit::SetButtonShortcut(BtnSysClose, QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The keypad's Enter opens the convert menu too.
    auto* convertByEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(convertByEnter, &QShortcut::activated, BtnConvert, &QAbstractButton::click);

    // The fields are named by the labels beside them.
    const std::array<std::pair<QLabel*, QWidget*>, 15> labelled = {{
        {LabelPaper, ComboBoxSize},
        {LabelScale, SpinEditScale},
        {LabelLandscape, CheckBoxHor},
        {LabelWidth, SpinEditWidth},
        {LabelHeight, SpinEditHeight},
        {LabelMargin, SpinEditMargin},
        {Labelcompress, ComboBoxCop},
        {LabelQuality, SpinEditQuality},
        {LabelPos, ComboBoxPos},
        {LabelMerge, ComboBoxMerge},
        {LabelNum, CheckBoxNum},
        {LabelTitle, EditTitle},
        {LabelAuthor, EditAuthor},
        {LabelSubject, EditSubject},
        {Labelkeyword, EditKeywords},
    }};
    for (const auto& [label, field] : labelled)
        kit::LabelControl(label, field);
    kit::LabelControl(LabelImage, ImageEnMView);
    // The status line is announced as a status bar; every control of the Tab chain shows the
    // focus.
    kit::SetAccessibleRole(LabelInfo, QAccessible::StatusBar);
    for (QWidget* control :
         std::initializer_list<QWidget*>{BtnAscend, BtnDescend, BtnPrev, CheckBoxHor, CheckBoxNum})
        kit::ShowFocusMark(control);

    if (TimerUpgrade)
        connect(TimerUpgrade, &QTimer::timeout, this, &TFrmVelmora::TimerUpgradeTimer);
    if (TimerDbClik)
        connect(TimerDbClik, &QTimer::timeout, this, &TFrmVelmora::TimerDbClikTimer);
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
    FillPaperList();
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
    OpenImageEnDialog1->SetFilter(m_windowEdition.ownOpenFilter ? BuildOpenFilter()
                                                                : LibraryOpenFilter());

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
    if (TimerDbClik)
        TimerDbClik->stop();
    StopAddingPictures();
    StopConversionAndWait();
    ClosePreviewWindows();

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
    CurPath = stored.pictureFolder;
    OutPath = stored.outputFolder;
    CustomWidth = stored.customWidth;
    CustomHeight = stored.customHeight;
    {
        // Setting the controls one by one must not run their handlers against half-loaded
        // values; the paper choice handler runs once at the end instead.
        const std::array<QObject*, 11> controls = {ComboBoxCop,     ComboBoxSize,  CheckBoxHor,
                                                   SpinEditScale,   SpinEditWidth, SpinEditHeight,
                                                   ComboBoxPos,     ComboBoxMerge, SpinEditMargin,
                                                   SpinEditQuality, CheckBoxNum};
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (QObject* control : controls)
            blockers.push_back(std::make_unique<QSignalBlocker>(control));

        ComboBoxCop->setCurrentIndex(stored.compression);
        ComboBoxSize->setCurrentIndex(stored.paperSize);
        CheckBoxHor->setChecked(stored.landscape);
        SpinEditScale->SetValue(stored.scale);
        SpinEditWidth->SetValue(595);
        SpinEditHeight->SetValue(842);
        ComboBoxPos->setCurrentIndex(stored.position);
        ComboBoxMerge->setCurrentIndex(stored.merge);
        SpinEditMargin->SetValue(stored.margin);
        SpinEditQuality->SetValue(stored.jpegQuality);
        CheckBoxNum->setChecked(stored.pageNumbers);
    }
    PM_KeepJpeg->setChecked(stored.keepJpeg);
    PM_Ocr->setChecked(stored.textLayer);
    m_textLanguages = stored.textLanguages;
    ComboBoxSizeChange();
}

void TFrmVelmora::SaveSettings()
{
    settings::TStoredSettings stored;
    stored.language = m_language;
    stored.updatePosition = m_updatePosition;
    stored.pictureFolder = CurPath;
    stored.outputFolder = OutPath;
    stored.compression = ComboBoxCop->ClampedIndex();
    stored.landscape = CheckBoxHor->isChecked();
    stored.paperSize = ComboBoxSize->ClampedIndex();
    stored.scale = SpinEditScale->IntValue();
    stored.customWidth = CustomWidth;
    stored.customHeight = CustomHeight;
    stored.position = ComboBoxPos->ClampedIndex();
    stored.merge = ComboBoxMerge->ClampedIndex();
    stored.margin = SpinEditMargin->Value();
    stored.jpegQuality = SpinEditQuality->IntValue();
    stored.pageNumbers = CheckBoxNum->isChecked();
    stored.keepJpeg = PM_KeepJpeg->isChecked();
    stored.textLayer = PM_Ocr->isChecked();
    stored.textLanguages = m_textLanguages;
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
