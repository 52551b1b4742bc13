#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class CanvasStore;
class CanvasViewport;
class QMenu;
class QWidget;
struct CanvasItem;

// One entry of an item's context menu: an action, a separator line or a submenu.
struct ItemMenuEntry
{
    enum class Type { Action, Separator, Submenu };
    Type type = Type::Action;
    QString title;
    QString symbol; // a system symbol name drawn before the title, or none
    bool destructive = false;
    QKeySequence shortcut;
    std::function<void()> command;
    QList<ItemMenuEntry> submenu;
    // A choice among others, shown with a check mark when it is the current one.
    bool checkable = false;
    bool checked = false;

    static ItemMenuEntry separator() { return {Type::Separator, {}, {}, false, {}, {}, {}}; }
};

// The context menu of one item, built from its fields each time it opens: the section of its
// kind, then grouping, duplicating, ordering, copying, sharing and deleting. Every command acts on the item
// through the store or the viewport, and does nothing when the item is gone by then.
// `zoomedImage`: the item is the picture shown in picture zoom.
QList<ItemMenuEntry> itemMenu(
    const CanvasItem &item, bool zoomedImage, CanvasStore *store, CanvasViewport *viewport);
// The "Colour" submenu: "Default" and the pin palette for a frame, the note colours otherwise;
// the item's own colour is checked.
QList<ItemMenuEntry> colourMenu(const CanvasItem &item, CanvasStore *store);
// The entries as a menu owned by `parent`, deleted when closed; destructive entries in red.
QMenu *toMenu(const QList<ItemMenuEntry> &entries, QWidget *parent);
