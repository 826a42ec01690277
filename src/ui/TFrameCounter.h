#pragma once

#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

namespace ui
{

// Counts the frames of a batch of files on a worker thread, one file after the other, and
// reports each file on the thread that owns the counter. A file that is not an accepted
// picture, or whose frames cannot be counted (a damaged file), is reported with 0 frames and
// the batch goes on.
class TFrameCounter : public QObject
{
    Q_OBJECT

public:
    explicit TFrameCounter(QObject* parent = nullptr);
    // Stops the batch and waits for the worker.
    ~TFrameCounter() override;

    // Starts counting the files in this order. Only one batch runs at a time: the caller
    // waits for Finished before starting the next.
    void Start(std::vector<std::filesystem::path> files);
    bool IsRunning() const { return m_running; }
    // Asks the worker to stop after the file in hand and waits for it; what it has not
    // reported yet is dropped, and Finished is not reported.
    void Stop();

signals:
    // File number `index` of the batch: its frame count (0: not added) and the first frame's
    // full pixel size (0 x 0 when its header does not tell).
    void FileCounted(int index, const std::filesystem::path& file, int frames, int width,
                     int height);
    void Finished();

private:
    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_stop;
    bool m_running = false;
};

} // namespace ui
