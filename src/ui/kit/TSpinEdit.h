#pragma once

#include <QAbstractSpinBox>
#include <QVariant>

namespace ui::kit
{

// A number field with spin buttons that may be left blank. A blank field reads as its blank
// value. Typing is limited to digits (and one decimal point where the field has a decimal);
// a typed number outside the range is brought into it when editing finishes, and Value()
// always gives a number within the range. The arrows step within the range.
class TSpinEdit : public QAbstractSpinBox
{
    Q_OBJECT
    // What assistive technology reads: the number shown (nothing while the field is blank),
    // the range and the step.
    Q_PROPERTY(QVariant value READ ShownValue WRITE SetShownValue)
    Q_PROPERTY(double minimum READ Minimum)
    Q_PROPERTY(double maximum READ Maximum)
    Q_PROPERTY(double singleStep READ Step)

public:
    explicit TSpinEdit(QWidget* parent = nullptr);

    void SetRange(double minimum, double maximum);
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    void SetStep(double step) { m_step = step; }
    double Step() const { return m_step; }
    void SetDecimals(int decimals);
    int Decimals() const { return m_decimals; }
    void SetBlankValue(double value) { m_blankValue = value; }
    double BlankValue() const { return m_blankValue; }

    // The number the field shows, the blank value when it is blank, brought into the range.
    double Value() const;
    int IntValue() const;
    // The number typed, unclamped; the blank value when blank or not a number.
    double TypedValue() const;
    bool IsBlank() const;
    // Shows the number brought into the range and rounded to the field's decimals. Like a typed
    // change, this reports ValueChanged when the text changes.
    void SetValue(double value);
    void SetBlank();
    // The number shown, unclamped; nothing when the field is blank.
    QVariant ShownValue() const;
    void SetShownValue(const QVariant& value);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QSize sizeHint() const override;

signals:
    void ValueChanged();

protected:
    StepEnabled stepEnabled() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString TextOf(double value) const;
    double Clamp(double value) const;

    double m_minimum = 0;
    double m_maximum = 100;
    double m_step = 1;
    double m_blankValue = 0;
    int m_decimals = 0;
};

} // namespace ui::kit
