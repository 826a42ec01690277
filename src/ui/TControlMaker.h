#pragma once

#include "settings/TComponentNames.h"

#include <QString>

class QAction;
class QIcon;
class QLabel;
class QLineEdit;
class QMenu;
class QObject;
class QTimer;
class QToolButton;
class QWidget;

namespace ui
{

namespace kit
{
class TBitmapButton;
class TDialogHolder;
class TFlatCheckBox;
class TFlatComboBox;
class TFlatPanel;
class TImageList;
class TSpinEdit;
} // namespace kit

// The range and steps of a number field: its limits, the step of its arrows, the value an
// emptied field stands for, its decimals and its first value.
struct TSpinRange
{
    double minimum = 0;
    double maximum = 0;
    double step = 1;
    double blank = 0;
    int decimals = 0;
    double value = 0;
};

// Makes the controls of the main window, one call per control: each is a child of the window,
// carries the name the language files give it as object name (and accessible id), and starts
// with the texts of the window's design for the edition. The parts of the window make their
// controls through it, in the order they lie from bottom to top.
class TControlMaker
{
public:
    TControlMaker(QWidget& window, settings::TEdition edition);

    // A design text of a control ("Caption", "Hint", "Items", ...); empty when the design has
    // none for this edition.
    QString Design(const char* name, const char* property) const;

    QLabel* Label(const char* name, QWidget* parent = nullptr) const;
    // A label that shows a picture, not a text.
    QLabel* Picture(const char* name, QWidget* parent = nullptr) const;
    // A hidden picture label holding artwork the window paints with.
    QLabel* Face(const char* name, const char* artwork) const;
    kit::TBitmapButton* BitmapButton(const char* name, const char* artwork) const;
    QToolButton* ToolButton(const char* name, const QIcon& icon) const;
    kit::TSpinEdit* SpinEdit(const char* name, const TSpinRange& range) const;
    kit::TFlatComboBox* ComboBox(const char* name, int index) const;
    kit::TFlatCheckBox* CheckBox(const char* name) const;
    QLineEdit* Edit(const char* name) const;
    kit::TFlatPanel* Panel(const char* name, QWidget* parent = nullptr) const;
    kit::TImageList* ImageList(const char* name) const;
    kit::TDialogHolder* DialogHolder(const char* name) const;
    QMenu* Menu(const char* name) const;
    QAction* MenuItem(QMenu* menu, const char* name) const;
    // A single-shot timer of the given interval (milliseconds).
    QTimer* Timer(const char* name, int interval) const;

    QWidget& Window() const { return m_window; }

private:
    QWidget& m_window;
    settings::TEdition m_edition;
};

// White text on the painted header.
void SetWhiteText(QWidget* widget);

} // namespace ui
