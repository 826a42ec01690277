#pragma once

#include "ui/kit/TAccessible.h"

#include <QString>
#include <QWidget>

namespace ui::kit
{

// Names a control (or a menu item, a timer) as the language files and tests from outside find
// it: its object name and, for a widget when test tools ask for it, its accessible description
// (Qt does not show object names to accessibility tools).
inline void NameControl(QObject* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    SetAccessibleId(qobject_cast<QWidget*>(control));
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
