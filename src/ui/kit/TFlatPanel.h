#pragma once

#include <QColor>
#include <QWidget>

namespace ui::kit
{

// A flat panel: filled with its colour, optionally inside a thin rounded border.
class TFlatPanel : public QWidget
{
    Q_OBJECT

public:
    explicit TFlatPanel(QWidget* parent = nullptr);

    void SetColor(const QColor& color);
    QColor Color() const { return m_color; }
    void SetBorder(const QColor& color, int radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color{0xF0, 0xF0, 0xF0};
    QColor m_borderColor;
    int m_radius = 0;
};

} // namespace ui::kit
