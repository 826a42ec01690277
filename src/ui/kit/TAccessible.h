#pragma once

#include <QAccessible>
#include <QKeySequence>
#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace ui::kit
{

// Whether every control carries its object name as its accessible description, for test tools
// outside the program that find controls that way (VELMORA_ACCESSIBLE_IDS=1). Otherwise the
// descriptions are for people: empty, or a helpful text.
bool AccessibleIdsWanted();

// Gives a control its object name as accessible description when the names are wanted.
void SetAccessibleId(QWidget* control);

// Installs the program's own accessible interfaces (windows as frames, the status line as a
// status bar, pictures without parts); once per process, before the first window is shown.
// When the object names are wanted, every named widget of the program, Qt's dialogs included,
// gets its name as description before it is first shown.
void InstallAccessibleFactory();

// The role that assistive technology is told for a control that Qt would give another one
// (a window shown as a frame, a label as the status bar).
void SetAccessibleRole(QWidget* control, QAccessible::Role role);

// Tells assistive technology that a control's name changed (after its text was set from code).
void AnnounceNameChange(QWidget* control);

// The label beside a field names it (its buddy: Qt names the field by the label's text and
// tells the relation). Buttons such as check boxes, which Qt names by their own caption only,
// get the label's text as their name; RefreshLabelNames renews it after a language changed
// the labels.
void LabelControl(QLabel* label, QWidget* field);
void RefreshLabelNames(QWidget* window);

// A keyboard shortcut for a button, which works like a click (so not while the button is
// disabled) and is shown in the button's tooltip after its hint (or its caption).
void SetButtonShortcut(QAbstractButton* button, const QKeySequence& shortcut);

// Draws a dotted frame in the selection colour just inside a control while it has the keyboard
// focus, for controls whose own painting shows none. The frame is drawn on `painted` (the
// control, or the viewport of a scroll area) and follows the focus of `focusOwner` (the
// control itself when not given).
void ShowFocusMark(QWidget* painted, QWidget* focusOwner = nullptr);

// A shortcut as the tooltips and the guides write it ("Ctrl+Shift+O").
QString ShortcutText(const QKeySequence& shortcut);

// The tooltip a button with a shortcut shows: its hint, or its caption when it has no hint,
// followed by the shortcut in brackets.
QString ToolTipWithShortcut(const QAbstractButton* button);

} // namespace ui::kit
