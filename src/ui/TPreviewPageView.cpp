/*
 * Shows one page image centred on grey. PageRect works out where it goes, and paintEvent draws it
 * there, shrunk only when it is larger than the view.
 */
#include "ui/TPreviewPageView.h"

#include <QPainter>
#include <QWheelEvent>

namespace ui
{

namespace
{

const QColor kViewGrey{0x80, 0x80, 0x80};

} // namespace

TPreviewPageView::TPreviewPageView(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rect itself, so Qt can skip erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPreviewPageView::SetPage(QImage page)
{
    m_page = std::move(page);
    update();
}

QRect TPreviewPageView::PageRect() const
{
    if (m_page.isNull())
        return {};
    QSize shown = m_page.size();
    // A page smaller than the view is never enlarged. A 1000 x 500 page in a 400 x 400 view
    // becomes 400 x 200 at (0, 100).
    if (shown.width() > width() || shown.height() > height())
        shown = shown.scaled(size(), Qt::KeepAspectRatio);
    return {(width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
            shown.height()};
}

void TPreviewPageView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), kViewGrey);
    if (m_page.isNull())
        return;
    const QRect target = PageRect();
    // An unscaled page is copied pixel for pixel, with no smoothing.
    if (target.size() == m_page.size())
    {
        painter.drawImage(target.topLeft(), m_page);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_page);
}

void TPreviewPageView::wheelEvent(QWheelEvent* event)
{
    // The wheel neither scrolls nor zooms the page, nor reaches the window behind it.
    event->accept();
}

} // namespace ui
