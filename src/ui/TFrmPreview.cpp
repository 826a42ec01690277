/*
 * Implements the picture preview: a graphics view that fits, zooms and scrolls one picture, and a
 * frameless skinned dialog that shows one frame of a file with its name, frame index and pixel
 * size. Load fills the name and index lines at once and hands the read to a one-thread pool. The
 * worker posts its result back with a queued call, and Loaded drops any result whose generation
 * number is no longer current, so only the latest Load is shown. The shared cancel flag and the
 * destructor's wait on the pool keep a worker from posting to a window that has gone.
 * ShowPicturePreview builds the window on the stack, sets the caption and language, starts the
 * load and runs it modally.
 */
#include "ui/TFrmPreview.h"

#include "imaging/TFormatRegistry.h"
#include "imaging/TIEBitmap.h"
#include "ui/TThumbnailLoader.h"
#include "ui/kit/TAccessible.h"
#include "ui/kit/TBandMove.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TFonts.h"
#include "ui/kit/TFormShadow.h"
#include "ui/kit/TSkin.h"

#include <QCoreApplication>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>

#include <exception>
#include <utility>

namespace ui
{

namespace
{

// The window, its skin picture and its mask all use this size, and setFixedSize holds the window
// to it.
constexpr QSize kClientSize(829, 591);
// Pictures are read at most this large each way (the size line still gives the full size);
// enough to zoom in on, without a gigapixel file taking gigabytes.
constexpr int kLargestRead = 8192;

QString NotAvailable()
{
    return QStringLiteral("N/A");
}

// A valid rectangle sets both position and size. An empty one, such as QRect(21, 10, 0, 0), whose
// right edge 20 lies left of 21, only places the label at (21, 10) and sizes it to its text.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    kit::SetAccessibleId(label);
    // Lets the painted skin behind the label show through.
    label->setAttribute(Qt::WA_TranslucentBackground);
    if (geometry.isValid())
        label->setGeometry(geometry);
    else
    {
        label->move(geometry.topLeft());
        label->adjustSize();
    }
    return label;
}

} // namespace

// ---- the picture area ----

TPictureView::TPictureView(QWidget* parent) : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    setBackgroundBrush(Qt::white);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignCenter);
    // Dragging with the mouse scrolls the picture.
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setRenderHint(QPainter::SmoothPixmapTransform, true);
    setFocusPolicy(Qt::StrongFocus);
}

void TPictureView::SetPicture(const QImage& image)
{
    ClearPicture();
    // The scene rectangle is set to the picture's bounds, so scrolling stops at its edges. The
    // user-zoom flag is cleared so that the new picture is fitted now and again on every resize.
    m_item = scene()->addPixmap(QPixmap::fromImage(image));
    m_item->setTransformationMode(Qt::SmoothTransformation);
    scene()->setSceneRect(m_item->boundingRect());
    m_userZoomed = false;
    FitToView();
}

void TPictureView::ClearPicture()
{
    // clear deletes every item, including the old pixmap item, so the pointer must be nulled with
    // it.
    scene()->clear();
    m_item = nullptr;
    resetTransform();
}

bool TPictureView::HasPicture() const
{
    return m_item != nullptr;
}

QSize TPictureView::PictureSize() const
{
    return m_item ? m_item->pixmap().size() : QSize();
}

// Picture 1600 x 900 in a room of 809 x 471: the ratios are 0.506 and 0.523, so the factor is
// 0.506. A 400 x 300 picture gets 1.0 because the factor is capped at 1, so it is never enlarged.
void TPictureView::FitToView()
{
    resetTransform();
    if (!m_item)
        return;
    const QSizeF picture = m_item->boundingRect().size();
    const QSizeF room = maximumViewportSize(); // the room without scroll bars
    const qreal factor =
        std::min({1.0, room.width() / picture.width(), room.height() / picture.height()});
    scale(factor, factor);
}

void TPictureView::ZoomAt(QPoint anchor, qreal factor)
{
    if (!m_item)
        return;
    // Scale without the view's own anchoring (which follows the real mouse), then scroll the
    // picture point that was under the anchor back under it.
    const QPointF before = mapToScene(anchor);
    const ViewportAnchor anchoring = transformationAnchor();
    setTransformationAnchor(QGraphicsView::NoAnchor);
    scale(factor, factor);
    setTransformationAnchor(anchoring);
    // This is how far the anchored picture point has drifted in viewport pixels. If it landed 30
    // pixels to the right of the anchor, the horizontal bar moves 30 to bring it back.
    const QPoint moved = mapFromScene(before) - anchor;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + moved.y());
    // From now on, resizing keeps the user's zoom instead of refitting.
    m_userZoomed = true;
}

void TPictureView::wheelEvent(QWheelEvent* event)
{
    // One wheel notch is 120 units; smaller high-resolution deltas truncate to 0 steps and do
    // nothing.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0 || !m_item)
        return;
    qreal factor = 1.0;
    for (int i = 0; i < std::abs(steps); ++i)
        factor *= steps > 0 ? 1.25 : 0.8;
    const qreal zoom = Zoom() * factor;
    // A step that would leave the range from 1% to 3200% is refused whole, not clamped. At zoom
    // 0.011, one notch down would give 0.0088, so nothing happens.
    if (zoom < 0.01 || zoom > 32.0)
        return;
    ZoomAt(event->position().toPoint(), factor);
    event->accept();
}

void TPictureView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (!m_userZoomed)
        FitToView();
}

// ---- the window ----

TFrmPreview::TFrmPreview(const QImage& face, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_face(face),
      m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    setObjectName(QStringLiteral("FrmPreview"));
    setFixedSize(kClientSize);
    setFont(kit::FontWithPixelSize("Tahoma", 14));
    // One thread means reads run one at a time, in the order they were started.
    m_pool.setMaxThreadCount(1);

    // Made first, so that the labels and controls created later are drawn above the skin.
    ImageBk = MakeLabel(this, "ImageBk", {}, QRect(QPoint(0, 0), kClientSize));
    LabelCaption = MakeLabel(this, "LabelCaption", {}, QRect(21, 10, 0, 0));
    QFont captionFont = kit::FontWithPixelSize("Tahoma", 15);
    captionFont.setBold(true);
    LabelCaption->setFont(captionFont);
    LabelCaption->setStyleSheet(QStringLiteral("color: white;"));
    LabelMove = MakeLabel(this, "LabelMove", {}, QRect(0, 0, 829, 42));
    new kit::TBandMove(LabelMove); // the title band moves the window

    ImageEnView1 = new TPictureView(this);
    ImageEnView1->setObjectName(QStringLiteral("ImageEnView1"));
    kit::SetAccessibleId(ImageEnView1);
    ImageEnView1->setGeometry(10, 42, 809, 471);

    LabelFile1 = MakeLabel(this, "LabelFile1", NotAvailable(), QRect(16, 520, 680, 20));
    LabelIndex1 = MakeLabel(this, "LabelIndex1", NotAvailable(), QRect(16, 541, 600, 20));
    LabelSize1 = MakeLabel(this, "LabelSize1", NotAvailable(), QRect(16, 562, 600, 20));
    LabelFile1->setTextFormat(Qt::PlainText);
    // The picture is named by the file name shown under it.
    kit::LabelControl(LabelFile1, ImageEnView1);
    kit::SetAccessibleRole(ImageEnView1, QAccessible::Graphic);
    // These hidden labels hold the prefixes of the three value lines, such as "File name: path",
    // so a language that rewrites them changes the prefixes.
    LabelFile = MakeLabel(this, "LabelFile", QStringLiteral("File name"), QRect(439, 544, 0, 0));
    LabelIndex =
        MakeLabel(this, "LabelIndex", QStringLiteral("Image index"), QRect(439, 565, 0, 0));
    LabelSize = MakeLabel(this, "LabelSize", QStringLiteral("Size"), QRect(439, 523, 0, 0));
    LabelFile->hide();
    LabelIndex->hide();
    LabelSize->hide();

    BtnOk = new QPushButton(QStringLiteral("OK"), this);
    BtnOk->setObjectName(QStringLiteral("BtnOk"));
    kit::SetAccessibleId(BtnOk);
    BtnOk->setGeometry(701, 544, 108, 27);
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);

    BtnSysClose = new kit::TBitmapButton(this);
    BtnSysClose->setObjectName(QStringLiteral("BtnSysClose"));
    kit::SetAccessibleId(BtnSysClose);
    BtnSysClose->setAccessibleName(QStringLiteral("Close"));
    BtnSysClose->setToolTip(QStringLiteral("Close"));
    BtnSysClose->SetArtwork(QStringLiteral("btn-sysclose"));
    BtnSysClose->setGeometry(761, 1, 47, 20);
    connect(BtnSysClose, &QAbstractButton::clicked, this, &TFrmPreview::BtnSysCloseClick);

    FormCreate();
}

// The flag is set first so that a worker that finishes reading returns without posting. clear
// drops tasks that have not started yet, and waitForDone blocks until a running read returns.
TFrmPreview::~TFrmPreview()
{
    m_cancelled->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

void TFrmPreview::FormCreate()
{
    if (!m_face.isNull())
        ImageBk->setPixmap(
            QPixmap::fromImage(kit::PaintSkin(m_face, kClientSize, kit::TSkinLayout::Small)));
    else
        ImageBk->setStyleSheet(QStringLiteral("background: #4A79A1;"));
    // The mask cuts the window to the skin's outline.
    setMask(kit::SkinMask(kClientSize));
    m_shadow = new kit::TFormShadow(this);
    m_shadow->AttachForm(this);
    m_shadow->SetShadowColor(QColor(74, 121, 161));
    // Centred on the screen of the window that opens it.
    const QScreen* screen =
        parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->geometry().center() - rect().center());
}

kit::TFormShadow* TFrmPreview::Shadow() const
{
    // Null once the shadow has been deleted at close, because m_shadow is a QPointer.
    return m_shadow.data();
}

void TFrmPreview::BtnSysCloseClick()
{
    close();
}

void TFrmPreview::Load(const std::filesystem::path& path, int frame)
{
    // Raised before anything else, so that a read still in flight for an earlier Load is dropped
    // when it arrives.
    ++m_generation;
    ImageEnView1->ClearPicture();
    LabelFile1->setText(NotAvailable());
    LabelIndex1->setText(NotAvailable());
    LabelSize1->setText(NotAvailable());
    std::error_code ec;
    // A path whose existence check fails with an error counts as missing: the window is marked
    // loaded at once and no read is started.
    if (!std::filesystem::exists(path, ec))
    {
        m_loaded = true;
        return;
    }
    const QString shownPath = QFile::decodeName(QByteArray::fromStdString(path.string()));
    LabelFile1->setText(LabelFile->text() + QStringLiteral(": ") + shownPath);
    LabelFile1->setToolTip(shownPath);
    LabelIndex1->setText(LabelIndex->text() + QStringLiteral(": ") + QString::number(frame));
    // Stays false until Loaded runs for this generation.
    m_loaded = false;
    const quint64 generation = m_generation;
    // The worker gets its own copy of the shared pointer, so the flag outlives the window.
    const auto cancelled = m_cancelled;
    m_pool.start(
        [this, path, frame, generation, cancelled]
        {
            // An unreadable picture leaves the view empty and the size line "N/A".
            const TReducedImage read = ReadReducedImage(path, frame, kLargestRead, kLargestRead);
            const QImage& image = read.image;
            // The full size comes from the reader, not from the reduced picture, so a 20000 x
            // 10000 file read at most 8192 each way still reports 20000 x 10000.
            const int fullWidth = read.fullWidth;
            const int fullHeight = read.fullHeight;
            const bool readable = !image.isNull();
            // Checked only after the read, so cancelling stops delivery, not a read already
            // running.
            if (cancelled->load())
                return;
            // The window waits for this task before it goes, so posting to it is safe.
            QMetaObject::invokeMethod(
                this,
                [this, generation, image, fullWidth, fullHeight, readable]
                { Loaded(generation, image, fullWidth, fullHeight, readable); },
                Qt::QueuedConnection);
        });
}

void TFrmPreview::Loaded(quint64 generation, const QImage& image, int fullWidth, int fullHeight,
                         bool readable)
{
    // Load A (generation 1) followed by Load B (generation 2): A's result carries 1, which is not
    // 2, so it is dropped and m_loaded stays false until B's result arrives.
    if (generation != m_generation)
        return;
    m_loaded = true;
    // The view stays empty and the size line keeps the "N/A" that Load put there.
    if (!readable)
        return;
    ImageEnView1->SetPicture(image);
    LabelSize1->setText(LabelSize->text() + QStringLiteral(": ") + QString::number(fullWidth) +
                        QStringLiteral("x") + QString::number(fullHeight));
}

void TFrmPreview::WaitUntilLoaded()
{
    // Waits up to 20 ms for the pool, then delivers the events posted to this window, where the
    // queued Loaded call lands. It repeats until the current generation's result has been handled.
    while (!m_loaded)
    {
        m_pool.waitForDone(20);
        QCoreApplication::sendPostedEvents(this);
    }
}

void TFrmPreview::showEvent(QShowEvent* event)
{
    if (m_shadow)
        m_shadow->SetShadowShown(true);
    QDialog::showEvent(event);
}

void TFrmPreview::hideEvent(QHideEvent* event)
{
    if (m_shadow)
        m_shadow->SetShadowShown(false);
    QDialog::hideEvent(event);
}

void TFrmPreview::closeEvent(QCloseEvent* event)
{
    // Deleted later, not at once; the QPointer then reads null, which the show and hide handlers
    // check.
    if (m_shadow)
        m_shadow->deleteLater();
    QDialog::closeEvent(event);
}

void ShowPicturePreview(const QString& caption, const std::filesystem::path& path, int frame,
                        const QImage& face, const TPreviewLanguage& applyLanguage, QWidget* parent)
{
    // On the stack, so the window is freed when exec returns.
    TFrmPreview preview(face, parent);
    preview.setWindowTitle(caption); // the window system's title is the painted one
    preview.LabelCaption->setText(caption);
    preview.LabelCaption->adjustSize();
    // The language is applied before Load because Load reads the hidden labels' texts as the line
    // prefixes.
    if (applyLanguage)
        applyLanguage(preview);
    preview.Load(path, frame);
    preview.exec();
}

} // namespace ui
