/*
 * Turns a stored colour number into a QColor, red in the low byte. For example, 0x0000FF gives
 * pure red. Negative or larger values give the palette's button colour.
 */
#include "ui/kit/TColors.h"

#include <QApplication>
#include <QPalette>

namespace ui::kit
{

QColor FromColorNumber(long long number)
{
    if (number < 0 || number > 0xFFFFFF)
        return QApplication::palette().color(QPalette::Button);
    const auto value = static_cast<unsigned>(number);
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace ui::kit
