#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

#include <span>

namespace ui::kit
{

// A button drawn from pictures: one for the normal state, one while the mouse is over it and,
// when given, one while it is disabled. Its caption is drawn in white above the picture's
// centre, at the margin from the top. It takes no focus and has no focus frame.
class TBitmapButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit TBitmapButton(QWidget* parent = nullptr);

    // Loads "<base>-normal", "<base>-hot" and "<base>-disabled" through the artwork.
    void SetArtwork(const QString& base);
    void SetPictures(QPixmap normal, QPixmap hot, QPixmap disabled = {});

    void SetCaptionMargin(int margin) { m_margin = margin; }
    int CaptionMargin() const { return m_margin; }
    void SetCaptionColor(const QColor& color) { m_captionColor = color; }

    bool IsHot() const { return m_hot; }
    // The pixel size the caption is drawn at: the font's own, or smaller (down to 9 pixels)
    // while the caption would be wider than the button.
    int CaptionPixelSize() const;
    // Gives every button of a row the caption size of the one that needs the most shrinking,
    // so that the row reads as one design. Run again after fonts or captions change.
    static void ShareCaptionSize(std::span<TBitmapButton* const> row);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPixmap m_normal;
    QPixmap m_hotPicture;
    QPixmap m_disabled;
    QColor m_captionColor{Qt::white};
    int m_margin = 7;
    bool m_hot = false;
};

} // namespace ui::kit
