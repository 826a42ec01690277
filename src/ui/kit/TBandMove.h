#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace ui::kit
{

// Moves a borderless window by a band of it (its title strip): pressing any mouse button on the
// band and dragging moves the window. The window manager does the move for the left button
// where it can; for the other buttons, and where it cannot, the window follows the mouse
// itself while the band holds the mouse. On Wayland the compositor does every move.
class TBandMove : public QObject
{
    Q_OBJECT

public:
    // Watches the band's mouse events from now on (the band owns this object).
    explicit TBandMove(QWidget* band);

    // Starts a move as a press on the band at that screen position does.
    void Begin(Qt::MouseButton button, QPoint globalPosition);
    bool IsMovingByHand() const { return m_byHand; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_band;
    bool m_byHand = false;
    QPoint m_mouseStart;
    QPoint m_windowStart;
};

} // namespace ui::kit
