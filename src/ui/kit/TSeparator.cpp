/*
 * Paints its whole rectangle with a left-to-right gradient from the colour to that colour at alpha
 * 40; mouse events pass through to what lies beneath.
 */
#include "ui/kit/TSeparator.h"

#include <QLinearGradient>
#include <QPainter>

namespace ui::kit
{

TSeparator::TSeparator(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TSeparator::SetColor(const QColor& color)
{
    m_color = color;
    update();
}

void TSeparator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, m_color);
    QColor faded = m_color;
    faded.setAlpha(40);
    gradient.setColorAt(1, faded);
    painter.fillRect(rect(), gradient);
}

} // namespace ui::kit
