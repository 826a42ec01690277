#pragma once

#include "convert/ConversionSettings.h"
#include "convert/TConversionJob.h"
#include "convert/TPictureItem.h"
#include "convert/TStopRequest.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>
#include <thread>
#include <vector>

namespace convert
{
class IFrameSource;
}

namespace ui
{

// Runs one conversion at a time on a worker thread, over copies of the picture list and of
// the settings taken when it starts, so that the window stays responsive and the list may
// change meanwhile. What the job reports reaches the window as signals on the thread that owns
// the runner, in the order the job reported it.
class TConversionRunner : public QObject
{
    Q_OBJECT

public:
    explicit TConversionRunner(QObject* parent = nullptr);
    // Stops a running job after its current picture and waits for it.
    ~TConversionRunner() override;

    // Starts the job. Throws std::logic_error while another job runs.
    void Start(std::vector<convert::TPictureItem> items, convert::ConversionSettings settings,
               convert::TConversionTarget target);
    // True from Start until Finished has been delivered (or the job was abandoned).
    bool IsRunning() const { return m_running; }

    // Asks the job to stop before its next picture; a stopped single-file job leaves no
    // file behind and an existing target as it was. Finished then reports stopped.
    void RequestStop();
    // Asks the job to stop, waits for the worker, and drops the reports still on their way:
    // nothing more is signalled for this job. For closing the window.
    void StopAndWait();

    // The stop request the jobs look at (a test's reader may hold its reads until it is made).
    const convert::TStopRequest& StopRequest() const { return m_stop; }

    // The picture reader the jobs use (tests hand in slow or failing ones); the library's by
    // default. The source must outlive the jobs.
    void SetFrameSource(const convert::IFrameSource* source) { m_source = source; }

signals:
    void Started(int pictureCount);
    // completed of total pictures have been taken up.
    void Progress(int completed, int total);
    void PictureUnreadable(const QString& path, const QString& reason);
    void FileSaved(const QString& path);
    // The job has ended and its files are closed; stopped is true when it ended because a
    // stop was asked for (the outcome then tells no success).
    void Finished(const convert::TConversionOutcome& outcome, bool stopped);

private:
    class TListener;

    // Runs on the owner's thread: delivers one report of job number job unless that job was
    // abandoned meanwhile.
    template <typename TReport> void Deliver(unsigned job, TReport report);
    void JoinWorker();

    const convert::IFrameSource* m_source = nullptr;
    std::thread m_worker;
    convert::TStopRequest m_stop;
    bool m_running = false;
    unsigned m_job = 0; // number of the current job; reports of older ones are dropped
};

} // namespace ui

Q_DECLARE_METATYPE(convert::TConversionOutcome)
