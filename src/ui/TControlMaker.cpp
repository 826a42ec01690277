/*
 * Builds each control of the main window with one call. Every maker gives the new object the
 * window as parent, or the menu for menu items. It then names the object through kit::NameControl
 * and fills in the texts that Design looks up for the maker's edition. Callers only get the
 * pointer back: ownership stays with the Qt parent, so no maker result needs deleting.
 */
#include "ui/TControlMaker.h"

#include "settings/TComponentNames.h"
#include "ui/kit/TAccessible.h"
#include "ui/kit/TArtwork.h"
#include "ui/kit/TBitmapButton.h"
#include "ui/kit/TControls.h"
#include "ui/kit/TDialogHolder.h"
#include "ui/kit/TFlatCheckBox.h"
#include "ui/kit/TFlatComboBox.h"
#include "ui/kit/TFlatPanel.h"
#include "ui/kit/TImageList.h"
#include "ui/kit/TSpinEdit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

namespace ui
{

namespace
{

// Every design text is looked up in this one section, whatever the control's parent.
constexpr const char* kSection = "FrmVelmora";

} // namespace

TControlMaker::TControlMaker(QWidget& window, settings::TEdition edition)
    : m_window(window), m_edition(edition)
{
}

QString TControlMaker::Design(const char* name, const char* property) const
{
    const auto text = settings::DesignText(kSection, name, property, m_edition);
    // A text the design lacks comes back as an empty QString, so callers test isEmpty rather than
    // null.
    return text ? QString::fromStdString(*text) : QString();
}

QLabel* TControlMaker::Label(const char* name, QWidget* parent) const
{
    // A null parent places the label directly on the window.
    auto* label = new QLabel(parent ? parent : &m_window);
    kit::NameControl(label, name);
    label->setText(Design(name, "Caption"));
    // QLabel declares no such property, so this sets a dynamic property on the object.
    label->setProperty("AutoSize", true);
    return label;
}

QLabel* TControlMaker::Picture(const char* name, QWidget* parent) const
{
    auto* picture = new QLabel(parent ? parent : &m_window);
    kit::NameControl(picture, name);
    return picture;
}

QLabel* TControlMaker::Face(const char* name, const char* artwork) const
{
    QLabel* picture = Picture(name);
    picture->setPixmap(QPixmap::fromImage(kit::TArtwork::Image(QString::fromLatin1(artwork))));
    // Only the pixmap is used, so the label stays hidden with the window as parent.
    picture->hide();
    return picture;
}

kit::TBitmapButton* TControlMaker::BitmapButton(const char* name, const char* artwork) const
{
    auto* button = new kit::TBitmapButton(&m_window);
    kit::NameControl(button, name);
    button->setText(Design(name, "Caption"));
    const QString hint = Design(name, "Hint");
    // Without a hint, the button keeps its default tooltip and accessible name; ToolButton, by
    // contrast, sets both even to an empty text.
    if (!hint.isEmpty())
    {
        button->setToolTip(hint);
        button->setAccessibleName(hint);
    }
    button->SetArtwork(QString::fromLatin1(artwork));
    return button;
}

QToolButton* TControlMaker::ToolButton(const char* name, const QIcon& icon) const
{
    auto* button = new QToolButton(&m_window);
    kit::NameControl(button, name);
    button->setIcon(icon);
    button->setAutoRaise(true);
    const QString hint = Design(name, "Hint");
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

kit::TSpinEdit* TControlMaker::SpinEdit(const char* name, const TSpinRange& range) const
{
    auto* spin = new kit::TSpinEdit(&m_window);
    kit::NameControl(spin, name);
    spin->SetRange(range.minimum, range.maximum);
    spin->SetStep(range.step);
    spin->SetBlankValue(range.blank);
    spin->SetDecimals(range.decimals);
    // The value is set last, after the limits, step, blank value and decimals are in place.
    spin->SetValue(range.value);
    return spin;
}

kit::TFlatComboBox* TControlMaker::ComboBox(const char* name, int index) const
{
    auto* combo = new kit::TFlatComboBox(&m_window);
    kit::NameControl(combo, name);
    // The Items text separates entries with "||": "A||B||C" gives three items. An empty design
    // text gives one empty item, because splitting keeps empty parts.
    combo->SetItems(Design(name, "Items").split(QStringLiteral("||")));
    combo->setCurrentIndex(index);
    return combo;
}

kit::TFlatCheckBox* TControlMaker::CheckBox(const char* name) const
{
    auto* box = new kit::TFlatCheckBox(&m_window);
    kit::NameControl(box, name);
    return box;
}

QLineEdit* TControlMaker::Edit(const char* name) const
{
    auto* line = new QLineEdit(&m_window);
    kit::NameControl(line, name);
    // This is a dynamic property; QLineEdit's own frame setting is not touched.
    line->setProperty("flat", true);
    return line;
}

kit::TFlatPanel* TControlMaker::Panel(const char* name, QWidget* parent) const
{
    auto* panel = new kit::TFlatPanel(parent ? parent : &m_window);
    kit::NameControl(panel, name);
    return panel;
}

kit::TImageList* TControlMaker::ImageList(const char* name) const
{
    auto* list = new kit::TImageList(&m_window);
    kit::NameControl(list, name);
    return list;
}

kit::TDialogHolder* TControlMaker::DialogHolder(const char* name) const
{
    auto* holder = new kit::TDialogHolder(&m_window);
    kit::NameControl(holder, name);
    return holder;
}

QMenu* TControlMaker::Menu(const char* name) const
{
    auto* menu = new QMenu(&m_window);
    kit::NameControl(menu, name);
    return menu;
}

QAction* TControlMaker::MenuItem(QMenu* menu, const char* name) const
{
    // The menu owns the action, so the action goes with the menu, not with the window.
    auto* action = new QAction(Design(name, "Caption"), menu);
    kit::NameControl(action, name);
    menu->addAction(action);
    return action;
}

QTimer* TControlMaker::Timer(const char* name, int interval) const
{
    auto* timer = new QTimer(&m_window);
    kit::NameControl(timer, name);
    timer->setInterval(interval);
    // Each start fires the timer once, after the given number of milliseconds.
    timer->setSingleShot(true);
    return timer;
}

void SetWhiteText(QWidget* widget)
{
    // Copying the palette and changing only WindowText keeps the widget's other colour roles as
    // they were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    widget->setPalette(palette);
}

} // namespace ui
