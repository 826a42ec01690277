#pragma once

#include <QCheckBox>

namespace ui::kit
{

// A check box without a caption of its own (its label sits beside it), framed in the colour of
// the settings controls and lit while the mouse is over it. Its 13 x 13 box is painted at the
// control's top-left corner.
class TFlatCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit TFlatCheckBox(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {17, 17}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui::kit
