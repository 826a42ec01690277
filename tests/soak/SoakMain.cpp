// The windows' soak: drives one main window through many rounds of what a user does (a drop of
// pictures, sorting, turning, both previews, both kinds of conversion, emptying the list) and
// watches the process's memory and windows after every round. Run by scripts/soak, normally in
// a sanitizer build under a private X session; it is not one of the tests.
//
//   velmora_soak [--cycles N] [--pictures M] [--rss-slack PERCENT] [--skip STEP,...]
//               [--keep-pixmap-cache]
//
// One line per round: round, resident memory (MiB), live heap (MiB), visible windows (without
// the shadows), shadows, all top-level widgets, objects owned by the main window, seconds.
// Limits, against the level after the first round (which warms the caches): the live heap and,
// outside a sanitizer build, the resident memory at most 10 % above it; one visible window;
// no more top-level widgets or window-owned objects. Exits 1 when a round goes wrong or a
// limit is broken, 0 otherwise.
#include "support/TestPictures.h"
#include "support/TestSupport.h"
#include "ui/TFileUris.h"
#include "ui/TFrmEndMsg.h"
#include "ui/TFrmOutputFolder.h"
#include "ui/TFrmPreview.h"
#include "ui/TFrmPreviewPDF.h"
#include "ui/TFrmVelmora.h"
#include "ui/TThumbnailView.h"
#include "ui/TWindowEdition.h"
#include "ui/kit/TFormShadow.h"
#include "ui/kit/TStyle.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (its allocator interface; the compiler's
// header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" void __sanitizer_print_memory_profile(std::size_t topPercent, std::size_t maxContexts);
#define VELMORA_SOAK_ASAN 1
#endif

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

#ifdef VELMORA_SOAK_ASAN
// The sanitizer's allocator keeps what it once mapped, spreads blocks over fresh addresses and
// maps shadow memory for them: its resident memory climbs for dozens of rounds while the live
// heap stays flat. There the live heap is the limit and the resident memory is only shown.
constexpr bool kGateResidentMemory = false;
#else
constexpr bool kGateResidentMemory = true;
#endif

constexpr int kWaitMs = 120000; // one step under the sanitizer: generous, it is not a timing

std::vector<std::string> g_faults;

void Fault(const std::string& text)
{
    std::fprintf(stderr, "soak: %s\n", text.c_str());
    g_faults.push_back(text);
}

// Resident memory of this process from /proc/self/status, in bytes.
double ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) * 1024.0;
    return 0;
}

// Bytes the program holds on the heap: the sanitizer allocator's count when there is one, else
// the C library's.
double LiveHeapBytes()
{
#ifdef VELMORA_SOAK_ASAN
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    return static_cast<double>(mallinfo2().uordblks);
#endif
}

double MiB(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

void Pump(int rounds = 3)
{
    for (int i = 0; i < rounds; ++i)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

bool WaitFor(const std::function<bool()>& done, const std::string& what, int timeoutMs = kWaitMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (Clock::now() > end)
        {
            Fault("timed out waiting for " + what);
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// Answers a modal window of type T once it shows, the way the window tests do: the handler
// gets the window while the code that opened it is still inside its event loop. A window that
// does not come in time is a fault; any modal window then open is closed so the soak goes on.
template <typename T> class TAnswer
{
public:
    TAnswer(std::string what, std::function<void(T*)> handler, int timeoutMs = kWaitMs)
        : m_what(std::move(what)), m_handler(std::move(handler)), m_remainingMs(timeoutMs)
    {
        m_timer.setInterval(kPollMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    ~TAnswer() { m_timer.stop(); }
    TAnswer(const TAnswer&) = delete;
    TAnswer& operator=(const TAnswer&) = delete;

    bool Seen() const { return m_seen; }
    bool Done() const { return m_seen || m_remainingMs <= 0; }

private:
    static constexpr int kPollMs = 10;

    void Poll()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* wanted = qobject_cast<T*>(window); wanted && wanted->isVisible())
            {
                m_timer.stop();
                m_seen = true;
                m_handler(wanted);
                return;
            }
        m_remainingMs -= kPollMs;
        if (m_remainingMs > 0)
            return;
        m_timer.stop();
        Fault("the " + m_what + " did not open");
        if (QWidget* modal = QApplication::activeModalWidget())
        {
            Fault("closing the unexpected window \"" + modal->windowTitle().toStdString() + "\" (" +
                  modal->metaObject()->className() + ")");
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                Fault("it said: " + box->text().toStdString());
            modal->close();
        }
    }

    std::string m_what;
    std::function<void(T*)> m_handler;
    int m_remainingMs;
    bool m_seen = false;
    QTimer m_timer;
};

struct TWindowCount
{
    int visible = 0;   // visible top-level windows other than shadows
    int shadows = 0;   // visible shadow companions
    int topLevel = 0;  // every top-level widget, hidden ones included
    std::string names; // the visible ones, for a report
};

TWindowCount CountWindows()
{
    TWindowCount count;
    for (QWidget* window : QApplication::topLevelWidgets())
    {
        ++count.topLevel;
        if (!window->isVisible())
            continue;
        if (qobject_cast<ui::kit::TFormShadow*>(window))
        {
            ++count.shadows;
            continue;
        }
        ++count.visible;
        count.names += std::string(count.names.empty() ? "" : ", ") +
                       window->metaObject()->className() + " \"" +
                       window->objectName().toStdString() + "\"";
    }
    return count;
}

// The pictures a round drops: JPEG, PNG and TIFF files of a few sizes, every tenth file a TIFF
// of three pages. Gives the files and the number of list items they make.
std::pair<std::vector<fs::path>, int> MakePictures(const fs::path& folder, int count)
{
    const std::pair<int, int> sizes[] = {{32, 24}, {120, 80}, {300, 200}, {64, 640}};
    std::vector<fs::path> files;
    int items = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto [width, height] = sizes[i % 4];
        const testsupport::TRgb colour{(i * 37) % 256, (i * 91) % 256, (i * 53) % 256};
        const std::string stem = "pic" + std::to_string(1000 + i);
        fs::path path;
        if (i % 10 == 9)
        {
            path = folder / (stem + "-pages.tif");
            testsupport::WriteTiff(path, {testsupport::SolidTiffPage(width, height, colour),
                                          testsupport::SolidTiffPage(height, width, colour),
                                          testsupport::SolidTiffPage(40, 30, colour)});
            items += 3;
        }
        else
        {
            switch (i % 3)
            {
            case 0:
                path = folder / (stem + ".jpg");
                testsupport::WritePhotoJpeg(path, width, height, static_cast<unsigned>(i + 1));
                break;
            case 1:
                path = folder / (stem + ".png");
                testsupport::WriteSolidPng(path, width, height, colour);
                break;
            default:
                path = folder / (stem + ".tif");
                testsupport::WriteTiff(path, {testsupport::SolidTiffPage(width, height, colour)});
                break;
            }
            ++items;
        }
        files.push_back(path);
    }
    return {files, items};
}

class TSoak
{
public:
    TSoak(const fs::path& programFolder, std::vector<fs::path> pictures, int items, fs::path out)
        : m_pictures(std::move(pictures)), m_items(items), m_out(std::move(out))
    {
        m_window = std::make_unique<ui::TFrmVelmora>(ui::CurrentWindowEdition(),
                                                     programFolder.string() + "/");
        m_window->show();
        Pump(10);
    }
    ~TSoak()
    {
        if (m_window)
            m_window->close();
        m_window.reset();
        Pump(10);
    }

    // The steps of a round to leave out (a comma-separated list of drop, sort, picture,
    // layout, single, pages), to narrow down which one holds on to memory.
    void Skip(const std::string& steps) { m_skip = "," + steps + ","; }

    void Cycle(int cycle)
    {
        if (Runs("drop"))
            Drop();
        if (Runs("sort"))
            SortAndTurn();
        if (Runs("picture"))
            PicturePreview();
        if (Runs("layout"))
            LayoutPreview();
        if (Runs("single"))
            ConvertToOneFile(m_out / ("round-" + std::to_string(cycle) + ".pdf"));
        if (Runs("pages"))
            ConvertPerPage(m_out / ("round-" + std::to_string(cycle)));
        if (m_window->PictureList().PictureCount() > 0)
            DeleteAll();
        fs::remove_all(m_out);
        fs::create_directories(m_out);
        Pump(10);
        // Qt's pixmap cache keeps the style's drawings (every new message box brings a new
        // palette, so new entries) up to its limit of 10 MiB: bounded, but on its way there it
        // looks like a leak. Emptied before each measurement so that what stays is ours.
        if (m_clearPixmapCache)
            QPixmapCache::clear();
    }

    void KeepPixmapCache() { m_clearPixmapCache = false; }

    // Objects the main window owns (controls, workers, timers...): a number that grows from
    // round to round means something is made each time and only freed with the window.
    int ObjectCount() const { return static_cast<int>(m_window->findChildren<QObject*>().size()); }

private:
    bool Runs(const std::string& step) const
    {
        return m_skip.find("," + step + ",") == std::string::npos;
    }

    ui::TThumbnailView& View() { return *m_window->PictureList().ImageEnMView; }

    void Drop()
    {
        QByteArray uris;
        for (const fs::path& file : m_pictures)
            uris += QUrl::fromLocalFile(QString::fromStdString(file.string())).toEncoded() + "\r\n";
        QMimeData data;
        data.setData(ui::TFileUris::kUriListFormat, uris);
        QDragEnterEvent enter(QPoint(30, 30), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(View().viewport(), &enter);
        QDropEvent drop(QPointF(30, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(View().viewport(), &drop);
        WaitFor([this] { return !m_window->PictureList().IsAddingPictures(); },
                "the dropped pictures");
        Pump();
        if (m_window->PictureList().PictureCount() != m_items)
            Fault("the drop gave " + std::to_string(m_window->PictureList().PictureCount()) +
                  " list items instead of " + std::to_string(m_items));
    }

    void SortAndTurn()
    {
        m_window->PictureList().BtnDescend->click();
        m_window->PictureList().BtnAscend->click();
        const std::size_t count = static_cast<std::size_t>(m_window->PictureList().PictureCount());
        if (count == 0)
            return;
        View().SelectOnly(0);
        m_window->PictureList().PM_R90->trigger();
        std::vector<std::size_t> every;
        for (std::size_t i = 0; i < count; i += 2)
            every.push_back(i);
        View().SetSelection(every);
        m_window->PictureList().PM_R270->trigger();
        View().SelectAll();
        m_window->PictureList().PM_R90->trigger();
        View().ClearSelection();
        Pump();
    }

    // The picture preview of the first item and of the last (a page of a TIFF when the list
    // ends with one), each waited for until the picture is in.
    void PicturePreview()
    {
        const int count = m_window->PictureList().PictureCount();
        for (const int index : {0, count - 1})
        {
            if (index < 0)
                continue;
            View().SetSelection({static_cast<std::size_t>(index)}, index);
            TAnswer<ui::TFrmPreview> answer("picture preview",
                                            [](ui::TFrmPreview* preview)
                                            {
                                                preview->WaitUntilLoaded();
                                                preview->BtnOk->click();
                                            });
            m_window->PictureList().ShowPicturePreview();
            if (!answer.Seen())
                Fault("the picture preview did not show");
            Pump();
        }
    }

    void LayoutPreview()
    {
        m_window->PreviewHost().BtnPrevClick();
        QPointer<ui::TFrmPreviewPDF> preview = m_window->PreviewHost().LayoutPreview();
        if (!preview)
        {
            Fault("the layout preview did not open");
            return;
        }
        WaitFor([&] { return !preview || preview->PendingReads() == 0; },
                "the layout preview's pictures");
        if (preview)
            preview->BtnOkClick();
        Pump();
        WaitFor([&] { return !preview; }, "the layout preview to go", 10000);
    }

    void WaitForFinish(const std::string& what)
    {
        TAnswer<ui::TFrmEndMsg> finish("finish dialog after " + what,
                                       [](ui::TFrmEndMsg* dialog) { dialog->BtnClose->click(); });
        WaitFor([&] { return finish.Done(); }, "the end of " + what);
        WaitFor([this] { return !m_window->Conversion().IsConverting(); },
                "the job to stop after " + what);
        Pump();
    }

    void ConvertToOneFile(const fs::path& file)
    {
        {
            TAnswer<QFileDialog> save("save dialog",
                                      [&](QFileDialog* dialog)
                                      {
                                          dialog->selectFile(QString::fromStdString(file.string()));
                                          static_cast<QDialog*>(dialog)->accept();
                                      });
            m_window->Conversion().PM_DoS->trigger();
        }
        WaitForFinish("the single document");
        if (!fs::is_regular_file(file) || fs::file_size(file) == 0)
            Fault("no document at " + file.string());
    }

    void ConvertPerPage(const fs::path& folder)
    {
        fs::create_directories(folder);
        {
            TAnswer<ui::TFrmOutputFolder> choose("output-folder dialog",
                                                 [&](ui::TFrmOutputFolder* dialog)
                                                 {
                                                     dialog->EditFolder->setText(
                                                         QString::fromStdString(folder.string()));
                                                     dialog->BtnOk->click();
                                                 });
            m_window->Conversion().PM_DoM->trigger();
        }
        WaitForFinish("the documents per page");
        std::size_t made = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            made += entry.path().extension() == ".pdf" ? 1 : 0;
        if (made == 0)
            Fault("no documents in " + folder.string());
    }

    void DeleteAll()
    {
        {
            TAnswer<QMessageBox> question("question before emptying the list", [](QMessageBox* box)
                                          { box->button(QMessageBox::Yes)->click(); });
            m_window->PictureList().PM_DelAllClick();
        }
        Pump();
        if (m_window->PictureList().PictureCount() != 0)
            Fault("the list still holds " + std::to_string(m_window->PictureList().PictureCount()) +
                  " items");
    }

    std::vector<fs::path> m_pictures;
    int m_items;
    fs::path m_out;
    std::unique_ptr<ui::TFrmVelmora> m_window;
    std::string m_skip;
    bool m_clearPixmapCache = true;
};

int Number(const char* text, const char* option)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 1 || value > 1000000)
    {
        std::fprintf(stderr, "velmora_soak: %s wants a positive number, not \"%s\"\n", option,
                     text);
        std::exit(64);
    }
    return static_cast<int>(value);
}

} // namespace

int main(int argc, char** argv)
{
    int cycles = 200;
    int pictureCount = 100;
    int rssSlackPercent = 10;
    std::string skip;
    bool keepPixmapCache = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "--keep-pixmap-cache")
        {
            keepPixmapCache = true;
            continue;
        }
        if (i + 1 >= argc)
        {
            std::fprintf(stderr, "velmora_soak: unknown or incomplete option %s\n", argv[i]);
            return 64;
        }
        if (option == "--cycles")
            cycles = Number(argv[++i], "--cycles");
        else if (option == "--pictures")
            pictureCount = Number(argv[++i], "--pictures");
        else if (option == "--skip")
            skip = argv[++i];
        else if (option == "--rss-slack")
            rssSlackPercent = Number(argv[++i], "--rss-slack");
        else
        {
            std::fprintf(stderr, "velmora_soak: unknown option %s\n", argv[i]);
            return 64;
        }
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmora-soak"));
    ui::kit::ApplyStyle(application);

    int status = 0;
    {
        // The settings file goes to the user's folder when the program folder cannot take it:
        // a private home keeps the user's own settings out of reach.
        testsupport::TTempDir home;
        qputenv("HOME", QByteArray::fromStdString(home.Path().string()));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / ".config").string()));
        testsupport::TTempDir program;
        fs::copy(fs::path(VELMORA_SOURCE_DIR) / "resources/Languages", program / "Languages",
                 fs::copy_options::recursive);
        testsupport::TTempDir pictures;
        testsupport::TTempDir out;
        const auto [files, items] = MakePictures(pictures.Path(), pictureCount);

        TSoak soak(program.Path(), files, items, out.Path());
        soak.Skip(skip);
        if (keepPixmapCache)
            soak.KeepPixmapCache();
        const TWindowCount start = CountWindows();
        const double startRss = ResidentBytes();
        std::printf("soak: %d rounds of %d pictures (%d list items), platform %s\n", cycles,
                    pictureCount, items, qPrintable(QGuiApplication::platformName()));
        std::printf("soak: start: rss %.1f MiB, heap %.1f MiB, windows %d (%s), shadows %d, "
                    "top-level widgets %d\n",
                    MiB(startRss), MiB(LiveHeapBytes()), start.visible, start.names.c_str(),
                    start.shadows, start.topLevel);
        std::printf("%6s %9s %9s %8s %8s %9s %8s %8s\n", "round", "rss-MiB", "heap-MiB", "windows",
                    "shadows", "toplevel", "objects", "seconds");
        std::fflush(stdout);
        if (!kGateResidentMemory)
            std::printf("soak: sanitizer build: the live heap is the limit, the resident memory "
                        "is shown only\n");
        if (start.visible != 1)
            Fault("the main window is not the only window at the start");

        double firstRss = 0;
        double firstHeap = 0;
        int firstTopLevel = 0;
        int firstObjects = 0;
        double maxRss = startRss;
        double maxHeap = 0;
        double totalSeconds = 0;
        double maxSeconds = 0;
        std::vector<std::pair<int, double>> everyTenth;
        int rounds = 0;
        for (int cycle = 1; cycle <= cycles; ++cycle)
        {
            const std::size_t faultsBefore = g_faults.size();
            const auto began = Clock::now();
            soak.Cycle(cycle);
            const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
            rounds = cycle;
            const double rss = ResidentBytes();
            const double heap = LiveHeapBytes();
            const TWindowCount now = CountWindows();
            const int objects = soak.ObjectCount();
            std::printf("%6d %9.1f %9.2f %8d %8d %9d %8d %8.2f\n", cycle, MiB(rss), MiB(heap),
                        now.visible, now.shadows, now.topLevel, objects, seconds);
            std::fflush(stdout);

            if (cycle == 1)
            {
                firstRss = rss;
                firstHeap = heap;
                firstTopLevel = now.topLevel;
                firstObjects = objects;
            }
            maxRss = std::max(maxRss, rss);
            maxHeap = std::max(maxHeap, heap);
            totalSeconds += seconds;
            maxSeconds = std::max(maxSeconds, seconds);
            if (cycle % 10 == 0)
                everyTenth.emplace_back(cycle, rss);

            const double slack = 1.0 + rssSlackPercent / 100.0;
            if (now.visible != 1 || now.shadows != start.shadows)
                Fault("round " + std::to_string(cycle) + " left windows open: " + now.names);
            if (now.topLevel > firstTopLevel && cycle > 1)
                Fault("round " + std::to_string(cycle) + " left " +
                      std::to_string(now.topLevel - firstTopLevel) + " more top-level widgets");
            if (cycle > 1 && objects > firstObjects)
                Fault("round " + std::to_string(cycle) + " left " +
                      std::to_string(objects - firstObjects) +
                      " more objects in the main window than the first");
            if (kGateResidentMemory && cycle > 1 && rss > firstRss * slack)
                Fault("round " + std::to_string(cycle) + ": resident memory " +
                      std::to_string(MiB(rss)) + " MiB is above the first round's " +
                      std::to_string(MiB(firstRss)) + " MiB + " + std::to_string(rssSlackPercent) +
                      " %");
            if (cycle > 1 && heap > firstHeap * slack)
                Fault("round " + std::to_string(cycle) + ": live heap " +
                      std::to_string(MiB(heap)) + " MiB is above the first round's " +
                      std::to_string(MiB(firstHeap)) + " MiB + " + std::to_string(rssSlackPercent) +
                      " %");
            // A round that went wrong leaves the window in an unknown state: stop there.
            if (g_faults.size() > faultsBefore && cycle == 1)
                break;
        }

#ifdef VELMORA_SOAK_ASAN
        // The live heap by the stacks that allocated it, while the window still lives: what
        // grows from round to round stands out after many rounds.
        if (qEnvironmentVariableIsSet("VELMORA_SOAK_HEAP_PROFILE"))
            __sanitizer_print_memory_profile(90, 25);
#endif
        std::printf("soak: summary: start rss %.1f MiB, after round 1 %.1f MiB, max %.1f MiB; "
                    "heap after round 1 %.1f MiB, max %.1f MiB\n",
                    MiB(startRss), MiB(firstRss), MiB(maxRss), MiB(firstHeap), MiB(maxHeap));
        std::printf("soak: rss every tenth round:");
        for (const auto& [cycle, rss] : everyTenth)
            std::printf(" %d:%.1f", cycle, MiB(rss));
        std::printf("\nsoak: seconds per round: mean %.2f, max %.2f\n",
                    rounds > 0 ? totalSeconds / rounds : 0.0, maxSeconds);
        std::printf("soak: %d rounds run, %zu faults\n", rounds, g_faults.size());
        std::fflush(stdout);
        status = g_faults.empty() ? 0 : 1;
    }
    return status;
}
