#pragma once

#include <QColor>
#include <QWidget>

namespace ui::kit
{

// A thin horizontal line in its colour, fading out towards its right end.
class TSeparator : public QWidget
{
    Q_OBJECT

public:
    explicit TSeparator(QWidget* parent = nullptr);
    void SetColor(const QColor& color);
    QColor Color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color{0x02, 0x7F, 0xBA};
};

} // namespace ui::kit
