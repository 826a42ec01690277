/*
 * Draws a soft drop shadow behind another top-level window, using a translucent, input-transparent
 * tool window placed kMargin pixels around it. AttachForm connects it to the window and installs
 * an event filter. Moves, shows, hides and state changes then call Follow, which hides the shadow
 * or resizes and places it. Resizes also mark it dirty, so Render rebuilds the alpha plane from
 * the window's mask and colours it. Shadows appear only where compositing is reported: on X11 when
 * a compositing manager owns its selection, or when a forced value has been set.
 */
#include "ui/kit/TFormShadow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <vector>

#include <xcb/xcb.h>

namespace ui::kit
{
namespace
{

std::optional<bool>& CompositingOverride()
{
    // Empty means the real check is made. A value forces the result.
    static std::optional<bool> value;
    return value;
}

// The screen number of the X display name (":0.1" gives 1).
int ScreenNumber()
{
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    // The dot is searched only after the last colon. "host:1" has no dot there and gives screen 0.
    const qsizetype dot = display.indexOf('.', colon < 0 ? 0 : colon);
    if (dot < 0)
        return 0;
    bool ok = false;
    const int number = display.mid(dot + 1).toInt(&ok);
    return ok ? number : 0;
}

bool X11CompositorRuns()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    // The EWMH compositing-manager selection for this screen is owned while a compositor runs.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(ScreenNumber());
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection,
        xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    if (!atom)
        return false;
    const xcb_atom_t selection = atom->atom;
    // Replies from xcb are allocated with malloc and belong to the caller.
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, selection), nullptr);
    if (!owner)
        return false;
    const bool owned = owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
}

} // namespace

TFormShadow::TFormShadow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("FormShadow"));
}

TFormShadow::~TFormShadow()
{
    // Without this, the watched window would keep a filter pointing at a destroyed object.
    if (m_window)
        m_window->removeEventFilter(this);
}

bool TFormShadow::CompositingAvailable()
{
    if (CompositingOverride())
        return *CompositingOverride();
    // Non-X11 platforms, Wayland included, get no shadow unless it is forced.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return X11CompositorRuns();
}

void TFormShadow::OverrideCompositing(std::optional<bool> composited)
{
    CompositingOverride() = composited;
}

void TFormShadow::AttachForm(QWidget* window)
{
    // Attaching the same window again does nothing, so the filter is never installed twice.
    if (window == m_window)
        return;
    // The filter on any earlier window is removed first.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
    {
        // A transient of its window: no task-bar button of its own, kept with its window.
        setParent(m_window, windowFlags());
        m_window->installEventFilter(this);
    }
    // Dirty forces a new render for the new window's outline even when its size matches.
    m_dirty = true;
    Follow();
}

void TFormShadow::SetShadowShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Follow();
}

void TFormShadow::SetShadowColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    // A colour change only recolours the alpha plane that already exists. Nothing is composed
    // before the first render.
    if (!m_alpha.isNull())
    {
        m_image = ComposeShadow(m_alpha, m_color);
        update();
    }
}

bool TFormShadow::WindowAllowsShadow() const
{
    if (!m_window || !m_shown || !m_window->isVisible())
        return false;
    const Qt::WindowStates state = m_window->windowState();
    // Minimized, maximized and full-screen windows have no edge to cast a shadow beside.
    if (state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return false;
    return CompositingAvailable();
}

void TFormShadow::Follow()
{
    if (!WindowAllowsShadow())
    {
        hide();
        return;
    }
    const QSize size = m_window->size() + QSize(2 * kMargin, 2 * kMargin);
    // The shadow image is re-rendered only when the size changes or a render was requested.
    if (m_alpha.size() != size)
        m_dirty = true;
    if (m_dirty)
        Render();
    // A half-transparent window casts a shadow as transparent as itself.
    if (!qFuzzyCompare(windowOpacity(), m_window->windowOpacity()))
        setWindowOpacity(m_window->windowOpacity());
    // The frame's corner is used, so the shadow surrounds any title bar the window manager adds.
    const QPoint topLeft = m_window->frameGeometry().topLeft() - QPoint(kMargin, kMargin);
    setGeometry(QRect(topLeft, size));
    if (!isVisible())
        show();
}

void TFormShadow::Render()
{
    m_dirty = false;
    // A shaped window casts the shadow of its mask. An unmasked one casts the shadow of its full
    // rectangle.
    QRegion outline = m_window->mask();
    if (outline.isEmpty())
        outline = QRegion(m_window->rect());
    m_alpha = ShadowAlpha(m_window->size(), outline);
    m_image = ComposeShadow(m_alpha, m_color);
    ++m_renderCount;
    update();
}

bool TFormShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window)
    {
        switch (event->type())
        {
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            Follow();
            break;
        case QEvent::Resize:
            // A resize can keep the outer size while the mask changes, so a render is requested
            // explicitly.
            m_dirty = true;
            Follow();
            break;
        default:
            break;
        }
    }
    // The shadow never consumes the window's events.
    return QWidget::eventFilter(watched, event);
}

void TFormShadow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Source mode replaces the pixels, so the translucent alpha is kept instead of being blended
    // over old content.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_image);
}

QImage TFormShadow::ShadowAlpha(QSize window, const QRegion& outline)
{
    const int width = window.width() + 2 * kMargin;
    const int height = window.height() + 2 * kMargin;
    // An empty window gives a null image, for which Follow renders again on every call.
    if (window.isEmpty())
        return {};
    // The window's outline, white on black, moved into the larger plane.
    const QRegion shape = outline.translated(kMargin, kMargin);
    // Each pixel holds 0 outside the window's outline and 255 inside it.
    std::vector<int> plane(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (const QRect& box : shape)
    {
        const QRect inside = box.intersected(QRect(0, 0, width, height));
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            std::fill_n(plane.begin() + static_cast<std::ptrdiff_t>(y) * width + inside.left(),
                        inside.width(), 255);
    }
    // Three passes of a four-corner average, each written back in place row by row, so that
    // later pixels already see the blurred values of earlier ones.
    auto at = [&](int x, int y) -> int&
    {
        // Coordinates are clamped, so the edge pixels are repeated past the border instead of
        // being read out of range.
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return plane[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    };
    // The offset grows from 1 to 3 pixels per pass, so the blur spreads further each time.
    for (int d = 1; d <= 3; ++d)
    {
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
                at(x, y) =
                    (at(x - d, y - d) + at(x + d, y - d) + at(x - d, y + d) + at(x + d, y + d)) / 4;
        }
    }
    // The window itself casts no shadow on itself.
    for (const QRect& box : shape)
    {
        const QRect inside = box.intersected(QRect(0, 0, width, height));
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            std::fill_n(plane.begin() + static_cast<std::ptrdiff_t>(y) * width + inside.left(),
                        inside.width(), 0);
    }
    // One byte per pixel, copied from the plane, whose values all stay in 0..255.
    QImage alpha(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y)
    {
        uchar* row = alpha.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = static_cast<uchar>(plane[static_cast<size_t>(y) * width + x]);
    }
    return alpha;
}

QImage TFormShadow::ComposeShadow(const QImage& alpha, const QColor& color)
{
    // Premultiplied ARGB needs each colour channel scaled by the alpha.
    QImage image(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    const int red = color.red();
    const int green = color.green();
    const int blue = color.blue();
    for (int y = 0; y < alpha.height(); ++y)
    {
        const uchar* source = alpha.constScanLine(y);
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < alpha.width(); ++x)
        {
            const int a = source[x];
            // Example: red 200 with alpha 128 gives 200 * 128 / 255 = 100.
            target[x] = qRgba(red * a / 255, green * a / 255, blue * a / 255, a);
        }
    }
    return image;
}

} // namespace ui::kit
