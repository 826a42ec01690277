/*
 * Holds its value only as the line edit's text: readings parse that text and setters write
 * formatted text, so every change, typed or set, reaches the textChanged handler that sends
 * ValueChanged and the accessibility event. validate limits what can be typed, the editingFinished
 * handler brings a typed number into the range, and Value() rounds and clamps on each read.
 */
#include "ui/kit/TSpinEdit.h"

#include "ui/kit/TColors.h"

#include <QAccessible>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <cmath>

namespace ui::kit
{

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setKeyboardTracking(true);
    // setText from SetValue, SetBlank and the editing-finished handler passes through here too.
    connect(lineEdit(), &QLineEdit::textChanged, this,
            [this]
            {
                QAccessibleValueChangeEvent event(this, ShownValue());
                QAccessible::updateAccessibility(&event);
                emit ValueChanged();
            });
    connect(this, &QAbstractSpinBox::editingFinished, this,
            [this]
            {
                // A typed number outside the range is brought back into it; blank stays blank.
                if (IsBlank())
                    return;
                const double typed = TypedValue();
                const double clamped = Clamp(typed);
                // TextOf also fixes the decimals: with 2 decimals and range 0 to 10, "12" becomes
                // "10.00" and "5" becomes "5.00"; text already in that form is left alone, so no
                // extra ValueChanged is sent.
                const QString text = TextOf(clamped);
                if (text != lineEdit()->text())
                    lineEdit()->setText(text);
            });
}

void TSpinEdit::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum leaves a range of the minimum alone; the text already shown is
    // not re-clamped.
    m_maximum = std::max(minimum, maximum);
}

void TSpinEdit::SetDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, 4);
}

bool TSpinEdit::IsBlank() const
{
    return lineEdit()->text().trimmed().isEmpty();
}

QVariant TSpinEdit::ShownValue() const
{
    if (IsBlank())
        return {};
    return TypedValue();
}

void TSpinEdit::SetShownValue(const QVariant& value)
{
    if (value.isValid())
        SetValue(value.toDouble());
    else
        SetBlank();
}

double TSpinEdit::TypedValue() const
{
    bool ok = false;
    // A lone point fails to parse and so reads as the blank value, although IsBlank is false for
    // it.
    const double value = lineEdit()->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return m_blankValue;
    return value;
}

double TSpinEdit::Clamp(double value) const
{
    return std::clamp(value, m_minimum, m_maximum);
}

double TSpinEdit::Value() const
{
    if (IsBlank())
        return m_blankValue;
    // Rounding matters once the text has more decimals than the field, as after SetDecimals lowers
    // them.
    const double factor = std::pow(10.0, m_decimals);
    return Clamp(std::round(TypedValue() * factor) / factor);
}

int TSpinEdit::IntValue() const
{
    // lround takes halves away from zero: 2.5 gives 3, -2.5 gives -3.
    return static_cast<int>(std::lround(Value()));
}

QString TSpinEdit::TextOf(double value) const
{
    return QString::number(value, 'f', m_decimals);
}

void TSpinEdit::SetValue(double value)
{
    const QString text = TextOf(Clamp(value));
    if (text != lineEdit()->text())
        lineEdit()->setText(text);
}

void TSpinEdit::SetBlank()
{
    lineEdit()->clear();
}

void TSpinEdit::stepBy(int steps)
{
    // A blank field steps from its blank value brought into the range: with range 0 to 100, blank
    // value -5 and step 1, one step up gives 1.
    const double start = IsBlank() ? Clamp(m_blankValue) : Value();
    SetValue(Clamp(start + steps * m_step));
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    const double value = IsBlank() ? m_blankValue : Value();
    StepEnabled enabled = StepNone;
    if (value < m_maximum)
        enabled |= StepUpEnabled;
    if (value > m_minimum)
        enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State TSpinEdit::validate(QString& input, int&) const
{
    // Only ASCII digits and, where the field has decimals, one point pass; a sign, a space or a
    // digit past the decimals is Invalid, so with 1 decimal "3.2" passes and "3.25" does not.
    // Empty input is Acceptable, which is what lets the field be blank.
    int points = 0;
    int decimalsTyped = 0;
    for (const QChar c : input)
    {
        if (c == QLatin1Char('.'))
        {
            if (m_decimals == 0 || ++points > 1)
                return QValidator::Invalid;
        }
        else if (c.isDigit() && c.unicode() < 128)
        {
            if (points > 0 && ++decimalsTyped > m_decimals)
                return QValidator::Invalid;
        }
        else
        {
            return QValidator::Invalid;
        }
    }
    // Any number of digits is accepted while typing; editing finished brings it into range.
    return QValidator::Acceptable;
}

void TSpinEdit::fixup(QString&) const {}

void TSpinEdit::paintEvent(QPaintEvent*)
{
    // A frame in the frame colour and two flat buttons; the typed text is the line edit's.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QPainter painter(this);
    const bool enabled = isEnabled();
    painter.fillRect(rect(), enabled ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    const StepEnabled steps = stepEnabled();
    const auto drawButton = [&](QStyle::SubControl control, bool up, bool stepOk)
    {
        const QRect box = style()->subControlRect(QStyle::CC_SpinBox, &option, control, this);
        painter.fillRect(box, enabled ? kDropButtonColor : QColor(0xD8, 0xD8, 0xD8));
        const QPointF centre = QRectF(box).center();
        QPainterPath arrow;
        // The arrow is 7 wide and 4 high: for up its base lies 2 below the centre and its point 2
        // above; the sign of tip flips it for down.
        const double tip = up ? -2.0 : 2.0;
        arrow.moveTo(centre.x() - 3.5, centre.y() - tip);
        arrow.lineTo(centre.x() + 3.5, centre.y() - tip);
        arrow.lineTo(centre.x(), centre.y() + tip);
        arrow.closeSubpath();
        // Antialiasing is turned off again so the frame drawn next stays on whole pixels.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(arrow, enabled && stepOk ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
        painter.setRenderHint(QPainter::Antialiasing, false);
    };
    drawButton(QStyle::SC_SpinBoxUp, true, steps & StepUpEnabled);
    drawButton(QStyle::SC_SpinBoxDown, false, steps & StepDownEnabled);
    painter.setPen(enabled ? kFrameColor : QColor(0xA0, 0xA0, 0xA0));
    // Drawn last, over the buttons' edges; shrinking by one keeps the right and bottom lines
    // inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QSize TSpinEdit::sizeHint() const
{
    return {80, 28};
}

} // namespace ui::kit
