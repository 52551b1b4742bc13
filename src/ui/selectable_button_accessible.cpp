/*
 * A button's selected state lives in a dynamic property, and the mere presence of that property
 * makes the factory build this interface for it. mark() adds the property and installs the
 * factory, setSelected() changes the value and announces it, and state() reads it back when asked.
 */
#include "ui/selectable_button_accessible.h"

#include <QAbstractButton>

namespace {

constexpr char selectedProperty[] = "accessibleSelected";

QAccessibleInterface *selectableButtonFactory(const QString &, QObject *object)
{
    auto *button = qobject_cast<QAbstractButton *>(object);
    // An invalid value means mark() never ran for this button; null leaves it to Qt's other
    // factories.
    if (button && button->property(selectedProperty).isValid())
        return new SelectableButtonAccessible(button);
    return nullptr;
}

} // namespace

SelectableButtonAccessible::SelectableButtonAccessible(QAbstractButton *button)
    : QAccessibleWidget(button, QAccessible::Button)
{
}

void SelectableButtonAccessible::mark(QAbstractButton *button)
{
    // A static initialiser runs once, so marking many buttons still installs one factory.
    static const bool installed = [] {
        QAccessible::installFactory(selectableButtonFactory);
        return true;
    }();
    Q_UNUSED(installed)
    button->setProperty(selectedProperty, false);
}

void SelectableButtonAccessible::setSelected(QAbstractButton *button, bool selected)
{
    if (button->property(selectedProperty).toBool() == selected)
        return;
    button->setProperty(selectedProperty, selected);
    // The event names the states that changed, not their new values, so this is true for
    // deselecting too.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(button, changed);
    QAccessible::updateAccessibility(&event);
}

QAccessible::State SelectableButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.selectable = true;
    state.selected = widget()->property(selectedProperty).toBool();
    return state;
}

QStringList SelectableButtonAccessible::actionNames() const
{
    return {pressAction()};
}

void SelectableButtonAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && widget()->isEnabled())
        static_cast<QAbstractButton *>(widget())->click();
}
