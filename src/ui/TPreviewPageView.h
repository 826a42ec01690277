#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace ui
{

// Shows one page picture centred on grey; a page larger than the view is shown shrunk to fit,
// keeping its proportions, so the whole page is always in sight. The wheel does nothing.
class TPreviewPageView : public QWidget
{
    Q_OBJECT

public:
    explicit TPreviewPageView(QWidget* parent = nullptr);

    void SetPage(QImage page);
    const QImage& Page() const { return m_page; }
    // Where the page is drawn within the view.
    QRect PageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QImage m_page;
};

} // namespace ui
