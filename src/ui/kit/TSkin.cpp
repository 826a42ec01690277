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

// Where the two layouts cut a face: the header's height, the widths of its two corners, the
// columns of the header that are stretched sideways and the width they are first squeezed to,
// and the height of the bottom edge. The sides are 20 pixels wide and 40 rows of them are
// stretched, in both.
struct TSkinCuts
{
    int header;
    int topLeftWidth;
    int topRightWidth;
    int topEdgeLeft;
    int topEdgeRight;
    int topEdgeSqueezed;
    int bottom;
};

constexpr TSkinCuts kLargeCuts{130, 265, 20, 266, 281, 60, 30};
constexpr TSkinCuts kSmallCuts{40, 40, 40, 41, 61, 20, 20};

} // namespace

std::array<TSkinSlice, 9> SkinSlices(QSize face, QSize background, TSkinLayout layout)
{
    const TSkinCuts& c = layout == TSkinLayout::Large ? kLargeCuts : kSmallCuts;
    constexpr int kSide = 20;
    constexpr int kStretchedRows = 40;
    const int fw = face.width();
    const int fh = face.height();
    const int w = background.width();
    const int h = background.height();
    return {{
        {Box(0, 0, c.topLeftWidth, c.header), {}, Box(0, 0, c.topLeftWidth, c.header)},
        {Box(fw - c.topRightWidth, 0, fw, c.header), {}, Box(w - c.topRightWidth, 0, w, c.header)},
        {Box(c.topEdgeLeft, 0, c.topEdgeRight, c.header),
         {c.topEdgeSqueezed, c.header},
         Box(c.topLeftWidth, 0, w - c.topRightWidth, c.header)},
        {Box(0, fh - c.bottom, kSide, fh), {}, Box(0, h - c.bottom, kSide, h)},
        {Box(fw - kSide, fh - c.bottom, fw, fh), {}, Box(w - kSide, h - c.bottom, w, h)},
        {Box(0, c.header, kSide, c.header + kStretchedRows),
         {kSide, kStretchedRows},
         Box(0, c.header, kSide, h - c.bottom)},
        {Box(fw - kSide, c.header, fw, c.header + kStretchedRows),
         {kSide, kStretchedRows},
         Box(w - kSide, c.header, w, h - c.bottom)},
        {Box(kSide, fh - c.bottom, fw - kSide, fh),
         {fw - 2 * kSide, c.bottom},
         Box(kSide, h - c.bottom, w - kSide, h)},
        {Box(kSide, c.header, fw - kSide, fh - c.bottom),
         {fw - 2 * kSide, kStretchedRows},
         Box(kSide, c.header, w - kSide, h - c.bottom)},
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
