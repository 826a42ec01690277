#include "ui/TFrameCounter.h"

#include "imaging/TFormatRegistry.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <exception>
#include <mutex>

namespace ui
{

// One batch: the files, the results as the workers finish them, and how far the reports have
// come. The workers take the files in order, so results arrive roughly in order.
struct TFrameCounter::TBatch
{
    struct TResult
    {
        bool done = false;
        int frames = 0;
        int width = 0;
        int height = 0;
    };

    std::vector<std::filesystem::path> files;
    std::vector<TResult> results;
    std::atomic<std::size_t> nextFile{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;         // guards results
    std::size_t reported = 0; // owner's thread only
};

TFrameCounter::TFrameCounter(QObject* parent) : QObject(parent)
{
    // Counting is mostly reading headers: a few threads keep the disk busy.
    m_pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
}

TFrameCounter::~TFrameCounter()
{
    Stop();
}

void TFrameCounter::Start(std::vector<std::filesystem::path> files)
{
    Stop();
    auto batch = std::make_shared<TBatch>();
    batch->results.resize(files.size());
    batch->files = std::move(files);
    m_batch = batch;
    m_running = true;
    if (batch->files.empty())
    {
        QMetaObject::invokeMethod(this, &TFrameCounter::ReportReady, Qt::QueuedConnection);
        return;
    }
    const int workers =
        std::min<int>(m_pool.maxThreadCount(), static_cast<int>(batch->files.size()));
    for (int w = 0; w < workers; ++w)
        m_pool.start(
            [this, batch]
            {
                for (std::size_t i = batch->nextFile++; i < batch->files.size() && !batch->stop;
                     i = batch->nextFile++)
                {
                    const std::filesystem::path& file = batch->files[i];
                    TBatch::TResult result;
                    result.done = true;
                    try
                    {
                        if (imaging::IsAcceptedPictureFile(file))
                        {
                            result.frames = imaging::CountFrames(file);
                            if (const auto size = imaging::ProbeSize(file, 0))
                            {
                                result.width = size->fullWidth;
                                result.height = size->fullHeight;
                            }
                        }
                    }
                    catch (const std::exception&)
                    {
                        result.frames = 0; // a file that cannot be read is left out
                    }
                    {
                        const std::lock_guard lock(batch->mutex);
                        batch->results[i] = result;
                    }
                    // The counter waits for its workers before it goes, so posting is safe.
                    QMetaObject::invokeMethod(this, &TFrameCounter::ReportReady,
                                              Qt::QueuedConnection);
                }
            });
}

void TFrameCounter::ReportReady()
{
    const std::shared_ptr<TBatch> batch = m_batch;
    if (!batch || batch->stop || !m_running)
        return;
    // Reports go out in the batch's order: a file waits for the ones before it.
    while (batch->reported < batch->files.size())
    {
        TBatch::TResult result;
        {
            const std::lock_guard lock(batch->mutex);
            result = batch->results[batch->reported];
        }
        if (!result.done)
            return;
        const std::size_t index = batch->reported++;
        emit FileCounted(static_cast<int>(index), batch->files[index], result.frames, result.width,
                         result.height);
        if (m_batch != batch || batch->stop)
            return; // stopped from a slot
    }
    m_running = false;
    emit Finished();
}

void TFrameCounter::Stop()
{
    if (m_batch)
        m_batch->stop = true;
    m_pool.waitForDone();
    m_running = false;
}

} // namespace ui
