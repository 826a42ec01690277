/*
 * Builds the open-pictures dialog on Qt's widget-based file dialog and adds a preview pane to its
 * right. Each change of the current file raises a generation number, clears the pane and queues
 * one reduced read on a one-thread pool. The read posts its result back to the dialog's thread,
 * where a result whose generation is no longer current is dropped. The destructor sets a shared
 * cancel flag and waits for the pool, so no read outlives the dialog.
 */
#include "ui/TOpenPicturesDialog.h"

#include "imaging/IPictureReader.h"
#include "imaging/TFormatRegistry.h"
#include "imaging/TIEBitmap.h"
#include "ui/TThumbnailLoader.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <exception>

namespace ui
{

namespace fs = std::filesystem;

TOpenPicturesDialog::TOpenPicturesDialog(QWidget* parent, const QString& title,
                                         const QStringList& nameFilters,
                                         const fs::path& startFolder)
    : QFileDialog(parent, title), m_cancelled(std::make_shared<std::atomic<bool>>(false))
{
    setObjectName(QStringLiteral("OpenImageEnDialog1"));
    // The pane below is added to the dialog's own grid layout, which only the widget-based dialog
    // has.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::HideNameFilterDetails, true);
    setOption(QFileDialog::ReadOnly, false);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setSizeGripEnabled(true);
    setNameFilters(nameFilters);
    if (!nameFilters.isEmpty())
        selectNameFilter(nameFilters.front());

    std::error_code ec;
    QString start = QFile::decodeName(QByteArray::fromStdString(startFolder.string()));
    // The given folder is used only when it is an existing directory; an error from the check
    // counts as not one.
    if (startFolder.empty() || !fs::is_directory(startFolder, ec))
    {
        // Fallback order: the user's pictures folder when it exists, else the home folder.
        start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (start.isEmpty() || !QFileInfo(start).isDir())
            start = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    }
    setDirectory(start);

    // One read at a time. Because ShowPreview clears the queue first, at most one read runs and
    // one waits.
    m_pool.setMaxThreadCount(1);
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("PreviewPane"));
    auto* paneLayout = new QVBoxLayout(pane);
    PreviewPicture = new QLabel(pane);
    PreviewPicture->setObjectName(QStringLiteral("PreviewPicture"));
    PreviewPicture->setFixedSize(kPreviewBox, kPreviewBox);
    PreviewPicture->setAlignment(Qt::AlignCenter);
    PreviewPicture->setStyleSheet(QStringLiteral("background: white; border: 1px solid #C0C0C0;"));
    PreviewText = new QLabel(pane);
    PreviewText->setObjectName(QStringLiteral("PreviewText"));
    PreviewText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The size under the picture is written in the font of the window the dialog serves, which
    // the language chose; the rest of the dialog is Qt's own.
    if (parent)
        PreviewText->setFont(parent->window()->font());
    paneLayout->addWidget(PreviewPicture);
    paneLayout->addWidget(PreviewText);
    paneLayout->addStretch(1);
    // The non-native dialog lays itself out on a grid: the pane goes right of it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    // Every change of the file under the cursor, including to an empty text, restarts the preview.
    connect(this, &QFileDialog::currentChanged, this, &TOpenPicturesDialog::ShowPreview);
}

TOpenPicturesDialog::~TOpenPicturesDialog()
{
    // The order matters. A running read sees the flag after it finishes and does not post. Reads
    // not yet started are dropped. Waiting then blocks until the running read ends, so its
    // captured this is never used after the dialog is gone.
    m_cancelled->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

std::vector<fs::path> TOpenPicturesDialog::SelectedPaths() const
{
    std::vector<fs::path> paths;
    for (const QString& file : selectedFiles())
        paths.emplace_back(QFile::encodeName(file).toStdString());
    return paths;
}

void TOpenPicturesDialog::ShowPreview(const QString& file)
{
    // Raising the generation first makes any read still in progress stale, so PreviewRead drops
    // its result even when it arrives later.
    ++m_generation;
    PreviewPicture->clear();
    PreviewText->clear();
    const fs::path path = QFile::encodeName(file).toStdString();
    std::error_code ec;
    // Folders, missing files and extensions the format registry does not accept get an empty pane
    // and no read.
    if (file.isEmpty() || !fs::is_regular_file(path, ec) || !imaging::HasAcceptedExtension(path))
    {
        m_pending = false;
        return;
    }
    m_pending = true;
    const quint64 generation = m_generation;
    // The task holds its own reference to the flag, so it can still read it while the destructor
    // runs.
    const auto cancelled = m_cancelled;
    m_pool.clear(); // a preview not yet started is no longer wanted
    m_pool.start(
        [this, path, generation, cancelled]
        {
            // No preview for a file that cannot be read.
            const TReducedImage read =
                ReadReducedImage(path, /*frame=*/0, kPreviewBox, kPreviewBox);
            const QImage& image = read.image;
            const int fullWidth = read.fullWidth;
            const int fullHeight = read.fullHeight;
            if (cancelled->load())
                return;
            // The dialog waits for this task before it goes, so posting to it is safe.
            QMetaObject::invokeMethod(
                this,
                [this, generation, image, fullWidth, fullHeight]
                { PreviewRead(generation, image, fullWidth, fullHeight); },
                Qt::QueuedConnection);
        });
}

void TOpenPicturesDialog::PreviewRead(quint64 generation, const QImage& image, int fullWidth,
                                      int fullHeight)
{
    // A result for a file the cursor has since left; m_pending stays as the newer request set it.
    if (generation != m_generation)
        return;
    m_pending = false;
    // A failed read leaves the pane empty, as ShowPreview already cleared it.
    if (image.isNull())
        return;
    // Example: a 640 × 480 image is scaled to 160 × 120, while a 100 × 80 one is shown as it is.
    const QImage shown =
        image.width() > kPreviewBox || image.height() > kPreviewBox
            ? image.scaled(kPreviewBox, kPreviewBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            : image;
    PreviewPicture->setPixmap(QPixmap::fromImage(shown));
    // The text gives the picture's full pixel size, not the size of the reduced image shown.
    PreviewText->setText(QString::number(fullWidth) + QStringLiteral(" x ") +
                         QString::number(fullHeight));
}

} // namespace ui
