#pragma once

#include <QFileDialog>
#include <QImage>
#include <QThreadPool>

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

class QLabel;

namespace ui
{

// The open-pictures dialog: several files at once, resizable, with a preview pane that shows
// the first frame of the file under the cursor (an embedded Exif thumbnail serves) and its
// pixel size. Name filters match without regard to case, so IMG_0001.JPG is listed under
// "*.jpg".
class TOpenPicturesDialog : public QFileDialog
{
    Q_OBJECT

public:
    static constexpr int kPreviewBox = 160;

    // startFolder empty or missing: the pictures folder of the user (the home folder when there
    // is none).
    TOpenPicturesDialog(QWidget* parent, const QString& title, const QStringList& nameFilters,
                        const std::filesystem::path& startFolder);
    ~TOpenPicturesDialog() override;

    // The chosen files as paths, in the order the dialog gives them.
    std::vector<std::filesystem::path> SelectedPaths() const;
    // Starts reading the preview of a file (an empty text clears the pane).
    void ShowPreview(const QString& file);
    // True while a preview is being read.
    bool IsPreviewPending() const { return m_pending; }

    QLabel* PreviewPicture = nullptr;
    QLabel* PreviewText = nullptr;

private:
    void PreviewRead(quint64 generation, const QImage& image, int fullWidth, int fullHeight);

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    quint64 m_generation = 0;
    bool m_pending = false;
};

} // namespace ui
