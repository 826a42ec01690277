// How the picture list copes with many camera pictures: the main window (offscreen) adds every
// picture of a folder, then its thumbnail view makes the thumbnails page by page while a 16 ms
// timer on the window's thread notes the longest wait between its turns; a loader asked for
// every thumbnail at once gives the throughput on all cores; a view of 10,000 items gives the
// memory the list itself takes.
//
//   bench_window_thumbnails make FOLDER COUNT [--exif]
//       writes COUNT camera-like 4000 x 3000 JPEGs (quality 90), with a 160 x 120 Exif
//       thumbnail as cameras embed it when --exif is given
//   bench_window_thumbnails FOLDER
//       measures with the pictures of the folder
//
// Runs offscreen unless QT_QPA_PLATFORM says otherwise.

#include "ui/TFrmVelmora.h"
#include "ui/TThumbnailLoader.h"
#include "ui/TThumbnailView.h"
#include "ui/TWindowEdition.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <jpeglib.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

namespace fs = std::filesystem;

// ---- making the pictures ----

struct TFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A photo-like picture: a sky gradient, hills and fine noise, different for every seed.
std::vector<std::uint8_t> PhotoPixels(int width, int height, unsigned seed)
{
    // Three bytes per pixel with rows packed and no padding; EncodeJpeg finds row y at y * width *
    // 3 in this layout.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    // Each seed starts its own pseudo-random sequence, so the pictures differ from one another yet
    // come out the same on every run.
    unsigned state = seed * 2654435761u + 1u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            state = state * 1664525u + 1013904223u;
            // The top byte of the state, taken modulo 17 and shifted by 8, gives noise from -8 to
            // 8, added equally to all three channels.
            const int noise = static_cast<int>((state >> 24) % 17) - 8;
            const double fx = double(x) / width;
            const double fy = double(y) / height;
            // The horizon, as a fraction of the height, waves between 0.45 and 0.65 across the
            // width; pixels above it are sky.
            const double hill = 0.55 + 0.1 * std::sin(fx * 9.0 + seed);
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
            const bool sky = fy < hill;
            p[0] = std::uint8_t(std::clamp(int(sky ? 90 + 80 * fy : 60 + 40 * fx) + noise, 0, 255));
            p[1] =
                std::uint8_t(std::clamp(int(sky ? 140 + 60 * fy : 120 - 30 * fy) + noise, 0, 255));
            p[2] =
                std::uint8_t(std::clamp(int(sky ? 230 - 30 * fy : 50 + 20 * fx) + noise, 0, 255));
        }
    return pixels;
}

std::vector<std::uint8_t> EncodeJpeg(int width, int height, const std::vector<std::uint8_t>& rgb,
                                     int quality, const std::vector<std::uint8_t>& app1)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer itself and fills in buffer and size when compression
    // finishes; the bytes are copied out and the buffer released with free.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Markers have to be written after jpeg_start_compress and before the first scanline; an empty
    // app1 writes no Exif segment at all.
    if (!app1.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // libjpeg takes a non-const row pointer but only reads from it.
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[std::size_t(cinfo.next_scanline) * width * 3]);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// An Exif segment as cameras write it: orientation 1, then the thumbnail's directory pointing
// at the JPEG thumbnail right behind it (little-endian).
std::vector<std::uint8_t> ExifWithThumbnail(const std::vector<std::uint8_t>& thumbnail)
{
    // Six bytes of Exif header, then an 8-byte little-endian TIFF header whose first directory
    // starts at offset 8; every offset below counts from the "II".
    std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    auto u16 = [&exif](unsigned v) {
        exif.insert(exif.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    auto u32 = [&u16](unsigned v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Writes one 12-byte directory entry with a count of 1; a type 3 value fills the first two
    // bytes of the four-byte value field and is padded with zero.
    auto entry = [&](unsigned tag, unsigned type, unsigned value)
    {
        u16(tag);
        u16(type);
        u32(1);
        if (type == 3)
        {
            u16(value);
            u16(0);
        }
        else
            u32(value);
    };
    u16(1);
    entry(0x0112, 3, 1);
    // Offset of the second directory: the 8-byte header, the first directory's 2-byte count, its
    // one 12-byte entry and this 4-byte link add up to 26.
    u32(26);
    u16(3);
    entry(0x0103, 3, 6);
    // The thumbnail's offset: the second directory at 26, its 2-byte count, three 12-byte entries
    // and the 4-byte end link give 68, which is where the JPEG bytes are appended.
    entry(0x0201, 4, 26 + 2 + 3 * 12 + 4);
    entry(0x0202, 4, static_cast<unsigned>(thumbnail.size()));
    // A zero next-directory link ends the chain.
    u32(0);
    exif.insert(exif.end(), thumbnail.begin(), thumbnail.end());
    return exif;
}

int MakePictures(const fs::path& folder, int count, bool exif)
{
    fs::create_directories(folder);
    constexpr int kWidth = 4000;
    constexpr int kHeight = 3000;
    std::atomic<int> next{0};
    // Between 1 and 4 writers; hardware_concurrency may report 0, which max turns into 1.
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back(
            [&]
            {
                // Each worker takes the next unclaimed index from the shared counter, so every
                // picture is written exactly once whichever thread gets there first.
                for (int i = next++; i < count; i = next++)
                {
                    const std::vector<std::uint8_t> pixels = PhotoPixels(kWidth, kHeight, i + 1);
                    std::vector<std::uint8_t> app1;
                    if (exif)
                    {
                        // The thumbnail: every 25th pixel both ways, 160 x 120.
                        std::vector<std::uint8_t> small;
                        for (int y = 0; y < 120; ++y)
                            for (int x = 0; x < 160; ++x)
                            {
                                // Steps of 25 span the whole picture: 160 * 25 = 4000 and 120 * 25
                                // = 3000.
                                const std::uint8_t* p =
                                    &pixels[(std::size_t(y * 25) * kWidth + x * 25) * 3];
                                small.insert(small.end(), p, p + 3);
                            }
                        // The thumbnail is its own quality-80 JPEG, wrapped into the APP1 segment
                        // of the full picture.
                        app1 = ExifWithThumbnail(EncodeJpeg(160, 120, small, 80, {}));
                    }
                    const auto bytes = EncodeJpeg(kWidth, kHeight, pixels, 90, app1);
                    char name[32];
                    // Names count from 1, e.g. IMG_0001.JPG.
                    std::snprintf(name, sizeof name, "IMG_%04d.JPG", i + 1);
                    std::ofstream(folder / name, std::ios::binary)
                        .write(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<std::streamsize>(bytes.size()));
                }
            });
    for (auto& worker : workers)
        worker.join();
    std::printf("wrote %d pictures of %d x %d%s to %s\n", count, kWidth, kHeight,
                exif ? " with Exif thumbnails" : "", folder.c_str());
    return 0;
}

// ---- measuring ----

double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    // statm lists the total size and then the resident size, both in pages.
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The longest wait between two turns of the event loop, seen by a 16 ms timer.
class TGapProbe
{
public:
    TGapProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(16);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this]
                         {
                             const qint64 now = m_clock.elapsed();
                             // Lateness of this tick beyond its 16 ms interval; e.g. ticks at 100
                             // and 150 ms give 34 ms. m_longest starts at 0, so early ticks never
                             // count as negative.
                             m_longest = std::max(m_longest, now - m_last - 16);
                             m_last = now;
                         });
    }
    // Resets the clock and the maximum, so each phase of Measure reports only its own delays.
    void Start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    qint64 LongestLateMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs the event loop in slices of at most 5 ms until done returns true, or returns false once
// limitMs has passed; done is checked before every slice.
bool WaitUntil(QApplication& app, const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
    {
        if (clock.elapsed() > limitMs)
            return false;
        app.processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int Measure(QApplication& app, const fs::path& folder)
{
    // Only the folder's top level is listed, and every regular file in it is taken as a picture.
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    if (files.empty())
    {
        std::fprintf(stderr, "no pictures in %s\n", folder.c_str());
        return 2;
    }
    const fs::path program = fs::temp_directory_path() / "bench_window_thumbnails_program";
    fs::create_directories(program);
    // Taken before the window is built, so the later memory figure includes the window and the
    // thumbnails.
    const double startMb = ResidentMegabytes();

    ui::TFrmVelmora window(ui::CurrentWindowEdition(), program.string() + "/");
    window.show();
    ui::TThumbnailView& view = *window.PictureList().ImageEnMView;
    TGapProbe probe;
    probe.Start();

    // 1. Listing: frames counted and first sizes read on the worker, items appended.
    QElapsedTimer clock;
    clock.start();
    window.PictureList().AddPictureFiles(files);
    WaitUntil(
        app, [&] { return !window.PictureList().IsAddingPictures(); }, 600000);
    const double listSeconds = clock.elapsed() / 1000.0;
    const qint64 listGap = probe.LongestLateMs();
    // Unbuffered output, so each figure shows as soon as its phase ends.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("pictures                       %zu (items %zu)\n", files.size(), view.Count());
    std::printf("listed after                   %.2f s\n", listSeconds);
    std::printf("longest event-loop delay, list %lld ms\n", static_cast<long long>(listGap));

    // 2. Thumbnails page by page, as a user scrolling through the list sees them.
    probe.Start();
    clock.restart();
    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(0);
    // Scrolls one page at a time and waits on each page until every visible item has its
    // thumbnail; the last page is waited for before the loop breaks at the scroll maximum.
    for (;;)
    {
        WaitUntil(
            app,
            [&]
            {
                // Asked again on every check, so items that become visible while the view is still
                // settling are requested too.
                view.RequestVisibleThumbnails();
                // The rows the view shows, as it works them out itself.
                const convert::TThumbnailGrid& grid = view.Grid();
                // Example: scroll value 250, grid.top 10, pitchY 120 and a 400-pixel viewport give
                // rows 2 to 5; with 4 columns that is items 8 to 23, capped at the item count.
                const int firstRow = std::max(0, (bar->value() - grid.top) / grid.pitchY);
                const int lastRow =
                    (bar->value() + view.viewport()->height() - grid.top) / grid.pitchY;
                const int first = firstRow * grid.columns;
                const int last = std::min<int>(int(view.Count()), (lastRow + 1) * grid.columns);
                for (int i = first; i < last; ++i)
                    if (!view.HasThumbnail(std::size_t(i)))
                        return false;
                return true;
            },
            600000);
        if (bar->value() >= bar->maximum())
            break;
        bar->setValue(bar->value() + bar->pageStep());
    }
    const double viewSeconds = clock.elapsed() / 1000.0;
    std::printf("thumbnails through the view    %.2f s, %.0f a second\n", viewSeconds,
                double(view.Count()) / viewSeconds);
    std::printf("longest event-loop delay, view %lld ms\n",
                static_cast<long long>(probe.LongestLateMs()));
    std::printf("memory with the thumbnails     %.0f MB (start %.0f MB)\n", ResidentMegabytes(),
                startMb);

    // 3. Throughput on all cores: every thumbnail asked for at once.
    {
        ui::TThumbnailLoader loader;
        int made = 0;
        QObject::connect(&loader, &ui::TThumbnailLoader::ThumbnailReady,
                         [&made](quint64, const QImage&, int, int) { ++made; });
        clock.restart();
        // Identifiers start at 1; every file is queued before waiting, so all loader threads stay
        // busy.
        for (std::size_t i = 0; i < files.size(); ++i)
            loader.Request(i + 1, files[i], 0, 80, 80);
        loader.WaitForDone();
        const double seconds = clock.elapsed() / 1000.0;
        // The last figure is thread time per thumbnail: elapsed time times thread count, divided
        // by thumbnails made.
        std::printf("thumbnails on %d threads       %.2f s, %.0f a second (%.1f ms each)\n",
                    loader.ThreadCount(), seconds, made / seconds,
                    1000.0 * seconds * loader.ThreadCount() / made);
    }
    window.close();

    // 4. The list itself: 10,000 items, no thumbnails.
    {
        ui::TThumbnailView big;
        big.resize(686, 397);
        // mallinfo2's uordblks counts bytes the allocator has handed out, so the difference is the
        // heap the items take rather than resident pages.
        const std::size_t before = mallinfo2().uordblks;
        // Files repeat in turn when the folder has fewer than 10,000; each item claims one frame
        // of 4000 x 3000.
        for (int i = 0; i < 10000; ++i)
            big.AppendFile(files[std::size_t(i) % files.size()], 1, 4000, 3000);
        const double megabytes = double(mallinfo2().uordblks - before) / (1024.0 * 1024.0);
        std::printf("memory of 10,000 items         %.1f MB (%.0f bytes an item)\n", megabytes,
                    megabytes * 1024.0 * 1024.0 / 10000.0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Make mode needs at least a folder and a count; --exif is recognised only as the fourth
    // argument.
    if (argc >= 4 && std::string(argv[1]) == "make")
        return MakePictures(argv[2], std::atoi(argv[3]),
                            argc > 4 && std::string(argv[4]) == "--exif");
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s make FOLDER COUNT [--exif] | %s FOLDER\n", argv[0],
                     argv[0]);
        return 2;
    }
    // Set before QApplication is built, because the platform is chosen when it starts.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    return Measure(app, argv[1]);
}
