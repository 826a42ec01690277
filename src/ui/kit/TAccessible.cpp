#include "ui/kit/TAccessible.h"

#include "ui/kit/TColors.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QToolTip>

namespace ui::kit
{

namespace
{

constexpr const char* kRoleProperty = "velmoraAccessibleRole";
constexpr const char* kShortcutProperty = "velmoraShortcut";

// A control with a role of its own; a label keeps its text as its name.
class TRoleAccessible : public QAccessibleWidget
{
public:
    TRoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    // A picture is one whole: the viewport and scroll bars of a picture view are not parts a
    // reader visits.
    int childCount() const override
    {
        return role() == QAccessible::Graphic ? 0 : QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override
    {
        return role() == QAccessible::Graphic ? nullptr : QAccessibleWidget::child(index);
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
        {
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        }
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* OwnInterface(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    // Asked once per class of the object's hierarchy: answer at its own class only.
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    if (role.isValid())
        return new TRoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()));
    return nullptr;
}

// Shows a button's tooltip with its shortcut after the hint, leaving the hint itself (which
// the language files set) as it is.
class TShortcutTip : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button)
            return false;
        const QString tip = ToolTipWithShortcut(button);
        if (tip.isEmpty())
            return false;
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, button);
        return true;
    }
};

// Paints the control first, then the focus mark over it.
class TFocusMark : public QObject
{
public:
    TFocusMark(QWidget* painted, QWidget* focusOwner)
        : QObject(painted), m_painted(painted), m_focusOwner(focusOwner)
    {
        painted->installEventFilter(this);
        if (focusOwner != painted)
            focusOwner->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_focusOwner &&
            (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            m_painted->update();
        if (watched != m_painted || event->type() != QEvent::Paint || !m_focusOwner->hasFocus())
            return false;
        // The control's own painting, through every other filter (a scroll area paints its
        // viewport from its own filter), then the mark over it.
        m_painted->removeEventFilter(this);
        QCoreApplication::sendEvent(m_painted, event);
        m_painted->installEventFilter(this);
        QPainter painter(m_painted);
        QPen pen(kSelectionColor, 1, Qt::DotLine);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_painted->rect().adjusted(1, 1, -2, -2));
        return true;
    }

private:
    QWidget* m_painted;
    QWidget* m_focusOwner;
};

// Gives every widget of the program that has an object name that name as its accessible
// description before it is first shown, the dialogs of Qt's own included.
class TAccessibleIds : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType() &&
            !watched->objectName().isEmpty() && AccessibleIdsWanted())
            static_cast<QWidget*>(watched)->setAccessibleDescription(watched->objectName());
        return false;
    }
};

} // namespace

bool AccessibleIdsWanted()
{
    return qEnvironmentVariable("VELMORA_ACCESSIBLE_IDS") == QLatin1String("1");
}

void SetAccessibleId(QWidget* control)
{
    if (control && AccessibleIdsWanted())
        control->setAccessibleDescription(control->objectName());
}

void InstallAccessibleFactory()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(&OwnInterface);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(
            new TAccessibleIds(QCoreApplication::instance()));
}

void SetAccessibleRole(QWidget* control, QAccessible::Role role)
{
    control->setProperty(kRoleProperty, static_cast<int>(role));
}

void AnnounceNameChange(QWidget* control)
{
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

namespace
{

// Qt names a field by its buddy label only when the label is its sibling and the field is not
// a button; the others are named here.
void NameByLabel(QLabel* label, QWidget* field)
{
    auto* button = qobject_cast<QAbstractButton*>(field);
    if ((button && button->text().isEmpty()) || field->parentWidget() != label->parentWidget())
        field->setAccessibleName(label->text().trimmed());
}

} // namespace

void LabelControl(QLabel* label, QWidget* field)
{
    label->setBuddy(field);
    NameByLabel(label, field);
}

void RefreshLabelNames(QWidget* window)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (QWidget* field = label->buddy())
            NameByLabel(label, field);
}

void SetButtonShortcut(QAbstractButton* button, const QKeySequence& shortcut)
{
    // A shortcut of its own rather than the button's: a caption set later (by a language)
    // would replace the button's shortcut with the caption's mnemonic.
    auto* key = new QShortcut(shortcut, button->window());
    key->setObjectName(button->objectName() + QStringLiteral("Shortcut"));
    QObject::connect(key, &QShortcut::activated, button,
                     [button]
                     {
                         if (button->isEnabled() && button->isVisible())
                             button->click();
                     });
    button->setProperty(kShortcutProperty, ShortcutText(shortcut));
    if (!button->property("velmoraShortcutTip").toBool())
    {
        button->setProperty("velmoraShortcutTip", true);
        button->installEventFilter(new TShortcutTip(button));
    }
}

void ShowFocusMark(QWidget* painted, QWidget* focusOwner)
{
    new TFocusMark(painted, focusOwner ? focusOwner : painted);
}

QString ShortcutText(const QKeySequence& shortcut)
{
    return shortcut.toString(QKeySequence::PortableText);
}

QString ToolTipWithShortcut(const QAbstractButton* button)
{
    QString hint = button->toolTip();
    if (hint.isEmpty())
        hint = button->text();
    const QString shortcut = button->property(kShortcutProperty).toString();
    if (shortcut.isEmpty())
        return hint;
    if (hint.isEmpty())
        return shortcut;
    return hint + QStringLiteral(" (") + shortcut + QLatin1Char(')');
}

} // namespace ui::kit
