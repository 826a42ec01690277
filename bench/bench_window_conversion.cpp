// How long the window's event loop is kept waiting while a conversion runs: the conversion
// runner of the windows converts every picture of a folder (in name order) into one PDF while a
// 1 ms timer on the window's thread notes the time between its turns, and a progress bar on
// screen follows the job as the main window's does.
//
//   bench_window_conversion FOLDER [OUTPUT.pdf]
//
// Make the pictures first, for example 200 photos of 4000 x 3000:
//   make_bench_pictures photo 200 4000 3000 /tmp/photos
// Runs offscreen unless QT_QPA_PLATFORM says otherwise. Prints the pictures, the time, the
// longest gap between two turns of the event loop and the share of long gaps.

#include "convert/ConversionSettings.h"
#include "convert/TConversionJob.h"
#include "ui/TConversionRunner.h"
#include "ui/kit/TProgressBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER [OUTPUT.pdf]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path output =
        argc > 2 ? std::filesystem::path(argv[2])
                 : std::filesystem::temp_directory_path() / "bench_window_conversion.pdf";
    std::vector<convert::TPictureItem> items = PicturesIn(folder);
    if (items.empty())
    {
        std::fprintf(stderr, "no pictures in %s\n", folder.c_str());
        return 2;
    }

    ui::kit::TProgressBar bar;
    bar.resize(219, 11);
    bar.show();

    std::vector<qint64> gaps; // microseconds between two turns of the timer
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout,
                     [&]
                     {
                         const qint64 now = clock.nsecsElapsed() / 1000;
                         gaps.push_back(now - lastTurn);
                         lastTurn = now;
                     });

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

    clock.start();
    probe.start();
    runner.Start(items, convert::ConversionSettings{}, {output, {}});
    app.exec();
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    probe.stop();

    std::vector<qint64> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const auto percentile = [&](double share)
    {
        if (sorted.empty())
            return 0.0;
        const auto at = static_cast<std::size_t>(share * static_cast<double>(sorted.size() - 1));
        return static_cast<double>(sorted[at]) / 1000.0;
    };
    const auto over = [&](qint64 limitUs)
    { return std::count_if(sorted.begin(), sorted.end(), [&](qint64 g) { return g > limitUs; }); };
    std::printf("pictures              %zu\n", items.size());
    std::printf("conversion            %.2f s (%s)\n", seconds, success ? "success" : "failed");
    std::printf("event-loop turns      %zu\n", sorted.size());
    std::printf("longest gap           %.2f ms\n", sorted.empty() ? 0.0 : percentile(1.0));
    std::printf("99.9th percentile gap %.2f ms\n", percentile(0.999));
    std::printf("gaps over 16 ms       %td\n", over(16000));
    std::printf("gaps over 50 ms       %td\n", over(50000));
    if (argc <= 2)
        std::filesystem::remove(output);
    return success ? 0 : 1;
}
