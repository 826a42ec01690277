#include "ui/TConversionRunner.h"

#include "convert/IFrameSource.h"

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

#include <stdexcept>
#include <utility>

namespace ui
{

namespace
{

// How much lower than the window's the job's threads run (a nice value).
constexpr int kJobNiceness = 10;

QString DisplayPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

} // namespace

// Hears the job on the worker thread and hands each report to the owner's thread.
class TConversionRunner::TListener : public convert::IConversionListener
{
public:
    TListener(TConversionRunner& runner, unsigned job) : m_runner(runner), m_job(job) {}

    void ConversionStarted(int pictureCount, std::string_view) override
    {
        m_runner.Deliver(m_job, [pictureCount](TConversionRunner& runner)
                         { emit runner.Started(pictureCount); });
    }

    void PictureStarted(int index, int pictureCount) override
    {
        m_runner.Deliver(m_job, [index, pictureCount](TConversionRunner& runner)
                         { emit runner.Progress(index + 1, pictureCount); });
    }

    void PictureUnreadable(const convert::TPictureItem& item, const std::string& reason) override
    {
        m_runner.Deliver(m_job, [path = DisplayPath(item.path),
                                 text = QString::fromStdString(reason)](TConversionRunner& runner)
                         { emit runner.PictureUnreadable(path, text); });
    }

    void FileSaved(const std::filesystem::path& file) override
    {
        m_runner.Deliver(m_job, [path = DisplayPath(file)](TConversionRunner& runner)
                         { emit runner.FileSaved(path); });
    }

    void ConversionFinished(const convert::TConversionOutcome& outcome) override
    {
        const bool stopped = outcome.end == convert::TConversionEnd::Stopped;
        m_runner.Deliver(m_job,
                         [outcome, stopped](TConversionRunner& runner)
                         {
                             runner.JoinWorker();
                             runner.m_running = false;
                             emit runner.Finished(outcome, stopped);
                         });
    }

private:
    TConversionRunner& m_runner;
    unsigned m_job;
};

TConversionRunner::TConversionRunner(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<convert::TConversionOutcome>();
}

TConversionRunner::~TConversionRunner()
{
    StopAndWait();
}

template <typename TReport> void TConversionRunner::Deliver(unsigned job, TReport report)
{
    // Queued to this object: dropped with it, and run on the thread that owns it.
    QMetaObject::invokeMethod(
        this,
        [this, job, report = std::move(report)]()
        {
            if (job == m_job && m_running)
                report(*this);
        },
        Qt::QueuedConnection);
}

void TConversionRunner::Start(std::vector<convert::TPictureItem> items,
                              convert::ConversionSettings settings,
                              convert::TConversionTarget target)
{
    if (m_running)
        throw std::logic_error("A conversion is already running.");
    JoinWorker();
    m_stop.Clear();
    m_running = true;
    const unsigned job = ++m_job;
    const convert::IFrameSource& source = m_source ? *m_source : convert::DefaultFrameSource();
    m_worker = std::thread(
        [this, job, source = &source, items = std::move(items), settings = std::move(settings),
         target = std::move(target)]()
        {
            // The job's threads (this one and those it starts, which inherit it) yield to the
            // window's thread, so that the window stays responsive on a busy machine.
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kJobNiceness);
            TListener listener(*this, job);
            convert::TJobOptions options;
            options.stop = &m_stop;
            options.jobs = convert::DefaultJobCount();
            // Never throws: every failure, a stop included, ends in the outcome.
            convert::RunConversion(items, settings, target, listener, options, *source);
        });
}

void TConversionRunner::RequestStop()
{
    if (m_running)
        m_stop.Request();
}

void TConversionRunner::StopAndWait()
{
    if (m_worker.joinable())
        m_stop.Request();
    JoinWorker();
    m_running = false;
    ++m_job;
}

void TConversionRunner::JoinWorker()
{
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace ui
