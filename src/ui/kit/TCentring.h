#pragma once

#include <QRect>

class QWidget;

namespace ui::kit
{

// Centres a top-level window on a rectangle (global coordinates) before it shows, and once more
// when the window manager has put its frame around it. Before a window is first shown its frame
// is not known, so a frame centred then would sit half a title bar low.
void CentreWindowOn(QWidget* window, const QRect& target);

} // namespace ui::kit
