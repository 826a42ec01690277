#include "ui/TFrameCounter.h"

#include "imaging/TFormatRegistry.h"

#include <QMetaObject>

#include <exception>

namespace ui
{

TFrameCounter::TFrameCounter(QObject* parent)
    : QObject(parent), m_stop(std::make_shared<std::atomic<bool>>(false))
{
    m_pool.setMaxThreadCount(1);
}

TFrameCounter::~TFrameCounter()
{
    Stop();
}

void TFrameCounter::Start(std::vector<std::filesystem::path> files)
{
    Stop();
    m_stop = std::make_shared<std::atomic<bool>>(false);
    m_running = true;
    const auto stop = m_stop;
    m_pool.start(
        [this, files = std::move(files), stop]
        {
            for (std::size_t i = 0; i < files.size() && !stop->load(); ++i)
            {
                const std::filesystem::path& file = files[i];
                int frames = 0;
                int width = 0;
                int height = 0;
                try
                {
                    if (imaging::IsAcceptedPictureFile(file))
                    {
                        frames = imaging::CountFrames(file);
                        if (const auto size = imaging::ProbeSize(file, 0))
                        {
                            width = size->fullWidth;
                            height = size->fullHeight;
                        }
                    }
                }
                catch (const std::exception&)
                {
                    frames = 0; // a file that cannot be read is left out; the batch goes on
                }
                // The counter waits for this task before it goes, so posting to it is safe.
                QMetaObject::invokeMethod(
                    this,
                    [this, stop, index = static_cast<int>(i), file, frames, width, height]
                    {
                        if (!stop->load())
                            emit FileCounted(index, file, frames, width, height);
                    },
                    Qt::QueuedConnection);
            }
            QMetaObject::invokeMethod(
                this,
                [this, stop]
                {
                    if (stop->load())
                        return;
                    m_running = false;
                    emit Finished();
                },
                Qt::QueuedConnection);
        });
}

void TFrameCounter::Stop()
{
    m_stop->store(true);
    m_pool.waitForDone();
    m_running = false;
}

} // namespace ui
