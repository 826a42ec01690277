#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <optional>

namespace ui::kit
{

// The drop shadow of a borderless window: a translucent window 16 pixels larger on every side
// that follows the window it is attached to and shows a soft halo of the shadow colour around
// the window's outline. Input passes through it. It is shown only where the window system
// composites translucent windows (elsewhere it would show as a black box); on Wayland, where
// a program cannot place its windows, there is none.
class TFormShadow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMargin = 16;

    explicit TFormShadow(QWidget* parent = nullptr);
    ~TFormShadow() override;

    // Follows the given window from now on (nothing when it already does).
    void AttachForm(QWidget* window);
    QWidget* AttachedForm() const { return m_window; }
    // Whether the shadow may show (it still hides while its window is minimised, maximised or
    // hidden).
    void SetShadowShown(bool shown);
    bool ShadowShown() const { return m_shown; }
    // A new colour keeps the halo's shape.
    void SetShadowColor(const QColor& color);
    QColor ShadowColor() const { return m_color; }

    // The halo's opacity for a window of that size and outline (window coordinates): a plane of
    // (width + 32) x (height + 32), 0 over the window, strongest just outside its edge.
    static QImage ShadowAlpha(QSize window, const QRegion& outline);
    // The halo in a colour: every pixel the colour times its opacity (premultiplied).
    static QImage ComposeShadow(const QImage& alpha, const QColor& color);

    // Whether translucent windows are composited here: on X11, a compositing manager owns the
    // selection _NET_WM_CM_S<screen>; elsewhere (Wayland, offscreen) no.
    static bool CompositingAvailable();
    // Tests may fix the answer; nothing gives the real one back.
    static void OverrideCompositing(std::optional<bool> composited);

    // How often the halo was computed (it is computed again only when the size changes).
    int RenderCount() const { return m_renderCount; }
    const QImage& ShadowImage() const { return m_image; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Follow();
    void Render();
    bool WindowAllowsShadow() const;

    QPointer<QWidget> m_window;
    QColor m_color{Qt::black};
    QImage m_alpha;
    QImage m_image;
    bool m_shown = false;
    bool m_dirty = true;
    int m_renderCount = 0;
};

} // namespace ui::kit
