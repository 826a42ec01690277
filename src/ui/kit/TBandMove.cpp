/*
 * Lets a window be dragged by one of its widgets, the band, through an event filter on it. A press
 * on the band calls Begin, which asks the platform for a system move. When no system move is made,
 * it records where the mouse and the window started and grabs the mouse. The later moves and
 * releases on the band then shift the window by hand until every button is up.
 */
#include "ui/kit/TBandMove.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace ui::kit
{

TBandMove::TBandMove(QWidget* band) : QObject(band), m_band(band)
{
    // Parented to the band, so this filter is destroyed with the band it watches.
    band->installEventFilter(this);
}

void TBandMove::Begin(Qt::MouseButton button, QPoint globalPosition)
{
    QWidget* window = m_band->window();
    // On Wayland a window cannot place itself, and the compositor moves it for any button;
    // Qt's X11 connection asks the window manager to move for the left button only.
    const bool onlySystemMove =
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // startSystemMove returns false when the platform refuses. That is why a manual move follows
    // it, except on Wayland.
    if ((button == Qt::LeftButton || onlySystemMove) && window->windowHandle() &&
        window->windowHandle()->startSystemMove())
        return;
    if (onlySystemMove)
        return;
    m_byHand = true;
    m_mouseStart = globalPosition;
    // The window is placed from these two starting points, not moved step by step, so rounding
    // never accumulates.
    m_windowStart = window->pos();
    m_band->grabMouse();
}

bool TBandMove::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_band)
        return false;
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        Begin(mouse->button(), mouse->globalPosition().toPoint());
        // The press is consumed even when the system took over the move, so the band does no other
        // press handling.
        return true;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    {
        // Without a manual move in progress, the events go on to the band as usual.
        if (!m_byHand)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Example: mouse start (100,50), window start (300,200), mouse now (130,45) gives the
        // window (330,195).
        m_band->window()->move(m_windowStart + (mouse->globalPosition().toPoint() - m_mouseStart));
        // buttons() no longer includes the released button. The drag therefore ends only when no
        // other button is still held.
        if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
        {
            m_byHand = false;
            m_band->releaseMouse();
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace ui::kit
