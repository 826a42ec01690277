/*
 * Reads reduced picture frames on a thread pool and brings them back to the loader's thread as Qt
 * images. Request records a shared dropped flag per id in m_pending and starts a task. The task
 * checks that flag before and after reading and posts a queued call to Deliver, which emits
 * ThumbnailReady only while the id is still pending and not dropped. DropAllExcept and the
 * destructor set flags and forget entries, and WaitForDone pumps the posted deliveries until
 * nothing is pending.
 */
#include "ui/TThumbnailLoader.h"

#include "imaging/TFormatRegistry.h"
#include "imaging/TIEBitmap.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <utility>

namespace ui
{

// The bitmap is taken by value, so flattening and conversion change only this copy. Rows are
// written through scanLine, which respects QImage's row padding, and each pixel's first and third
// bytes are swapped: source 10,20,30 (blue, green, red) becomes 30,20,10 in RGB order.
QImage ImageFromBitmap(imaging::TIEBitmap bitmap)
{
    if (bitmap.IsEmpty())
        return {};
    bitmap.FlattenAlphaOntoWhite();
    bitmap.ConvertToRgb24();
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        const std::uint8_t* source = bitmap.ScanLine(y); // blue, green, red
        uchar* target = image.scanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    return image;
}

TThumbnailLoader::TThumbnailLoader(QObject* parent) : QObject(parent)
{
    // std::max keeps at least one worker when idealThreadCount reports less than one.
    m_pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
}

TReducedImage ReadReducedImage(const std::filesystem::path& path, int frame, int boxWidth,
                               int boxHeight)
{
    TReducedImage read;
    try
    {
        imaging::TIEBitmap bitmap;
        const imaging::TReadResult result =
            imaging::ReadPictureReduced(path, frame, boxWidth, boxHeight, bitmap);
        read.fullWidth = result.fullWidth;
        read.fullHeight = result.fullHeight;
        read.image = ImageFromBitmap(std::move(bitmap));
    }
    catch (const std::exception&)
    {
        // A failed read resets the full size to 0 x 0 as well, not just the image.
        read = TReducedImage{};
    }
    return read;
}

TThumbnailLoader::~TThumbnailLoader()
{
    // Every pending flag is set first, so queued tasks that still start return at once; clear()
    // removes the ones not yet started, and waitForDone() blocks for those already reading.
    for (auto& [id, dropped] : m_pending)
        dropped->store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

void TThumbnailLoader::Request(std::uint64_t id, const std::filesystem::path& path, int frame,
                               int boxWidth, int boxHeight)
{
    if (m_pending.count(id) != 0)
        return;
    auto dropped = std::make_shared<std::atomic<bool>>(false);
    m_pending.emplace(id, dropped);
    m_pool.start(
        [this, id, path, frame, boxWidth, boxHeight, dropped]
        {
            if (dropped->load())
                return;
            // A null image for an unreadable picture: the view shows its icon for those.
            const TReducedImage read = ReadReducedImage(path, frame, boxWidth, boxHeight);
            // Checked again after the read, so a drop during a slow read posts nothing.
            if (dropped->load())
                return;
            // The loader outlives every task (its destructor waits for them), so posting to it
            // is safe; the call runs on the loader's thread.
            QMetaObject::invokeMethod(
                this,
                [this, id, read] { Deliver(id, read.image, read.fullWidth, read.fullHeight); },
                Qt::QueuedConnection);
        });
}

void TThumbnailLoader::Deliver(std::uint64_t id, const QImage& image, int fullWidth, int fullHeight)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end() || it->second->load())
        return;
    m_pending.erase(it);
    emit ThumbnailReady(id, image, fullWidth, fullHeight);
}

void TThumbnailLoader::DropAllExcept(const std::set<std::uint64_t>& keep)
{
    for (auto it = m_pending.begin(); it != m_pending.end();)
    {
        if (keep.count(it->first) == 0)
        {
            it->second->store(true);
            it = m_pending.erase(it);
        }
        else
            ++it;
    }
}

void TThumbnailLoader::WaitForDone()
{
    while (!m_pending.empty())
    {
        m_pool.waitForDone(50);
        // sendPostedEvents runs the queued Deliver calls so that m_pending empties; without it the
        // loop would never end when called on the loader's own thread.
        QCoreApplication::sendPostedEvents(this);
    }
}

} // namespace ui
