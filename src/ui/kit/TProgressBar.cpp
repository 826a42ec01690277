/*
 * Draws a white box with a grey frame and fills the inner width in proportion to done over total;
 * negative values given to the setters become 0.
 */
#include "ui/kit/TProgressBar.h"

#include <QPainter>

#include <algorithm>

namespace ui::kit
{

TProgressBar::TProgressBar(QWidget* parent) : QWidget(parent) {}

void TProgressBar::SetTotal(int total)
{
    m_total = std::max(0, total);
    update();
}

void TProgressBar::SetDone(int done)
{
    m_done = std::max(0, done);
    update();
}

void TProgressBar::SetBarColor(const QColor& color)
{
    m_barColor = color;
    update();
}

void TProgressBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QColor(0xA0, 0xA0, 0xA0));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (m_total <= 0)
        return;
    const int inner = width() - 2;
    // The product is taken in long long so a large done cannot overflow int, and done above total
    // fills the bar fully. Example: width 102, done 30 of 120 gives 100 * 30 / 120 = 25 pixels.
    const long long filled = static_cast<long long>(inner) * std::min(m_done, m_total) / m_total;
    painter.fillRect(QRect(1, 1, static_cast<int>(filled), height() - 2), m_barColor);
}

} // namespace ui::kit
