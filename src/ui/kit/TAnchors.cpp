/*
 * Keeps, for one container, a list of registered child controls and their anchor edges, and on
 * each resize of the container shifts or stretches them by the size change since the previous
 * resize. Set registers a control or updates its edges, AnchorsOf reads them back, and the event
 * filter installed by the constructor drives Apply.
 */
#include "ui/kit/TAnchors.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace ui::kit
{

TAnchors::TAnchors(QWidget* container)
    : QObject(container), m_container(container), m_lastSize(container->size())
{
    container->installEventFilter(this);
}

void TAnchors::Set(QWidget* control, unsigned anchors)
{
    for (TEntry& entry : m_entries)
    {
        if (entry.control == control)
        {
            entry.anchors = anchors;
            return;
        }
    }
    m_entries.push_back({control, anchors});
}

unsigned TAnchors::AnchorsOf(const QWidget* control) const
{
    for (const TEntry& entry : m_entries)
    {
        if (entry.control == control)
            return entry.anchors;
    }
    return kAnchorTopLeft;
}

bool TAnchors::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::Resize)
    {
        const QSize size = m_container->size();
        // Measured against the size seen at the previous resize rather than the design size, so
        // each change is applied only once.
        const QSize delta = size - m_lastSize;
        m_lastSize = size;
        if (!delta.isNull())
            Apply(delta);
    }
    return QObject::eventFilter(watched, event);
}

void TAnchors::Apply(QSize delta)
{
    for (const TEntry& entry : m_entries)
    {
        // QPointer turns null once the control is deleted; its entry is skipped but stays in the
        // list.
        if (!entry.control)
            continue;
        QRect box = entry.control->geometry();
        const bool left = entry.anchors & kAnchorLeft;
        const bool right = entry.anchors & kAnchorRight;
        const bool top = entry.anchors & kAnchorTop;
        const bool bottom = entry.anchors & kAnchorBottom;
        // A control with neither side anchored moves by half the change, rounded toward zero:
        // growing by 5 moves it 2 pixels.
        if (left && right)
            box.setWidth(std::max(0, box.width() + delta.width()));
        else if (right)
            box.moveLeft(box.left() + delta.width());
        else if (!left)
            box.moveLeft(box.left() + delta.width() / 2);
        if (top && bottom)
            box.setHeight(std::max(0, box.height() + delta.height()));
        else if (bottom)
            box.moveTop(box.top() + delta.height());
        else if (!top)
            box.moveTop(box.top() + delta.height() / 2);
        entry.control->setGeometry(box);
    }
}

} // namespace ui::kit
