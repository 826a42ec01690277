/*
 * Provides a drop-down list that can only be picked from and paints itself flat. A delegate fixes
 * the rows of the popup at 20 pixels. The helpers read, replace and clamp the entries through
 * QComboBox's own model. paintEvent draws the closed box itself: the field, the frame, the arrow
 * button, the elided current text and a focus mark.
 */
#include "ui/kit/TFlatComboBox.h"

#include "ui/kit/TColors.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

#include <algorithm>

namespace ui::kit
{
namespace
{

class TRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The height is fixed while the delegate's own width is kept.
        size.setHeight(20);
        return size;
    }
};

} // namespace

TFlatComboBox::TFlatComboBox(QWidget* parent) : QComboBox(parent)
{
    // Not editable, so the painted text is always currentText and never an editor.
    setEditable(false);
    setMaxVisibleItems(20);
    setItemDelegate(new TRowDelegate(this));
    // Takes focus by both click and tab, which the dotted focus rectangle shows.
    setFocusPolicy(Qt::StrongFocus);
}

QStringList TFlatComboBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

void TFlatComboBox::SetItems(const QStringList& items)
{
    clear();
    addItems(items);
}

int TFlatComboBox::ClampedIndex() const
{
    if (count() == 0)
        return 0;
    // currentIndex is -1 when nothing is selected, and the clamp turns it into 0.
    return std::clamp(currentIndex(), 0, count() - 1);
}

void TFlatComboBox::paintEvent(QPaintEvent*)
{
    // A white field in the frame colour with the chosen entry, and a flat button with an arrow.
    QPainter painter(this);
    const bool enabled = isEnabled();
    // A 1-pixel pen drawing rect() would put its right and bottom lines outside the widget.
    // Shrinking by one keeps the frame visible.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.fillRect(rect(), enabled ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    constexpr int kButtonWidth = 17;
    // The button sits inside the frame, 1 pixel in from the top, bottom and right.
    const QRect button(width() - kButtonWidth - 1, 1, kButtonWidth, height() - 2);
    painter.fillRect(button, enabled ? kDropButtonColor : QColor(0xD8, 0xD8, 0xD8));
    painter.setPen(enabled ? kFrameColor : QColor(0xA0, 0xA0, 0xA0));
    painter.drawRect(frame);

    QPainterPath arrow;
    const QPointF centre = QRectF(button).center();
    arrow.moveTo(centre.x() - 4, centre.y() - 2);
    arrow.lineTo(centre.x() + 4, centre.y() - 2);
    arrow.lineTo(centre.x(), centre.y() + 2.5);
    arrow.closeSubpath();
    // Antialiasing is turned on only for the arrow, so the rectangles and text keep sharp pixel
    // edges.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(arrow, enabled ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    painter.setRenderHint(QPainter::Antialiasing, false);

    painter.setPen(enabled ? palette().color(QPalette::Text) : QColor(0x80, 0x80, 0x80));
    // The text runs from 4 px in to 2 px before the button, and longer entries end in an ellipsis.
    const QRect textBox(4, 0, button.left() - 6, height());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(currentText(), Qt::ElideRight, textBox.width()));
    if (hasFocus())
    {
        painter.setPen(QPen(kSelectionColor, 1, Qt::DotLine));
        // The focus rectangle stays left of the button.
        painter.drawRect(rect().adjusted(2, 2, -kButtonWidth - 4, -3));
    }
}

} // namespace ui::kit
