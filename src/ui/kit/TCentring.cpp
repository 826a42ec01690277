#include "ui/kit/TCentring.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace ui::kit
{
namespace
{

void MoveFrameCentreTo(QWidget* window, const QPoint& centre)
{
    QRect frame = window->frameGeometry();
    frame.moveCenter(centre);
    window->move(frame.topLeft());
}

// Watches a window until the window manager has framed it (its frame is larger than the window
// itself), then centres the frame once and goes away; also goes away when the window hides
// unframed, as it does without a window manager.
class TFramedCentring : public QObject
{
public:
    TFramedCentring(QWidget* window, const QPoint& centre)
        : QObject(window), m_window(window), m_centre(centre)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_window)
            return false;
        switch (event->type())
        {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            if (m_window->isVisible() && m_window->frameGeometry().size() != m_window->size())
            {
                MoveFrameCentreTo(m_window, m_centre);
                Finish();
            }
            break;
        case QEvent::Hide:
            Finish();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void Finish()
    {
        m_window->removeEventFilter(this);
        deleteLater();
    }

    QWidget* m_window;
    QPoint m_centre;
};

} // namespace

void CentreWindowOn(QWidget* window, const QRect& target)
{
    if (!window)
        return;
    MoveFrameCentreTo(window, target.center());
    if (!window->isVisible())
        new TFramedCentring(window, target.center());
}

} // namespace ui::kit
