#include "ui/kit/TSpinEdit.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace ui::kit
{

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setKeyboardTracking(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit ValueChanged(); });
    connect(this, &QAbstractSpinBox::editingFinished, this,
            [this]
            {
                // A typed number outside the range is brought back into it; blank stays blank.
                if (IsBlank())
                    return;
                const double typed = TypedValue();
                const double clamped = Clamp(typed);
                const QString text = TextOf(clamped);
                if (text != lineEdit()->text())
                    lineEdit()->setText(text);
            });
}

void TSpinEdit::SetRange(double minimum, double maximum)
{
    m_minimum = minimum;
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

double TSpinEdit::TypedValue() const
{
    bool ok = false;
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
    const double factor = std::pow(10.0, m_decimals);
    return Clamp(std::round(TypedValue() * factor) / factor);
}

int TSpinEdit::IntValue() const
{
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

QSize TSpinEdit::sizeHint() const
{
    return {80, 28};
}

} // namespace ui::kit
