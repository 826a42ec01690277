#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

namespace ui
{

// Counts the frames of a batch of files on worker threads and reports each file, in the
// batch's order, on the thread that owns the counter. A file that is not an accepted picture,
// or whose frames cannot be counted (a damaged file), is reported with 0 frames and the batch
// goes on.
class TFrameCounter : public QObject
{
    Q_OBJECT

public:
    explicit TFrameCounter(QObject* parent = nullptr);
    // Stops the batch and waits for the workers.
    ~TFrameCounter() override;

    // Starts counting the files. Only one batch runs at a time: the caller waits for Finished
    // before starting the next.
    void Start(std::vector<std::filesystem::path> files);
    bool IsRunning() const { return m_running; }
    // Asks the workers to stop after the files in hand and waits for them; what has not been
    // reported yet is dropped, and Finished is not reported.
    void Stop();
    int ThreadCount() const { return m_pool.maxThreadCount(); }

signals:
    // File number `index` of the batch: its frame count (0: not added) and the first frame's
    // full pixel size (0 x 0 when its header does not tell).
    void FileCounted(int index, const std::filesystem::path& file, int frames, int width,
                     int height);
    void Finished();

private:
    struct TBatch;

    void ReportReady();

    QThreadPool m_pool;
    std::shared_ptr<TBatch> m_batch;
    bool m_running = false;
};

} // namespace ui
