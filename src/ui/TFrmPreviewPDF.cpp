#include "ui/TFrmPreviewPDF.h"

#include "imaging/TFormatRegistry.h"
#include "ui/TPreviewPageView.h"
#include "ui/kit/TAnchors.h"
#include "ui/kit/TArtwork.h"
#include "ui/kit/TBandMove.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TColors.h"
#include "ui/kit/TControls.h"
#include "ui/kit/TFonts.h"
#include "ui/kit/TFormShadow.h"
#include "ui/kit/TSkin.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QThreadPool>

#include <exception>
#include <mutex>

namespace ui
{

namespace
{

// The shadow companion's colour (#4A79A1).
constexpr int kShadowColorNumber = 10582346;

// The picture turned and resampled to its box, as 24-bit colour on white. The turn is made
// after the resample, on the small picture: a quarter turn only exchanges the axes that the
// separable filter works along, so the result is the same picture at a fraction of the work.
QImage PictureInBox(const imaging::TIEBitmap& picture, int rotation, int width, int height)
{
    const int turn = ((rotation % 360) + 360) % 360;
    const bool quarterTurn = turn == 90 || turn == 270;
    imaging::TIEBitmap bitmap = picture;
    bitmap.Resample(quarterTurn ? height : width, quarterTurn ? width : height);
    if (turn != 0)
        bitmap.Rotate(turn);
    bitmap.FlattenAlphaOntoWhite();
    bitmap.ConvertToRgb24();
    // Rows are stored blue, green, red and tightly packed.
    const QImage view(bitmap.Bits(), bitmap.Width(), bitmap.Height(),
                      static_cast<qsizetype>(bitmap.RowBytes()), QImage::Format_BGR888);
    return view.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The workers hold this past the window's end: a read that finishes after the window has gone
// delivers nothing, and one that has not started yet does not start. The window is never
// kept waiting for a read.
struct TFrmPreviewPDF::TReadMailbox
{
    std::mutex mutex;
    TFrmPreviewPDF* window = nullptr;
};

TFrmPreviewPDF::TFrmPreviewPDF(QWidget* owner, const QImage& face)
    : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint),
      m_mailbox(std::make_shared<TReadMailbox>())
{
    m_mailbox->window = this;
    setObjectName(QStringLiteral("FrmPreviewPDF"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(kClientWidth, kClientHeight);
    setFont(kit::FontWithPixelSize("微软雅黑", 14));

    ImageBk = kit::MakeControl<QLabel>(this, "ImageBk", 0, 0, kClientWidth, kClientHeight);
    LabelCaption = kit::MakeControl<QLabel>(this, "LabelCaption", 21, 10, 120, 18);
    QFont caption = kit::FontWithPixelSize("Tahoma", 15);
    caption.setBold(true);
    LabelCaption->setFont(caption);
    QPalette white = LabelCaption->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    LabelCaption->setPalette(white);
    LabelMove = kit::MakeControl<QLabel>(this, "LabelMove", 0, 0, kClientWidth, 42);
    m_bandMove = new kit::TBandMove(LabelMove);
    ImageEnView1 = kit::MakeControl<TPreviewPageView>(this, "ImageEnView1", 13, 42, 541, 421);
    BtnOk = kit::MakeControl<QPushButton>(this, "BtnOk", 445, 476, 109, 27);
    BtnOk->setText(QStringLiteral("OK"));
    BtnOk->setAttribute(Qt::WA_Hover);
    BtnSysClose = kit::MakeControl<kit::TBitmapButton>(this, "BtnSysClose", 499, 1, 47, 20);
    BtnSysClose->SetArtwork(QStringLiteral("btn-sysclose"));
    BtnSysClose->setToolTip(QStringLiteral("Close"));
    BtnSysClose->setAccessibleName(QStringLiteral("Close"));

    m_anchors = new kit::TAnchors(this);
    m_anchors->Set(ImageBk, kit::kAnchorAll);
    m_anchors->Set(LabelMove, kit::kAnchorLeftTopRight);
    m_anchors->Set(ImageEnView1, kit::kAnchorAll);
    m_anchors->Set(BtnOk, kit::kAnchorRight | kit::kAnchorBottom);
    m_anchors->Set(BtnSysClose, kit::kAnchorTopRight);

    // A window with one button: Return takes it, Escape closes the window.
    for (const QKeySequence& key :
         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Escape)})
        connect(new QShortcut(key, this), &QShortcut::activated, BtnOk, &QPushButton::click);
    kit::SetAccessibleId(this);
    kit::SetAccessibleRole(this, QAccessible::Window);
    // The page is a picture; the main window names it by what it shows.
    kit::SetAccessibleRole(ImageEnView1, QAccessible::Graphic);

    connect(BtnOk, &QPushButton::clicked, this, &TFrmPreviewPDF::BtnOkClick);
    connect(BtnSysClose, &QAbstractButton::clicked, this, &TFrmPreviewPDF::BtnOkClick);

    FormCreate(face);
}

TFrmPreviewPDF::~TFrmPreviewPDF()
{
    // A delivery already posted is dropped with the window's pending events.
    const std::lock_guard<std::mutex> lock(m_mailbox->mutex);
    m_mailbox->window = nullptr;
}

void TFrmPreviewPDF::FormCreate(const QImage& face)
{
    m_face = face.isNull() ? kit::TArtwork::Image(QStringLiteral("face-frm")) : face;
    PaintSkinPicture();
    m_shadow = new kit::TFormShadow(this);
    m_shadow->AttachForm(this);
    m_shadow->SetShadowColor(kit::FromColorNumber(kShadowColorNumber));
    m_shadow->SetShadowShown(true);
}

kit::TFormShadow* TFrmPreviewPDF::Shadow() const
{
    return m_shadow.data();
}

void TFrmPreviewPDF::PaintSkinPicture()
{
    if (!m_face.isNull())
        ImageBk->setPixmap(
            QPixmap::fromImage(kit::PaintSkin(m_face, size(), kit::TSkinLayout::Small)));
    setMask(kit::SkinMask(size()));
}

void TFrmPreviewPDF::DrawPreview(const convert::TPreviewRequest& request)
{
    m_request = request;
    Redraw();
}

void TFrmPreviewPDF::Redraw()
{
    convert::TPreviewRequest request = m_request;
    std::vector<const imaging::TIEBitmap*> pictures;
    for (convert::TPictureItem& picture : request.pictures)
    {
        const TCacheKey key{picture.path.native(), picture.frame};
        auto found = m_cache.find(key);
        if (found == m_cache.end())
        {
            TPrevImage entry;
            entry.path = picture.path;
            entry.frame = picture.frame;
            found = m_cache.emplace(key, std::move(entry)).first;
            StartRead(picture.path, picture.frame);
        }
        // While a picture is being read, the size the list knows holds its place (its box stays
        // blank until it arrives), so the pictures that arrive later do not shift the others.
        // Once read, the size the preview's reader reported counts: 0 x 0 for a picture that
        // could not be read, whose cell stays blank.
        if (!found->second.pending)
        {
            picture.width = found->second.width;
            picture.height = found->second.height;
        }
        pictures.push_back(&found->second.bitmap);
    }
    m_layout = convert::LayOutPreview(request);
    m_page = PaintPage(m_layout, pictures);
    ImageEnView1->SetPage(m_page);
    ++m_drawCount;
    emit PageDrawn();
}

void TFrmPreviewPDF::StartRead(const std::filesystem::path& path, int frame)
{
    ++m_readCount;
    ++m_pendingReads;
    const TCacheKey key{path.native(), frame};
    QThreadPool::globalInstance()->start(
        [mailbox = m_mailbox, key, path, frame]()
        {
            {
                const std::lock_guard<std::mutex> lock(mailbox->mutex);
                if (!mailbox->window)
                    return;
            }
            auto bitmap = std::make_shared<imaging::TIEBitmap>();
            int width = 0;
            int height = 0;
            try
            {
                const imaging::TReadResult read = imaging::ReadPictureReduced(
                    path, frame, convert::kPreviewReadBox, convert::kPreviewReadBox, *bitmap);
                width = read.fullWidth;
                height = read.fullHeight;
            }
            catch (const std::exception&)
            {
                // A missing or unreadable picture leaves its cell blank, without a message.
            }
            if (bitmap->IsEmpty() || width <= 0 || height <= 0)
            {
                bitmap->FreeImage();
                width = height = 0;
            }
            const std::lock_guard<std::mutex> lock(mailbox->mutex);
            if (TFrmPreviewPDF* window = mailbox->window)
                QMetaObject::invokeMethod(
                    window,
                    [window, key, width, height, bitmap]()
                    { window->ReadArrived(key, width, height, bitmap); },
                    Qt::QueuedConnection);
        });
}

void TFrmPreviewPDF::ReadArrived(const TCacheKey& key, int width, int height,
                                 std::shared_ptr<imaging::TIEBitmap> bitmap)
{
    --m_pendingReads;
    const auto found = m_cache.find(key);
    if (found == m_cache.end())
        return;
    TPrevImage& entry = found->second;
    entry.width = width;
    entry.height = height;
    entry.bitmap.Swap(*bitmap);
    entry.pending = false;
    // Pictures that arrive together are drawn together.
    if (m_redrawQueued)
        return;
    m_redrawQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this]()
        {
            m_redrawQueued = false;
            Redraw();
        },
        Qt::QueuedConnection);
}

QImage TFrmPreviewPDF::PaintPage(const convert::TPreviewLayout& layout,
                                 const std::vector<const imaging::TIEBitmap*>& pictures)
{
    QImage page(layout.pageWidth, layout.pageHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (const convert::PreviewCell& cell : layout.cells)
    {
        if (cell.image < 0 || cell.image >= static_cast<int>(pictures.size()))
            continue;
        const imaging::TIEBitmap* picture = pictures[static_cast<std::size_t>(cell.image)];
        // A box of no width or height draws nothing.
        if (!picture || picture->IsEmpty() || cell.placedWidth <= 0 || cell.placedHeight <= 0)
            continue;
        try
        {
            painter.drawImage(
                QPoint(cell.placedX, cell.placedY),
                PictureInBox(*picture, cell.rotation, cell.placedWidth, cell.placedHeight));
        }
        catch (const std::exception&)
        {
            // A picture that cannot be prepared (no memory for it) leaves its cell blank, as an
            // unreadable one does.
        }
    }
    if (layout.pageNumber)
    {
        QFont font;
        font.setFamilies(kit::FamiliesFor("Times-Roman"));
        font.setPixelSize(layout.numberSize);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(layout.numberX, layout.numberY, layout.pageWidth, layout.pageHeight),
                         Qt::AlignLeft | Qt::AlignTop, QStringLiteral("1"));
    }
    return page;
}

void TFrmPreviewPDF::BtnOkClick()
{
    close();
}

void TFrmPreviewPDF::LabelMoveMouseDown(Qt::MouseButton button, QPoint globalPosition)
{
    m_bandMove->Begin(button, globalPosition);
}

void TFrmPreviewPDF::closeEvent(QCloseEvent* event)
{
    if (m_shadow)
        m_shadow->deleteLater();
    event->accept();
}

void TFrmPreviewPDF::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PaintSkinPicture();
}

} // namespace ui
