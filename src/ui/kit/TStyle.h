#pragma once

class QApplication;

namespace ui::kit
{

// Pins the look of the skinned windows: the Fusion style, a fixed light palette and a small
// style sheet for the flat controls, so that the desktop's theme does not change them.
void ApplyStyle(QApplication& application);

} // namespace ui::kit
