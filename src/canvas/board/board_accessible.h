#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QUuid>

class BoardWidget;

// The board as screen readers see it: one child per laid-out item, with the item's label, its
// selected state and the actions "Select" and "Delete". A note has its painted draw/type toggle
// and delete button as children, each a button with the press action.
class BoardAccessible : public QAccessibleWidget
{
public:
    explicit BoardAccessible(BoardWidget *board);
    ~BoardAccessible() override;

    // Makes boards reachable through QAccessible::queryAccessibleInterface.
    static void installFactory();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    BoardWidget *board() const;
    QAccessibleInterface *itemInterface(const QUuid &id) const;

    mutable QHash<QUuid, QAccessible::Id> m_items;
};
