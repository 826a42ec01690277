#pragma once

#include <QImage>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace imaging
{
class TIEBitmap;
}

namespace ui
{

// A picture of the library as a Qt image: transparency blended onto white, 1-bit pictures as
// black and white.
QImage ImageFromBitmap(imaging::TIEBitmap bitmap);

// One frame read reduced to fit a box, as a Qt image, with the frame's full pixel size.
struct TReducedImage
{
    QImage image; // null when the frame cannot be read
    int fullWidth = 0;
    int fullHeight = 0;
};
// Reads frame `frame` of the file fitted into boxWidth x boxHeight pixels (an embedded Exif
// thumbnail may serve small boxes). A file that cannot be read gives a null image, 0 x 0.
TReducedImage ReadReducedImage(const std::filesystem::path& path, int frame, int boxWidth,
                               int boxHeight);

// Makes thumbnails on worker threads and hands each back, on the thread that owns the loader,
// under the id it was asked for; the caller decides whether that id still means anything. A
// request that has not started yet can be dropped again.
class TThumbnailLoader : public QObject
{
    Q_OBJECT

public:
    explicit TThumbnailLoader(QObject* parent = nullptr);
    // Drops what has not started and waits for what has.
    ~TThumbnailLoader() override;

    // Asks for frame `frame` of the file fitted into boxWidth x boxHeight device pixels (an
    // embedded Exif thumbnail may serve). Nothing when that id is already on its way.
    void Request(std::uint64_t id, const std::filesystem::path& path, int frame, int boxWidth,
                 int boxHeight);
    bool IsPending(std::uint64_t id) const { return m_pending.count(id) != 0; }
    // Drops every request not yet started whose id is not in `keep`.
    void DropAllExcept(const std::set<std::uint64_t>& keep);
    // Waits until every request has been made and handed back (for tests and benchmarks).
    void WaitForDone();
    int ThreadCount() const { return m_pool.maxThreadCount(); }

signals:
    // The thumbnail of id (null when the frame cannot be read) and the frame's full pixel size
    // (0 x 0 when unknown).
    void ThumbnailReady(quint64 id, const QImage& image, int fullWidth, int fullHeight);

private:
    void Deliver(std::uint64_t id, const QImage& image, int fullWidth, int fullHeight);

    QThreadPool m_pool;
    std::map<std::uint64_t, std::shared_ptr<std::atomic<bool>>> m_pending; // id -> dropped flag
};

} // namespace ui
