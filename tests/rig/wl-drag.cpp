// A small Wayland (or X11) client that drags files, as a file manager does: a magenta window;
// a press on it starts a drag of the files named on the command line (text/uri-list). Ends
// with status 0 when the drop was taken, 1 when it was refused, 2 on wrong use.
//   wl-drag FILE...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace
{

class TDragSource : public QWidget
{
public:
    explicit TDragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(QStringLiteral("wl-drag"));
        setFixedSize(160, 120);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, QColor(0xff, 0x00, 0xff));
        setPalette(colours);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* files = new QMimeData;
        files->setUrls(m_urls);
        auto* drag = new QDrag(this);
        drag->setMimeData(files);
        const Qt::DropAction action = drag->exec(Qt::CopyAction);
        std::printf("drop %s\n", action == Qt::CopyAction ? "taken" : "refused");
        QApplication::exit(action == Qt::CopyAction ? 0 : 1);
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QList<QUrl> urls;
    for (const QString& file : QApplication::arguments().mid(1))
        urls << QUrl::fromLocalFile(file);
    if (urls.isEmpty())
        return 2;
    TDragSource source(urls);
    source.show();
    return QApplication::exec();
}
