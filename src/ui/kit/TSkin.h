#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>

#include <array>

namespace ui::kit
{

// The two ways a face picture is cut: the main window's (a 130-pixel header with the logo in
// its left part) and the smaller windows' (a 40-pixel header).
enum class TSkinLayout
{
    Large,
    Small,
};

// One of the nine pieces of the skin: a part of the face drawn onto a part of the background.
// A piece with an intermediate size is first squeezed to that size, then stretched onto its
// target, so that the face's middle rows and columns are sampled the same way at every size.
struct TSkinSlice
{
    QRect source;
    QSize intermediate; // empty: copied straight from source to target
    QRect target;
};

// The nine pieces in painting order: top-left, top-right, top edge, bottom-left, bottom-right,
// left edge, right edge, bottom edge, centre.
std::array<TSkinSlice, 9> SkinSlices(QSize face, QSize background, TSkinLayout layout);

// The face painted onto a background of that size, piece by piece, without smoothing.
QImage PaintSkin(const QImage& face, QSize background, TSkinLayout layout);

// The outline of a skinned window of that size: a rectangle with 9 x 9 rounded corners that
// leaves out the leftmost column and the top row.
QRegion SkinMask(QSize window);

} // namespace ui::kit
