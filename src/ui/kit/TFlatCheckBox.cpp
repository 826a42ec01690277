#include "ui/kit/TFlatCheckBox.h"

#include "ui/kit/TColors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ui::kit
{

TFlatCheckBox::TFlatCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
}

void TFlatCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A box of 13 x 13 pixels, frame included, from the control's top-left corner: the place
    // the layout gives a check box is the place of its box.
    const int side = std::min({width(), height(), 13});
    const QRectF box(0.5, 0.5, side - 1, side - 1); // the frame's pen runs along pixel centres
    const bool hot = underMouse() && isEnabled();
    painter.setPen(QPen(isEnabled() ? kFrameColor : QColor(0xA0, 0xA0, 0xA0), 1));
    painter.setBrush(hot ? QColor(0xE5, 0xF3, 0xFB)
                         : (isEnabled() ? Qt::white : QColor(0xF0, 0xF0, 0xF0)));
    painter.drawRect(box);
    if (isChecked())
    {
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.28);
        painter.setPen(QPen(isEnabled() ? kSelectionColor : QColor(0x80, 0x80, 0x80), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
}

} // namespace ui::kit
