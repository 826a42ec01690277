#include "ui/kit/TSkin.h"

#include <QPainter>

#include <cmath>

namespace ui::kit
{
namespace
{

// A rectangle from its left, top, right and bottom (right and bottom outside it).
QRect Box(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

} // namespace

std::array<TSkinSlice, 9> SkinSlices(QSize face, QSize background, TSkinLayout layout)
{
    const int fw = face.width();
    const int fh = face.height();
    const int w = background.width();
    const int h = background.height();
    if (layout == TSkinLayout::Large)
    {
        return {{
            {Box(0, 0, 265, 130), {}, Box(0, 0, 265, 130)},
            {Box(fw - 20, 0, fw, 130), {}, Box(w - 20, 0, w, 130)},
            {Box(266, 0, 281, 130), {60, 130}, Box(265, 0, w - 20, 130)},
            {Box(0, fh - 30, 20, fh), {}, Box(0, h - 30, 20, h)},
            {Box(fw - 20, fh - 30, fw, fh), {}, Box(w - 20, h - 30, w, h)},
            {Box(0, 130, 20, 170), {20, 40}, Box(0, 130, 20, h - 30)},
            {Box(fw - 20, 130, fw, 170), {20, 40}, Box(w - 20, 130, w, h - 30)},
            {Box(20, fh - 30, fw - 20, fh), {fw - 40, 30}, Box(20, h - 30, w - 20, h)},
            {Box(20, 130, fw - 20, fh - 30), {fw - 40, 40}, Box(20, 130, w - 20, h - 30)},
        }};
    }
    return {{
        {Box(0, 0, 40, 40), {}, Box(0, 0, 40, 40)},
        {Box(fw - 40, 0, fw, 40), {}, Box(w - 40, 0, w, 40)},
        {Box(41, 0, 61, 40), {20, 40}, Box(40, 0, w - 40, 40)},
        {Box(0, fh - 20, 20, fh), {}, Box(0, h - 20, 20, h)},
        {Box(fw - 20, fh - 20, fw, fh), {}, Box(w - 20, h - 20, w, h)},
        {Box(0, 40, 20, 80), {20, 40}, Box(0, 40, 20, h - 20)},
        {Box(fw - 20, 40, fw, 80), {20, 40}, Box(w - 20, 40, w, h - 20)},
        {Box(20, fh - 20, fw - 20, fh), {fw - 40, 20}, Box(20, h - 20, w - 20, h)},
        {Box(20, 40, fw - 20, fh - 20), {fw - 40, 40}, Box(20, 40, w - 20, h - 20)},
    }};
}

QImage PaintSkin(const QImage& face, QSize background, TSkinLayout layout)
{
    QImage canvas(background, QImage::Format_RGB32);
    canvas.fill(QColor(0xF0, 0xF0, 0xF0));
    if (face.isNull() || background.isEmpty())
        return canvas;
    const QImage source = face.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const TSkinSlice& slice : SkinSlices(source.size(), background, layout))
    {
        if (slice.target.width() <= 0 || slice.target.height() <= 0 || slice.source.width() <= 0 ||
            slice.source.height() <= 0)
            continue;
        if (slice.intermediate.isEmpty())
        {
            painter.drawImage(slice.target, source, slice.source);
            continue;
        }
        QImage squeezed(slice.intermediate, QImage::Format_RGB32);
        {
            QPainter squeeze(&squeezed);
            squeeze.setRenderHint(QPainter::SmoothPixmapTransform, false);
            squeeze.drawImage(QRect(QPoint(0, 0), slice.intermediate), source, slice.source);
        }
        painter.drawImage(slice.target, squeezed);
    }
    return canvas;
}

QRegion SkinMask(QSize window)
{
    // The covered rows run from 1 to h-1 and columns from 1 to w-1; the two rows nearest each
    // end are shortened by the 9 x 9 corner ellipses.
    const int left = 1;
    const int top = 1;
    const int width = window.width() - 1;
    const int height = window.height() - 1;
    if (width <= 0 || height <= 0)
        return {};
    constexpr double kRadius = 4.5;
    QList<QRect> rows;
    for (int y = 0; y < height; ++y)
    {
        const double fromEdge = std::min(y, height - 1 - y) + 0.5;
        int inset = 0;
        if (fromEdge < kRadius)
        {
            const double dy = kRadius - fromEdge;
            const double dx = std::sqrt(kRadius * kRadius - dy * dy);
            inset = std::max(0, static_cast<int>(std::ceil(kRadius - 0.5 - dx)));
        }
        const int span = width - 2 * inset;
        if (span > 0)
            rows.push_back(QRect(left + inset, top + y, span, 1));
    }
    QRegion region;
    region.setRects(rows.constData(), static_cast<int>(rows.size()));
    return region;
}

} // namespace ui::kit
