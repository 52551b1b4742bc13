#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

// A button whose chosen look (a colour swatch, a tool) screen readers hear as "selected", the way
// they hear a chosen list entry, instead of as a pressed toggle.
class SelectableButtonAccessible : public QAccessibleWidget
{
public:
    explicit SelectableButtonAccessible(QAbstractButton *button);

    // Makes the button report its selected state; call before it is first shown.
    static void mark(QAbstractButton *button);
    // Sets the state it reports, telling screen readers when it changes.
    static void setSelected(QAbstractButton *button, bool selected);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};
