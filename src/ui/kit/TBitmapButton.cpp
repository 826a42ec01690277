/*
 * Draws a button from up to three pixmaps (normal, hot, disabled) with an optional caption over
 * them. Pictures come either from the artwork by a base name or as given pixmaps, and both paths
 * go through SetPictures. The hot flag is kept by enter and leave events, and the picture for
 * painting is chosen from it and the enabled state. Captions that are too wide are drawn at a
 * smaller pixel size. ShareCaptionSize lets a row of buttons use one common caption size.
 */
#include "ui/kit/TBitmapButton.h"

#include "ui/kit/TArtwork.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace ui::kit
{

TBitmapButton::TBitmapButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // Asks Qt for hover handling, so the hot picture follows the mouse.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
}

void TBitmapButton::SetArtwork(const QString& base)
{
    // The ratio is read when this is called, so the pictures match the screen the button is on at
    // that moment.
    const qreal ratio = devicePixelRatioF();
    SetPictures(TArtwork::Pixmap(base + "-normal", ratio), TArtwork::Pixmap(base + "-hot", ratio),
                TArtwork::Pixmap(base + "-disabled", ratio));
}

void TBitmapButton::SetPictures(QPixmap normal, QPixmap hot, QPixmap disabled)
{
    m_normal = std::move(normal);
    m_hotPicture = std::move(hot);
    m_disabled = std::move(disabled);
    update();
}

int TBitmapButton::CaptionPixelSize() const
{
    QFont captionFont = font();
    // Two pixels are left free on each side of the caption.
    const int room = width() - 4;
    // A font sized in points has pixelSize -1. It skips the loop and returns -1. Example: 14 px,
    // room 56, text 62 px wide at 14 and 55 at 13, which gives 13.
    while (captionFont.pixelSize() > 9 &&
           QFontMetrics(captionFont).horizontalAdvance(text()) > room)
        captionFont.setPixelSize(captionFont.pixelSize() - 1);
    return captionFont.pixelSize();
}

void TBitmapButton::ShareCaptionSize(std::span<TBitmapButton* const> row)
{
    int shared = 0;
    for (const TBitmapButton* button : row)
    {
        const int size = button->CaptionPixelSize();
        // Buttons without a caption, or with a point-sized font, do not vote. The shared size is
        // the smallest of the rest.
        if (size > 0 && !button->text().isEmpty())
            shared = shared == 0 ? size : std::min(shared, size);
    }
    if (shared == 0)
        return;
    for (TBitmapButton* button : row)
    {
        QFont font = button->font();
        // Only pixel-sized fonts are changed, and only when they differ, which avoids font-change
        // events that would do nothing.
        if (font.pixelSize() > 0 && font.pixelSize() != shared)
        {
            font.setPixelSize(shared);
            button->setFont(font);
        }
    }
}

QSize TBitmapButton::sizeHint() const
{
    // The device-independent size makes a 2x picture report its logical size.
    if (!m_normal.isNull())
        return m_normal.deviceIndependentSize().toSize();
    return {75, 25};
}

void TBitmapButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap* picture = &m_normal;
    // Disabled wins over hot. A missing disabled or hot picture falls back to the normal one.
    if (!isEnabled() && !m_disabled.isNull())
        picture = &m_disabled;
    else if (isEnabled() && m_hot && !m_hotPicture.isNull())
        picture = &m_hotPicture;
    if (!picture->isNull())
        painter.drawPixmap(rect(), *picture);
    if (!text().isEmpty())
    {
        painter.setPen(isEnabled() ? m_captionColor : m_captionColor.darker(130));
        // A caption wider than the button is drawn smaller rather than cut off at its edges.
        QFont captionFont = font();
        if (captionFont.pixelSize() > 0)
            captionFont.setPixelSize(CaptionPixelSize());
        painter.setFont(captionFont);
        // The caption starts m_margin pixels below the top, centred across the full width.
        const QRect band(0, m_margin, width(), height() - m_margin);
        painter.drawText(band, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
    }
}

void TBitmapButton::enterEvent(QEnterEvent* event)
{
    m_hot = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TBitmapButton::leaveEvent(QEvent* event)
{
    m_hot = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TBitmapButton::changeEvent(QEvent* event)
{
    // A repaint is needed to switch to the disabled picture and the dimmed caption.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

} // namespace ui::kit
