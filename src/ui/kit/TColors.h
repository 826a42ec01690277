#pragma once

#include <QColor>

namespace ui::kit
{

// The fixed colours of the skinned windows.
inline const QColor kSelectionColor{0x02, 0x7F, 0xBA};   // panel border, separator, selection
inline const QColor kListPanelColor{0xDB, 0xE4, 0xED};   // behind the picture list
inline const QColor kProgressColor{0x3C, 0xA8, 0xD2};    // progress bar
inline const QColor kShadowColor{0x4A, 0x79, 0xA1};      // drop shadow
inline const QColor kDropButtonColor{0x8D, 0xD2, 0xF3};  // drop-down buttons
inline const QColor kFrameColor{0x65, 0xA0, 0xDC};       // frames of the settings controls
inline const QColor kDialogPanelColor{0xE2, 0xF0, 0xF6}; // button panels of the dialogs

// A colour number as stored in the language files and the design tables: red in the low byte,
// blue in the high byte. Numbers with the high byte set name system colours; they give the
// button face of the palette.
QColor FromColorNumber(long long number);

} // namespace ui::kit
