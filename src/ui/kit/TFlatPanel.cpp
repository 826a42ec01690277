/*
 * Paints a panel in one colour. When a border colour is set, the panel becomes a rounded rectangle
 * with a 1-pixel border. Each setter stores its value and schedules a repaint.
 */
#include "ui/kit/TFlatPanel.h"

#include <QPainter>

namespace ui::kit
{

TFlatPanel::TFlatPanel(QWidget* parent) : QWidget(parent) {}

void TFlatPanel::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void TFlatPanel::SetBorder(const QColor& color, int radius)
{
    m_borderColor = color;
    m_radius = radius;
    update();
}

void TFlatPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A default-constructed QColor is invalid, so no border is drawn until SetBorder is given a
    // valid colour.
    if (!m_borderColor.isValid())
    {
        painter.fillRect(rect(), m_color);
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_borderColor, 1));
    painter.setBrush(m_color);
    // The half-pixel inset puts the 1-pixel pen on pixel centres inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

} // namespace ui::kit
