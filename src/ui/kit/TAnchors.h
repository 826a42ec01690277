#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>

#include <vector>

class QWidget;

namespace ui::kit
{

// Which edges of its parent a control keeps its distance to when the parent is resized.
enum TAnchor : unsigned
{
    kAnchorLeft = 1,
    kAnchorTop = 2,
    kAnchorRight = 4,
    kAnchorBottom = 8,
    kAnchorTopLeft = kAnchorLeft | kAnchorTop,
    kAnchorTopRight = kAnchorTop | kAnchorRight,
    kAnchorBottomLeft = kAnchorLeft | kAnchorBottom,
    kAnchorLeftTopRight = kAnchorLeft | kAnchorTop | kAnchorRight,
    kAnchorAll = kAnchorLeft | kAnchorTop | kAnchorRight | kAnchorBottom,
};

// Moves and stretches the anchored children of one container when the container changes size:
// a control anchored right keeps its distance to the right edge, one anchored left and right
// grows with the container, and so on for top and bottom. It works from the size change alone,
// so a control that was moved or resized in between (by a language file, say) stays anchored
// from where it now is.
class TAnchors : public QObject
{
    Q_OBJECT

public:
    explicit TAnchors(QWidget* container);

    void Set(QWidget* control, unsigned anchors);
    unsigned AnchorsOf(const QWidget* control) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry
    {
        QPointer<QWidget> control;
        unsigned anchors;
    };
    void Apply(QSize delta);

    QWidget* m_container;
    QSize m_lastSize;
    std::vector<TEntry> m_entries;
};

} // namespace ui::kit
