#pragma once

#include "ui/kit/TAccessible.h"

#include <QString>
#include <QWidget>

namespace ui::kit
{

// Names a control as the language files and tests from outside find it: its object name and,
// when test tools ask for it, its accessible description (Qt does not show object names to
// accessibility tools).
inline void NameControl(QWidget* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    SetAccessibleId(control);
}

// A control of the given kind, named, at its design place in its parent.
template <typename TControl>
TControl* MakeControl(QWidget* parent, const char* name, int left, int top, int width, int height)
{
    auto* control = new TControl(parent);
    NameControl(control, name);
    control->setGeometry(left, top, width, height);
    return control;
}

} // namespace ui::kit
