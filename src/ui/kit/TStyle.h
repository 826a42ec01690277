#pragma once

class QApplication;

namespace ui::kit
{

// Pins the look of the skinned windows: the Fusion style, a fixed light palette and a small
// style sheet for the flat controls, so that the desktop's theme does not change them. A line
// edit takes the flat frame when its property "flat" is true.
void ApplyStyle(QApplication& application);

} // namespace ui::kit
