#pragma once

#include "convert/LayoutPreview.h"
#include "imaging/TIEBitmap.h"

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QLabel;
class QPushButton;

namespace ui
{

class TPreviewPageView;

namespace kit
{
class TAnchors;
class TBandMove;
class TBitmapButton;
class TFormShadow;
} // namespace kit

// The page-layout preview: a small borderless window beside the main window that shows the
// first page of the document as the current settings lay it out. It keeps every picture it
// has read while it is open (a picture that failed, or changed on disk since, is not read
// again) and reads new ones on a worker thread, drawing the page again as each arrives. It is
// freed when it closes.
class TFrmPreviewPDF : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kClientWidth = 568;
    static constexpr int kClientHeight = 516;

    // owner: the main window; the preview is a window of its own that stays with it, above it
    // (the window system is told it is owned: transient for the owner), and closes with it. face:
    // the small skin's face picture (the artwork's "face-frm" when null).
    explicit TFrmPreviewPDF(QWidget* owner = nullptr, const QImage& face = {});
    ~TFrmPreviewPDF() override;

    QLabel* ImageBk = nullptr;
    QLabel* LabelCaption = nullptr;
    QLabel* LabelMove = nullptr;
    TPreviewPageView* ImageEnView1 = nullptr;
    QPushButton* BtnOk = nullptr;
    kit::TBitmapButton* BtnSysClose = nullptr;

    // Paints the skin, cuts the rounded outline and attaches the shadow companion.
    void FormCreate(const QImage& face);
    // Draws the page of the request. Pictures not read yet are started on a worker and the
    // page is drawn again when they arrive; the pictures' width and height in the request
    // (the list's knowledge) only hold their places until then: the sizes the preview's own
    // reads report count.
    void DrawPreview(const convert::TPreviewRequest& request);
    // BtnOk and BtnSysClose: closes the window.
    void BtnOkClick();
    // The title band moves the window, with any mouse button.
    void LabelMoveMouseDown(Qt::MouseButton button, QPoint globalPosition);

    const QImage& PageImage() const { return m_page; }
    const convert::TPreviewLayout& Layout() const { return m_layout; }
    kit::TFormShadow* Shadow() const;
    // How often the page was drawn, how many reads were started, how many are still running.
    int DrawCount() const { return m_drawCount; }
    int ReadCount() const { return m_readCount; }
    int PendingReads() const { return m_pendingReads; }
    int CachedPictureCount() const { return static_cast<int>(m_cache.size()); }

    // The page of a layout: white, each picture (by the request's index; null or empty for
    // none) turned by its cell's rotation and resampled into its placed box, and the page
    // number "1" in black.
    static QImage PaintPage(const convert::TPreviewLayout& layout,
                            const std::vector<const imaging::TIEBitmap*>& pictures);

signals:
    // The page was drawn (after a request, or after a picture arrived).
    void PageDrawn();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // One picture as the preview read it: its full pixel size (0 x 0 when it could not be
    // read) and the reduced bitmap. A pending entry is still being read.
    struct TPrevImage
    {
        std::filesystem::path path;
        int frame = 0;
        int width = 0;
        int height = 0;
        imaging::TIEBitmap bitmap;
        bool pending = true;
    };
    // Found again by the exact path (file names that differ only in case are different files)
    // and the frame.
    using TCacheKey = std::pair<std::string, int>;

    void StartRead(const std::filesystem::path& path, int frame);
    void ReadArrived(const TCacheKey& key, int width, int height,
                     std::shared_ptr<imaging::TIEBitmap> bitmap);
    void Redraw();
    void PaintSkinPicture();

    QImage m_face;
    QPointer<kit::TFormShadow> m_shadow;
    kit::TAnchors* m_anchors = nullptr;
    convert::TPreviewRequest m_request;
    convert::TPreviewLayout m_layout;
    QImage m_page;
    std::map<TCacheKey, TPrevImage> m_cache;
    // Where the workers deliver what they read: the window while it exists, nothing after.
    struct TReadMailbox;
    std::shared_ptr<TReadMailbox> m_mailbox;
    int m_drawCount = 0;
    int m_readCount = 0;
    int m_pendingReads = 0;
    bool m_redrawQueued = false;
    kit::TBandMove* m_bandMove = nullptr; // moves the window by LabelMove
};

} // namespace ui
