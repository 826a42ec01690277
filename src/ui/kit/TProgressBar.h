#pragma once

#include <QColor>
#include <QWidget>

namespace ui::kit
{

// A flat progress bar: the share done of a total, filled in the bar colour.
class TProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit TProgressBar(QWidget* parent = nullptr);

    void SetTotal(int total);
    int Total() const { return m_total; }
    void SetDone(int done);
    int Done() const { return m_done; }
    void SetBarColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_total = 100;
    int m_done = 0;
    QColor m_barColor{0x3C, 0xA8, 0xD2};
};

} // namespace ui::kit
