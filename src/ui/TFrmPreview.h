#pragma once

#include <QDialog>
#include <QGraphicsView>
#include <QImage>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

class QGraphicsPixmapItem;
class QLabel;
class QPushButton;

namespace ui
{

namespace kit
{
class TBitmapButton;
class TFormShadow;
} // namespace kit

// The picture area of the preview: a picture larger than the area is shrunk to fit it (never
// enlarged), the wheel zooms around the mouse, dragging scrolls.
class TPictureView : public QGraphicsView
{
    Q_OBJECT

public:
    explicit TPictureView(QWidget* parent = nullptr);
    void SetPicture(const QImage& image);
    void ClearPicture();
    bool HasPicture() const;
    QSize PictureSize() const;
    // How many screen pixels one picture pixel takes.
    qreal Zoom() const { return transform().m11(); }
    // Zooms by the factor keeping the picture point under `anchor` (viewport coordinates) in
    // place.
    void ZoomAt(QPoint anchor, qreal factor);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitToView();

    QGraphicsPixmapItem* m_item = nullptr;
    bool m_userZoomed = false;
};

// Applies the current language to a window that has just been made. Empty: design texts.
using TPreviewLanguage = std::function<void(QWidget&)>;

// The picture preview: one frame of one file with its name, frame index and pixel size, in a
// borderless skinned window with a drop shadow. The item's turn in the list is not applied.
class TFrmPreview : public QDialog
{
    Q_OBJECT

public:
    // face: the picture the small skin is cut from (empty: a plain background).
    explicit TFrmPreview(const QImage& face = {}, QWidget* parent = nullptr);
    ~TFrmPreview() override;

    // Starts reading frame `frame` of the file off the user-interface thread; the name and
    // index lines are filled at once, the size line and the picture when the read is done. A
    // missing file leaves the view empty and "N/A" on all three lines; a file that cannot be
    // read keeps the name and index lines and "N/A" as size.
    void Load(const std::filesystem::path& path, int frame);
    // True once the read started by Load has ended (at once for a missing file).
    bool IsLoaded() const { return m_loaded; }
    // Runs the event loop until the read has ended (for tests).
    void WaitUntilLoaded();

    void FormCreate();
    void BtnSysCloseClick();

    QLabel* ImageBk = nullptr;
    QLabel* LabelCaption = nullptr;
    QLabel* LabelMove = nullptr;
    TPictureView* ImageEnView1 = nullptr;
    QLabel* LabelFile1 = nullptr;
    QLabel* LabelIndex1 = nullptr;
    QLabel* LabelSize1 = nullptr;
    QLabel* LabelFile = nullptr;
    QLabel* LabelIndex = nullptr;
    QLabel* LabelSize = nullptr;
    QPushButton* BtnOk = nullptr;
    kit::TBitmapButton* BtnSysClose = nullptr;
    kit::TFormShadow* Shadow() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Loaded(quint64 generation, const QImage& image, int fullWidth, int fullHeight,
                bool readable);

    QImage m_face;
    QPointer<kit::TFormShadow> m_shadow;
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    quint64 m_generation = 0;
    bool m_loaded = true;
};

// Shows the picture preview modally with the caption, the file and the frame, and frees it
// when it closes.
void ShowPicturePreview(const QString& caption, const std::filesystem::path& path, int frame,
                        const QImage& face = {}, const TPreviewLanguage& applyLanguage = {},
                        QWidget* parent = nullptr);

} // namespace ui
