// How long the window's event loop is kept waiting while a conversion runs: the conversion
// runner of the windows converts every picture of a folder (in name order) into one PDF while a
// 1 ms timer on the window's thread notes the time between its turns, and a progress bar on
// screen follows the job as the main window's does.
//
//   bench_window_conversion FOLDER [OUTPUT.pdf]
//   bench_window_conversion --window FOLDER [OUTPUT.pdf]
//
// With --window the whole main window does it: the pictures are added to its list (their
// thumbnails made meanwhile), then "convert to one PDF" is chosen and the save dialog answered;
// the gaps are counted from the menu choice to the finish dialog.
//
// Make the pictures first, for example 200 photos of 4000 x 3000:
//   make_bench_pictures photo 200 4000 3000 /tmp/photos
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Prints the pictures, the time, the
// longest gap between two turns of the event loop and the share of long gaps.

#include "convert/ConversionSettings.h"
#include "convert/TConversionJob.h"
#include "ui/TConversionRunner.h"
#include "ui/TFrmEndMsg.h"
#include "ui/TFrmVelmora.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TProgressBar.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <QMessageBox>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

std::vector<convert::TPictureItem> PicturesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<convert::TPictureItem> items;
    for (const auto& file : files)
        items.push_back({file});
    return items;
}

// Notes the time between the turns of the event loop while it runs.
class TGapProbe
{
public:
    TGapProbe()
    {
        m_probe.setTimerType(Qt::PreciseTimer);
        m_probe.setInterval(1);
        QObject::connect(&m_probe, &QTimer::timeout,
                         [this]
                         {
                             const qint64 now = m_clock.nsecsElapsed() / 1000;
                             m_gaps.push_back(now - m_lastTurn);
                             m_ends.push_back(now);
                             m_lastTurn = now;
                         });
    }
    void Start()
    {
        m_gaps.clear();
        m_ends.clear();
        m_clock.start();
        m_lastTurn = 0;
        m_probe.start();
    }
    void Stop()
    {
        m_seconds = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
        m_probe.stop();
    }

    void Report(std::size_t pictures, bool success) const
    {
        std::vector<qint64> sorted = m_gaps;
        std::sort(sorted.begin(), sorted.end());
        const auto percentile = [&](double share)
        {
            if (sorted.empty())
                return 0.0;
            const auto at =
                static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
            return static_cast<double>(sorted[at]) / 1000.0;
        };
        const auto over = [&](qint64 limitUs) {
            return std::count_if(sorted.begin(), sorted.end(),
                                 [&](qint64 gap) { return gap > limitUs; });
        };
        std::printf("pictures              %zu\n", pictures);
        std::printf("conversion            %.2f s (%s)\n", m_seconds,
                    success ? "success" : "failed");
        std::printf("event-loop turns      %zu\n", sorted.size());
        std::printf("longest gap           %.2f ms\n", percentile(1.0));
        std::printf("99.9th percentile gap %.2f ms\n", percentile(0.999));
        std::printf("gaps over 16 ms       %td\n", over(16000));
        std::printf("gaps over 50 ms       %td\n", over(50000));
        // The five longest, with the time they ended, to tell start-up from steady work.
        std::vector<std::size_t> order(m_gaps.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        const std::size_t shown = std::min<std::size_t>(5, order.size());
        std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(shown),
                          order.end(),
                          [&](std::size_t a, std::size_t b) { return m_gaps[a] > m_gaps[b]; });
        for (std::size_t i = 0; i < shown; ++i)
            std::printf("  gap %7.2f ms ending at %7.3f s\n",
                        static_cast<double>(m_gaps[order[i]]) / 1000.0,
                        static_cast<double>(m_ends[order[i]]) / 1e6);
    }

private:
    QTimer m_probe;
    QElapsedTimer m_clock;
    qint64 m_lastTurn = 0;
    std::vector<qint64> m_gaps;
    std::vector<qint64> m_ends; // when each gap ended, microseconds from the start
    double m_seconds = 0;
};

// Calls handler with the first visible top-level window of type T, polling every 10 ms.
template <typename T> void WhenShown(std::function<void(T*)> handler)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout,
                     [poll, handler]
                     {
                         for (QWidget* window : QApplication::topLevelWidgets())
                             if (auto* wanted = qobject_cast<T*>(window);
                                 wanted && wanted->isVisible())
                             {
                                 poll->stop();
                                 poll->deleteLater();
                                 handler(wanted);
                                 return;
                             }
                     });
    poll->start();
}

int RunThroughRunner(QApplication& app, const std::vector<convert::TPictureItem>& items,
                     const std::filesystem::path& output)
{
    ui::kit::TProgressBar bar;
    bar.resize(219, 11);
    bar.show();
    TGapProbe probe;
    ui::TConversionRunner runner;
    bool success = false;
    QObject::connect(&runner, &ui::TConversionRunner::Progress,
                     [&](int done, int total)
                     {
                         bar.SetTotal(total);
                         bar.SetDone(done);
                     });
    QObject::connect(&runner, &ui::TConversionRunner::Finished,
                     [&](const convert::TConversionOutcome& outcome, bool)
                     {
                         success = outcome.success;
                         if (!success)
                             std::fprintf(stderr, "conversion failed: %s\n", outcome.cause.c_str());
                         app.quit();
                     });
    probe.Start();
    runner.Start(items, convert::ConversionSettings{}, {output, {}});
    app.exec();
    probe.Stop();
    probe.Report(items.size(), success);
    return success ? 0 : 1;
}

int RunThroughWindow(QApplication& app, const std::vector<convert::TPictureItem>& items,
                     const std::filesystem::path& output)
{
    const std::filesystem::path program =
        std::filesystem::temp_directory_path() / "bench_window_conversion_program";
    std::filesystem::create_directories(program);
    ui::TFrmVelmora window(ui::CurrentWindowEdition(), program.string() + "/");
    window.show();
    std::vector<std::filesystem::path> files;
    for (const auto& item : items)
        files.push_back(item.path);
    window.PictureList().AddPictureFiles(files);
    while (window.PictureList().IsAddingPictures())
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);

    TGapProbe probe;
    bool success = false;
    WhenShown<QFileDialog>(
        [&](QFileDialog* dialog)
        {
            dialog->selectFile(QString::fromStdString(output.string()));
            static_cast<QDialog*>(dialog)->accept();
            // The job starts as the dialog closes; the dialog's own work is not counted.
            probe.Start();
        });
    WhenShown<ui::TFrmEndMsg>(
        [&](ui::TFrmEndMsg* dialog)
        {
            probe.Stop();
            success = true;
            dialog->BtnClose->click();
            app.quit();
        });
    QTimer::singleShot(0, [&] { window.Conversion().PM_DoS->trigger(); });
    // An error box would leave the loop waiting: it is closed and reported as a failure.
    WhenShown<QMessageBox>(
        [&](QMessageBox* box)
        {
            probe.Stop();
            std::fprintf(stderr, "the window reported: %s\n", box->text().toStdString().c_str());
            box->accept();
            app.quit();
        });
    app.exec();
    probe.Report(items.size(), success);
    window.close();
    std::filesystem::remove_all(program);
    return success ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool throughWindow = !arguments.empty() && arguments.front() == "--window";
    if (throughWindow)
        arguments.erase(arguments.begin());
    if (arguments.empty())
    {
        std::fprintf(stderr, "usage: %s [--window] FOLDER [OUTPUT.pdf]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = arguments[0];
    const std::filesystem::path output =
        arguments.size() > 1
            ? std::filesystem::path(arguments[1])
            : std::filesystem::temp_directory_path() / "bench_window_conversion.pdf";
    const std::vector<convert::TPictureItem> items = PicturesIn(folder);
    if (items.empty())
    {
        std::fprintf(stderr, "no pictures in %s\n", folder.c_str());
        return 2;
    }
    const int result =
        throughWindow ? RunThroughWindow(app, items, output) : RunThroughRunner(app, items, output);
    if (arguments.size() < 2)
        std::filesystem::remove(output);
    return result;
}
